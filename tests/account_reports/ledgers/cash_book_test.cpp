// Cash and bank books over the fixed day book: opening, day totals with the
// balance carried forward, running balance, net lines per voucher on the
// cash account and per voucher and cheque on a bank (a cheque number with a
// quote included), and the work tables the report reads.
#include <gtest/gtest.h>

#include "account_reports/ledgers/cash_book_lines.h"
#include "day_book_fixture.h"

namespace pelm::ledgers::test {
namespace {

std::string money(Money m) { return m.to_string(2); }

class CashBookTest : public DayBookTest {
 protected:
  CashBook book(int account, std::vector<std::string> listed = default_cash_book_listed_kinds()) {
    pqxx::work tx(conn());
    CashBook b = build_cash_book(tx, {.account = account, .period = {kFrom, kTo}, .listed_kinds = std::move(listed)});
    day_book_rows_ = 0;
    for (const auto& r : tx.exec("select v_type, rec_amt::text, pay_amt::text, run_total::text, bal_cf::text, "
                                 "day_tot_dr::text, day_tot_cr::text, chqno from daybok_prt order by sl_no")) {
      ++day_book_rows_;
      table_ += std::string(r[0].c_str()) + "|" + r[1].c_str() + "|" + r[2].c_str() + "|" + r[3].c_str() + "|" +
                r[4].c_str() + "|" + r[5].c_str() + "|" + r[6].c_str() + "|" + r[7].c_str() + "\n";
    }
    tx.commit();  // the work tables stay for the session
    return b;
  }
  int day_book_rows_ = 0;
  std::string table_;
};

TEST_F(CashBookTest, DayTotalsCarryTheBalanceForwardExactly) {
  const CashBook b = book(kCashAccount);
  EXPECT_EQ(money(b.opening), "500.00");
  // 01/05 opening day, 03/05 cash sale (a net line), 05/05 two receipts and
  // a payment, 07/05 a payment; 31/05 and the June receipt are not the cash's.
  EXPECT_EQ(table_,
            "OP|500.00|0.00|500.00|0.0000|0.0000|0.0000|-\n"
            "DT|0.00|0.00|500.00|500.0000|500.0000|0.0000|-\n"
            "SR|120.00|0.00|620.00|0.0000|0.0000|0.0000|-\n"
            "DT|0.00|0.00|620.00|620.0000|620.0000|0.0000|-\n"
            "RV|400.00|0.00|1020.00|0.0000|0.0000|0.0000|-\n"
            "RV|200.00|0.00|1220.00|0.0000|0.0000|0.0000|-\n"
            "PV|0.00|300.00|920.00|0.0000|0.0000|0.0000|-\n"
            "DT|0.00|0.00|920.00|920.0000|1220.0000|300.0000|-\n"
            "PV|0.00|250.00|670.00|0.0000|0.0000|0.0000|-\n"
            "DT|0.00|0.00|670.00|670.0000|920.0000|250.0000|-\n");
  EXPECT_EQ(b.net_lines, 1);
  EXPECT_EQ(money(b.rows.back().running), "670.00");
}

TEST_F(CashBookTest, CreditOpeningStartsTheFirstDayOnTheCreditSide) {
  exec_params("update ledger_acts set opbal = -80 where code = $1", kBank);
  post(40, "2026-05-02", kBank, kCustomer, "30.00", "RV", 0, "C1");
  book(kBank);
  EXPECT_EQ(table_,
            "OP|0.00|80.00|-80.00|0.0000|0.0000|0.0000|-\n"
            "DT|0.00|0.00|-80.00|-80.0000|0.0000|80.0000|-\n"
            "RV|30.00|0.00|-50.00|0.0000|0.0000|0.0000|C1\n"
            "DT|0.00|0.00|-50.00|-50.0000|30.0000|80.0000|-\n");
}

TEST_F(CashBookTest, BankNetLinesArePerChequeAndCashLinesPerVoucher) {
  // One payment voucher of two cheques from the bank, one of them with a
  // quote in its number; another of two cheque rows from the cash.
  post(30, "2026-05-10", kSupplier, kBank, "100.00", "PV", 0, "000123");
  post(30, "2026-05-10", kSupplier, kBank, "150.00", "PV", 0, "O'NEIL-7");
  post(31, "2026-05-10", kSupplier, kCashAccount, "10.00", "PV", 0, "A");
  post(31, "2026-05-10", kSupplier, kCashAccount, "20.00", "PV", 0, "B");

  const CashBook bank = book(kBank, {});  // payments not ticked: net lines
  ASSERT_EQ(bank.net_lines, 2);
  std::vector<std::pair<std::string, std::string>> lines;
  for (const auto& r : bank.rows)
    if (r.kind == BookRow::Kind::Line) lines.push_back({r.chqno.toStdString(), money(r.payment)});
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::string>>{{"000123", "100.00"}, {"O'NEIL-7", "150.00"}}));
  EXPECT_EQ(bank.rows[2].trans_act, kSupplier);

  const CashBook cash = book(kCashAccount, {});
  int lines_of_31 = 0;
  for (const auto& r : cash.rows)
    if (r.vno == 31) {
      ++lines_of_31;
      EXPECT_EQ(money(r.payment), "30.00");
    }
  EXPECT_EQ(lines_of_31, 1);
}

TEST_F(CashBookTest, BookLinesTableNumbersTheOpeningFirst) {
  book(kCashAccount);
  pqxx::work tx(conn());
  const auto r = tx.exec("select sl_no, v_type, is_sum, bill_no from ledger_prt order by sl_no");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0][0].as<int>(), 1);
  EXPECT_EQ(r[0][1].as<std::string>(), "OP");
  EXPECT_EQ(r[1][0].as<int>(), 3);  // listed postings from 3; the receipt's narration takes 4
  EXPECT_EQ(r[2][0].as<int>(), 5);
  EXPECT_EQ(r[5][1].as<std::string>(), "SR");  // the net line after the listed ones
  EXPECT_EQ(r[5][2].as<int>(), 1);
  EXPECT_EQ(r[5][3].as<std::string>(), "C9");
}

}  // namespace
}  // namespace pelm::ledgers::test
