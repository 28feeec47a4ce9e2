// The ledger read a page at a time equals the ledger built in one go: the
// same lines in the same order with the same running balance across every
// page boundary, the same opening, totals and closing, in each book and for
// every page size; a voucher whose rows fall on two dates stands once, where
// its last row puts it, whichever page reads it; and a day book that
// changed after the outline is refused, not shown with a wrong balance.
#include <gtest/gtest.h>

#include "account_reports/ledgers/ledger_lines.h"
#include "account_reports/ledgers/ledger_pages.h"
#include "day_book_fixture.h"
#include "platform/money/money_sql.h"

namespace pelm::ledgers::test {
namespace {

// "vno date debit/credit=running kind narration" per line.
std::string lines_of(const Ledger& l) {
  std::string out;
  for (const auto& line : l.lines)
    out += std::to_string(line.vno) + " " + line.vdate.toString(Qt::ISODate).toStdString() + " " +
           line.debit.to_string(2) + "/" + line.credit.to_string(2) + "=" + line.running.to_string(2) + " " +
           line.v_type().toStdString() + " " + line.narration().toStdString() + "\n";
  return out;
}

std::string totals_of(const Ledger& l) {
  return l.opening.to_string(2) + " " + l.total_debit.to_string(2) + " " + l.total_credit.to_string(2) + " " +
         l.closing.to_string(2);
}

class LedgerPagesTest : public DayBookTest {
 protected:
  LedgerPagesTest() {
    // A voucher with rows on two dates (its line stands on the later), and
    // enough vouchers for pages of every size to break between them.
    post(30, "2026-05-02", kCustomer, 2, "10.00", "SR", 0);
    post(30, "2026-05-20", 1, kCustomer, "4.00", "JV", 0, "-", "-", "SPLIT");
    for (int v = 40; v < 52; ++v) {
      const std::string amount = std::to_string(v * 3) + ".25";
      post(v, v % 2 ? "2026-05-12" : "2026-05-15", v % 3 ? kCustomer : 1, v % 3 ? 2 : kCustomer, amount.c_str(),
           v % 3 ? "SR" : "RV", v % 5 == 0 ? 1 : 0);
    }
  }
};

TEST_F(LedgerPagesTest, PagesReadInAnyOrderEqualTheLedgerBuiltInOneGo) {
  for (const Book book : {Book::Accounted, Book::All, Book::Unaccounted}) {
    const LedgerQuery q{.account = kCustomer, .period = {kFrom, kTo}, .book = book};
    pqxx::work tx(conn());
    const Ledger whole = build_ledger(tx, q);
    ASSERT_GT(whole.lines.size(), book == Book::Unaccounted ? 3u : 10u);
    for (const int size : {1, 2, 3, 5, 100}) {
      PagedLedger paged = outline_ledger(tx, q, size);
      ASSERT_EQ(paged.ledger.lines.size(), whole.lines.size());
      EXPECT_EQ(totals_of(paged.ledger), totals_of(whole)) << size;
      EXPECT_FALSE(paged.complete());
      // The last page first, as the window does, then the rest in blocks.
      const int last = static_cast<int>(paged.pages.size()) - 1;
      read_ledger_pages(tx, paged, last, last);
      for (int first = 0; first < last; first += 2) read_ledger_pages(tx, paged, first, std::min(first + 1, last));
      EXPECT_TRUE(paged.complete());
      EXPECT_EQ(lines_of(paged.ledger), lines_of(whole)) << "pages of " << size;
    }
  }
}

TEST_F(LedgerPagesTest, AnEmptyLedgerHasItsOpeningAndNoPages) {
  pqxx::work tx(conn());
  const LedgerQuery july{.account = kCustomer, .period = {QDate(2026, 7, 1), QDate(2026, 7, 31)}};
  const PagedLedger paged = outline_ledger(tx, july, 10);
  EXPECT_TRUE(paged.pages.empty());
  EXPECT_TRUE(paged.ledger.lines.empty());
  EXPECT_EQ(totals_of(paged.ledger), totals_of(build_ledger(tx, july)));
  EXPECT_FALSE(paged.ledger.opening.is_zero());
}

TEST_F(LedgerPagesTest, ADayBookChangedAfterTheOutlineIsRefused) {
  PagedLedger paged;
  {
    pqxx::work tx(conn());
    paged = outline_ledger(tx, {.account = kCustomer, .period = {kFrom, kTo}}, 4);
  }
  // Same number of lines, another amount on the first page.
  exec("update daybok set amount = amount + 1 where vno = 20 and recact = 201 and amount = 59");
  {
    pqxx::work tx(conn());
    EXPECT_THROW(read_ledger_pages(tx, paged, 0, 0), std::runtime_error);
  }
  exec("update daybok set amount = amount - 1 where vno = 20 and recact = 201 and amount = 60");
  exec("delete from daybok where vno = 21");
  pqxx::work tx(conn());
  EXPECT_THROW(read_ledger_pages(tx, paged, 0, static_cast<int>(paged.pages.size()) - 1), std::runtime_error);
}

}  // namespace
}  // namespace pelm::ledgers::test
