// SAVE, reopening and deleting debit notes; see debit_saving.h.
#include "debit_notes/debit_saving.h"

#include "core/settings/settings_notice.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "document/document_checks.h"
#include "document/line_store.h"
#include "platform/db/retry.h"
#include "posting/grant.h"
#include "posting/numbered_post.h"

namespace pelm::debit {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;
using core::Refused;

namespace {

// Builds a refusal without a title, shown as a help line, that names the control to correct.
// Thrown inside the transaction, it ends the save before anything is committed.
Refused help(const QString& text, const QString& focus) { return Refused(Notice{"", text, NoticeIcon::HelpLine, focus}); }

// Writes the line codes as a PostgreSQL array literal, so one parameter carries them all: codes 12
// and 15 give {12,15}, and no lines give {}, which matches no row.
std::string code_array(const std::vector<DebitLine>& lines) {
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : ",") + std::to_string(l.code);
  return "{" + out + "}";
}

// An account counts as a party when the group named by its type has a parent listed in the kind's
// party_parents. With an empty list nothing matches, so every account would be refused.
bool is_party(pqxx::transaction_base& tx, const DebitKind& kind, int party) {
  std::string parents;
  for (int p : kind.party_parents) parents += (parents.empty() ? "" : ",") + std::to_string(p);
  return !tx.exec_params("select 1 from ledger_acts a join ledger_grps g on g.code = a.type "
                         "where a.code = $1 and g.parent = any($2::int[])",
                         party, "{" + parents + "}")
              .empty();
}

// Turns whatever the transaction threw into an outcome. A Refused keeps its own notice and focus;
// the given focus serves only line refusals and other errors, and the given text only the latter.
Outcome failed(const std::exception& e, const char* text, const QString& focus) {
  if (const auto* r = dynamic_cast<const Refused*>(&e)) return Outcome::refused(r->notice());
  if (const auto* l = dynamic_cast<const document::LineRefused*>(&e))
    return Outcome::refused({qtext(l->title()), qtext(l->text()), NoticeIcon::Critical, focus});
  auto err = db::to_db_error(e, text);
  return Outcome::refused({"Pelm : ERROR", qtext(err.user_text()), NoticeIcon::Critical, focus, qtext(err.details())});
}

}  // namespace

