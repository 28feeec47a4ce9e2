// Saving, recalling and deleting purchase-return notes; see purchase_return_ops.h.
#include "vouchers/purchase_return/purchase_return_ops.h"

#include "core/settings/settings_notice.h"
#include "core/shared/ledger_codes.h"
#include "core/shared/money_text.h"
#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/posting_error.h"
#include "schema/counters.h"
#include "vouchers/voucher_guards.h"
#include "vouchers/purchase_return/purchase_return_posting.h"

namespace pelm::vouchers::purchase_return {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;

namespace {

using core::Refused;

using journal::focus_on;
using journal::system_error;

// Turns a filled-in note into day-book rows and an open item, and reads it back again. Saving
// checks the note's fields first without the database, then does the rest in one retried
// transaction, where a refusal is thrown as Refused to leave it before it ends. Recall rebuilds
// the boxes from the accounts and sides of the stored rows, so it must mirror the account choice
// in note_map. The row codes it returns have to come back with the next save, as they tell which
// stored row each box rewrites.
constexpr const char* kFirstDate = "select vdate from daybok where v_type = 'DN' and vat_dn = 1 and vno = $1 limit 1";

// The checks of a change to saved note `vno`.
void check_saved(pqxx::transaction_base& tx, int vno) { journal::check_saved(tx, vno, kFirstDate); }

// The poster refused (a bill settled beyond what is left, an advance that
// others settle): its own text, and what was wrong behind it.
Notice posting_failure(const posting::PostingError& e) {
  // The fourth field, the control to focus, stays empty: a posting refusal is not tied to one box.
  return {"Pelm : ERROR", QString::fromStdString(e.user_text()), NoticeIcon::Critical, {},
          QString::fromStdString(e.details())};
}

}  // namespace

std::optional<Money> box_amount(const QString& typed) {
  if (typed.trimmed().isEmpty()) return Money();
  auto m = core::money_in(typed);
  if (!m) return std::nullopt;
  return round_to_paisa(*m);
}

std::optional<Money> note_total(const std::array<QString, kBoxCount>& amounts) {
  Money total;
  for (int i = 0; i < kBoxCount; ++i) {
    auto m = box_amount(amounts[i]);
    if (!m) return std::nullopt;
    // With 1000 in PurLow, 40 in VatLow, -0.40 rounding, 50 additions and 20 deductions the total
    // is 1069.60. The rounding brings its own sign; a deduction is typed positive and subtracted
    // here.
    total = static_cast<Box>(i) == Box::Deductions ? total - *m : total + *m;
  }
  return total;
}

Money shown_total(const std::array<QString, kBoxCount>& amounts) {
  // Unreadable boxes are blanked in a copy, so note_total finds an amount in each box and its
  // result can be dereferenced unchecked.
  std::array<QString, kBoxCount> readable = amounts;
  for (auto& a : readable)
    if (!box_amount(a)) a.clear();
  return *note_total(readable);
}

SaveOutcome save_purchase_return(pqxx::connection& conn, const ReturnNote& note, const QDate& fy_start,
                                 const QDate& fy_end) {
  // A refusal hands back the caller's own number, so a new note stays at 0 even if a number was
  // drawn before the failure.
  auto refused = [&](Notice n) { return SaveOutcome{Outcome::refused(std::move(n)), note.vno}; };
  if (!note.date.isValid() || note.date < fy_start || note.date > fy_end)
    return refused({"Pelm INVALID DATA", "INVALID DATE", NoticeIcon::Critical, "tex", {}});
  if (note.supplier == 0) return refused(focus_on("combo_accounts"));
  if (note.kind == RefKind::None) return refused(focus_on("lis_cat"));
  // The reference text alone is not enough: post_note settles by the item's code, so a bill
  // without one is refused.
  if (note.kind == RefKind::AgstRef && (note.reference.trimmed().isEmpty() || note.settled_code == 0))
    return refused(focus_on("combo_bills"));
  if (note.kind == RefKind::Advance && (!note.due.isValid() || note.due < note.date)) return refused(focus_on("tex1"));

  // Every box is read exactly; only the rounding may be negative, so the
  // rows always add up to the total that the open item carries.
  std::array<Money, kBoxCount> amounts;
  // These rounded amounts become the rows, while note_total reads the same texts through the same
  // box_amount. That is why the rows and the total agree when post_note compares them.
  for (int i = 0; i < kBoxCount; ++i) {
    auto m = box_amount(note.amounts[i]);
    if (!m || (m->is_negative() && !takes_negative(static_cast<Box>(i)))) return refused(focus_on(kBoxNames[i]));
    amounts[i] = *m;
  }
  // Negative values are already refused, so this asks for an account only when there is something
  // to post to it.
  if (amounts[index_of(Box::Additions)] > Money() && note.addition_account == 0)
    return refused(focus_on("combo_rtn_debit"));
  if (amounts[index_of(Box::Deductions)] > Money() && note.deduction_account == 0)
    return refused(focus_on("combo_rtn_credit"));
  auto mrp_low = box_amount(note.mrp_low);
  if (!mrp_low || mrp_low->is_negative()) return refused(focus_on("txt_mrp_rtn_tot4"));
  auto mrp_high = box_amount(note.mrp_high);
  if (!mrp_high || mrp_high->is_negative()) return refused(focus_on("txt_mrp_rtn_tot12"));
  const Money total = *note_total(note.amounts);
  // Deductions can outweigh the rest: 30 of purchase less 50 of deductions gives -20, and the
  // focus goes to the deductions box. A total of exactly 0 passes here.
  if (total.is_negative()) return refused(focus_on("txt_rtn_credit"));
  // A note against a bill settles it by its total, which must be something.
  if (note.kind == RefKind::AgstRef && total.is_zero()) return refused(focus_on(kBoxNames[0]));
  try {
    // The work may run more than once, so each attempt starts again from note.vno and keeps
    // nothing from the one before.
    const int vno = db::with_retry(conn, {5, kUnknownError}, [&](pqxx::work& tx) {
      if (!core::settings::connection_may_use_item(tx, kWindowItem))
        throw Refused(core::settings::permission_denied());
      // This tests the month of the date being saved; check_saved is given the query for the date
      // already stored, so both months count when a note is re-dated.
      if (auto n = refuse_locked_month(tx, note.date)) throw Refused(*n);
      int vno = note.vno;
      if (vno == 0) {
        vno = static_cast<int>(schema::take_number(tx, schema::Counter::Vno));
        // Zero means "new note" throughout, so it cannot serve as a real number.
        if (vno == 0) throw Refused(system_error("the voucher counter holds 0"));
      } else {
        check_saved(tx, vno);
        // The number must not also hold rows of another voucher type, or DN rows marked with a
        // different vat_dn.
        if (!tx.exec_params("select 1 from daybok where vno = $1 and (v_type <> 'DN' or vat_dn <> 1) limit 1", vno)
                 .empty())
          throw Refused(core::Notice{"Pelm", kNoVoucher, NoticeIcon::Critical, "txt_vno", {}});
      }
      take_voucher_grant(tx, "DN", {vno}, posting::How::Save);
      post_note(tx, note, vno, note_map(note, vno, amounts, *mrp_low, *mrp_high), total);
      return vno;
    });
    return {Outcome::success(), vno};
  } catch (const Refused& r) {
    return refused(r.notice());
  } catch (const posting::PostingError& e) {
    return refused(posting_failure(e));
  } catch (const db::DbError& e) {
    // A database state that has its own notice wins; otherwise the general system error carries
    // the details.
    if (auto n = refusal_of_state(e.sqlstate())) return refused(*n);
    return refused(system_error(e.details()));
  }
}

std::optional<ReturnNote> recall_purchase_return(pqxx::transaction_base& tx, int vno) {
  auto rows = tx.exec_params(
      "select code, vdate, recact, payact, amount, mrp_tot_4, mrp_tot_12, pur_bill_no, narration, dn_act "
      "from daybok where v_type = 'DN' and vat_dn = 1 and vno = $1 order by code",
      vno);
  if (rows.empty()) return std::nullopt;
  ReturnNote note;
  note.vno = vno;
  note.date = core::date_of(rows[0][1]);
  // The supplier is the note's own column: the first row may be a negative
  // rounding or a deduction, which debit another account.
  note.supplier = rows[0][9].as<int>();
  const QString narration = qtext(rows[0][8]);
  // A stored "-" stands for no narration and comes back as an empty text.
  note.narration = narration == "-" ? QString() : narration;
  // A box set to 0 has no row, so what the loop below does not fill must already read "0", with
  // code 0.
  for (auto& a : note.amounts) a = "0";
  note.mrp_low = note.mrp_high = "0";

  namespace ledger = core::ledger;
  // The inverse of kFixedAccount in the posting file; a new class box or a changed account has to
  // be entered in both.
  auto box_of_credited = [](int account) -> std::optional<Box> {
    switch (account) {
      case ledger::kPurchaseLow: return Box::PurLow;
      case ledger::kInputVatLow: return Box::VatLow;
      case ledger::kPurchaseHigh: return Box::PurHigh;
      case ledger::kInputVatHigh: return Box::VatHigh;
      case ledger::kTaxFreePurchase: return Box::Exempt;
      case ledger::kInterStatePurchase: return Box::InterState;
      case ledger::kCstOnPurchase: return Box::Cst;
      case ledger::kNonVatPurchaseReturn: return Box::NonVat;
      case ledger::kPurchaseRoundOff: return Box::Round;
      default: return std::nullopt;
    }
  };
  for (const auto& row : rows) {
    const int code = row[0].as<int>();
    const int recact = row[2].as<int>();
    const int payact = row[3].as<int>();
    const Money amount = row[4].as<Money>();
    std::optional<Box> box;
    Money shown = amount;
    if (recact == note.supplier) {
      // With the supplier debited, an account beyond the fixed range can only have come from the
      // additions list; the others are looked up.
      box = payact > ledger::kLastFixedAccount ? std::optional<Box>(Box::Additions) : box_of_credited(payact);
      if (box == Box::Additions) note.addition_account = payact;
    } else if (payact == note.supplier) {
      // A negative rounding is stored with its sides swapped and a positive amount: -0.40 stands
      // as 0.40 credited to the supplier, and the sign is put back here.
      if (recact == ledger::kPurchaseRoundOff) {
        box = Box::Round;
        shown = -amount;
      } else if (recact > ledger::kLastFixedAccount) {
        box = Box::Deductions;
        note.deduction_account = recact;
      }
    }
    if (!box) continue;
    const int i = index_of(*box);
    note.amounts[i] = core::money_text(shown);
    note.codes[i] = code;
    note.note_no = qtext(row[7]);
    // Each MRP figure is stored only on the row of its own purchase box, so it is read from that
    // row alone.
    if (*box == Box::PurLow) note.mrp_low = core::money_text(row[5].as<Money>());
    if (*box == Box::PurHigh) note.mrp_high = core::money_text(row[6].as<Money>());
  }

  auto item = tx.exec_params(
      "select bill_no, adj_no, due_dt, adj_code from outstandings where vno = $1 and v_type = 'DN' order by code "
      "limit 1",
      vno);
  // The kind is not stored as such; it follows from the open item. No item means on account, the
  // bill number "ADVANCE" an advance, and any other text a settled bill.
  if (item.empty()) {
    note.kind = RefKind::OnAccount;
    note.reference = "ON ACCOUNT";
  } else if (qtext(item[0][0]) == "ADVANCE") {
    note.kind = RefKind::Advance;
    note.reference = "ADVANCE";
    note.due = core::date_of(item[0][2]);
  } else {
    note.kind = RefKind::AgstRef;
    note.reference = qtext(item[0][0]);
    note.settled_vno = item[0][1].as<int>();
    note.settled_code = item[0][3].as<std::int64_t>();
  }
  return note;
}

// The check and the recall are handed over as two steps; their transaction type is left open with
// auto so that open_saved can supply its own.
std::variant<ReturnNote, Notice> open_purchase_return(pqxx::connection& conn, int vno) {
  return journal::open_saved<ReturnNote>(
      conn, [&](auto& tx) { check_saved(tx, vno); }, [&](auto& tx) { return recall_purchase_return(tx, vno); });
}

Outcome delete_purchase_return(pqxx::connection& conn, int vno) {
  try {
    db::with_retry(conn, {5, kUnknownError}, [&](pqxx::work& tx) {
      if (!core::settings::connection_may_use_item(tx, kWindowItem))
        throw Refused(core::settings::permission_denied());
      // The same check as for changing a note, made in the deleting transaction itself, so it
      // holds for a number typed without recalling the note.
      check_saved(tx, vno);
      take_voucher_grant(tx, "DN", {vno}, posting::How::Delete);
      remove_note(tx, vno);
    });
    return Outcome::success();
  } catch (const Refused& r) {
    return Outcome::refused(r.notice());
  } catch (const posting::PostingError& e) {
    return Outcome::refused(posting_failure(e));
  } catch (const db::DbError& e) {
    if (auto n = refusal_of_state(e.sqlstate())) return Outcome::refused(*n);
    return Outcome::refused(system_error(e.details()));
  }
}

}  // namespace pelm::vouchers::purchase_return
