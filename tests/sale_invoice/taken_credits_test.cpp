// What a bill took stays taken while the bill holds it: the receipt whose
// advance a bill took keeps that line (deleting it said "DELETED" while the
// bill still posted the advance) and its date on or before the bill; a
// payment that settles part of a credit a bill took stays as it is; and a
// credit partly settled by a voucher is offered for what is left, taken
// whole at that and given back as it was. Every operation runs as a clerk of
// the file, and the check of the books runs after each step.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "posting/books_check.h"
#include "posting/credits.h"
#include "sale_fixture.h"
#include "sale_invoice/customer_account_ops.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"
#include "schema/schema_upgrade.h"
#include "support/second_user.h"
#include "vouchers/journal/journal_ops.h"
#include "vouchers/voucher_editing.h"
#include "vouchers/voucher_posting.h"

namespace pelm::sale::test {
namespace {

using vouchers::RefKind;
using vouchers::VoucherKind;

const QDate kAdvanceDate(2026, 5, 1);

class TakenCreditsTest : public SaleFixture {
 protected:
  TakenCreditsTest() : clerk_user(conn(), file) {
    lot(1, 7, "OWN5", "2027-06-30", 1000, 0, "10.00", "5", "14");
    clerk_user.allow({"mnu_sec_op", "mnu_sale_mod", "mnu_vouc_mod", "mdaybok", vouchers::journal::kWindowItem});
    clerk = clerk_user.connect();
  }
  ~TakenCreditsTest() override { clerk.reset(); }

  LineOwner owner() const { return {clerk_user.id(), 1}; }

  // A voucher line of 345 (a receipt as advance, or a payment settling the
  // open item `item`), as ADD posts it; its VNO and line.
  vouchers::AddedLine voucher(VoucherKind kind, const char* amount, QDate date, std::int64_t item = 0) {
    vouchers::VoucherLine l;
    l.kind = kind;
    l.vdate = date;
    l.party = kCustomer;
    l.counter = 1;
    l.ref = item ? RefKind::AgainstRef : RefKind::Advance;
    l.bill_code = item;
    l.reference = "ADVANCE";  // an advance, or the advance a payment settles
    if (!item) l.due_date = date;
    l.amount = *Money::parse(amount);
    auto r = vouchers::add_line(*clerk, l);
    if (auto* n = std::get_if<core::Notice>(&r)) {
      ADD_FAILURE() << n->text.toStdString() << " " << n->details.toStdString();
      return {};
    }
    return std::get<vouchers::AddedLine>(r);
  }
  vouchers::AddedLine advance(const char* amount = "30", QDate date = kAdvanceDate) {
    return voucher(VoucherKind::Receipt, amount, date);
  }

  std::vector<OpenCredit> listed(QDate date = kBillDate) {
    pqxx::read_transaction tx(*clerk);
    return posting::open_credits(tx, {kCustomer, date});
  }
  SaleBill head(bool cash, QDate date = kBillDate) {
    SaleBill b;
    b.cash = cash;
    b.customer = kCustomer;
    b.invoice_date = date;
    b.due_date = date.addDays(30);
    return b;
  }
  // The bills of the issue on 10/05, every listed credit ticked: a CST cash
  // bill of 10 x 10.00 at 2 % = 102.00, or a VAT credit bill of 10 x 10.00
  // at 5 % = 105.00.
  SavedBill bill(bool cst_cash, std::vector<OpenCredit> credits) {
    const KindConfig& kind = kind_config(cst_cash ? InvoiceKind::CentralSalesTax : InvoiceKind::Vat);
    const NewLine l = cst_cash ? line(1, 10, "10.00", "2", 0, "0", "0", kCstTaxType) : line(1, 10, "10.00", "5");
    EXPECT_TRUE(add_invoice_line(*clerk, kind, owner(), l).outcome.ok);
    SaleBill b = head(cst_cash);
    for (auto& c : credits) c.adjust = true;
    b.credits = std::move(credits);
    return save_sale_invoice(*clerk, kind, owner(), b);
  }
  SavedBill bill(bool cst_cash) { return bill(cst_cash, listed()); }

