// Conversion of pending delivery notes on the real server: a converted
// invoice posts exactly what the sale invoice posts for the same lines,
// cash and credit, to the paisa; held notes are never taken; two
// workstations converting one party bill each line once; a failing party is
// rolled back and named while the run goes on; chosen notes must be as
// listed; rights, locked months and later invoices stop a conversion.
#include <gtest/gtest.h>

#include <thread>

#include "core/shared/notice.h"
#include "delivery_notes/note_conversion.h"
#include "note_fixture.h"
#include "posting/ledger_identity.h"
#include "posting/voucher_rows.h"
#include "sale_invoice/invoice_saving.h"
#include "support/second_user.h"

namespace pelm::delivery::test {
namespace {

const QDate kInvoiceDate(2026, 5, 20);

class NoteConversionTest : public NoteFixture {
 protected:
  BulkRequest bulk(std::vector<int> parties, bool cash) {
    BulkRequest r;
    r.parties = std::move(parties);
    r.cash = cash;
    r.from = QDate(2026, 4, 1);
    r.to = kBillDate;
    r.invoice_date = kInvoiceDate;
    return r;
  }

  // The voucher's rows with the debtor named "D", in code order, with the
  // columns a sale bill's rows carry beside the amount.
  std::vector<std::string> rows(int vno, int debtor) {
    std::vector<std::string> out;
    for (const auto& r : exec_params(
             "select recact, payact, amount, coalesce(mrp_tot_4, 0), coalesce(mrp_tot_12, 0), "
             "coalesce(pur_bill_no, '') <> '' and pur_bill_no <> '-', due_dt - vdate, p_act, c_act, v_type "
             "from daybok where vno = $1 order by code",
             vno)) {
      auto acct = [&](int a) { return a == debtor ? std::string("D") : std::to_string(a); };
      out.push_back(acct(r[0].as<int>()) + ">" + acct(r[1].as<int>()) + " " + r[2].as<std::string>() + " " +
                    r[3].as<std::string>() + "/" + r[4].as<std::string>() + " ref=" + r[5].as<std::string>() +
                    " due+" + r[6].as<std::string>() + " p=" + acct(r[7].as<int>()) + " c=" + acct(r[8].as<int>()) +
                    " " + r[9].as<std::string>());
    }
    return out;
  }
  long net(int vno, int account) { return pelm::test::voucher_net(conn(), vno, account); }
  // The trial-balance identity: each fault found, none when the books agree.
  long books_out_by() {
    const auto faults = pelm::test::ledger_identity_faults(conn());
    for (const auto& f : faults) ADD_FAILURE() << f;
    return static_cast<long>(faults.size());
  }
};

TEST_F(NoteConversionTest, AConvertedInvoicePostsWhatTheSaleInvoicePostsForTheSameLines) {
  const std::vector<sale::NewLine> lines = {line(1, 10, "10.00", "5", 2, "10", "0", 3, "14"),
                                            line(2, 3, "20.00", "14", 0, "5"), line(3, 7, "3.33", "0"),
                                            line(5, 1, "20.00", "13.5", 0, "2.5")};
  for (bool cash : {false, true}) {
    SCOPED_TRACE(cash ? "cash" : "credit");
    const SavedNote n = note(lines);
    const long vno_counter = value_of<long>("select vno from sequences");
    const auto run = convert_pending_notes(conn(), bulk({kCustomer}, cash));
    ASSERT_EQ(run.size(), 1u);
    ASSERT_TRUE(run[0].invoice.has_value()) << run[0].failure->text.toStdString();
    const ConvertedInvoice& inv = *run[0].invoice;
    EXPECT_EQ(inv.invoice_vno, n.vno);  // the invoice keeps the note's VNO
    // ... and takes no new one; its lines hold the customer and no other number.
    EXPECT_EQ(value_of<long>("select vno from sequences"), vno_counter);
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and cuscode = $2 and modify = 0 and "
                             "unsaved = 0 and " + std::string(cash ? "inv_no_credit" : "inv_no_cash") + " = 0",
                             inv.invoice_vno, kCustomer),
              4);
    EXPECT_EQ(run[0].name, "CITY MEDICALS");

