// Account balances; see balances.h.
#include "account_reports/balances.h"

#include "platform/money/money_sql.h"
#include "report_window/report_period.h"

namespace pelm::account_reports {
namespace {

using report_window::sql_date;

// Builds the SQL that turns opening balances and day-book postings into balances. An amount adds
// to the account in recact and takes from the one in payact, and the end bound itself is excluded.
// posting_filter and opening_column must be given the same book, or postings of one would be added
// to the opening of another. The filter text starts with "and", so it has to follow an existing
// where condition.
const char* posting_filter(Book book) {
  switch (book) {
    case Book::Accounted: return " and unact = 0";
    case Book::Unaccounted: return " and unact = 1";
    case Book::All: return "";
  }
  return "";
}

// The text uses the alias a, which the statement around it must give to ledger_acts.
const char* opening_column(Book book) {
  switch (book) {
    case Book::Accounted: return "coalesce(a.opbal, 0)";
    case Book::Unaccounted: return "coalesce(a.un_opbal, 0)";
    case Book::All: return "coalesce(a.opbal + a.un_opbal, 0)";  // either missing opens at 0
  }
  return "0";
}

}  // namespace

Money account_balance(pqxx::transaction_base& tx, int account, const QDate& bound, Book book) {
  // Each sum has its own coalesce, since a sum over no rows is null and would make the whole
  // balance null. Opening 100, debits 50 and credits 30 give 120.
  const std::string sql = std::string("select ") + opening_column(book) +
                          " + coalesce((select sum(amount) from daybok where recact = $1 and vdate < $2::date" +
                          posting_filter(book) +
                          "), 0)"
                          " - coalesce((select sum(amount) from daybok where payact = $1 and vdate < $2::date" +
                          posting_filter(book) + "), 0) from ledger_acts a where a.code = $1";
  const pqxx::result r = tx.exec_params(sql, account, sql_date(bound));
  // No row means no such account, which counts as zero; an account without postings still returns
  // its opening.
  return r.empty() ? Money() : r[0][0].as<Money>();
}

Movements account_movements(pqxx::transaction_base& tx, int account, const QDate& from, const QDate& end,
                            Book book) {
  // With the end day excluded, adjoining periods share no posting: April runs from 1 April to 1
  // May.
  const std::string period = std::string(" and vdate >= $2::date and vdate < $3::date") + posting_filter(book);
  const pqxx::row r = tx.exec_params1("select coalesce((select sum(amount) from daybok where recact = $1" + period +
                                          "), 0), coalesce((select sum(amount) from daybok where payact = $1" +
                                          period + "), 0)",
                                      account, sql_date(from), sql_date(end));
  return {r[0].as<Money>(), r[1].as<Money>()};
}

Money group_balance(pqxx::transaction_base& tx, int group, const QDate& bound) {
  // A posting between two accounts of the group is found by both joins and cancels out. A group
  // without accounts gives zero.
  const pqxx::row r = tx.exec_params1(
      "select coalesce((select sum(opbal) from ledger_acts where type = $1), 0)"
      " + coalesce((select sum(d.amount) from daybok d join ledger_acts a on a.code = d.recact"
      "             where d.unact = 0 and a.type = $1 and d.vdate < $2::date), 0)"
      " - coalesce((select sum(d.amount) from daybok d join ledger_acts a on a.code = d.payact"
      "             where d.unact = 0 and a.type = $1 and d.vdate < $2::date), 0)",
      group, sql_date(bound));
  return r[0].as<Money>();
}

Money opening_difference(pqxx::transaction_base& tx) {
  return tx.exec1("select coalesce(sum(opbal), 0) from ledger_acts")[0].as<Money>();
}

std::string figures_sql(Book book) {
  // Two grouped passes over the day book up to the end bound, one by the
  // debited and one by the credited account, each split into before the
  // period (into the opening) and inside it.
  const std::string filter = posting_filter(book);
  // The column name is joined into the text because a parameter can stand for a value but not for
  // a column. A sum whose filter matches nothing is null, which the outer select turns into 0.
  const auto side = [&](const char* column) {
    return std::string("select ") + column +
           " as code, sum(amount) filter (where vdate < $1::date) as before,"
           " sum(amount) filter (where vdate >= $1::date) as inside"
           " from daybok where vdate < $2::date" +
           filter + " group by " + column;
  };
  // Grouping before the join leaves at most one row per account in dr and in cr, so the join
  // multiplies no amount. The left joins keep accounts without postings.
  return "with dr as (" + side("recact") + "), cr as (" + side("payact") +
         ")"
         " select a.code, a.type, " +
         opening_column(book) +
         " + coalesce(dr.before, 0) - coalesce(cr.before, 0) as opening,"
         " coalesce(dr.inside, 0) as debit, coalesce(cr.inside, 0) as credit"
         " from ledger_acts a left join dr on dr.code = a.code left join cr on cr.code = a.code";
}

std::vector<AccountFigures> figures_of_all_accounts(pqxx::transaction_base& tx, Book book, const QDate& from,
                                                    const QDate& end) {
  std::vector<AccountFigures> out;
  // Columns are read by position, so their order in figures_sql must match the fields of
  // AccountFigures.
  for (const auto& row : tx.exec_params(figures_sql(book) + " order by a.code", sql_date(from), sql_date(end)))
    out.push_back({row[0].as<int>(), row[1].as<int>(), row[2].as<Money>(), row[3].as<Money>(), row[4].as<Money>()});
  return out;
}

}  // namespace pelm::account_reports