  std::string day_book(int vno) {
    return value_of<std::string>("select string_agg(recact || '>' || payact || ' ' || amount, ', ' order by code) "
                                 "from daybok where vno = $1",
                                 vno);
  }
  std::string open_of(int vno) {
    return value_of<std::string>("select coalesce(string_agg((dr_amt - cr_amt)::text, ' ' order by code), 'none') "
                                 "from outstandings where vno = $1 and adj_no = 0",
                                 vno);
  }
  // Everything an operation could have moved.
  std::string books() {
    return value<std::string>(
        "select coalesce((select string_agg(code || ':' || vno || ':' || vdate || ':' || recact || '>' || payact || '=' "
        "|| amount, ' ' order by code) from daybok), '') || ' | ' || coalesce((select string_agg(code || ':' || vno "
        "|| ':' || coalesce(bill_dt::text, '-') || ':' || party_act || ':' || adj_no || ':' || credit_taken || ':' || "
        "dr_amt || '/' || cr_amt, ' ' order by code) from outstandings), '') || ' | ' || "
        "(select string_agg(code || ':' || clos_bal, ' ' order by code) from ledger_acts where code in (1, 345))");
  }
  void expect_books_whole(const char* when) {
    for (const auto& f : posting::check_books(*clerk))
      ADD_FAILURE() << when << ": " << posting::fault_name(f.kind) << ": " << f.text;
  }

