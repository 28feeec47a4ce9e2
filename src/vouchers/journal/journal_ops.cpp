// Journal voucher lines; see journal_ops.h.
#include "vouchers/journal/journal_ops.h"

#include "core/settings/settings_notice.h"
#include "core/shared/money_text.h"
#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/posting_error.h"
#include "schema/counters.h"
#include "vouchers/voucher_amounts.h"
#include "vouchers/voucher_guards.h"
#include "vouchers/journal/journal_posting.h"

namespace pelm::vouchers::journal {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;

namespace {

// A refusal found inside the transaction ends the attempt, rolls it back
// and is not tried again (core::Refused).
using core::Refused;

// The checks that need no data, in the window's order.
std::optional<Notice> check_line(const JournalLine& line, const FinancialYear& fy, std::optional<Money>& amount) {
  // Each refusal names the control to focus, and the first failing check wins. `amount` is filled
  // by the last check, so it holds a value whenever nullopt is returned.
  if (!line.vdate.isValid() || line.vdate < fy.start || line.vdate > fy.end)
    return Notice{kInvalidDateTitle, kInvalidDate, NoticeIcon::Critical, "tex", {}};
  if (line.party == 0) return focus_on("combo_accounts");
  if (line.kind == RefKind::None) return focus_on("lis_cat");
  // The other account must differ from the journal account, or the line would debit and credit the
  // same one.
  if (line.counter == 0 || line.counter == line.party) return focus_on("combo_cash");
  // The text alone is not enough: the settlement goes by the open item's code, so a reference
  // without a picked bill is refused.
  if (line.kind == RefKind::AgstRef && (line.reference.trimmed().isEmpty() || line.bill_code == 0))
    return focus_on("combo_bills");
  // An advance may fall due on the voucher's date itself, but not before it.
  if (line.kind == RefKind::Advance && (!line.due.isValid() || line.due < line.vdate)) return focus_on("tex1");
  // A line moves an amount of rupees and paise: a negative one would post it
  // on the other side (and raise the bill it settles), a line of nothing
  // posts nothing.
  amount = line_amount(line.amount);
  if (!amount) return Notice{kInvalidAmountTitle, kInvalidAmountText, NoticeIcon::Critical, "txt_rec_amt", {}};
  return std::nullopt;
}

}  // namespace

// Checks the line without the database first, then runs the checks that need data and the writes
// in one transaction. Every refusal returns the `vno` it was given, so the number on screen stays
// as it was.
AddOutcome add_journal_line(pqxx::connection& conn, int vno, const JournalLine& line, const FinancialYear& fy) {
  std::optional<Money> amount;
  if (auto refusal = check_line(line, fy, amount)) return {Outcome::refused(*refusal), vno, {}};

  JournalPosting posting;
  posting.vdate = line.vdate;
  // The side chosen is that of the journal account (`party`); the counter account takes the
  // opposite one.
  posting.jv_cr = line.side == Side::Credit;
  posting.journal_account = line.party;
  posting.other_account = line.counter;
  posting.reference = line.reference.trimmed();
  posting.amount = *amount;
  posting.post_date = line.post_date;
  posting.no_accounts = line.no_accounts;
  posting.narration = line.narration.trimmed();
  // At most one of `settles` and `advance_due` is set, since each needs its own kind. An ON
  // ACCOUNT line sets neither and leaves no open item.
  if (line.kind == RefKind::AgstRef) posting.settles = line.bill_code;
  if (line.kind == RefKind::Advance && line.reference == "ADVANCE") posting.advance_due = line.due;

  try {
    // The body may run more than once, so whatever belongs to one attempt must be made inside it.
    // A Refused thrown here leaves the transaction uncommitted.
    auto written = db::with_retry(conn, {5, kUnknownError}, [&](pqxx::work& tx) {
      // The right and the month lock are read in the transaction that writes, so they are judged
      // as they stand at the time of posting.
      if (!core::settings::connection_may_use_item(tx, kWindowItem))
        throw Refused(core::settings::permission_denied());
      if (auto locked = refuse_locked_month(tx, line.vdate)) throw Refused(*locked);
      if (posting.settles) {
        // The balance is read again under a row lock, because the figure shown in the window may
        // be old. The lock lasts until the transaction ends, so two windows settling one bill are
        // judged one after the other.
        auto open = open_balance_for_update(tx, posting.settles, line.party, rules_of(bills_of(line.side)).settles(),
                                            line.no_accounts);
        if (!open) throw Refused(focus_on("combo_bills"));
        // The whole balance may be settled but no more: with 500.00 open, 500.00 passes and 500.01
        // is refused.
        if (*amount > *open) throw Refused(focus_on("txt_rec_amt"));
      }
      // A copy for this attempt; the number and line number set below must not carry over into a
      // retry.
      JournalPosting p = posting;
      // A new number is taken only after the checks above have passed. A voucher already on screen
      // keeps its own.
      p.vno = vno != 0 ? vno : static_cast<int>(schema::take_number(tx, schema::Counter::Vno));
      if (p.vno == 0) throw Refused(system_error("the voucher counter holds 0"));
      // The grant names the voucher number, so it comes after the number is known and before the
      // first row is written.
      take_voucher_grant(tx, "JV", {p.vno}, posting::How::Save);
      p.sl_no = post_journal_line(tx, p);
      return p;
    });
    // The grid row is built from what was posted, with trimmed texts and the line number given in
    // the transaction. The bill's VNO is kept only for AGST REF; other kinds show 0.
    GridLine row{line.counter_name, line.counter, posting.reference, line.kind == RefKind::AgstRef ? line.bill_vno : 0,
                 *amount, line.post_date, line.no_accounts, posting.narration, written.sl_no};
    return {Outcome::success(), written.vno, row};
  } catch (const Refused& r) {
    return {Outcome::refused(r.notice()), vno, {}};
  } catch (const posting::PostingError& e) {
    // An account deleted at another workstation since it was picked.
    if (e.fault() != posting::PostingFault::MissingAccount) return {Outcome::refused(system_error(e.details())), vno, {}};
    // The error tells which account is missing: the counter account puts the focus on
    // `combo_cash`, any other on `combo_accounts`.
    const char* box = e.account() == line.counter ? "combo_cash" : "combo_accounts";
    return {Outcome::refused({"Pelm", core::qtext(e.user_text()), NoticeIcon::Critical, box, core::qtext(e.details())}),
            vno, {}};
  } catch (const db::DbError& e) {
    // Some database states have a refusal of their own; the rest are shown as a system error with
    // the details.
    if (auto n = refusal_of_state(e.sqlstate())) return {Outcome::refused(*n), vno, {}};
    return {Outcome::refused(system_error(e.details())), vno, {}};
  }
}

std::optional<JournalVoucher> load_journal_voucher(pqxx::transaction_base& tx, int vno) {
  // The left joins keep a row whose account no longer exists in the ledger; its name then comes
  // back empty instead of the line vanishing from the voucher.
  auto rows = tx.exec_params(
      "select d.vdate, d.jv_cr, d.payact, d.recact, d.pur_bill_no, d.amount, d.post, d.unact, d.narration, d.sl_no, "
      "coalesce(p.name, ''), coalesce(r.name, '') from daybok d "
      "left join ledger_acts p on p.code = d.payact left join ledger_acts r on r.code = d.recact "
      "where d.v_type = 'JV' and d.vno = $1 order by d.sl_no, d.code",
      vno);
  if (rows.empty()) return std::nullopt;
  JournalVoucher v;
  v.vno = vno;
  v.vdate = core::date_of(rows[0][0]);
  v.side = rows[0][1].as<int>() == 1 ? Side::Credit : Side::Debit;
  const bool credit = v.side == Side::Credit;
  // Mirrors post_journal_line: a credited journal account was written to payact (column 2), a
  // debited one to recact (column 3). With jv_cr = 1, payact = 12 and recact = 30, the party is 12
  // and the line's account 30.
  v.party = rows[0][credit ? 2 : 3].as<int>();
  auto item = tx.exec_params("select code from outstandings where vno = $1 order by code limit 1", vno);
  const int ref_code = item.empty() ? 0 : item[0][0].as<int>();
  for (const auto& row : rows) {
    GridLine g;
    g.account = row[credit ? 3 : 2].as<int>();
    // The name follows the same side as the code: column 11 belongs to recact, column 10 to
    // payact.
    g.account_name = qtext(row[credit ? 11 : 10]).toUpper();
    g.reference = qtext(row[4]);
    g.ref_code = ref_code;
    g.amount = row[5].as<Money>();
    g.post_date = row[6].as<int>() != 0;
    g.no_accounts = row[7].as<int>() == 1;
    g.narration = qtext(row[8]);
    g.sl_no = row[9].as<int>();
    v.lines.push_back(g);
  }
  return v;
}

namespace {

// Sorted as in load_journal_voucher, so the date handed to the checks is the one the reopened
// voucher shows.
constexpr const char* kFirstDate = "select vdate from daybok where v_type = 'JV' and vno = $1 order by sl_no, code limit 1";

}  // namespace

// The saved voucher is checked before its lines are loaded; a refusal comes back as the Notice
// alternative.
std::variant<JournalVoucher, Notice> open_journal_voucher(pqxx::connection& conn, int vno) {
  return open_saved<JournalVoucher>(
      conn, [&](auto& tx) { check_saved(tx, vno, kFirstDate); }, [&](auto& tx) { return load_journal_voucher(tx, vno); });
}

// Removes one line in a single transaction. The checks made on reopening are repeated here, since
// the right or the month lock may have changed while the voucher was on screen.
Outcome delete_journal_line(pqxx::connection& conn, int vno, int sl_no) {
  try {
    db::with_retry(conn, {5, "THE LINE COULD NOT BE DELETED. RETRY."}, [&](pqxx::work& tx) {
      if (!core::settings::connection_may_use_item(tx, kWindowItem))
        throw Refused(core::settings::permission_denied());
      check_saved(tx, vno, kFirstDate);
      // The grant is taken for deleting, before the rows are touched.
      take_voucher_grant(tx, "JV", {vno}, posting::How::Delete);
      delete_journal_posting(tx, vno, sl_no);
    });
    return Outcome::success();
  } catch (const Refused& r) {
    return Outcome::refused(r.notice());
  } catch (const db::DbError& e) {
    // A database rule that forbids the deletion is reported in its own words where
    // refusal_of_state knows the state; otherwise the retry text is shown with the details.
    if (auto n = refusal_of_state(e.sqlstate())) return Outcome::refused(*n);
    return Outcome::refused({"Pelm : ERROR", QString::fromStdString(e.user_text()), NoticeIcon::Critical, {},
                             QString::fromStdString(e.details())});
  }
}

}  // namespace pelm::vouchers::journal
