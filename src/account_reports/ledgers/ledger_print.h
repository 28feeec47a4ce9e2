// The printed ledger: for each account of the run, its balance at the start
// of the period (work table `ledger_op`) and its lines (work table
// `ledger_prt`, print shape): the postings of the listed voucher kinds one
// by one, and every other voucher as one net line (is_sum 1) from the
// ledger-lines builder. Both kinds of line are merged by date into one
// sequence with one running balance; sl_no numbers the printed lines (a
// narration takes a line of its own). Accounts with a zero opening and no
// amount in the period are left out of the work tables.
#pragma once

#include <QDate>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "account_reports/ledgers/ledger_book.h"
#include "platform/money/money.h"

namespace pelm::ledgers {

// The voucher kinds the printed ledger lists posting by posting when their
// box is ticked; at start receipts, payments, journals, contras and the
// year-end transfers are listed and the rest summarised.
std::vector<std::string> default_listed_kinds();

struct LedgerPrintQuery {
  std::vector<int> accounts;  // in print order
  Period period;
  Book book = Book::Accounted;
  std::vector<std::string> listed_kinds;
};

struct PrintedAccount {
  int account = 0;
  Money opening;
  int listed = 0;      // postings listed
  int summarised = 0;  // net voucher lines
  Money closing;
};

// Rebuilds `ledger_prt` (print shape) and `ledger_op` and returns what went
// into them, accounts without anything to print left out.
std::vector<PrintedAccount> build_ledger_print(pqxx::transaction_base& tx, const LedgerPrintQuery& query);

// The accounts a run covers. Ledger printing offers every account whose
// group is not a cash or bank group, then the profit and loss account.
struct AccountEntry {
  int code = 0;
  QString name;
};
std::vector<AccountEntry> printable_accounts(pqxx::transaction_base& tx);
// Parent groups offered for "Single Group", by name.
std::vector<AccountEntry> printable_groups(pqxx::transaction_base& tx);
// The accounts whose own group has the parent `group`, by name.
std::vector<AccountEntry> accounts_of_group(pqxx::transaction_base& tx, int group);

}  // namespace pelm::ledgers
