// What ADD accepts before anything is written: the checks in their order
// with the box each one focuses, amounts refused clearly (empty, zero,
// negative, "12abc", a third decimal), hidden cheque boxes neither kept nor
// posted; the bill lists of each kind in their order, bill numbers as
// numbers where they are numbers; the ledger panel.
#include <gtest/gtest.h>

#include "vouchers/bill_lists.h"
#include "vouchers/ledger_panel.h"
#include "vouchers/voucher_amounts.h"
#include "voucher_fixture.h"

namespace pelm::vouchers::test {
namespace {

// Follows a line from typed text to the books. line_amount and valid_receipt_number judge single
// boxes; check_line takes a whole LineEntry and returns either a VoucherLine ready for the
// fixture's add(), or a notice whose focus field names the control to return to. open_bills and
// ledger_panel read the result back, inside a transaction the test opens after its rows are
// written.
TEST(VoucherAmounts, OnlyAWholeAmountAboveZeroIsAnAmount) {
  // A null second member means the text must be refused. Surrounding blanks and a missing digit on
  // either side of the point are accepted, so .75 gives 0.75 and 12. gives 12.00; 1.005 is refused
  // rather than rounded.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"1500", "1500.00"}, {" 12.5 ", "12.50"}, {".75", "0.75"}, {"12.", "12.00"},
      {"", nullptr}, {"0", nullptr}, {"0.00", nullptr}, {"-5", nullptr}, {"12abc", nullptr},
      {"abc", nullptr}, {"1.005", nullptr}, {"1e3", nullptr}, {"99999999999999", nullptr}};
  for (const auto& [text, expected] : cases) {
    auto m = line_amount(text);
    if (expected) {
      ASSERT_TRUE(m) << text;
      EXPECT_EQ(m->to_string(2), expected) << text;
    } else {
      EXPECT_FALSE(m) << text;
    }
  }
  EXPECT_TRUE(valid_receipt_number(""));
  EXPECT_TRUE(valid_receipt_number(" 12 "));
  EXPECT_FALSE(valid_receipt_number("12A"));
}

class VoucherEntryTest : public VoucherBook {
 protected:
  // An entry that passes check_line as it stands: on account, so no bill is needed, and with the
  // cheque boxes not shown. A refusal can then be put down to what the case changed.
  LineEntry entry() {
    LineEntry e;
    e.kind = VoucherKind::Receipt;
    e.vdate = QDate(2026, 6, 10);
    e.party = kCustomer;
    e.ref = RefKind::OnAccount;
    e.counter = kCash;
    e.reference = "ON ACCOUNT";
    e.amount_text = "100";
    return e;
  }
  // The word posted only means that the check let the entry through; nothing is written here.
  QString refused_at(const LineEntry& e) {
    auto r = check_line(e, year);
    return std::holds_alternative<core::Notice>(r) ? std::get<core::Notice>(r).focus : QString("posted");
  }
};

TEST_F(VoucherEntryTest, ChecksRunInOrderAndFocusTheBoxAtFault) {
  struct Case {
    const char* name;
    std::function<void(LineEntry&)> change;
    const char* focus;
  };
  OpenBill bill;
  bill.code = bill600;
  bill.open = rs("600");
  // Limits are tried from both sides: against a bill of 600, 600.01 is refused and 600 passes;
  // with a voucher of 10 June, an advance due on the 9th is refused and on the 10th passes. The
  // two bank cases leave the counter account at cash, so the cheque checks hang on cheque_shown,
  // not on the account.
  const std::vector<Case> cases = {
      {"date outside the year", [](LineEntry& e) { e.vdate = QDate(2027, 4, 1); }, "tex"},
      {"no party", [](LineEntry& e) { e.party = 0; }, "combo_accounts"},
      {"no reference kind", [](LineEntry& e) { e.ref.reset(); }, "lis_cat"},
      {"no counter account", [](LineEntry& e) { e.counter = 0; }, "combo_cash"},
      {"contra to the same account",
       [](LineEntry& e) { e.kind = VoucherKind::Contra, e.party = 201, e.counter = 201; }, "combo_accounts"},
      {"against ref without a bill", [](LineEntry& e) { e.ref = RefKind::AgainstRef, e.reference = " "; },
       "combo_bills"},
      {"advance due before the voucher",
       [](LineEntry& e) { e.ref = RefKind::Advance, e.due_shown = true, e.due_date = QDate(2026, 6, 9); }, "tex1"},
      {"bank without cheque number", [](LineEntry& e) { e.cheque_shown = true, e.chq_dt = QDate(2026, 6, 1); },
       "txt_chq_no"},
      {"bank without cheque date", [](LineEntry& e) { e.cheque_shown = true, e.chq_no = "11"; }, "tex_chq"},
      {"amount 12abc", [](LineEntry& e) { e.amount_text = "12abc"; }, "txt_rec_amt"},
      {"amount above the bill",
       [&](LineEntry& e) { e.ref = RefKind::AgainstRef, e.reference = "7", e.bill = bill, e.amount_text = "600.01"; },
       "txt_rec_amt"},
      {"typed bill that is not listed", [](LineEntry& e) { e.ref = RefKind::AgainstRef, e.reference = "99"; },
       "txt_rec_amt"},
      {"receipt number 12A", [](LineEntry& e) { e.rec_no = "12A"; }, "txt_rec_no"},
      {"advance due on the voucher date",
       [](LineEntry& e) { e.ref = RefKind::Advance, e.due_shown = true, e.due_date = e.vdate; }, "posted"},
      {"amount equal to the bill",
       [&](LineEntry& e) { e.ref = RefKind::AgainstRef, e.reference = "7", e.bill = bill, e.amount_text = "600"; },
       "posted"},
  };
  for (const auto& c : cases) {
    auto e = entry();
    c.change(e);
    EXPECT_EQ(refused_at(e), c.focus) << c.name;
  }
  auto e = entry();
  e.amount_text = "0";
  auto r = check_line(e, year);
  EXPECT_EQ(std::get<core::Notice>(r).text, kInvalidAmountText) << "a refused amount says so";
}

TEST_F(VoucherEntryTest, HiddenChequeBoxesAreNotPosted) {
  auto e = entry();
  e.chq_no = "OLD-1";
  e.chq_dt = QDate(2026, 5, 1);
  auto l = std::get<VoucherLine>(check_line(e, year));
  EXPECT_TRUE(l.chq_no.isEmpty());
  e.cheque_shown = true;
  l = std::get<VoucherLine>(check_line(e, year));
  EXPECT_EQ(l.chq_no, "OLD-1");
  const auto a = add(l);
  // In SQL, || gives null if either side is null, so this also fails when just one of number and
  // date was stored.
  EXPECT_EQ(value_of<std::string>("select chqno || ' ' || chq_dt from daybok where code = $1", a.day_code),
            "OLD-1 2026-05-01");
}

TEST_F(VoucherEntryTest, BillListsOfEachKindInTheirOrder) {
  // Three receivables of a customer due the same day, numbered 9, 10, A1.
  exec("insert into ledger_acts (code, name, type) values (777, 'Third Party', 24)");
  // Inserted as 10, A1, 9, so neither insertion order nor plain text order, which puts 10 before
  // 9, gives the expected 9 10 A1.
  for (const char* no : {"10", "A1", "9"})
    open(20, "SR", posting::ItemSide::Receivable, "50", no, QDate(2026, 4, 20), 777);
  // libpqxx allows one open transaction on a connection, so this one starts after the rows are
  // written.
  pqxx::work tx(conn());
  auto names = [](const std::vector<OpenBill>& bills) {
    std::string s;
    for (const auto& b : bills) s += b.bill_no.toStdString() + " ";
    return s;
  };
  EXPECT_EQ(names(open_bills(tx, VoucherKind::CreditNote, 777, QDate(2026, 6, 1), false)), "9 10 A1 ");
  // The bills carry 20 April, yet nothing is offered on 19 May: the list goes by the due date,
  // which falls later.
  EXPECT_EQ(names(open_bills(tx, VoucherKind::CreditNote, 777, QDate(2026, 5, 19), false)), "")
      << "notes offer only bills due by the voucher date";
  EXPECT_EQ(names(open_bills(tx, VoucherKind::Receipt, kCustomer, QDate(2026, 6, 1), false)), "7 8 ");
  EXPECT_EQ(names(open_bills(tx, VoucherKind::Payment, kSupplier, QDate(2026, 6, 1), false)), "P-1 ");
  EXPECT_EQ(names(open_bills(tx, VoucherKind::DebitNote, kCustomer, QDate(2027, 1, 1), false)), "")
      << "a debit note settles what is owed to the party";
  auto bills = open_bills(tx, VoucherKind::Receipt, kCustomer, QDate(2026, 6, 1), false);
  EXPECT_EQ(total_open(bills), rs("1300"));
}

TEST_F(VoucherEntryTest, LedgerPanelShowsOpeningVouchersAndClosing) {
  exec("update ledger_acts set opbal = -500 where code = 501");
  add(line(VoucherKind::Receipt, kCustomer, kCash, RefKind::OnAccount, "100"));
  auto unaccounted = line(VoucherKind::Receipt, kCustomer, kCash, RefKind::OnAccount, "40");
  unaccounted.no_accounts = true;
  add(unaccounted);
  pqxx::work tx(conn());
  // The book decides whether the 40 marked no_accounts counts: Accounted gives -500 - 100 = -600,
  // All gives -640. Credit is negative, and closing_text turns the sign into Cr.
  auto p = ledger_panel(tx, kCustomer, LedgerBook::Accounted, QDate(2026, 4, 1));
  EXPECT_EQ(p.opening, rs("-500"));
  ASSERT_EQ(p.rows.size(), 1u);
  EXPECT_EQ(p.rows[0].net, rs("-100"));
  EXPECT_EQ(p.closing(), rs("-600"));
  // Includes the credit opening: 500 + 100.
  EXPECT_EQ(p.credits, rs("600"));
  EXPECT_EQ(closing_text(p.closing()), "Closing Balance : 600.00  Cr.");
  auto all = ledger_panel(tx, kCustomer, LedgerBook::All, QDate(2026, 4, 1));
  EXPECT_EQ(all.closing(), rs("-640"));
  // The period starts after the June voucher, so its 100 moves into the opening, -500 - 100 =
  // -600, and no row is listed.
  auto none = ledger_panel(tx, kCustomer, LedgerBook::Accounted, QDate(2026, 7, 1), QDate(2026, 8, 1));
  EXPECT_EQ(none.rows.size(), 0u);
  EXPECT_EQ(none.opening, rs("-600"));
  EXPECT_EQ(closing_text(Money()), "Closing Balance : 0.00");
}

}  // namespace
}  // namespace pelm::vouchers::test