  pelm::test::SecondUser clerk_user;
  std::unique_ptr<pqxx::connection> clerk;
};

// Item: receipt 30.00 as advance on 01/05, a bill on 10/05 takes it; the
// receipt's line deleted: "DELETED", the bill still posted 345>1 30.00 (the
// cash bill) or went back to 105.00 open (the credit bill).
TEST_F(TakenCreditsTest, AnAdvanceABillTookIsNotDeleted) {
  for (const bool cash : {true, false}) {
    SCOPED_TRACE(cash ? "CST cash bill" : "VAT credit bill");
    const auto adv = advance();
    const SavedBill s = bill(cash);
    ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString();
    if (cash)
      EXPECT_EQ(day_book(s.vno), "1>6 100.00, 1>14 2.00, 345>1 30.00");
    else
      EXPECT_EQ(open_of(s.vno), "75.00");
    expect_books_whole("saved");

    const std::string was = books();
    auto r = vouchers::delete_line(*clerk, VoucherKind::Receipt, adv.vno, adv.sl_no);
    ASSERT_TRUE(std::holds_alternative<core::Notice>(r)) << "the line went";
    EXPECT_EQ(std::get<core::Notice>(r).text.toStdString(), "ADJUSTMENTS FOUND. BILL CAN NOT BE DELETED.");
    EXPECT_EQ(books(), was) << "nothing written";
    expect_books_whole("refused");
  }
}

// A bill taking the advance while its line is being deleted: the delete
// waits for the bill and then refuses, where it used to count nothing
// taken, wait on the row and delete it under the bill.
TEST_F(TakenCreditsTest, ALineDeletedWhileABillTakesItsAdvanceWaitsAndRefuses) {
  const auto adv = advance();
  const SavedBill s = bill(false, {});
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString();
  // The bill's save at another workstation, as it takes the advance, holds
  // its row until it commits.
  auto other = file.connect();
  pqxx::work saving(*other);
  saving.exec_params0("update outstandings a set adj_no = b.vno, adj_code = b.code, credit_taken = 1 "
                      "from outstandings b where a.code = $1 and b.vno = $2 and b.adj_no = 0",
                      adv.item_code, s.vno);
  std::variant<vouchers::DeletedLine, core::Notice> deleted;
  std::thread deleting([&] {
    auto c = clerk_user.connect();
    deleted = vouchers::delete_line(*c, VoucherKind::Receipt, adv.vno, adv.sl_no);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  saving.commit();
  deleting.join();
  ASSERT_TRUE(std::holds_alternative<core::Notice>(deleted)) << "deleted under the bill";
  EXPECT_EQ(std::get<core::Notice>(deleted).text.toStdString(), "ADJUSTMENTS FOUND. BILL CAN NOT BE DELETED.");
  EXPECT_EQ(open_of(s.vno), "75.00");
  expect_books_whole("refused");
}

// The same advance opened by a journal line ("CREDIT A/C" 345, ADVANCE):
// the line stays while the bill holds the advance.
TEST_F(TakenCreditsTest, AJournalAdvanceABillTookIsNotDeleted) {
  namespace journal = vouchers::journal;
  journal::JournalLine l;
  l.vdate = kAdvanceDate;
  l.party = kCustomer;
  l.side = journal::Side::Credit;
  l.counter = kFreight;
  l.kind = journal::RefKind::Advance;
  l.reference = "ADVANCE";
  l.due = kAdvanceDate;
  l.amount = "30";
  const journal::AddOutcome added =
      journal::add_journal_line(*clerk, 0, l, {QDate(2026, 4, 1), QDate(2027, 3, 31)});
  ASSERT_TRUE(added.outcome.ok) << added.outcome.notice->text.toStdString() << added.outcome.notice->focus.toStdString()
                                << added.outcome.notice->details.toStdString();
  ASSERT_EQ(listed().size(), 1u);
  const SavedBill s = bill(false);
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString();
  EXPECT_EQ(open_of(s.vno), "75.00");

  const std::string was = books();
  const core::Outcome refused = journal::delete_journal_line(*clerk, added.vno, added.row.sl_no);
  ASSERT_FALSE(refused.ok) << "the line went";
  EXPECT_EQ(refused.notice->text.toStdString(), "ADJUSTMENTS FOUND. BILL CAN NOT BE DELETED.");
  EXPECT_EQ(books(), was) << "nothing written";
  expect_books_whole("refused");
}

// Item: that advance re-dated to 20/05, after the bill of 10/05 that took
// it: accepted, and the check found CreditAfterBill.
TEST_F(TakenCreditsTest, AnAdvanceABillTookIsNotRedatedAfterIt) {
  const vouchers::Period year{QDate(2026, 4, 1), QDate(2027, 3, 31)};
  const auto adv = advance();
  const SavedBill s = bill(false);
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString();

  const std::string was = books();
  const auto refused = vouchers::redate_voucher(*clerk, VoucherKind::Receipt, adv.vno, QDate(2026, 5, 20), year);
  ASSERT_TRUE(refused.has_value()) << "re-dated after the bill";
  EXPECT_EQ(refused->text.toStdString(), "ADVANCE OF RECEIPT NO. " + std::to_string(adv.vno) +
                                             " IS TAKEN BY SALE BILL NO. " + std::to_string(s.bill_no) +
                                             " OF 10/05/26. DATE NOT CHANGED.");
  EXPECT_EQ(books(), was) << "nothing written";
  expect_books_whole("refused");

  // On or before the bill's date it moves as any voucher does.
  EXPECT_FALSE(vouchers::redate_voucher(*clerk, VoucherKind::Receipt, adv.vno, kBillDate, year).has_value());
  EXPECT_EQ(value_of<std::string>("select bill_dt::text from outstandings where vno = $1", adv.vno), "2026-05-10");
  expect_books_whole("re-dated to the bill's day");
}

// Item: the refusals named a credit "ADVANCE", so two advances could not be
// told apart: they name it by its receipt.
TEST_F(TakenCreditsTest, RefusalsNameAnAdvanceByItsReceipt) {
  const auto first = advance("30");
  const auto second = advance("40");
  const auto both = listed();
  ASSERT_EQ(both.size(), 2u);
  // The first advance is taken by a bill; a second bill listed both before.
  std::vector<OpenCredit> only_first;
  for (const auto& c : both)
    if (c.vno == first.vno) only_first.push_back(c);
  ASSERT_TRUE(bill(false, only_first).outcome.ok);
  const std::string was = books();
  const SavedBill refused = bill(false, both);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text.toStdString(),
            "ADVANCE OF RECEIPT NO. " + std::to_string(first.vno) + " IS NO LONGER OPEN. LIST THE CREDITS AGAIN.");

  // A bill dated before the second advance may not take it.
  std::vector<OpenCredit> only_second;
  for (const auto& c : both)
    if (c.vno == second.vno) only_second.push_back(c);
  const KindConfig& vat = kind_config(InvoiceKind::Vat);
  SaleBill early = head(false, QDate(2026, 4, 25));
  early.credits = only_second;
  early.credits[0].adjust = true;
  const SavedBill too_early = save_sale_invoice(*clerk, vat, owner(), early);
  ASSERT_FALSE(too_early.outcome.ok);
  EXPECT_EQ(too_early.outcome.notice->text.toStdString(),
            "ADVANCE OF RECEIPT NO. " + std::to_string(second.vno) +
                " CAN NOT BE TAKEN BY THIS BILL. LIST THE CREDITS AGAIN.");
  EXPECT_EQ(value_of<long>("select count(*) from outstandings where vno = $1 and adj_no = 0", second.vno), 1);
  expect_books_whole("refused");
}

// Item: a credit of 30.00 with 20.00 left after a voucher settled part of it
// was left out of the credits grid. It is offered at 20.00, taken whole at
// that, and unticked it goes back to 20.00 open.
TEST_F(TakenCreditsTest, ACreditPartlySettledIsOfferedForWhatIsLeft) {
  const auto adv = advance("30");
  const auto refund = voucher(VoucherKind::Payment, "10", QDate(2026, 5, 5), adv.item_code);
  auto credits = listed();
  ASSERT_EQ(credits.size(), 1u) << "the advance with 20.00 left is offered";
  EXPECT_EQ(credits[0].amount.to_string(2), "20.00");
  expect_books_whole("partly settled");

  for (const bool cash : {false, true}) {
    SCOPED_TRACE(cash ? "CST cash bill" : "VAT credit bill");
    const SavedBill s = bill(cash, listed());
    ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString() << s.outcome.notice->details.toStdString();
    if (cash)
      EXPECT_EQ(day_book(s.vno), "1>6 100.00, 1>14 2.00, 345>1 20.00") << "the cash taken is what is left";
    else
      EXPECT_EQ(open_of(s.vno), "85.00");
    EXPECT_EQ(open_of(adv.vno), "none") << "taken whole";
    EXPECT_TRUE(listed().empty());
    expect_books_whole("taken");
    if (!cash) {
      // The customer's bills view shows what the credit settled of the bill.
      pqxx::read_transaction tx(*clerk);
      const auto bills = bills_and_payments(tx, kCustomer);
      ASSERT_EQ(bills.size(), 1u);
      ASSERT_EQ(bills[0].settlements.size(), 1u);
      EXPECT_EQ(bills[0].settlements[0].amount.to_string(2), "20.00");
    }
    if (!cash) {
      // The check sees a credit settled beyond what the bill left of it.
      exec_params("insert into outstandings (vno, sl_no, party_act, v_type, ori_dr_amt, dr_amt, adj_no, adj_code) "
                  "select 999, 1, party_act, 'JV', 5, 5, vno, code from outstandings where vno = $1",
                  adv.vno);
      std::string found;
      for (const auto& f : posting::check_books(*clerk))
        if (f.kind == posting::BooksFault::CreditTakenTwice) found += f.text;
      EXPECT_EQ(found, "ADVANCE OF RECEIPT (VNO " + std::to_string(adv.vno) + ") of City Medicals (345) was taken by "
                       "SALE BILL NO. " + std::to_string(s.bill_no) + " (VNO " + std::to_string(s.vno) +
                       ") for 20.00, where what it holds less what settles it leaves 15.00.");
      exec("delete from outstandings where vno = 999");
    }

    // The payment that settled part of it stays while the bill holds it.
    const std::string was = books();
    auto r = vouchers::delete_line(*clerk, VoucherKind::Payment, refund.vno, refund.sl_no);
    ASSERT_TRUE(std::holds_alternative<core::Notice>(r)) << "the payment went";
    EXPECT_EQ(std::get<core::Notice>(r).text.toStdString(), "ADJUSTMENTS FOUND. BILL CAN NOT BE DELETED.");
    EXPECT_EQ(books(), was);

    // Unticked on the reopened bill, it goes back as it was.
    const KindConfig& kind = kind_config(cash ? InvoiceKind::CentralSalesTax : InvoiceKind::Vat);
    const ReopenedBill reopened = reopen_sale_invoice(*clerk, kind, owner(), s.vno);
    ASSERT_TRUE(reopened.outcome.ok);
    ASSERT_EQ(reopened.credits.size(), 1u);
    EXPECT_EQ(reopened.credits[0].amount.to_string(2), "20.00");
    SaleBill again = head(cash);
    again.saved_vno = s.vno;
    again.saved_bill_no = s.bill_no;
    again.credits = reopened.credits;
    again.credits[0].adjust = false;
    const SavedBill given_back = save_sale_invoice(*clerk, kind, owner(), again);
    ASSERT_TRUE(given_back.outcome.ok) << given_back.outcome.notice->text.toStdString();
    EXPECT_EQ(open_of(adv.vno), "-20.00");
    if (cash)
      EXPECT_EQ(day_book(s.vno), "1>6 100.00, 1>14 2.00");
    else
      EXPECT_EQ(open_of(s.vno), "105.00");
    expect_books_whole("given back");
  }
}

// Item: in a file from before the mark, a credit a bill took could never be
// unticked ("... SETTLES THIS BILL. TICK IT AGAIN, OR DELETE THE SETTLEMENT
// FIRST."). The upgrade at log-on marks the credits taken whole, told by
// their rows: an advance and a credit note (numbered as the bill is) set
// against the bill are marked, a receipt's own row settling it is not.
TEST_F(TakenCreditsTest, TheUpgradeMarksTheCreditsABillTookBeforeTheMarkWasKept) {
  const auto adv = advance("30");
  // Credit note no. 1 of 20.00 on 02/05, as its save leaves it (its posting,
  // its lot and its open item): numbered as the credit bill will be.
  const int note = value<int>("select nextval('vno_seq')::int");
  exec_params("insert into daybok (vno, v_type, vdate, bill_dt, due_dt, recact, payact, amount, bill_no, cn_act) "
              "values ($1, 'CN', '2026-05-02', '2026-05-02', '2026-05-02', 4, $2, 20, '1', $2)",
              note, kCustomer);
  exec_params("insert into inventory (code, mcode, op, vno, p_sqty, t_sqty, a_sqty, cr_note_no, batch, vdate, "
              "p_rate, supcode) values (900, 7, 3, $1, 2, 2, 2, 1, 'OWN5', '2026-05-02', 10, $2)",
              note, kCustomer);
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) "
              "values ($1, 0, '1', '2026-05-02', '2026-05-02', 20, $2, 'CN')",
              note, kCustomer);
  exec("update sequences set credit_note_no = 2");
  const SavedBill s = bill(false);
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString();
  ASSERT_EQ(s.bill_no, 1);
  ASSERT_EQ(open_of(s.vno), "55.00");
  const auto receipt = voucher(VoucherKind::Receipt, "10", QDate(2026, 5, 12), *[&] {
    pqxx::read_transaction tx(*clerk);
    return posting::find_open_item(tx, s.vno, "SR");
  }());
  ASSERT_EQ(open_of(s.vno), "45.00");

