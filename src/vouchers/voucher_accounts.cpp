/*
 * Reads the ledger tables to fill a voucher window's account lists, the details of a chosen party
 * and the boxes a counter account asks for. The lists come from three fixed queries picked by
 * voucher kind, and each query sorts its own rows, so a list built from two of them keeps two
 * blocks. It only reads, inside the transaction the caller passes in.
 */
#include "vouchers/voucher_accounts.h"

#include "core/shared/money_text.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::vouchers {
namespace {

// The filter is on the parent of the account's group, not on the group itself, and the inner join
// drops an account whose type has no group row.
constexpr const char* kCashAndBank =
    "select a.code, upper(a.name) from ledger_acts a join ledger_grps g on a.type = g.code "
    "where g.parent in (25, 26, 37, 38) order by a.name, a.code";
constexpr const char* kCounters =
    "select a.code, upper(a.name) from ledger_acts a join ledger_grps g on a.type = g.code "
    "where a.code > 24 and g.parent in (27, 28, 29, 30) order by a.name, a.code";
constexpr const char* kUserAccounts = "select code, upper(name) from ledger_acts where code > 100 order by name, code";

void append(pqxx::transaction_base& tx, const char* sql, std::vector<AccountEntry>& out) {
  for (const auto& r : tx.exec(sql)) out.push_back({r[0].as<std::int32_t>(), core::qtext(r[1])});
}

}  // namespace

std::vector<AccountEntry> party_accounts(pqxx::transaction_base& tx, VoucherKind kind) {
  std::vector<AccountEntry> out;
  append(tx, kind == VoucherKind::Contra ? kCashAndBank : kUserAccounts, out);
  return out;
}

// A contra entry gets cash and bank alone, a credit or debit note gets the second block alone, and
// a receipt or payment gets both, cash and bank first.
std::vector<AccountEntry> counter_accounts(pqxx::transaction_base& tx, VoucherKind kind) {
  std::vector<AccountEntry> out;
  if (kind != VoucherKind::CreditNote && kind != VoucherKind::DebitNote) append(tx, kCashAndBank, out);
  if (kind != VoucherKind::Contra) append(tx, kCounters, out);
  return out;
}

// The city is an inner join, so an account without a city row yields nullopt, while a missing
// group only leaves group and parent at 0, which makes takes_references() false.
std::optional<AccountDetails> account_details(pqxx::transaction_base& tx, std::int32_t code) {
  auto r = tx.exec_params(
      "select upper(a.addr1), upper(a.addr2), upper(a.ph), upper(a.contact), a.disc::text, a.stop_billing, "
      "a.credit_lmt_amt, a.clos_bal, upper(c.name), g.code, g.parent "
      "from ledger_acts a join city c on c.code = a.city left join ledger_grps g on g.code = a.type "
      "where a.code = $1",
      code);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  AccountDetails d;
  d.lines << core::qtext(row[0]) << core::qtext(row[1]) << "Phone No : " + core::qtext(row[2])
          << "Contact Name : " + core::qtext(row[3]) << "Discount : " + core::qtext(row[4]);
  if (row[5].as<int>() == 1) d.lines << "WARNING : BILLING STOPPED";
  const Money closing = row[7].as<Money>();
  // The test is strictly above zero, so a balance of exactly 0 is labelled Cr.
  d.lines << "Credit Limit : " + core::money_text(row[6].as<Money>()) +
                 (closing > Money() ? " Closing Balance = Dr: " : " Closing Balance = Cr: ") +
                 core::money_text(closing);
  d.lines << "City : " + core::qtext(row[8]);
  d.group = row[9].is_null() ? 0 : row[9].as<int>();
  d.parent = row[10].is_null() ? 0 : row[10].as<int>();
  return d;
}

ChequeBoxes cheque_boxes(pqxx::transaction_base& tx, std::int32_t counter) {
  auto r = tx.exec_params("select a.type from ledger_acts a where a.code = $1", counter);
  if (r.empty()) return {};
  const int group = r[0][0].as<int>();
  // This compares the account's own group, where the list queries compare the group's parent.
  if (group == 25) return {true, false};
  if (group == 26 || group == 36 || group == 37) return {true, true};
  return {};
}

}  // namespace pelm::vouchers