// Checks, stamping and numbering share one transaction, so a refusal at any step leaves the lines
// as they were. For a reopened note the caller must pass both saved_vno and saved_no, because they
// are written back to every line.
SavedNote save_debit_note(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner,
                          const NoteHead& head, int attempts) {
  SavedNote saved;
  try {
    db::with_retry(conn, {attempts, kSaveFailedText, db::Commit::ThenWaitForDisk}, [&](pqxx::work& tx) {
      // Check: the owner's lines locked, then the head, before any write.
      const auto lines = owner_lines(tx, kind, owner, true);
      if (lines.empty()) throw help("NOTHING TO SAVE.", "txt_product");
      if (head.party <= 0 || !is_party(tx, kind, head.party)) throw help("SELECT ACCOUNT.", "combo_accounts");
      // Only a negative value, the -1 of none chosen, is refused; a delivery boy of 0 passes.
      if (head.del_boy < 0) throw help("SELECT DELIVERY BOY.", "combo_del_boy");
      if (!document::inside_financial_year(tx, head.note_date)) throw help("INVALID DATE", "tex");
      const std::string codes = code_array(lines);
      // A note saved before is written under its grant; a new one takes
      // its grant with its number.
      if (head.saved_vno > 0)
        posting::take_grant(tx, "debit_note", kind.ca_sale, {head.saved_vno}, posting::How::Save);
      // Lines: they become the note's; a line of another saved note is
      // never stamped with this one's numbers. A new note's lines stay the
      // window's until its number stamps them saved, under the grant the
      // note takes with its number.
      auto r = tx.exec_params0(
          "update bills set inv_date = $2::date, dn_date = $2::date, cuscode = $3, "
          "mrep = case when $4 >= 0 then $4 else mrep end, srep = case when $5 >= 0 then $5 else srep end, "
          "del_boy = $6, op = $7, modify = case when $8 > 0 then 0 else modify end, "
          "unsaved = case when $8 > 0 then 0 else unsaved end where code = any($1::int[]) and vno in (0, $8)",
          codes, core::iso_date(head.note_date), head.party, head.mrep, head.srep, head.del_boy, kDebitNoteOp, head.saved_vno);
      // The update skips a line that carries another note's vno, so a shortfall reveals it: 5
      // lines held but 4 rows updated means one is foreign, and the throw undoes the other 4 as
      // well.
      if (r.affected_rows() != lines.size())
        throw Refused(Notice{"Pelm : ERROR", kOtherNoteLinesText, NoticeIcon::Critical, "g1"});
      saved.lines = static_cast<long>(lines.size());
      // Lines added since the reopening still have vno 0, so the whole set gets the note's numbers
      // here. The return then commits without drawing a new number.
      if (head.saved_vno > 0) {
        tx.exec_params0("update bills set vno = $2, inv_no_debit = $3 where code = any($1::int[])", codes,
                        head.saved_vno, head.saved_no);
        saved.vno = head.saved_vno;
        saved.note_no = head.saved_no;
        return;
      }
      // Number: the last statement, so the counter row is held only from
      // here to the commit. No day-book rows and no open item.
      std::vector<std::int64_t> line_codes;
      for (const auto& l : lines) line_codes.push_back(l.code);
      posting::NumberedDocument doc;
      doc.doc = "debit_note";
      doc.trade = kind.ca_sale;
      doc.series = schema::Counter::DebitNoteNo;
      // For a new note the update above left modify and unsaved alone, as saved_vno is 0. They are
      // cleared here together with the number, so no line looks saved without one.
      doc.stamp = posting::NumberStamp{"bills", line_codes, "inv_no_debit", {{"modify", 0}, {"unsaved", 0}}};
      const auto n = posting::post_numbered(tx, doc);
      if (n.stamped != static_cast<long>(lines.size()))
        throw db::DbError(kSaveFailedText, "the note's lines changed while it was numbered");
      saved.vno = n.vno;
      saved.note_no = n.number;
    });
  } catch (const std::exception& e) {
    // Replacing the whole result drops the numbers and line count a failed attempt may have left
    // in it.
    saved = SavedNote{failed(e, kSaveFailedText, "cmd_save")};
    return saved;
  }
  saved.outcome = Outcome::success();
  return saved;
}

// Grouping makes one entry of a note's many rows: three lines of one note give one item. Rows
// being unsaved or modified are left out, as are those without a debit number.
std::vector<SavedNoteItem> party_debit_notes(pqxx::transaction_base& tx, const DebitKind& kind, int party) {
  std::vector<SavedNoteItem> out;
  for (const auto& row : tx.exec_params(
           "select inv_no_debit, vno from bills where op = $1 and unsaved = 0 and modify = 0 and ca_sale = $2 and "
           "cuscode = $3 and inv_no_debit > 0 group by inv_no_debit, vno order by inv_no_debit desc, vno desc",
           kDebitNoteOp, kind.ca_sale, party))
    out.push_back({row[0].as<int>(), row[1].as<int>()});
  return out;
}

