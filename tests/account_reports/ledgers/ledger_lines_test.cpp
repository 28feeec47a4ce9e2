// The ledger-lines builder over the fixed day book: opening by book, one
// line per voucher with running balance and totals, the book filter (a
// voucher's sums take the chosen book only), the period's bounds, the month
// buttons, the panel work table, and the printed ledger's work tables.
#include <gtest/gtest.h>

#include "account_reports/ledgers/ledger_lines.h"
#include "account_reports/ledgers/ledger_print.h"
#include "day_book_fixture.h"
#include "platform/money/money_sql.h"

namespace pelm::ledgers::test {
namespace {

std::string money(Money m) { return m.to_string(2); }

// "vno:debit/credit=running" per line.
std::string lines_of(const Ledger& l) {
  std::string out;
  for (const auto& line : l.lines)
    out += std::to_string(line.vno) + ":" + money(line.debit) + "/" + money(line.credit) + "=" + money(line.running) +
           " ";
  return out;
}

class LedgerLinesTest : public DayBookTest {
 protected:
  Ledger ledger(Book book, int account = kCustomer, Period period = {kFrom, kTo}) {
    pqxx::work tx(conn());
    return build_ledger(tx, {.account = account, .period = period, .book = book});
  }
};

TEST_F(LedgerLinesTest, EachBookHasItsOpeningLinesAndTotals) {
  struct Case {
    Book book;
    const char* opening;
    const char* lines;
    const char* debit;
    const char* credit;
    const char* closing;
  };
  const Case cases[] = {
      // Accounted: the No Accounts receipts (11, and 50.00 of 22) count nowhere.
      {Book::Accounted, "1300.00", "20:1239.00/0.00=2539.00 21:0.00/400.00=2139.00 22:0.00/200.00=1939.00 "
                                   "23:75.00/75.00=1939.00 ", "2539.00", "600.00", "1939.00"},
      {Book::Unaccounted, "-50.00", "22:0.00/50.00=-100.00 ", "0.00", "100.00", "-100.00"},
      {Book::All, "1250.00", "20:1239.00/0.00=2489.00 21:0.00/400.00=2089.00 22:0.00/250.00=1839.00 "
                             "23:75.00/75.00=1839.00 ", "2489.00", "650.00", "1839.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opening);
    const Ledger l = ledger(c.book);
    EXPECT_EQ(money(l.opening), c.opening);
    EXPECT_EQ(lines_of(l), c.lines);
    EXPECT_EQ(money(l.total_debit), c.debit);
    EXPECT_EQ(money(l.total_credit), c.credit);
    EXPECT_EQ(money(l.closing), c.closing);
  }
}

TEST_F(LedgerLinesTest, AccountedLedgerEndsAtTheAccountsAccountedBalance) {
  // Within a book the per-voucher sums take that book only, so the ledger
  // up to the last posting agrees with clos_bal (kept by the server).
  const Ledger l = ledger(Book::Accounted, kCustomer, {QDate(2026, 4, 1), QDate(2027, 3, 31)});
  EXPECT_EQ(money(l.closing), value_of<std::string>("select clos_bal::text from ledger_acts where code = $1", kCustomer));
  const Ledger u = ledger(Book::Unaccounted, kCustomer, {QDate(2026, 4, 1), QDate(2027, 3, 31)});
  EXPECT_EQ(money(u.closing),
            value_of<std::string>("select un_clos_bal::text from ledger_acts where code = $1", kCustomer));
}

TEST_F(LedgerLinesTest, LinesReferencesAndMonths) {
  const Ledger l = ledger(Book::Accounted);
  ASSERT_EQ(l.lines.size(), 4u);
  EXPECT_EQ(l.lines[0].vdate, kFrom);  // the from date is inside
  EXPECT_EQ(l.lines[3].vdate, kTo);    // and the to date
  EXPECT_EQ(l.lines[0].reference(), "S2");
  EXPECT_EQ(l.lines[1].reference(), "R7");  // a receipt shows its receipt number
  EXPECT_EQ(l.lines[1].narration(), "PART PAYMENT");
  EXPECT_EQ(first_line_of_month(l, 5), 0);
  EXPECT_EQ(first_line_of_month(l, 6), -1);

  // An empty period: opening only; the opening on the credit side.
  const Ledger none = ledger(Book::Accounted, kSupplier, {QDate(2026, 4, 1), QDate(2026, 4, 30)});
  EXPECT_TRUE(none.lines.empty());
  EXPECT_EQ(money(none.total_credit), "500.00");
  EXPECT_EQ(money(none.closing), "-500.00");
}

TEST_F(LedgerLinesTest, PanelWorkTableHoldsOpeningLinesAndNarrations) {
  pqxx::work tx(conn());
  const Ledger l = build_ledger(tx, {.account = kCustomer, .period = {kFrom, kTo}});
  write_ledger_panel(tx, l, "01/05/26");
  std::string rows;
  for (const auto& r : tx.exec("select vdate, v_type, vno, rec_amt::text, pay_amt::text, run_total::text, narration "
                               "from ledger_prt order by line_no"))
    rows += std::string(r[0].c_str()) + "|" + r[1].c_str() + "|" + r[2].c_str() + "|" + r[3].c_str() + "|" +
            r[4].c_str() + "|" + r[5].c_str() + "|" + r[6].c_str() + "\n";
  EXPECT_EQ(rows,
            "01/05/26|Op Bal|0|1300.00|0.00|0.00|-\n"
            "01/05/26|SR|20|1239.00|0.00|2539.00|-\n"
            "05/05/26|RV|21|0.00|-400.00|2139.00|-\n"
            "-|n|21|0.00|0.00|0.00|PART PAYMENT\n"
            "05/05/26|RV|22|0.00|-200.00|1939.00|-\n"
            "31/05/26|JV|23|0.00|0.00|1939.00|-\n");
}

TEST_F(LedgerLinesTest, PrintedLedgerListsTickedKindsAndSummarisesTheRest) {
  pqxx::work tx(conn());
  const int empty_account = 203;
  tx.exec_params0("insert into ledger_acts (code, name, type) values ($1, 'EMPTY', 24)", empty_account);
  const auto printed = build_ledger_print(
      tx, {.accounts = {kCustomer, empty_account}, .period = {kFrom, kTo}, .listed_kinds = default_listed_kinds()});
  ASSERT_EQ(printed.size(), 1u);  // nothing to print for the empty account
  EXPECT_EQ(printed[0].listed, 3);
  EXPECT_EQ(printed[0].summarised, 1);
  EXPECT_EQ(money(printed[0].closing), "1939.00");
  std::string rows;
  for (const auto& r : tx.exec("select sl_no, vno, v_type, rec_amt::text, pay_amt::text, run_total::text, bill_no, "
                               "is_sum, trans_act from ledger_prt order by act, sl_no"))
    rows += std::string(r[0].c_str()) + "|" + r[1].c_str() + "|" + r[2].c_str() + "|" + r[3].c_str() + "|" +
            r[4].c_str() + "|" + r[5].c_str() + "|" + r[6].c_str() + "|" + r[7].c_str() + "|" + r[8].c_str() + "\n";
  EXPECT_EQ(rows,
            "1|20|SR|1239.00|0.00|2539.00|S2|1|0\n"
            "2|21|RV|0.00|400.00|2139.00|-|0|1\n"  // its narration takes line 3
            "4|22|RV|0.00|200.00|1939.00|-|0|1\n"
            "5|23|JV|75.00|75.00|1939.00|-|0|201\n");
  EXPECT_EQ(tx.exec("select act || '|' || opbal || '|' || ord || '|' || closing from ledger_op")[0][0].as<std::string>(),
            "201|1300.00|1|1939.00");
}

}  // namespace
}  // namespace pelm::ledgers::test
