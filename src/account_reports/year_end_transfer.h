// The transfer of the expense and income accounts to profit and loss
// (`tra_pl`): one day-book row per account of an 'Expense' or 'Income' group
// whose postings (any date, both books, no opening) leave a balance, moving
// that balance onto ledger account 100, dated on the last day of the year,
// voucher type YE. Each row takes its own voucher number from `sequences`
// inside the transaction that writes it, so no later document gets the
// same number. The transfer's own rows (voucher type YE on profit and
// loss) refuse a second create, and the removal deletes those rows only,
// so what refuses the one is what the other removes. Both check
// the user's right to the menu item first and change nothing without it.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>

namespace pelm::account_reports {

inline constexpr int kProfitAndLossAccount = 100;
inline constexpr const char* kTransferVoucherType = "YE";
inline constexpr const char* kTransferRight = "mnu_trapl";

enum class TransferOutcome {
  Written,              // the rows are written (perhaps none: no balance to transfer)
  Denied,               // the user may not use the transfer
  ProfitAndLossMissing, // no ledger account 100
  EntriesFound,         // the transfer's own rows are in the day book
  NothingFound,         // removal: no transfer rows
};

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::Written;
  int rows = 0;         // written or removed
  long first_vno = 0;   // the first number given (0 when none)
};

// `direct_narration` goes on the accounts of groups that affect gross
// profit, `indirect_narration` on the others.
TransferResult create_transfer(pqxx::connection& conn, const QString& direct_narration,
                               const QString& indirect_narration, const QDate& fy_end);

TransferResult remove_transfer(pqxx::connection& conn);

}  // namespace pelm::account_reports
