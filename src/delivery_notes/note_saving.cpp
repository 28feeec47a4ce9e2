/*
 * Turns the lines a window holds into a delivery note, or rewrites a note saved before, in one
 * transaction that may be retried. check_note_head turns away an incomplete head before the
 * database is touched. The transaction then locks the lines, compares them with the head, checks
 * the date and the account, and stamps the rows. From there the two cases part: a saved note keeps
 * the numbers in its head, a new one gets them from post_numbered. Refusals found inside leave as
 * NoteRefusal exceptions and come back to the caller as the outcome of SavedNote.
 */
#include "delivery_notes/note_saving.h"

#include <algorithm>

#include "core/shared/short_date.h"
#include "sale_invoice/invoice_saving.h"
#include "core/shared/text_helpers.h"
#include "delivery_notes/delivery_kind.h"
#include "document/document_checks.h"
#include "platform/db/retry.h"
#include "posting/grant.h"
#include "posting/numbered_post.h"
#include "stock_out/customers.h"

namespace pelm::delivery {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;

namespace {

// A refusal found inside the transaction: final, carries the notice.
class NoteRefusal : public db::DbError {
 public:
  // The base is built before the member, so n.text is read while the notice is still whole; the
  // move comes after.
  explicit NoteRefusal(Notice n) : db::DbError(core::std_text(n.text), {}), notice(std::move(n)) {}
  Notice notice;
};

const Notice kOtherNoteLinesNotice{"Pelm : ERROR", kOtherNoteLinesText, NoticeIcon::Critical, "g1"};

// Writes the codes as a PostgreSQL array literal for the $1::int[] parameters: 4 and 7 give
// "{4,7}", an empty list gives "{}".
std::string code_array(const std::vector<int>& codes) {
  std::string s;
  for (int c : codes) s += (s.empty() ? "" : ",") + std::to_string(c);
  return "{" + s + "}";
}

}  // namespace

Outcome check_note_head(const NoteHead& head) {
  if (head.codes.empty()) return Outcome::refused({"", "NOTHING TO SAVE.", NoticeIcon::HelpLine, "txt_product"});
  if (head.customer <= 0) return Outcome::refused({"", sale::kSelectAccountText, NoticeIcon::HelpLine, "combo_accounts"});
  // The test is below 0, not below 1 as for the customer, because code 0 is a delivery boy that
  // may be chosen; kNotChosen is -1.
  if (head.del_boy < 0)
    return Outcome::refused({"", "SELECT DELIVERY BOY.", NoticeIcon::HelpLine, "combo_del_boy"});
  return Outcome::success();
}

SavedNote save_delivery_note(pqxx::connection& conn, const sale::LineOwner& owner, const NoteHead& head,
                             int attempts) {
  SavedNote saved;
  if (auto check = check_note_head(head); !check.ok) {
    saved.outcome = check;
    return saved;
  }
  try {
    db::with_retry(conn, {attempts, kNoteSaveFailedText, db::Commit::ThenWaitForDisk}, [&](pqxx::work& tx) {
      // Locking comes first, so that the comparison, the totals and the stamping below all work on
      // rows held by this transaction.
      const auto lines = sale::lock_owner_lines(tx, delivery_kind(), owner);
      // Exactly the window's lines: the note is what the user sees.
      std::vector<int> held, shown = head.codes;
      for (const auto& l : lines) held.push_back(l.code);
      // Grid order need not be the order of the locked rows, so both copies are sorted: 9,4 on
      // screen matches 4,9 held. A code listed twice makes the lists differ and the save is
      // refused.
      std::sort(held.begin(), held.end());
      std::sort(shown.begin(), shown.end());
      if (held != shown)
        throw NoteRefusal({"Pelm : ERROR", "THE LINES OF THIS DELIVERY NOTE CHANGED ELSEWHERE. CLOSE AND REOPEN IT.",
                           NoticeIcon::Critical, "g1"});
      if (!document::inside_financial_year(tx, head.date))
        throw NoteRefusal({"", "INVALID DATE", NoticeIcon::HelpLine, "tex"});
      // Three answers are told apart: no value means that the account could not be read, true that
      // billing is stopped, false that the save may go on.
      const std::optional<bool> stopped = sale::billing_stopped(tx, head.customer);
      if (!stopped)
        throw NoteRefusal({"Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", NoticeIcon::Critical,
                           "combo_accounts"});
      if (*stopped)
        throw NoteRefusal({"", "DELIVERY NOTE STOPPED", NoticeIcon::HelpLine, "combo_accounts"});
      std::vector<sale::LineFigures> figures;
      for (const auto& l : lines) figures.push_back(l.figures);
      // The totals come from the rows just locked, not from figures passed in by the window.
      saved.totals = sale::invoice_totals(figures);

      const std::string codes = code_array(head.codes);
      // A note saved before is written under its grant; a new one takes
      // its grant with its number.
      if (head.saved_vno > 0) posting::take_grant(tx, "delivery", 0, {head.saved_vno}, posting::How::Save);
      // Only lines of the note saved are stamped: a new note's (VNO 0) or
      // the reopened note's own; a line of another saved note never is. A
      // new note's lines stay the window's until its number stamps them
      // saved, under the grant the note takes with its number.
      const auto r = tx.exec_params0(
          "update bills set dn_date = $2::date, cuscode = $3, mrep = case when $4 >= 0 then $4 else mrep end, "
          "srep = case when $5 >= 0 then $5 else srep end, del_boy = $6, op = $7, un_acc = $8, "
          "modify = case when $9 > 0 then 0 else modify end, unsaved = case when $9 > 0 then 0 else unsaved end "
          "where code = any($1::int[]) and vno in (0, $9)",
          codes, core::iso_date(head.date), head.customer, head.mrep, head.srep, head.del_boy,
          kDeliveryNoteLine, head.not_to_convert ? 1 : 0, head.saved_vno);
      // A row the filter on VNO skipped shows up as a shortfall: with three codes, one of them on
      // another saved note, two rows are stamped and the counts differ. The throw gives up those
      // two as well.
      if (r.affected_rows() != head.codes.size()) throw NoteRefusal(kOtherNoteLinesNotice);
      // This update needs no filter on VNO, since the count above proved that each code was on VNO
      // 0 or on this note. Lines added after reopening get the note's numbers here. The return
      // leaves only the lambda; success is set after with_retry.
      if (head.saved_vno > 0) {
        tx.exec_params0("update bills set vno = $2, dn_no = $3 where code = any($1::int[])", codes, head.saved_vno,
                        head.saved_dn_no);
        saved.vno = head.saved_vno;
        saved.dn_no = head.saved_dn_no;
        return;
      }
      posting::NumberedDocument doc;
      doc.doc = "delivery";
      doc.series = schema::Counter::DelNoteNo;
      std::vector<std::int64_t> stamp(head.codes.begin(), head.codes.end());
      // The stamp clears `modify` and `unsaved` along with the numbering, because the update above
      // left both alone for a saved_vno of 0.
      doc.stamp = posting::NumberStamp{"bills", stamp, "dn_no", {{"modify", 0}, {"unsaved", 0}}};
      const auto n = posting::post_numbered(tx, doc);
      if (n.stamped != static_cast<long>(head.codes.size()))
        throw db::DbError(kNoteSaveFailedText, "the lines of the note changed while it was numbered");
      saved.vno = n.vno;
      saved.dn_no = n.number;
    });
  } catch (const NoteRefusal& r) {
    // The lambda may have filled in totals before it threw, so the result is emptied first.
    // NoteRefusal derives from DbError and has to be caught ahead of it, or its own title, icon
    // and control name would be lost.
    saved = {};
    saved.outcome = Outcome::refused(r.notice);
    return saved;
  } catch (const db::DbError& e) {
    saved = {};
    saved.outcome = Outcome::refused(
        {"Pelm : ERROR", qtext(e.user_text()), NoticeIcon::Critical, "cmd_save", qtext(e.details())});
    return saved;
  } catch (const std::exception& e) {
    saved = {};
    saved.outcome = Outcome::refused({"Pelm : ERROR", kNoteSaveFailedText, NoticeIcon::Critical, "cmd_save", qtext(e.what())});
    return saved;
  }
  saved.outcome = Outcome::success();
  return saved;
}

}  // namespace pelm::delivery