  // The file as an older release left it: no mark on any row.
  exec("alter table outstandings drop column credit_taken");
  const schema::UpgradeReport report = schema::upgrade_schema(system());
  ASSERT_TRUE(report.ok()) << report.failures.front();
  EXPECT_EQ(value_of<std::string>("select string_agg(vno || ':' || credit_taken, ' ' order by code) from outstandings "
                                  "where adj_no = $1",
                                  s.vno),
            std::to_string(adv.vno) + ":1 " + std::to_string(note) + ":1 " + std::to_string(receipt.vno) + ":0");
  EXPECT_EQ(open_of(s.vno), "45.00");
  expect_books_whole("upgraded");

  // Reopened and both credits unticked, they go back to the open items.
  const KindConfig& vat = kind_config(InvoiceKind::Vat);
  const ReopenedBill reopened = reopen_sale_invoice(*clerk, vat, owner(), s.vno);
  ASSERT_TRUE(reopened.outcome.ok);
  ASSERT_EQ(reopened.credits.size(), 3u);
  SaleBill again = head(false);
  again.saved_vno = s.vno;
  again.saved_bill_no = s.bill_no;
  again.credits = reopened.credits;
  for (auto& c : again.credits) c.adjust = c.vno == receipt.vno;
  const SavedBill given_back = save_sale_invoice(*clerk, vat, owner(), again);
  ASSERT_TRUE(given_back.outcome.ok) << given_back.outcome.notice->text.toStdString();
  EXPECT_EQ(open_of(adv.vno), "-30.00");
  EXPECT_EQ(open_of(note), "-20.00");
  EXPECT_EQ(open_of(s.vno), "95.00");
  expect_books_whole("given back");

  // The receipt's row stays with its voucher.
  const ReopenedBill once_more = reopen_sale_invoice(*clerk, vat, owner(), s.vno);
  ASSERT_TRUE(once_more.outcome.ok);
  again.credits = once_more.credits;
  ASSERT_EQ(again.credits.size(), 1u);
  again.credits[0].adjust = false;
  const SavedBill refused = save_sale_invoice(*clerk, vat, owner(), again);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text.toStdString(),
            "RECEIPT NO. " + std::to_string(receipt.vno) +
                " SETTLES THIS BILL. TICK IT AGAIN, OR DELETE THE SETTLEMENT FIRST.");
}

}  // namespace
}  // namespace pelm::sale::test
