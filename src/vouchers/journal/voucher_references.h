// What the journal, sale-voucher and purchase-return windows read to fill
// their lists beside what every voucher window shares (vouchers/
// voucher_accounts.h, bill_lists.h): every account, the accounts of a group
// parent, the income and expense accounts, the credit days, and the dates
// as the windows type them. Reading only.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <pqxx/pqxx>
#include <vector>

#include "vouchers/voucher_kinds.h"

namespace pelm::vouchers::lists {

struct AccountEntry {
  int code = 0;
  QString name;  // in capitals
  bool operator==(const AccountEntry&) const = default;
};

// Every ledger account by name.
std::vector<AccountEntry> all_accounts(pqxx::transaction_base& tx);
// The accounts of groups whose parent is `parent` (23 suppliers, 24 customers).
std::vector<AccountEntry> accounts_of_parent(pqxx::transaction_base& tx, int parent);
// The firm's own accounts (above 100) of income and expense groups.
std::vector<AccountEntry> income_expense_accounts(pqxx::transaction_base& tx);

// The customer's credit days (`credit_lmt_days`), 0 when not found.
int credit_days(pqxx::transaction_base& tx, int code);

// The journal's bill lists match its side: a credited journal account
// settles its open receivables, as an account credit note does, a debited
// one its open payables, as an account debit note does (vouchers/bill_lists.h).
inline VoucherKind settling_kind(bool credited) { return credited ? VoucherKind::CreditNote : VoucherKind::DebitNote; }

// "dd/MM/yy" as the windows show dates; empty for a null date.
QString short_date(const QDate& date);
// The form the windows type dates in: "dd/MM/yy" with the century of the
// financial year around it (two-digit years 00..99 are 2000..2099).
QDate parse_short_date(const QString& text);

}  // namespace pelm::vouchers::lists