ReopenedNote reopen_debit_note(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner, int vno) {
  ReopenedNote note;
  const document::LineHolder holder{kDebitUnsaved, owner.user_id, kind.ca_sale, owner.instance};
  // Kept outside the note because the catch block below replaces the note entirely; the flag is
  // copied back afterwards.
  bool holds_other = false;
  try {
    db::with_retry(conn, {kAddAttempts, kSaveFailedText}, [&](pqxx::work& tx) {
      // The row with the lowest code speaks for the whole note: its date, party, delivery boy and
      // number become the head.
      auto first = tx.exec_params(
          "select op, inv_no_debit, inv_date, del_boy, cuscode from bills where vno = $1 and ca_sale = $2 "
          "order by code limit 1",
          vno, kind.ca_sale);
      if (first.empty()) throw Refused("NO DEBIT NOTE FOUND", "combo_bills", "Pelm", NoticeIcon::Critical);
      if (first[0][0].as<int>() != kDebitNoteOp)
        throw Refused(QString("SERIOUS PROBLEM. CALL ON ") + core::settings::kSupportPhone, "combo_bills", "Pelm",
                      NoticeIcon::Critical);
      note.note_date = core::date_of(first[0][2]);
      require_note_change(tx, note.note_date);
      // One note per window: lines it still holds of another note, or of a
      // new one, would be stamped with this note's numbers at SAVE.
      if (document::holds_other_lines(tx, document::LineTable::Bills, holder, vno)) {
        holds_other = true;
        throw Refused(kCompleteExistingText, "combo_bills", "Pelm", NoticeIcon::Critical);
      }
      posting::take_grant(tx, "debit_note", kind.ca_sale, {vno}, posting::How::Hold);
      const int claimed = document::claim_lines(
          tx, document::LineTable::Bills, holder,
          document::LineValues().set("vno", vno).set("ca_sale", kind.ca_sale).set("op", kDebitNoteOp));
      // The first read locked nothing, so the note can disappear before the claim. Zero claimed
      // rows is therefore answered like a note that was never there.
      if (claimed == 0) throw Refused("NO DEBIT NOTE FOUND", "combo_bills", "Pelm", NoticeIcon::Critical);
      note.vno = vno;
      note.note_no = first[0][1].as<int>();
      note.del_boy = first[0][3].as<int>();
      note.party = first[0][4].as<int>();
      // Read after the claim in the same transaction, so the window receives the rows as it now
      // holds them.
      note.lines = note_lines(tx, kind, vno);
    });
  } catch (const std::exception& e) {
    note = ReopenedNote{failed(e, kSaveFailedText, "combo_bills")};
    note.holds_other_lines = holds_other;
    return note;
  }
  note.outcome = Outcome::success();
  return note;
}

DeletedNote delete_debit_note(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner, int vno) {
  DeletedNote out;
  // Unnumbered lines carry vno 0, so without this guard a 0 would match the unsaved lines of every
  // window of the trade.
  if (vno <= 0) {
    out.outcome = Outcome::refused({"Pelm", "NO DEBIT NOTE FOUND", NoticeIcon::Critical, "cmd_delete"});
    return out;
  }
  try {
    db::with_retry(conn, {kAddAttempts, "THE NOTE COULD NOT BE DELETED. TRY AGAIN."}, [&](pqxx::work& tx) {
      // The row locks keep the holder checked below from changing before the delete.
      auto rows = tx.exec_params(
          "select op, unsaved, modify, instance, inv_date from bills where vno = $1 and ca_sale = $2 "
          "order by code for update",
          vno, kind.ca_sale);
      if (rows.empty()) throw Refused("NO DEBIT NOTE FOUND", "cmd_delete", "Pelm", NoticeIcon::Critical);
      for (const auto& r : rows) {
        const bool held = r[1].as<int>() != 0;
        // While a row is held, modify carries the holder's user id. User 7 in instance 2 is
        // refused a held row with modify 7 and instance 3: the same user's other window counts as
        // someone else.
        const bool ours = r[2].as<int>() == owner.user_id && r[3].as<int>() == owner.instance;
        if (held && !ours)
          throw Refused(document::kHeldElsewhereText, "cmd_delete", document::kHeldElsewhereTitle, NoticeIcon::Critical);
      }
      require_note_change(tx, core::date_of(rows[0][4]));
      posting::take_grant(tx, "debit_note", kind.ca_sale, {vno}, posting::How::Delete);
      out.lines = static_cast<long>(
          tx.exec_params0("delete from bills where vno = $1 and ca_sale = $2", vno, kind.ca_sale).affected_rows());
      // The delete goes by vno, not by the locked rows, so a row added meanwhile would go too.
      // With 3 locked and 4 deleted, the throw rolls everything back.
      if (out.lines != static_cast<long>(rows.size()))
        throw db::DbError("THE NOTE COULD NOT BE DELETED. TRY AGAIN.", "the note's rows changed while it was deleted");
    });
  } catch (const std::exception& e) {
    out = DeletedNote{failed(e, "THE NOTE COULD NOT BE DELETED. TRY AGAIN.", "cmd_delete")};
    return out;
  }
  out.outcome = Outcome::success();
  return out;
}

}  // namespace pelm::debit
