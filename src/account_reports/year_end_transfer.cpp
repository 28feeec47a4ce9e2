// The year-end transfer; see year_end_transfer.h.
#include "account_reports/year_end_transfer.h"

#include "core/settings/settings_notice.h"
#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/day_book.h"
#include "posting/grant.h"
#include "schema/counters.h"

namespace pelm::account_reports {
namespace {

bool may_transfer(pqxx::transaction_base& tx) { return core::settings::connection_may_use_item(tx, kTransferRight); }

// The books' grant of the transfer's vouchers (posting::take_grant): made
// and made again by its window whatever the months' locks.
constexpr const char* kTransferGrant = "transfer";

// Two workstations transferring at once would each find no transfer and
// both write one: the sequences row is locked first, so the second waits
// for the first to commit and then finds its rows.
void lock_counters(pqxx::transaction_base& tx) { tx.exec("select vno from sequences for update"); }

// The vouchers of the transfer's own rows: voucher type YE, one side profit
// and loss. The same rows refuse a second transfer and are what the removal
// deletes.
constexpr const char* kOwnVouchers =
    "select distinct vno from daybok where v_type = $1 and (recact = $2 or payact = $2) order by vno";

}  // namespace

TransferResult create_transfer(pqxx::connection& conn, const QString& direct_narration,
                               const QString& indirect_narration, const QDate& fy_end) {
  return db::with_retry(conn, {5, "THE TRANSFER COULD NOT BE WRITTEN."}, [&](pqxx::transaction_base& tx) -> TransferResult {
    if (!may_transfer(tx)) return {TransferOutcome::Denied};
    lock_counters(tx);
    if (tx.exec_params("select 1 from ledger_acts where code = $1", kProfitAndLossAccount).empty())
      return {TransferOutcome::ProfitAndLossMissing};
    // Only the transfer's own rows stand in the way, the rows the removal
    // deletes: a journal naming profit and loss is an ordinary posting, and
    // refusing for it would send the clerk to a removal that finds nothing.
    if (!tx.exec_params(kOwnVouchers, kTransferVoucherType, kProfitAndLossAccount).empty())
      return {TransferOutcome::EntriesFound};

    // Every account of the types, with its postings' balance, in one statement.
    const pqxx::result accounts = tx.exec(
        "with moves as ("
        "  select m.code, sum(m.amount) as amount"
        "    from daybok d"
        "    cross join lateral (values (d.recact, d.amount), (d.payact, -d.amount)) as m(code, amount)"
        "   group by m.code)"
        " select a.code, g.eff_pl_act, moves.amount"
        "   from ledger_acts a"
        "   join ledger_grps g on g.code = a.type"
        "   join moves on moves.code = a.code"
        "  where g.p_type in ('Expense', 'Income') and moves.amount <> 0"
        "  order by a.code");
    // One voucher an account: their numbers first, then the transfer's
    // grant of them all, then their rows.
    std::vector<std::int32_t> vnos;
    for (std::size_t i = 0; i < accounts.size(); ++i)
      vnos.push_back(static_cast<std::int32_t>(schema::take_number(tx, schema::Counter::Vno)));
    if (!vnos.empty()) posting::take_grant(tx, kTransferGrant, 0, vnos, posting::How::Save);
    TransferResult result;
    for (const auto& row : accounts) {
      const int account = row[0].as<int>();
      const bool direct = row[1].as<int>() != 0;
      const Money balance = row[2].as<Money>();
      posting::DayRow r;
      r.vno = vnos[static_cast<std::size_t>(result.rows)];
      r.v_type = kTransferVoucherType;
      r.vdate = fy_end;
      r.amount = balance.abs();
      // A debit balance is credited to the account and debited to profit and loss.
      r.recact = balance.is_negative() ? account : kProfitAndLossAccount;
      r.payact = balance.is_negative() ? kProfitAndLossAccount : account;
      r.narration = core::std_text(direct ? direct_narration : indirect_narration);
      posting::write_row(tx, r);
      if (result.rows++ == 0) result.first_vno = r.vno;
    }
    return result;
  });
}

TransferResult remove_transfer(pqxx::connection& conn) {
  return db::with_retry(conn, {5, "THE TRANSFER COULD NOT BE DELETED."}, [&](pqxx::transaction_base& tx) -> TransferResult {
    if (!may_transfer(tx)) return {TransferOutcome::Denied};
    lock_counters(tx);
    const pqxx::result vouchers = tx.exec_params(
        kOwnVouchers,
        kTransferVoucherType, kProfitAndLossAccount);
    TransferResult result;
    std::vector<int> vnos;
    for (const auto& v : vouchers) vnos.push_back(v[0].as<int>());
    if (!vnos.empty()) posting::take_grant(tx, kTransferGrant, 0, vnos, posting::How::Delete);
    for (const auto& v : vouchers)
      result.rows += posting::delete_rows(tx, v[0].as<std::int32_t>(), kTransferVoucherType);
    if (result.rows == 0) return {TransferOutcome::NothingFound};
    return result;
  });
}

}  // namespace pelm::account_reports