    // The same lines billed by the sale invoice, dated the same, due as the party's credit days say.
    for (const auto& l : lines) {
      sale::NewLine s = l;
      s.invoice_date = kInvoiceDate;
      ASSERT_TRUE(sale::add_invoice_line(conn(), sale::kind_config(sale::InvoiceKind::Vat), {4, 1}, s).outcome.ok);
    }
    sale::SaleBill b;
    b.cash = cash;
    b.customer = kCustomer;
    b.invoice_date = kInvoiceDate;
    b.due_date = kInvoiceDate.addDays(30);
    const sale::SavedBill s = sale::save_sale_invoice(conn(), sale::kind_config(sale::InvoiceKind::Vat), {4, 1}, b);
    ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString();

    const int debtor = cash ? 1 : kCustomer;
    EXPECT_EQ(rows(inv.invoice_vno, debtor), rows(s.vno, debtor));
    EXPECT_EQ(net(inv.invoice_vno, debtor), net(s.vno, debtor));
    EXPECT_EQ(inv.totals.inv_value, s.totals.inv_value);
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and bill_no = $2::text", inv.invoice_vno,
                             inv.invoice_no),
              static_cast<long>(rows(inv.invoice_vno, debtor).size()));
    if (!cash) {
      EXPECT_EQ(value_of<std::string>("select ori_dr_amt::text || ' ' || dr_amt::text || ' ' || (due_dt - bill_dt) "
                                      "from outstandings where vno = $1 and adj_no = 0",
                                      inv.invoice_vno),
                value_of<std::string>("select ori_dr_amt::text || ' ' || dr_amt::text || ' ' || (due_dt - bill_dt) "
                                      "from outstandings where vno = $1 and adj_no = 0",
                                      s.vno));
    } else {
      EXPECT_EQ(value_of<long>("select count(*) from outstandings where vno = $1", inv.invoice_vno), 0);
    }
    // The lines are invoice lines in place: their note number and date stay.
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and op = $2 and dn_no = $3 and "
                             "dn_date = '2026-05-10' and inv_date = '2026-05-20' and " +
                                 std::string(cash ? "inv_no_cash" : "inv_no_credit") + " = $4",
                             inv.invoice_vno, cash ? 2 : 3, n.dn_no, inv.invoice_no),
              4);
    EXPECT_EQ(books_out_by(), 0);
    // Nothing is pending any more: a second run makes nothing.
    EXPECT_TRUE(convert_pending_notes(conn(), bulk({kCustomer}, cash)).empty());
  }
  // Cash and credit numbers come from the sale invoice's two counters.
  EXPECT_EQ(value_of<long>("select cash_bill_no from sequences"), 3);
  EXPECT_EQ(value_of<long>("select credit_bill_no from sequences"), 3);
}

TEST_F(NoteConversionTest, SeveralNotesOfAPeriodMakeOneInvoiceAndTheRestStays) {
  const SavedNote first = note({line(1, 10, "10.00", "5")});
  const SavedNote second = note({line(3, 10, "3.33", "0")}, kCustomer, QDate(2026, 5, 9));
  const SavedNote later = note({line(3, 1, "3.33", "0")}, kCustomer, QDate(2026, 5, 11));  // after "to"
  // "Not to be converted"
  std::vector<int> codes = {add({4, 6}, line(4, 1, "10.00", "4"))};
  NoteHead h = head(codes);
  h.not_to_convert = true;
  ASSERT_TRUE(save_delivery_note(conn(), {4, 6}, h).outcome.ok);
  const auto run = convert_pending_notes(conn(), bulk({kCustomer, kSecondCustomer}, false));
  ASSERT_EQ(run.size(), 1u);  // the party without notes gets nothing
  EXPECT_EQ(run[0].invoice->invoice_vno, first.vno);
  EXPECT_EQ(run[0].invoice->lines, 2);
  EXPECT_EQ(value_of<long>("select count(*) from bills where op = 3 and vno = $1", first.vno), 2);
  EXPECT_EQ(value_of<long>("select count(*) from bills where op = 1"), 2);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", second.vno), 0);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and op = 1", later.vno), 1);
  // Groups convert their accounts by name.
  note({line(3, 2, "3.33", "0")}, kSecondCustomer);
  BulkRequest g = bulk({91}, true);
  g.groups = true;
  g.to = QDate(2026, 5, 11);
  const auto by_group = convert_pending_notes(conn(), g);
  ASSERT_EQ(by_group.size(), 2u);
  EXPECT_EQ(by_group[0].name, "BETA CHEMISTS");
  EXPECT_EQ(by_group[1].name, "CITY MEDICALS");
}

