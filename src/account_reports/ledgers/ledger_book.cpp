// Books, periods, opening balances and account cards; see ledger_book.h.
#include "account_reports/ledgers/ledger_book.h"

#include "core/shared/money_text.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::ledgers {

// Turns a choice of book into bound statement values and answers what the ledgers ask about one
// account: its balance before a date, its card and its balance text. The number from
// book_parameter picks both the opening column and the day-book rows, since 0 takes every row and
// n takes rows with unact n - 1, so Unaccounted (2) reads un_opbal and unact 1. WorkTableWriter
// stands apart: rows go in through << and complete() ends the copy.
int book_parameter(Book book) {
  switch (book) {
    case Book::All: return 0;
    case Book::Accounted: return 1;
    case Book::Unaccounted: return 2;
  }
  return 1;
}

// The aggregate has no group by, so exactly one row comes back even for an account without
// postings, and exec_params1 depends on that. Each part falls back to 0 through coalesce.
Money opening_balance(pqxx::transaction_base& tx, int account, const QDate& from, Book book) {
  // A posting that debits and credits the account itself adds and takes
  // away the same amount.
  const auto r = tx.exec_params1(
      "select coalesce((select case $3::int when 0 then opbal + un_opbal when 1 then opbal else un_opbal end "
      "                   from ledger_acts where code = $1), 0)::text, "
      "       (coalesce(sum(case when recact = $1 then amount else 0 end), 0) "
      "        - coalesce(sum(case when payact = $1 then amount else 0 end), 0))::text "
      "  from daybok "
      " where (recact = $1 or payact = $1) and vdate < $2::date and ($3::int = 0 or unact = $3::int - 1)",
      account, core::iso_date(from), book_parameter(book));
  return r[0].as<Money>() + r[1].as<Money>();
}

std::optional<QStringList> account_card(pqxx::transaction_base& tx, int account, bool with_discount) {
  const auto r = tx.exec_params(
      "select a.addr1, a.addr2, a.ph, a.contact, a.disc::text, a.stop_billing, a.credit_lmt_amt::text, "
      "       a.clos_bal::text, coalesce(c.name, '') "
      "  from ledger_acts a left join city c on c.code = a.city where a.code = $1",
      account);
  // The join to city is a left join, so an account without a city still has its card; no row means
  // no such account.
  if (r.empty()) return std::nullopt;
  const auto row = r[0];
  const Money closing = row[7].as<Money>();
  QStringList lines;
  lines << core::qtext(row[0]).toUpper() << core::qtext(row[1]).toUpper()
        << "Phone No : " + core::qtext(row[2]).toUpper() << "Contact Name : " + core::qtext(row[3]).toUpper();
  if (with_discount) lines << "Discount : " + core::qtext(row[4]);
  if (row[5].as<int>() == 1) lines << "WARNING : BILLING STOPPED";
  // Only a closing above zero is labelled Dr; a closing of exactly 0 gets the Cr label.
  lines << "Credit Limit : " + core::money_text(row[6].as<Money>()) +
               (closing > Money() ? " Closing Balance = Dr: " : " Closing Balance = Cr: ") + core::money_text(closing);
  lines << "City : " + core::qtext(row[8]).toUpper();
  return lines;
}

QString balance_text(Money balance) {
  if (balance.is_zero()) return "0.00";
  return core::money_text(balance.abs()) + (balance > Money() ? "  Dr." : "  Cr.");
}

// The COPY opens here on tx, which can run no other statement until complete().
WorkTableWriter::WorkTableWriter(pqxx::transaction_base& tx, const std::string& table,
                                 const std::vector<std::string>& columns)
    // The text that stands for null: one no value of ours can be.
    : writer_(std::make_unique<pqxx::tablewriter>(tx, table, columns.begin(), columns.end(), "\x01null")) {}

WorkTableWriter::~WorkTableWriter() = default;

WorkTableWriter& WorkTableWriter::operator<<(const std::vector<std::string>& values) {
  *writer_ << values;
  return *this;
}

// Comes after the last row. A failure in ending the COPY can be thrown to the caller from here,
// which a destructor could not do.
void WorkTableWriter::complete() { writer_->complete(); }

std::string text_or_dash(const QString& text) { return text.isEmpty() ? std::string("-") : core::std_text(text); }

}  // namespace pelm::ledgers
