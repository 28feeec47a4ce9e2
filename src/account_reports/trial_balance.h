// The trial balance (`trial_bal`): one row per ledger account in the work
// table trial_bal (its balance at the start of the period and its debits
// and credits in the period, accounted book), made by one grouped
// statement, then printed in one of six layouts of annual_rpts.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <string>

#include "report_window/report_period.h"
#include "report_window/report_run.h"

namespace pelm::account_reports {

// Opt1 .. Opt5 of the window.
enum class TrialSelection { All, Relevant, NonZeroClosing, DebitClosing, CreditClosing };

struct TrialBalanceChoice {
  TrialSelection selection = TrialSelection::Relevant;
  bool closing_balances = false;  // "Print As Closing Balances"
  bool parent_groups = false;     // "Parent Groupwise" (else "Sub Groupwise")
  bool laser = true;              // "Screen / Inkjet / Laser Print"
};

inline constexpr const char* kNoAccounts = "NO LEDGER A/Cs FOUND.";

// The layout, heading and selection of a choice; the date texts are the
// boxes' own (dd/MM/yy), as the heading shows them.
struct TrialBalanceLayout {
  std::string layout;
  bool laser = false;
  std::string heading;
  std::string selection;
};
TrialBalanceLayout trial_balance_layout(const TrialBalanceChoice& choice, const QString& from_text,
                                        const QString& to_text);

int ledger_account_count(pqxx::transaction_base& tx);

// The statement that makes trial_bal: every account's row for the period.
report_window::TableSelect trial_bal_select(const report_window::Period& period);
// Makes trial_bal anew from it.
void fill_trial_bal(pqxx::transaction_base& tx, const report_window::Period& period);

// The whole run: work table, fill, layout, heading and selection.
report_window::ReportRequest trial_balance_request(const TrialBalanceChoice& choice,
                                                   const report_window::Period& period);

}  // namespace pelm::account_reports