TEST_F(NoteConversionTest, AHeldNoteIsSkippedByTheRunAndRefusedWhenChosen) {
  const SavedNote held = note({line(1, 10, "10.00", "5"), line(3, 1, "3.33", "0")});
  const SavedNote free = note({line(3, 2, "3.33", "0")});
  std::vector<PendingNote> listed;
  {
    pqxx::read_transaction tx(conn());
    listed = pending_notes(tx, kCustomer, QDate(2026, 4, 1), kBillDate);
  }
  ASSERT_EQ(listed.size(), 2u);
  // Another user opens the first note for change (one of its lines is enough).
  exec_params("update bills set unsaved = 1, modify = 9, instance = 1 where vno = $1 and sqty = 10", held.vno);
  {
    pqxx::read_transaction tx(conn());
    EXPECT_EQ(pending_notes(tx, kCustomer, QDate(2026, 4, 1), kBillDate).size(), 1u);
    EXPECT_TRUE(note_lines(tx, held.vno).empty());
  }
  SelectedRequest r;
  r.notes = listed;
  r.in_name_of = kCustomer;
  r.invoice_date = kInvoiceDate;
  try {
    convert_selected_notes(conn(), r);
    FAIL() << "a held note was converted";
  } catch (const core::Refused& e) {
    EXPECT_EQ(e.notice().text, kChangedText);
  }
  const auto run = convert_pending_notes(conn(), bulk({kCustomer}, false));
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0].invoice->invoice_vno, free.vno);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and op = 1", held.vno), 2);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", held.vno), 0);
}

TEST_F(NoteConversionTest, TwoWorkstationsConvertingOnePartyBillEachLineOnce) {
  for (int i = 0; i < 5; ++i) note({line(1, 1, "10.00", "5"), line(3, 1, "3.33", "0")});
  std::vector<std::vector<PartyResult>> results(2);
  std::vector<std::thread> stations;
  for (int s = 0; s < 2; ++s)
    stations.emplace_back([&, s] {
      auto c = file.connect();
      results[s] = convert_pending_notes(*c, bulk({kCustomer}, false));
    });
  for (auto& t : stations) t.join();
  int invoices = 0;
  for (const auto& r : results)
    for (const auto& p : r) {
      EXPECT_FALSE(p.failure.has_value()) << p.failure->text.toStdString() << " " << p.failure->details.toStdString();
      if (p.invoice) ++invoices;
    }
  EXPECT_EQ(invoices, 1);
  EXPECT_EQ(value_of<long>("select count(*) from bills where op = 3"), 10);
  EXPECT_EQ(value_of<long>("select count(distinct vno) from bills where op = 3"), 1);
  EXPECT_EQ(value_of<long>("select count(*) from outstandings"), 1);
  EXPECT_EQ(value_of<long>("select credit_bill_no from sequences"), 2);
  EXPECT_EQ(books_out_by(), 0);
}

TEST_F(NoteConversionTest, AFailingPartyIsRolledBackAndNamedWhileTheRunGoesOn) {
  note({line(1, 1, "10.00", "5")}, kCustomer);
  const SavedNote bad = note({line(3, 1, "3.33", "0"), line(1, 2, "10.00", "5")}, kSecondCustomer);
  note({line(3, 3, "3.33", "0")}, kThirdCustomer);
  // A line whose rate belongs to no class (written before the rule).
  exec_params("update bills set tax_rate = 7 where vno = $1 and sqty = 2", bad.vno);
  const auto run = convert_pending_notes(conn(), bulk({kCustomer, kSecondCustomer, kThirdCustomer}, false));
  ASSERT_EQ(run.size(), 3u);
  EXPECT_TRUE(run[0].invoice.has_value());
  ASSERT_TRUE(run[1].failure.has_value());
  EXPECT_EQ(run[1].name, "BETA CHEMISTS");
  EXPECT_TRUE(run[1].failure->text.contains("NOT A SALE RATE"));
  EXPECT_TRUE(run[2].invoice.has_value());
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and op = 1", bad.vno), 2);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", bad.vno), 0);
  // The numbers run on without a gap.
  EXPECT_EQ(run[0].invoice->invoice_no + 1, run[2].invoice->invoice_no);
  EXPECT_EQ(books_out_by(), 0);
}

