/*
 * Reads the rows of outstandings that a voucher of a given kind can settle, as a list for one
 * party or singly by code. The kind's rules name the side, and the side picks the debit or credit
 * columns in both queries. columns_of fixes the column order that bill_of reads by position, so
 * the two must change together.
 */
#include "vouchers/bill_lists.h"

#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "posting/bound_values.h"

namespace pelm::vouchers {
namespace {

using posting::ItemSide;

std::string columns_of(ItemSide side) {
  const char* open = side == ItemSide::Receivable ? "dr_amt" : "cr_amt";
  const char* billed = side == ItemSide::Receivable ? "ori_dr_amt" : "ori_cr_amt";
  return std::string("select code, vno, bill_no, bill_dt, due_dt, ") + billed + ", " + open +
         ", dis_amt, unact from outstandings ";
}

OpenBill bill_of(const pqxx::row& r) {
  OpenBill b;
  b.code = r[0].as<std::int64_t>();
  b.vno = r[1].as<std::int32_t>();
  b.bill_no = core::qtext(r[2]);
  b.bill_dt = core::date_of(r[3]);
  b.due_dt = core::date_of(r[4]);
  b.billed = r[5].as<Money>();
  b.open = r[6].as<Money>();
  b.dis_amt = r[7].as<Money>();
  b.unaccounted = r[8].as<int>() == 1;
  return b;
}

}  // namespace

// The case keeps the cast away from text such as "12A", which would make the query fail. Anything
// but 1 to 18 digits becomes null and sorts last; "7" and "007" tie and fall back to the text.
std::string numeric_bill_order(const std::string& column) {
  return "case when btrim(" + column + ") ~ '^[0-9]{1,18}$' then btrim(" + column + ")::numeric end nulls last, " +
         column;
}

std::vector<OpenBill> open_bills(pqxx::transaction_base& tx, VoucherKind kind, std::int32_t party, const QDate& vdate,
                                 bool no_accounts) {
  const auto& rules = rules_of(kind);
  const ItemSide side = rules.settles();
  std::string sql = columns_of(side) + "where " + (side == ItemSide::Receivable ? "dr_amt" : "cr_amt") +
                    " > 0 and adj_no = 0 and party_act = $1 and (unact = 1) = $2";
  std::string order;
  switch (kind) {
    case VoucherKind::Receipt: order = "bill_dt, code"; break;
    case VoucherKind::CreditNote: order = "due_dt, " + numeric_bill_order("bill_no") + ", code"; break;
    default: order = "due_dt, bill_no, code"; break;
  }
  pqxx::result r;
  // Only the note kinds use vdate.
  if (rules.notes)
    r = tx.exec_params(sql + " and due_dt <= $3::date order by " + order, party, no_accounts, posting::Value(vdate));
  else
    r = tx.exec_params(sql + " order by " + order, party, no_accounts);
  std::vector<OpenBill> bills;
  for (const auto& row : r) bills.push_back(bill_of(row));
  return bills;
}

// Does not ask for an amount above zero as open_bills does, so a bill settled since it was listed
// still comes back, with its present figure.
std::optional<OpenBill> open_bill(pqxx::transaction_base& tx, VoucherKind kind, std::int64_t code) {
  auto r = tx.exec_params(columns_of(rules_of(kind).settles()) + "where code = $1 and adj_no = 0", code);
  if (r.empty()) return std::nullopt;
  return bill_of(r[0]);
}

Money total_open(const std::vector<OpenBill>& bills) {
  Money total;
  for (const auto& b : bills) total += b.open;
  return total;
}

}  // namespace pelm::vouchers
