// The trial balance; see trial_balance.h.
#include "account_reports/trial_balance.h"

#include "account_reports/balances.h"

namespace pelm::account_reports {

using report_window::Period;
using report_window::sql_date;

// Turns the user's choices into a report request. trial_balance_layout picks the layout, the
// heading and the row filter, trial_bal_select describes the query behind the work table, and
// trial_balance_request joins them for one period. fill_trial_bal uses the same select to create
// the table directly in a caller's transaction, so both routes rest on the same figures.
TrialBalanceLayout trial_balance_layout(const TrialBalanceChoice& choice, const QString& from_text,
                                        const QString& to_text) {
  struct Option {
    const char* selection;
    const char* ending;
  };
  // The closing balance is the field trial_bal.cl_bal of the layouts
  // (op_bal + debit - credit).
  static const Option options[] = {
      {"", ", For ALL Accounts."},
      {"({trial_bal.op_bal}<>0 or {trial_bal.debit}<>0 or {trial_bal.credit}<>0)",
       ", For  ALL Accounts With Transactions In The Specified Period."},
      {"({trial_bal.cl_bal}<>0)", ", For Accounts With Closing Balance Not Equal To Zero."},
      {"({trial_bal.cl_bal}>0)", ", For Accounts With Debit Closing Balance."},
      {"({trial_bal.cl_bal}<0)", ", For Accounts With Credit Closing Balance."},
  };
  // The enum value is the index, unchecked, so the entries must stay in the order of the
  // enumerators: value 3 takes the filter for closing balances above zero, the debit ones.
  const Option& o = options[static_cast<int>(choice.selection)];
  TrialBalanceLayout out;
  out.selection = o.selection;
  // The filter set above applies to both branches, while the ending goes into the period heading
  // only.
  if (choice.closing_balances) {
    out.layout = choice.parent_groups ? "trial_close_p" : "trial_close";
    out.laser = false;  // one layout for every output
    out.heading = ("LIST OF CLOSING BALANCES AS ON" + to_text).toStdString();
  } else {
    out.layout = choice.parent_groups ? "trialbal_p" : "trialbal";
    out.laser = choice.laser;
    out.heading = ("Trial Balance For The Period " + from_text + " - " + to_text + o.ending).toStdString();
  }
  return out;
}

// The count gives one row even for an empty table, so exec1 holds and the result is 0.
int ledger_account_count(pqxx::transaction_base& tx) {
  return tx.exec1("select count(*) from ledger_acts")[0].as<int>();
}

// The row filters above test op_bal, debit and credit by name, so renaming a column here means
// changing them too. The upper date comes from end_bound(), not from `to`, which serves the
// heading.
report_window::TableSelect trial_bal_select(const Period& period) {
  return {report_window::work_table("trial_bal"),
          {"code", "type", "op_bal", "debit", "credit"},
          {figures_sql(Book::Accounted), {sql_date(period.from), sql_date(period.end_bound())}}};
}

void fill_trial_bal(pqxx::transaction_base& tx, const Period& period) {
  report_window::create_work_table_as(tx, trial_bal_select(period));
}

report_window::ReportRequest trial_balance_request(const TrialBalanceChoice& choice, const Period& period) {
  const TrialBalanceLayout l =
      trial_balance_layout(choice, report_window::box_text(period.from), report_window::box_text(period.to));
  report_window::ReportRequest r{"annual_rpts", l.layout, l.laser};
  r.formulas = {{"hd1", report::Value::of_text(l.heading)}};
  r.selection = l.selection;
  r.paper = "ten_by_twelve";
  // The request carries the query with its dates; nothing is read from the database here.
  r.selects = {trial_bal_select(period)};
  return r;
}

}  // namespace pelm::account_reports