TEST_F(NoteConversionTest, ChosenNotesInAnotherNameWithTheDiscountOnlyWhenOverwriteIsTicked) {
  const SavedNote a = note({line(1, 10, "10.00", "5", 0, "10"), line(3, 10, "3.33", "0")});  // BANDAGE: no discount
  const SavedNote b = note({line(2, 1, "20.00", "14", 0, "10")});
  std::vector<PendingNote> listed;
  {
    pqxx::read_transaction tx(conn());
    listed = pending_notes(tx, kCustomer, QDate(2026, 4, 1), kBillDate);
    ASSERT_EQ(note_lines(tx, a.vno).size(), 2u);
    // Amount = qty x (rate + VAT per unit): 10 x (10.00 + 0.50).
    EXPECT_EQ(note_lines(tx, a.vno)[0].amount.to_string(2), "105.00");
  }
  ASSERT_EQ(listed.size(), 2u);
  SelectedRequest r;
  r.notes = {listed[0]};
  r.in_name_of = kSecondCustomer;
  r.invoice_date = kInvoiceDate;
  r.discount = *Percent::parse("5");
  r.overwrite_discount = false;
  const ConvertedInvoice first = convert_selected_notes(conn(), r);
  EXPECT_EQ(first.invoice_vno, a.vno);
  // Not ticked: the note's own discount of 10 % stays: 100 - 10 + 4.50 + 33.30 = 127.80 -> 128.
  EXPECT_EQ(first.totals.inv_value.to_string(2), "128.00");
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and cuscode = $2 and op = 3", a.vno,
                           kSecondCustomer),
            2);
  EXPECT_EQ(value_of<int>("select party_act from outstandings where vno = $1", a.vno), kSecondCustomer);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and c_act = $2", a.vno, kSecondCustomer),
            value_of<long>("select count(*) from daybok where vno = $1", a.vno));
  // Converted already: choosing it again is refused.
  EXPECT_THROW(convert_selected_notes(conn(), r), core::Refused);

  r.notes = {listed[1]};
  r.in_name_of = kCustomer;
  r.overwrite_discount = true;
  r.cash = true;
  const ConvertedInvoice second = convert_selected_notes(conn(), r);
  EXPECT_EQ(value_of<std::string>("select disc1::text from bills where vno = $1", b.vno).substr(0, 4), "5.00");
  // 20.00 - 1.00 + 14 % of 19.00 = 2.66: 21.66 -> 22.
  EXPECT_EQ(second.totals.inv_value.to_string(2), "22.00");
  EXPECT_EQ(value_of<std::string>("select vat12_amt::text from bills where vno = $1", b.vno).substr(0, 4), "2.66");
  EXPECT_EQ(books_out_by(), 0);
}

TEST_F(NoteConversionTest, RightsLockedMonthsAndLaterInvoicesStopAConversion) {
  note({line(1, 1, "10.00", "5")});
  auto refusal = [&](pqxx::connection& c, const BulkRequest& r) -> std::string {
    try {
      convert_pending_notes(c, r);
    } catch (const core::Refused& e) {
      return e.notice().text.toStdString() + "|" + e.notice().title.toStdString();
    }
    return "converted";
  };
  exec("insert into datalock (month) values (5)");
  EXPECT_EQ(refusal(conn(), bulk({kCustomer}, false)), "MONTH LOCKED. DATA CAN NOT BE CHANGED.|Pelm");
  exec("delete from datalock");
  BulkRequest outside = bulk({kCustomer}, false);
  outside.invoice_date = QDate(2031, 1, 1);
  EXPECT_EQ(refusal(conn(), outside), "|");
  exec("update bills set inv_date = '2026-05-25', op = 3 where code = (select max(code) from bills)");
  EXPECT_EQ(refusal(conn(), bulk({kCustomer}, false)), std::string(kLateDateText) + "|Pelm");
  exec("update bills set op = 1 where op = 3");

  pelm::test::SecondUser clerk_user(conn(), file);
  {
    auto clerk = clerk_user.connect();
    EXPECT_EQ(refusal(*clerk, bulk({kCustomer}, false)).substr(0, 28), "YOU ARE NOT ALLOWED TO DO TH");
    SelectedRequest r;
    {
      pqxx::read_transaction tx(conn());
      r.notes = pending_notes(tx, kCustomer, QDate(2026, 4, 1), kBillDate);
    }
    r.in_name_of = kCustomer;
    r.invoice_date = kInvoiceDate;
    EXPECT_THROW(convert_selected_notes(*clerk, r), core::Refused);
    clerk_user.allow({"mmpur", "mnu_dcconvert"});
    EXPECT_EQ(refusal(*clerk, bulk({kCustomer}, false)), "converted");
  }
}

