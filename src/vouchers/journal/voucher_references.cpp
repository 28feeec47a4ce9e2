// Lists and figures of the voucher windows; see voucher_references.h.
#include "vouchers/journal/voucher_references.h"

#include "core/settings/month_lock.h"
#include "core/settings/settings_notice.h"
#include "core/shared/money_text.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::vouchers::lists {

using core::qtext;

namespace {

std::vector<AccountEntry> entries(const pqxx::result& r) {
  std::vector<AccountEntry> out;
  out.reserve(r.size());
  for (const auto& row : r) out.push_back({row[0].as<int>(), qtext(row[1]).toUpper()});
  return out;
}

}  // namespace

std::vector<AccountEntry> all_accounts(pqxx::transaction_base& tx) {
  return entries(tx.exec("select code, name from ledger_acts order by name, code"));
}

std::vector<AccountEntry> accounts_of_parent(pqxx::transaction_base& tx, int parent) {
  return entries(tx.exec_params(
      "select a.code, a.name from ledger_acts a join ledger_grps g on g.code = a.type "
      "where g.parent = $1 order by a.name, a.code",
      parent));
}

std::vector<AccountEntry> income_expense_accounts(pqxx::transaction_base& tx) {
  return entries(tx.exec(
      "select a.code, a.name from ledger_acts a join ledger_grps g on g.code = a.type "
      "where a.code > 100 and upper(g.p_type) in ('INCOME', 'EXPENSE') order by a.name, a.code"));
}

std::optional<QStringList> account_details(pqxx::transaction_base& tx, int code) {
  auto r = tx.exec_params(
      "select a.addr1, a.addr2, a.ph, a.contact, a.disc, a.stop_billing, a.credit_lmt_amt, a.clos_bal, c.name "
      "from ledger_acts a join city c on c.code = a.city where a.code = $1",
      code);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  const Money balance = row[7].as<Money>();
  QStringList lines{qtext(row[0]).toUpper(), qtext(row[1]).toUpper(), "Phone No : " + qtext(row[2]).toUpper(),
                    "Contact Name : " + qtext(row[3]).toUpper(), "Discount : " + qtext(row[4])};
  if (row[5].as<int>() == 1) lines << "WARNING : BILLING STOPPED";
  lines << "Credit Limit : " + core::money_text(row[6].as<Money>()) +
               (balance <= Money() ? " Closing Balance = Cr: " : " Closing Balance = Dr: ") + core::money_text(balance);
  lines << "City : " + qtext(row[8]).toUpper();
  return lines;
}

int credit_days(pqxx::transaction_base& tx, int code) {
  auto r = tx.exec_params("select credit_lmt_days from ledger_acts where code = $1", code);
  return r.empty() || r[0][0].is_null() ? 0 : r[0][0].as<int>();
}

bool takes_references(pqxx::transaction_base& tx, int code) {
  if (code == 100) return false;
  auto r = tx.exec_params(
      "select 1 from ledger_acts a join ledger_grps g on g.code = a.type where a.code = $1 and g.parent in (23, 24)",
      code);
  return !r.empty();
}

std::vector<OpenBill> open_bills(pqxx::transaction_base& tx, int party, ItemSide side, const QDate& vdate) {
  // Bill numbers are text; numeric ones sort by their value and the others
  // (an advance's "ADVANCE") after them, so no bill number breaks the list.
  const std::string amount = side == ItemSide::Receivable ? "dr_amt" : "cr_amt";
  auto r = tx.exec_params("select code, vno, bill_no, due_dt, " + amount +
                              " from outstandings where " + amount +
                              " > 0 and adj_no = 0 and party_act = $1 and due_dt < $2::date + 1 "
                              "order by due_dt, case when bill_no ~ '^\\s*[0-9]{1,15}\\s*$' "
                              "then btrim(bill_no)::numeric end nulls last, bill_no, vno",
                          party, vdate.toString(Qt::ISODate).toStdString());
  std::vector<OpenBill> out;
  for (const auto& row : r)
    out.push_back({row[0].as<std::int64_t>(), row[1].as<int>(), qtext(row[2]), core::date_of(row[3]),
                   row[4].as<Money>()});
  return out;
}

std::optional<BillFigures> bill_figures(pqxx::transaction_base& tx, std::int64_t item_code, ItemSide side) {
  auto r = tx.exec_params(
      "select ori_dr_amt, dr_amt, ori_cr_amt, cr_amt, dis_amt, due_dt from outstandings where code = $1",
      item_code);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  const bool receivable = side == ItemSide::Receivable;
  const Money billed = row[receivable ? 0 : 2].as<Money>();
  const Money balance = row[receivable ? 1 : 3].as<Money>();
  return BillFigures{billed, billed - balance, balance, row[4].as<Money>(), core::date_of(row[5])};
}

std::optional<core::Notice> modification_refusal(pqxx::transaction_base& tx) {
  if (core::settings::connection_may_use_item(tx, kModificationItem)) return std::nullopt;
  return core::settings::permission_denied();
}

std::optional<core::Notice> locked_month_refusal(pqxx::transaction_base& tx, const QDate& date) {
  if (!date.isValid() || !core::settings::month_locked(tx, date.month())) return std::nullopt;
  return core::Notice{"Pelm", kMonthLockedText, core::NoticeIcon::Critical, {}, {}};
}

QString short_date(const QDate& date) { return date.isValid() ? date.toString("dd/MM/yy") : QString(); }

QDate parse_short_date(const QString& text) {
  QDate d = QDate::fromString(text.trimmed(), "dd/MM/yy");
  if (d.isValid() && d.year() < 2000) d = d.addYears(100);
  return d;
}

}  // namespace pelm::vouchers::lists
