// Saved delivery notes reopened and deleted; see note_reopen.h.
#include "delivery_notes/note_reopen.h"

#include "core/settings/month_lock.h"
#include "core/settings/settings_notice.h"
#include "core/shared/text_helpers.h"
#include "delivery_notes/delivery_kind.h"
#include "delivery_notes/note_changes.h"
#include "delivery_notes/note_lines.h"
#include "document/line_store.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/grant.h"

namespace pelm::delivery {

using core::NoticeIcon;
using core::Outcome;
using core::qtext;
using core::Refused;

namespace {

constexpr int kReopenAttempts = 25;
constexpr const char* kReopenFailedText = "DATA CAN NOT BE UPDATED. TRY AGAIN.";
constexpr const char* kDeleteFailedText = "THE D.C. COULD NOT BE DELETED. TRY AGAIN.";

// Turns what a transaction threw into the outcome the window shows. A Refused keeps its own notice
// and focus; a refused line keeps its title and text but takes `focus`; anything else goes through
// the database error, with `text` handed over for it and the details kept apart.
Outcome failed(const std::exception& e, const char* text, const QString& focus) {
  if (const auto* r = dynamic_cast<const Refused*>(&e)) return Outcome::refused(r->notice());
  if (const auto* l = dynamic_cast<const document::LineRefused*>(&e))
    return Outcome::refused({qtext(l->title()), qtext(l->text()), NoticeIcon::Critical, focus});
  auto err = db::to_db_error(e, text);
  return Outcome::refused({"Pelm : ERROR", qtext(err.user_text()), NoticeIcon::Critical, focus, qtext(err.details())});
}

}  // namespace

// The `having` clause judges the note as a whole: one line with `modify` or `unsaved` above 0
// drops the note from the list. A number found under two VNOs gives two entries, the higher VNO
// first.
std::vector<SavedNoteItem> saved_notes(pqxx::transaction_base& tx, int customer) {
  std::vector<SavedNoteItem> out;
  for (const auto& r : tx.exec_params(
           "select dn_no, vno from bills where op = 1 and ca_sale = 0 and cuscode = $1 group by dn_no, vno "
           "having max(modify) = 0 and max(unsaved) = 0 order by dn_no desc, vno desc",
           customer))
    out.push_back({r[0].as<int>(), r[1].as<int>()});
  return out;
}

// The value is rate times `sqty` only, without VAT, discount or free quantity: 5 at 10.00 and 2 at
// 20.00 give 90.00. Notes open in a window count too, since holding is not tested.
std::vector<PendingNoteValue> pending_note_values(pqxx::transaction_base& tx, int customer) {
  std::vector<PendingNoteValue> out;
  for (const auto& r : tx.exec_params(
           "select dn_no, sum(rate * sqty), min(dn_date) from bills where cuscode = $1 and op = 1 and ca_sale = 0 "
           "and dn_no > 0 group by dn_no order by dn_no",
           customer))
    out.push_back({r[0].as<int>(), r[1].as<Money>(), core::date_of(r[2])});
  return out;
}

// Opens a saved note in one transaction: the lowest line gives the head fields and decides whether
// the note may open, then the lines are claimed for this window unless it is read-only, and last
// they are read. The body may be run again by the retry, so each run fills a fresh `n`.
ReopenedNote reopen_note(pqxx::connection& conn, const sale::LineOwner& owner, int vno, bool view) {
  ReopenedNote note;
  const document::LineHolder holder{kUnsavedNote, owner.user_id, 0, owner.instance};
  // Kept outside the transaction body because the throw discards `n`; the handler copies it into
  // the refused result.
  bool holds_other = false;
  try {
    note = db::with_retry(conn, {kReopenAttempts, kReopenFailedText}, [&](pqxx::work& tx) {
      ReopenedNote n;
      auto first = tx.exec_params(
          "select op, dn_no, dn_date, del_boy, un_acc, cuscode, tax_type from bills where vno = $1 and ca_sale = 0 "
          "order by code limit 1",
          vno);
      if (first.empty()) throw Refused(kNoNotesText, "combo_bills", "Pelm", NoticeIcon::Critical);
      if (first[0][0].as<int>() == 0)
        throw Refused(QString("SERIOUS PROBLEM. CALL ON ") + core::settings::kSupportPhone, "combo_bills", "",
                      NoticeIcon::HelpLine);
      if (first[0][0].as<int>() != kDeliveryNoteLine)
        throw Refused(kNoteConvertedText, "combo_bills", "Pelm", NoticeIcon::Critical);
      n.vno = vno;
      n.dn_no = first[0][1].as<int>();
      n.dn_date = core::date_of(first[0][2]);
      n.del_boy = first[0][3].as<int>();
      n.not_to_convert = first[0][4].as<int>() == 1;
      n.customer = first[0][5].as<int>();
      n.tax_type = first[0][6].as<int>();
      // One note per window: lines of another note (or of a new one) that
      // this window still holds, its answer lost or its grid not restored,
      // would be folded into this note at SAVE.
      if (document::holds_other_lines(tx, document::LineTable::Bills, holder, vno)) {
        holds_other = true;
        throw Refused(kCompleteExistingText, "combo_bills", "Pelm", NoticeIcon::Critical);
      }
      // A locked month does not refuse the note but opens it read-only, and then no line is
      // claimed. A note without a valid date skips the month test.
      n.read_only = view || (n.dn_date.isValid() && core::settings::month_locked(tx, n.dn_date.month()));
      n.view_mode = in_view_mode(tx);
      if (!n.read_only) {
        // Every row of the VNO must be a saved note line nobody holds: a
        // row of another kind (an invoice made of it) refuses the whole note.
        const auto check = [&](pqxx::transaction_base& t, const pqxx::result& locked) {
          // With 5 rows under the VNO and one already an invoice line, only 4 were locked; 4 is
          // not 5, so the claim is refused.
          const long all = t.exec_params1("select count(*) from bills where vno = $1", vno)[0].as<long>();
          if (all != static_cast<long>(locked.size()))
            throw Refused(kNoteConvertedText, "combo_bills", "Pelm", NoticeIcon::Critical);
          return true;
        };
        posting::take_grant(tx, "delivery", 0, {vno}, posting::How::Hold);
        const int claimed = document::claim_lines(
            tx, document::LineTable::Bills, holder,
            document::LineValues().set("vno", vno).set("op", kDeliveryNoteLine).set("ca_sale", 0), check);
        // A claim that matched no line is refused too, rather than opening an empty note.
        if (claimed == 0) throw Refused(kNoteConvertedText, "combo_bills", "Pelm", NoticeIcon::Critical);
      }
      n.lines = lines_of_note(tx, vno);
      n.outcome = Outcome::success();
      return n;
    });
  } catch (const std::exception& e) {
    // Only the outcome is set; the other fields stay at their defaults, so nothing of a half-read
    // note reaches the caller.
    ReopenedNote refused{failed(e, kReopenFailedText, "combo_bills")};
    refused.holds_other_lines = holds_other;
    return refused;
  }
  return note;
}

// Deletes a note this window already holds, so it must have been reopened for change first.
// Ownership, rights and month are checked under the row locks, before anything is removed.
DeletedNote delete_note(pqxx::connection& conn, const sale::LineOwner& owner, int vno) {
  DeletedNote out;
  if (vno <= 0) return out;
  try {
    out.lines = db::with_retry(conn, {kReopenAttempts, kDeleteFailedText}, [&](pqxx::work& tx) {
      // Rows of every `op` are locked, not just note lines, so an invoice line under this VNO is
      // seen, and what the checks find cannot be changed by others before the commit.
      const auto rows = tx.exec_params(
          "select op, unsaved, modify, instance, dn_date from bills where vno = $1 order by code for update", vno);
      if (rows.empty()) throw Refused(kNoteConvertedText, "Command1", "Pelm", NoticeIcon::Critical);
      for (const auto& r : rows) {
        // `op` 0 and 1 both pass, so lines not yet saved into the note go with it. A single row of
        // another kind or holder refuses the whole note: 4 held lines and 1 invoice line delete
        // nothing.
        const bool ours = r[0].as<int>() <= kDeliveryNoteLine && r[1].as<int>() == kUnsavedNote &&
                          r[2].as<int>() == owner.user_id && r[3].as<int>() == owner.instance;
        if (!ours) throw Refused(kNoteConvertedText, "Command1", "Pelm", NoticeIcon::Critical);
      }
      if (!may_change_saved_lines(tx) || in_view_mode(tx)) throw Refused(core::settings::permission_denied());
      const QDate date = core::date_of(rows[0][4]);
      if (date.isValid() && core::settings::month_locked(tx, date.month()))
        throw Refused(kNoteMonthLockedText, "Command1", "Pelm", NoticeIcon::Critical);
      posting::take_grant(tx, "delivery", 0, {vno}, posting::How::Delete);
      // The conditions repeat the ownership test, and the count must equal the rows locked above.
      // The locks do not stop a new row from being inserted, so with 6 locked and 7 removed the
      // throw undoes the delete.
      const auto removed = tx.exec_params0(
          "delete from bills where vno = $1 and op in (0, 1) and unsaved = $2 and modify = $3 and instance = $4", vno,
          kUnsavedNote, owner.user_id, owner.instance);
      if (removed.affected_rows() != rows.size())
        throw db::DbError(kDeleteFailedText, "the note's rows changed while it was deleted");
      return static_cast<long>(removed.affected_rows());
    });
  } catch (const std::exception& e) {
    out.outcome = failed(e, kDeleteFailedText, "Command1");
    out.lines = 0;
    return out;
  }
  out.outcome = Outcome::success();
  return out;
}

}  // namespace pelm::delivery
