// The printed ledger's work tables; see ledger_print.h.
#include "account_reports/ledgers/ledger_print.h"


#include "account_reports/ledgers/ledger_lines.h"
#include "core/shared/ledger_codes.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "report_window/work_table.h"

namespace pelm::ledgers {

// Fills the work tables ledger_prt and ledger_op for a printed ledger and lists the accounts and
// groups it can be drawn for. Each account's postings of the listed kinds go in one by one and the
// rest as one net line per voucher, all under one running balance. The rows just written are then
// summed back for the account's counts and closing, and ledger_op is filled last, once it is known
// which accounts have something to print.
std::vector<std::string> default_listed_kinds() { return {"RV", "PV", "JV", "CE", "YE"}; }

std::vector<PrintedAccount> build_ledger_print(pqxx::transaction_base& tx, const LedgerPrintQuery& q) {
  // ledger_op holds, besides the opening, the account's place in the print
  // (its group order) and its closing balance, for the layouts.
  report_window::create_work_table(tx, report_window::work_table("ledger_prt"));
  report_window::create_work_table(tx, report_window::work_table("ledger_op"));
  // The lines are made on the server, one statement per account: the
  // listed postings and the net lines of the ledger-lines builder, merged
  // by date into one running balance and numbered (a narration takes a
  // line of its own).
  std::string listed;
  // An empty list makes an array without elements, so no posting is listed and every voucher comes
  // out as a net line.
  for (const auto& k : q.listed_kinds) listed += (listed.empty() ? "" : ",") + k;
  std::vector<PrintedAccount> printed;
  for (int account : q.accounts) {
    const Money opening = opening_balance(tx, account, q.period.from, q.book);
    // The listed kinds are excepted from the net lines, so no posting is counted twice in the
    // running balance.
    const LedgerStatement net =
        ledger_statement({.account = account, .period = q.period, .book = q.book, .except_kinds = q.listed_kinds});
    // The net statement is embedded with its own $1 to $6, so the values added here start at $7.
    // Net lines carry posting 0 and go ahead of listed rows with positive codes on the same date
    // and voucher. sl_no is the sum of line heights before the row plus 1: heights 1, 2 and 1 give
    // 1, 2 and 4, leaving 3 for the second row's narration.
    const auto r = tx.exec_params(
        "insert into ledger_prt (vdate, v_type, vno, rec_amt, pay_amt, run_total, bill_no, chqno, narration, act, "
        "                        sl_no, trans_act, rec_no, is_sum) "
        "with listed as ("
        "  select vdate, vno, code as posting, v_type, "
        "         case when recact = $1 then amount else 0 end as dr, "
        "         case when payact = $1 then amount else 0 end as cr, "
        "         pur_bill_no as bill_no, chqno, case when narration = '-' then '' else narration end as narration, "
        "         case when recact = $1 then payact else recact end as trans_act, rec_no, 0 as is_sum "
        "    from daybok "
        "   where (recact = $1 or payact = $1) and vdate >= $2::date and vdate < $3::date "
        "     and ($4::int = 0 or unact = $4::int - 1) and v_type = any(string_to_array($7::text, ','))), "
        "net as (" + net.sql + "), "
        "lines as ("
        "  select * from listed "
        "  union all "
        "  select vdate::date, vno, 0, v_type, greatest(debit::numeric - credit::numeric, 0), "
        "         greatest(credit::numeric - debit::numeric, 0), "
        "         case when v_type in ('CN', 'SR') then bill_no when v_type = 'PR' then pur_bill_no else '-' end, "
        "         '-', '', 0, '-', 1 "
        "    from net) "
        "select vdate, v_type, vno, dr, cr, $8::numeric + sum(dr - cr) over w, bill_no, chqno, "
        "       case when narration = '' then ' ' else narration end, $1, "
        "       sum(case when narration = '' then 1 else 2 end) over w - case when narration = '' then 1 else 2 end + 1, "
        "       trans_act, rec_no, is_sum "
        "  from lines window w as (order by vdate, vno, posting rows unbounded preceding)",
        account, net.from, net.end_bound, net.book, net.only_kinds, net.except_kinds, listed, opening);
    // An account with an opening but no lines is kept, and so is one with lines but a zero
    // opening.
    if (r.affected_rows() == 0 && opening.is_zero()) continue;  // nothing to print
    const auto sums = tx.exec_params1(
        "select count(*) filter (where is_sum = 0), count(*) filter (where is_sum = 1), "
        "       coalesce(sum(rec_amt - pay_amt), 0)::text from ledger_prt where act = $1",
        account);
    // Here pay_amt is positive, unlike in the ledger panel, so the closing is the opening plus
    // debits less credits: 100 with 50 debited and 30 credited gives 120.
    printed.push_back({.account = account,
                       .opening = opening,
                       .listed = sums[0].as<int>(),
                       .summarised = sums[1].as<int>(),
                       .closing = opening + sums[2].as<Money>()});
  }
  // Only printed accounts are numbered, so a skipped one leaves no gap: of 120, 121 and 122
  // without 121, 122 gets 2.
  int ord = 0;
  for (const auto& pa : printed)
    tx.exec_params0("insert into ledger_op (act, opbal, ord, closing) values ($1, $2, $3, $4)", pa.account,
                    pa.opening, ++ord, pa.closing);
  return printed;
}

namespace {
// Expects the code in the first column and the name in the second, and keeps the statement's
// order.
std::vector<AccountEntry> entries(const pqxx::result& r) {
  std::vector<AccountEntry> out;
  for (const auto& row : r) out.push_back({row[0].as<int>(), core::qtext(row[1])});
  return out;
}
// Cash (25) and bank (26, 37, 38) accounts have their own books.
constexpr const char* kNotCashOrBank = "g.parent not in (25, 26, 37, 38)";
}  // namespace

std::vector<AccountEntry> printable_accounts(pqxx::transaction_base& tx) {
  auto out = entries(tx.exec(std::string("select a.code, a.name from ledger_acts a join ledger_grps g on g.code = a.type "
                                         "where ") + kNotCashOrBank + " order by a.name, a.code"));
  // Added after the query, so it stands last whatever its name, and an empty list stays empty.
  if (!out.empty()) out.push_back({core::ledger::kProfitAndLoss, "P & L Act"});
  return out;
}

// The filter is on the parent, and the `in` gives each parent group once however many groups lie
// under it.
std::vector<AccountEntry> printable_groups(pqxx::transaction_base& tx) {
  return entries(tx.exec(std::string("select p.code, p.name from ledger_grps p where p.code in "
                                     "(select g.parent from ledger_grps g where ") +
                         kNotCashOrBank + ") order by p.name"));
}

// The cash and bank filter is not applied here, so group 25 would return its accounts.
std::vector<AccountEntry> accounts_of_group(pqxx::transaction_base& tx, int group) {
  return entries(tx.exec_params("select a.code, a.name from ledger_acts a join ledger_grps g on g.code = a.type "
                                "where g.parent = $1 order by a.name, a.code",
                                group));
}

}  // namespace pelm::ledgers
