// The interest report; see interest.h.
#include "account_reports/interest.h"

#include <pqxx/stream_to>

#include "account_reports/balances.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "report_window/report_period.h"

namespace pelm::account_reports {

using report_window::sql_date;

// Works out interest row by row on a running balance. run_interest puts the opening first, adds
// the posting days and, if needed, a closing row, then walks the rows once to fill balance, days
// and interest from the row before. interest_of does the arithmetic and rounding for one row.
// interest_total_text and interest_request read a finished run.
int financial_year_days(pqxx::transaction_base& tx) {
  return tx.exec1("select dt2 - dt1 + 1 from super")[0].as<int>();
}

// A year length of zero or less gives no interest instead of a division by zero. For 10000.00 at
// 12 per cent over 30 days of 365, the raw values 100000000 and 120000 give 9863.01 paise, so
// 98.63.
Money interest_of(Money balance, Percent rate, int days, int year_days) {
  if (year_days <= 0) return Money();
  // balance (1/10000 rupee) x rate (1/10000 per cent) x days, over the
  // year's days x 100 per cent x 10000 x 100 gives paise.
  const __int128 num = static_cast<__int128>(balance.raw()) * rate.raw() * days;
  const __int128 den = static_cast<__int128>(year_days) * 100 * Percent::kScale * 100;
  __int128 paise = num / den;
  const __int128 rest = num % den;
  // Division cuts toward zero and the remainder keeps the sign of num, so half a paisa or more is
  // moved outward here: -2.5 becomes -3.
  if (2 * (rest < 0 ? -rest : rest) >= den) paise += num < 0 ? -1 : 1;
  return Money::from_paise(static_cast<std::int64_t>(paise));
}

InterestRun run_interest(pqxx::transaction_base& tx, int account, const QDate& from, const QDate& to, Percent rate,
                         int year_days) {
  InterestRun run;
  run.account = account;
  run.from = from;
  run.to = to;
  run.rate = rate;
  run.year_days = year_days;
  const pqxx::result name = tx.exec_params("select name from ledger_acts where code = $1", account);
  if (!name.empty()) run.account_name = core::qtext(name[0][0]);

  InterestRow opening;
  opening.opening = true;
  opening.date = from;
  opening.balance = account_balance(tx, account, from, Book::All);
  // The opening is shown on its side without its sign.
  if (opening.balance > Money()) opening.debit = opening.balance;
  else opening.credit = -opening.balance;
  run.rows.push_back(opening);

  // Days with postings of the account falling due inside the period, with
  // every posting of each such day summed.
  const pqxx::result days = tx.exec_params(
      "select vdate, max(coalesce(due_dt, vdate)) filter (where coalesce(due_dt, vdate) < $3::date),"
      "       coalesce(sum(amount) filter (where recact = $1), 0),"
      "       coalesce(sum(amount) filter (where payact = $1), 0)"
      "  from daybok"
      " where (recact = $1 or payact = $1) and vdate >= $2::date"
      " group by vdate"
      " having count(*) filter (where coalesce(due_dt, vdate) < $3::date) > 0"
      " order by vdate",
      account, sql_date(from), sql_date(to.addDays(1)));
  // With no such day the run stays at its opening, with no closing row and no interest.
  if (days.empty()) return run;
  for (const auto& d : days) {
    InterestRow row;
    row.debit = d[2].as<Money>();
    row.credit = d[3].as<Money>();
    const QDate posted = QDate::fromString(QString::fromStdString(d[0].as<std::string>()), Qt::ISODate);
    const QDate due = QDate::fromString(QString::fromStdString(d[1].as<std::string>()), Qt::ISODate);
    // A day posted on 1 April and due on 15 April is dated 15 April if it has debits alone, 1
    // April if it has a credit. The due date is not null, because the having clause asks for a
    // posting that falls due in time.
    row.date = row.credit.is_zero() ? due : posted;
    run.rows.push_back(row);
  }
  // This row has no amounts of its own; it carries the interest on the last balance up to the end
  // date.
  if (run.rows.back().date != to) {
    InterestRow closing;
    closing.date = to;
    run.rows.push_back(closing);
  }
  for (size_t i = 1; i < run.rows.size(); ++i) {
    InterestRow& row = run.rows[i];
    const InterestRow& before = run.rows[i - 1];
    row.balance = before.balance + row.debit - row.credit;
    row.days = static_cast<int>(before.date.daysTo(row.date));
    // The days lie before this row, so the balance without the row's own postings earns the
    // interest.
    row.interest = interest_of(before.balance, rate, row.days, year_days);
    run.total += row.interest;
  }
  return run;
}

QString interest_total_text(const InterestRun& run) {
  if (run.rows.size() < 2) return {};
  return "Total Int Amt is Rs. " + QString::fromStdString(run.total.to_string(2));
}

report_window::ReportRequest interest_request(const InterestRun& run) {
  report_window::ReportRequest r{"acc_rpts", "int", false};
  r.formulas = {{"hd1", report::Value::of_text(("INTREST REPORT OF " + run.account_name).toStdString())}};
  r.paper = "ten_by_twelve";
  r.tables = {report_window::work_table("trial_bal")};
  const std::vector<InterestRow> rows = run.rows;
  r.fill = [rows](pqxx::work& tx, const report_window::Progress&) {
    // The date goes into extra1, the days into type and the interest into extra2; the tuple below
    // must keep this column order.
    pqxx::stream_to out(tx, "trial_bal",
                        std::vector<std::string>{"code", "extra1", "debit", "credit", "op_bal", "type", "extra2"});
    int n = 0;
    for (const InterestRow& row : rows)
      out << std::make_tuple(++n, sql_date(row.date), row.debit.to_string(2), row.credit.to_string(2),
                             row.balance.to_string(2), row.days, row.interest.to_string(2));
    // Ends the copy and brings up its errors while the transaction is still open.
    out.complete();
  };
  return r;
}

}  // namespace pelm::account_reports
