// The check of the books on a file of an earlier release that let a clerk
// write NaN: a day-book row of NaN, in either book, and an opening of NaN,
// still there after the log-on's upgrade (which makes again only the
// balances the day book and the openings account for). NaN equals NaN to
// the server, so a balance of NaN agreed with a day book of NaN and the
// check said nothing; it names every account and book that is no number,
// and the row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "posting/books_check.h"
#include "schema/schema_upgrade.h"
#include "support/test_server.h"

namespace pelm::posting {
namespace {

class BooksNoNumberTest : public test::DataFileTest {};

TEST_F(BooksNoNumberTest, EveryAccountWhoseBalanceIsNoNumberIsNamed) {
  exec("alter table daybok drop constraint daybok_amount_number;"
       "insert into ledger_acts (code, name, type, opbal) values (301, 'DISCOUNT ALLOWED', 29, 0), "
       "(302, 'CARRIAGE', 29, 0), (303, 'SUSPENSE', 29, 75), (304, 'POSTAGE', 29, 0);"
       "insert into daybok (vno, vdate, v_type, recact, payact, amount, unact) values "
       "(7, '2026-06-10', 'JV', 1, 301, 'NaN', 0), (8, '2026-06-10', 'JV', 302, 4, 'NaN', 1), "
       "(9, '2026-06-10', 'JV', 304, 1, 'NaN', 0), (10, '2026-06-10', 'JV', 304, 1, 20, 0);"
       // Written NaN and taken back: the upgrade makes these balances again.
       "delete from daybok where vno = 9;"
       "alter table ledger_acts disable trigger ledger_opening_rule;"
       "update ledger_acts set opbal = 'NaN', clos_bal = 'NaN' where code = 303;"
       "alter table ledger_acts enable trigger ledger_opening_rule;"
       "update sequences set vno = 11");
  auto report = schema::upgrade_schema(system());
  ASSERT_EQ(report.failures.size(), 1u) << "the NaN rows are reported at the log-on";

  std::vector<std::string> found;
  for (const auto& f : check_books(conn())) found.push_back(std::string(fault_name(f.kind)) + ": " + f.text);
  const std::vector<std::string> expected = {
      "BadRow: JOURNAL (VNO 7) has a day-book row of NaN from account 301 to account 1.",
      "BadRow: JOURNAL (VNO 8) has a day-book row of NaN from account 4 to account 302.",
      "BalanceNoNumber: Account CASH (1) shows NaN in the accounts, where its opening (0.00) and day book (NaN) "
      "give NaN: its balance and its day book are no number.",
      "BalanceNoNumber: Account TAX FREE SALES (4) shows NaN in the \"No Accounts\" book, where its opening (0.00) "
      "and day book (NaN) give NaN: its balance and its day book are no number.",
      "BalanceNoNumber: Account DISCOUNT ALLOWED (301) shows NaN in the accounts, where its opening (0.00) and day "
      "book (NaN) give NaN: its balance and its day book are no number.",
      "BalanceNoNumber: Account CARRIAGE (302) shows NaN in the \"No Accounts\" book, where its opening (0.00) and "
      "day book (NaN) give NaN: its balance and its day book are no number.",
      "BalanceNoNumber: Account SUSPENSE (303) shows NaN in the accounts, where its opening (NaN) and day book "
      "(0.00) give NaN: its balance and its opening are no number.",
  };
  EXPECT_EQ(found, expected);
  EXPECT_EQ(value<std::string>("select clos_bal::text from ledger_acts where code = 304"), "20.00");
}

}  // namespace
}  // namespace pelm::posting
