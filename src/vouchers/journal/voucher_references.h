// What the journal, sale-voucher and purchase-return windows read to fill
// their lists: accounts, the details pop-up of a chosen account, a party's
// open items of one side due by the voucher date, and the figures of the
// open item chosen. Reading only; the postings go through src/posting.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "platform/money/money.h"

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

// The lines of the details pop-up under an account list: address, phone,
// contact, discount, the billing-stopped warning, credit limit and closing
// balance, city. Nullopt when the account cannot be read.
std::optional<QStringList> account_details(pqxx::transaction_base& tx, int code);
// The customer's credit days (`credit_lmt_days`), 0 when not found.
int credit_days(pqxx::transaction_base& tx, int code);

// Suppliers and customers (groups of parent 23 or 24) take advances and
// settle bills; every other account, and profit and loss, is "ON ACCOUNT".
bool takes_references(pqxx::transaction_base& tx, int code);

// Which balance of an open item a line settles: a credited party settles
// its open debit items (receivables, `dr_amt`), a debited party its open
// credit items (payables, `cr_amt`).
enum class ItemSide { Receivable, Payable };

struct OpenBill {
  std::int64_t code = 0;
  int vno = 0;
  QString bill_no;
  QDate due;
  Money open;
};

// The party's open items of `side` with a balance, due on or before `vdate`.
std::vector<OpenBill> open_bills(pqxx::transaction_base& tx, int party, ItemSide side, const QDate& vdate);

struct BillFigures {
  Money billed, settled, balance, discount;
  QDate due;
};
std::optional<BillFigures> bill_figures(pqxx::transaction_base& tx, std::int64_t item_code, ItemSide side);

// The checks of every change to a saved voucher, made inside the changing
// transaction: the right "Voucher Modification" (`mnu_vouc_mod`; user 1 and
// the program's own roles hold every right) and the month lock of the
// voucher's date. Nullopt when allowed.
inline constexpr const char* kModificationItem = "mnu_vouc_mod";
inline constexpr const char* kMonthLockedText = "MONTH LOCKED. DATA CAN NOT BE CHANGED.";
std::optional<core::Notice> modification_refusal(pqxx::transaction_base& tx);
std::optional<core::Notice> locked_month_refusal(pqxx::transaction_base& tx, const QDate& date);

// "dd/MM/yy" as the windows show dates; empty for a null date.
QString short_date(const QDate& date);
// The form the windows type dates in: "dd/MM/yy" with the century of the
// financial year around it (two-digit years 00..99 are 2000..2099).
QDate parse_short_date(const QString& text);

}  // namespace pelm::vouchers::lists