// The conversion windows test neither a right of the notes nor their
// month: notes of a locked month become an open month's invoice for a
// clerk holding the window's right alone; the invoice's own month is
// tested, and its lock told as it is told the administrator.
TEST_F(NoteConversionTest, ALockedMonthsNotesMakeAnOpenMonthsInvoiceForTheConversionsClerk) {
  const QDate april(2026, 4, 20);
  auto in_april = [&](sale::NewLine l) {
    l.invoice_date = april;
    return l;
  };
  const SavedNote a = note({in_april(line(1, 10, "10.00", "5", 0, "10"))}, kCustomer, april);
  exec("insert into datalock (month) values (4)");
  pelm::test::SecondUser clerk_user(conn(), file);
  {
    auto clerk = clerk_user.connect();
    std::vector<PendingNote> listed;
    {
      pqxx::read_transaction tx(*clerk);
      listed = pending_notes(tx, kCustomer, QDate(2026, 4, 1), kBillDate);
    }
    ASSERT_EQ(listed.size(), 1u);
    SelectedRequest r;
    r.in_name_of = kCustomer;
    r.invoice_date = kInvoiceDate;
    r.discount = *Percent::parse("5");
    r.overwrite_discount = true;
    for (const PendingNote& n : listed)
      if (n.vno == a.vno) r.notes = {n};
    ASSERT_EQ(r.notes.size(), 1u);
    clerk_user.allow({"mmpur", "mnu_sin_dc"});
    const ConvertedInvoice single = convert_selected_notes(*clerk, r);
    EXPECT_EQ(single.invoice_vno, a.vno);
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and op = 3 and inv_date = $2::date and "
                             "disc1 = 5",
                             a.vno, sale::test::iso(kInvoiceDate)),
              1);

    // The invoice's own month locked: refused, in the administrator's words.
    const SavedNote d = note({in_april(line(1, 1, "10.00", "5"))}, kCustomer, april);
    exec("insert into datalock (month) values (5)");
    {
      pqxx::read_transaction tx(*clerk);
      r.notes = pending_notes(tx, kCustomer, QDate(2026, 4, 1), kBillDate);
    }
    ASSERT_EQ(r.notes.size(), 1u);
    try {
      convert_selected_notes(*clerk, r);
      ADD_FAILURE() << "converted into a locked month";
    } catch (const core::Refused& e) {
      EXPECT_EQ(e.notice().text.toStdString(), "MONTH LOCKED. DATA CAN NOT BE CHANGED.");
    }
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and op = 1", d.vno), 1);
  }
  exec("delete from datalock");
  EXPECT_EQ(books_out_by(), 0);
}

// Several notes of a locked month made one invoice by the run, for a clerk
// holding Convert D.C alone. Disabled until the books' rule leaves a
// converted line's note number unchecked (it is the note's own, unchanged).
TEST_F(NoteConversionTest, ALockedMonthsNotesMakeOneInvoiceOfTheRunForTheConversionsClerk) {
  const QDate april(2026, 4, 20);
  auto in_april = [&](sale::NewLine l) {
    l.invoice_date = april;
    return l;
  };
  const SavedNote b = note({in_april(line(2, 1, "20.00", "14"))}, kCustomer, april);
  const SavedNote c = note({in_april(line(1, 2, "10.00", "5"))}, kCustomer, april);
  exec("insert into datalock (month) values (4)");
  pelm::test::SecondUser clerk_user(conn(), file);
  {
    auto clerk = clerk_user.connect();
    clerk_user.allow({"mmpur", "mnu_dcconvert"});
    BulkRequest run = bulk({kCustomer}, false);
    run.to = april;
    const auto results = convert_pending_notes(*clerk, run);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].invoice.has_value()) << results[0].failure->text.toStdString() << " "
                                                << results[0].failure->details.toStdString();
    EXPECT_EQ(results[0].invoice->lines, 2);
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno in ($1, $2) and op = 3", b.vno, c.vno), 2);
  }
  exec("delete from datalock");
  EXPECT_EQ(books_out_by(), 0);
}

}  // namespace
}  // namespace pelm::delivery::test
