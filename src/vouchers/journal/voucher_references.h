// What the journal, sale-voucher and purchase-return windows read to fill
// their lists beside what every voucher window shares (vouchers/
// voucher_accounts.h, bill_lists.h): every account, the accounts of a group
// parent, the income and expense accounts, the credit days, and the dates
// as the windows type them. Reading only.
#pragma once

#include "core/shared/pick_lists.h"
#include "core/shared/short_date.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <pqxx/pqxx>
#include <vector>

#include "vouchers/voucher_kinds.h"

namespace pelm::vouchers::lists {

// An account of a list: its code and its name in capitals.
using AccountEntry = core::PickEntry;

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

// Dates are read and written as every window does (core/shared/short_date.h).
using core::parse_short_date;
using core::short_date;

}  // namespace pelm::vouchers::lists
