// What every ledger of the accounts reports shares: the book a ledger is
// drawn from (both books, the accounted book, or the "No Accounts" book of
// rows with unact 1), the period with its two bounds, an account's balance
// at the start of a period in a book, the account card shown beside an
// account box, and the session-private work tables the report files read.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <pqxx/pqxx>
#include <memory>
#include <pqxx/tablewriter>
#include <string>
#include <vector>

#include "platform/money/money.h"

namespace pelm::ledgers {

enum class Book { All, Accounted, Unaccounted };

// The book as a bound parameter of the ledger statements: 0 every row,
// 1 rows with unact 0, 2 rows with unact 1 (used as "$n = 0 or unact = $n - 1").
int book_parameter(Book book);

// A period of whole days, both ends inside: postings on `from` and on `to`
// count. Statements compare vdate >= from and vdate < end_bound().
struct Period {
  QDate from;
  QDate to;
  QDate end_bound() const { return to.addDays(1); }
};

// An account's balance at the start of `from` in `book`, debit positive:
// the account's opening of that book (opbal, un_opbal or both) plus what
// the book's postings dated before `from` debit less what they credit.
// Postings before the from date are counted here and listed nowhere.
Money opening_balance(pqxx::transaction_base& tx, int account, const QDate& from, Book book);

// The card of an account: address lines, phone, contact, discount, the
// billing stop, credit limit with the closing balance, and city, in upper
// case. Nullopt when the account does not exist.
std::optional<QStringList> account_card(pqxx::transaction_base& tx, int account, bool with_discount = true);

// "1234.50  Dr." / "1234.50  Cr." / "0.00": a closing balance as the
// ledgers show it.
QString balance_text(Money balance);

// Drops the session's own work table `name` (if any) and creates it again
// with `columns`. Work tables are temporary tables of the session: two users
// running the same report never see each other's rows.
void recreate_work_table(pqxx::transaction_base& tx, const std::string& name, const std::string& columns);

// Rows copied into a work table in one COPY, each a list of column texts
// (an empty text is written as it is, never as null).
class WorkTableWriter {
 public:
  WorkTableWriter(pqxx::transaction_base& tx, const std::string& table, const std::vector<std::string>& columns);
  ~WorkTableWriter();
  WorkTableWriter& operator<<(const std::vector<std::string>& values);
  void complete();

 private:
  std::unique_ptr<pqxx::tablewriter> writer_;
};

// Text of a column for a work table or a grid: "-" stays "-".
std::string text_or_dash(const QString& text);

}  // namespace pelm::ledgers
