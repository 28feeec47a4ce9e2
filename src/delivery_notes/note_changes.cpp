// Changes to a delivery note's lines; see note_changes.h.
#include "delivery_notes/note_changes.h"

#include "core/settings/settings_notice.h"
#include "core/shared/text_helpers.h"
#include "delivery_notes/delivery_kind.h"
#include "delivery_notes/note_lines.h"
#include "document/document_checks.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"

namespace pelm::delivery {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;
using core::Refused;

namespace {

constexpr const char* kCheckViolation = "23514";  // a lot taken below 0

// A refusal raised inside the transaction already carries its own notice and is passed on
// unchanged. It has to be tested first, or its text and focus would be lost in the general
// database error, for which `text` is the fallback.
Outcome failed(const std::exception& e, const char* text) {
  if (const auto* r = dynamic_cast<const Refused*>(&e)) return Outcome::refused(r->notice());
  auto err = db::to_db_error(e, text);
  return Outcome::refused({"Pelm : ERROR", qtext(err.user_text()), NoticeIcon::Critical, "g1", qtext(err.details())});
}

// The owner's line `code`, locked; refused when it is not the owner's.
sale::InvoiceLine locked_line(pqxx::transaction_base& tx, const sale::LineOwner& owner, int code, bool& old_line) {
  // The line is locked before its values are read, so a change worked out from them cannot
  // overwrite one made by another transaction in between.
  auto rows = held_note_lines(tx, owner, {code}, true);
  if (rows.empty()) throw Refused(kLineGoneText, "g1", "Pelm", NoticeIcon::Critical);
  old_line = rows.front().dn_no > 0;
  return rows.front().line;
}

// The right is asked only for a line the note had when it was reopened; for a new line the server
// is not asked at all.
void require_change_of(pqxx::transaction_base& tx, bool old_line, const char* refusal) {
  if (old_line && !may_change_saved_lines(tx)) throw Refused(refusal, "g1", "Pelm", NoticeIcon::Critical);
}

}  // namespace

bool may_change_saved_lines(pqxx::transaction_base& tx) {
  return core::settings::connection_may_use_item(tx, kNoteModificationItem);
}

// With no row in cust_options, or a null option, the value falls back to 0 and view mode is off.
bool in_view_mode(pqxx::transaction_base& tx) {
  // pelm_caller_may with no item: user 1 (or the program's superuser).
  return tx.exec("select coalesce((select tot_ban from cust_options limit 1), 0) = 1 "
                 "and not public.pelm_caller_may(null)")[0][0]
      .as<bool>();
}

// The second test is needed because a line may come without a VNO while the window already holds a
// saved note; lines with `dn_no` above 0 give that away. A new note has no such lines and passes.
void check_note_add(pqxx::transaction_base& tx, const sale::LineOwner& owner, const sale::NewLine& line) {
  if (!in_view_mode(tx)) return;
  const bool reopened =
      line.vno > 0 || !tx.exec_params("select 1 from bills where modify = $1 and instance = $2 and unsaved = $3 and "
                                      "ca_sale = 0 and op = $4 and dn_no > 0 limit 1",
                                      owner.user_id, owner.instance, kUnsavedNote, kDeliveryNoteLine)
                           .empty();
  if (!reopened) return;
  Notice refusal = core::settings::permission_denied();
  refusal.focus = "txt_product";
  throw Refused(refusal);
}

// Reads and locks the line, changes one quantity, recomputes the figures and writes them in one
// transaction. The result is built inside the lambda, so a repeated attempt starts from the stored
// quantities and cannot add the unit twice.
LineChange change_quantity(pqxx::connection& conn, const sale::LineOwner& owner, int code, QuantityKey key) {
  LineChange out;
  try {
    out = db::with_retry(conn, {kChangeAttempts, kChangeFailedText}, [&](pqxx::work& tx) {
      LineChange c;
      bool old_line = false;
      c.line = locked_line(tx, owner, code, old_line);
      require_change_of(tx, old_line, "PERMISSION DENIED");
      core::LineInput& in = c.line.input;
      switch (key) {
        case QuantityKey::AddSale: ++in.sqty; break;
        case QuantityKey::AddFree: ++in.fqty; break;
        // With free 1 and sale 0 nothing happens, as the line would be left empty; free 1 and sale
        // 10 goes to free 0, and free 2 and sale 0 goes to free 1.
        case QuantityKey::TakeFree:
          // A line never drops to no quantity at all.
          if (in.fqty < 1 || (in.fqty < 2 && in.sqty == 0)) {
            c.outcome = Outcome::success();
            return c;
          }
          --in.fqty;
          break;
      }
      // The figures depend on the quantities just changed, so they are computed after the switch.
      // When none can be given the throw leaves the stored line as it was.
      const auto figures = sale::guarded_line_figures(in, c.line.tax_type, c.line.tax_rate);
      if (!figures) throw Refused(document::kInvalidDataText, "g1", "Pelm : INVALID DATA", NoticeIcon::Critical);
      c.line.figures = *figures;
      write_line_figures(tx, c.line);
      c.changed = true;
      c.outcome = Outcome::success();
      return c;
    });
  } catch (const std::exception& e) {
    // The SQLSTATE is looked at before the general handling, because a broken check constraint
    // means here that the batch lacks the unit, which the user is told on the help line.
    auto err = db::to_db_error(e, kChangeFailedText);
    if (err.sqlstate() == kCheckViolation)
      out = LineChange{Outcome::refused({"", kNoStockText, NoticeIcon::HelpLine, "g1", qtext(err.details())})};
    else
      out = LineChange{failed(e, kChangeFailedText)};
  }
  return out;
}

// The order is lock, right, row count, delete; a refusal at any step ends the transaction with the
// line still in place.
Outcome delete_note_line(pqxx::connection& conn, const sale::LineOwner& owner, int code, bool reopened) {
  try {
    db::with_retry(conn, {kChangeAttempts, "THE LINE COULD NOT BE DELETED. TRY AGAIN."}, [&](pqxx::work& tx) {
      bool old_line = false;
      const sale::InvoiceLine line = locked_line(tx, owner, code, old_line);
      require_change_of(tx, old_line, kDeletionDeniedText);
      // The count includes the line about to go, so 1 means it is the last and 2 leaves one
      // behind. A note not yet saved may lose its last line.
      if (reopened) {
        const long held = tx.exec_params1("select count(*) from bills where modify = $1 and instance = $2 and "
                                          "unsaved = $3 and op in (0, 1) and ca_sale = 0",
                                          owner.user_id, owner.instance, kUnsavedNote)[0]
                              .as<long>();
        if (held <= 1) throw Refused(kLastRowText, "g1", "Pelm", NoticeIcon::Critical);
      }
      if (tx.exec_params0("delete from bills where code = $1", line.code).affected_rows() != 1)
        throw db::DbError("THE LINE COULD NOT BE DELETED. TRY AGAIN.", "the locked line was not deleted");
    });
  } catch (const std::exception& e) {
    return failed(e, "THE LINE COULD NOT BE DELETED. TRY AGAIN.");
  }
  return Outcome::success();
}

// All lines change or none does: one line with invalid figures refuses the whole run, including
// lines already rewritten in the loop.
Rediscounted rediscount_note(pqxx::connection& conn, const sale::LineOwner& owner, const std::vector<int>& codes,
                             Percent disc1) {
  Rediscounted out;
  try {
    out.lines = db::with_retry(conn, {kChangeAttempts, kChangeFailedText}, [&](pqxx::work& tx) {
      // Asked once for the run, since the answer is the same for each of the old lines.
      const bool may_change_old = may_change_saved_lines(tx);
      auto held = held_note_lines(tx, owner, codes, true);
      // A code that no longer yields a line makes the counts differ, and the discount is then
      // applied to nothing.
      if (held.size() != codes.size()) throw Refused(kLineGoneText, "g1", "Pelm", NoticeIcon::Critical);
      std::vector<sale::InvoiceLine> lines;
      for (auto& h : held) {
        if (h.dn_no == 0 || may_change_old) {
          // With 7.50 entered, a line whose product takes a discount gets 7.50 and one whose
          // product takes none gets 0, whatever it had before.
          h.line.input.disc1 = h.disc_app ? disc1.rounded(2) : Percent{};
          const auto figures = sale::guarded_line_figures(h.line.input, h.line.tax_type, h.line.tax_rate);
          if (!figures)
            throw Refused(document::kInvalidDataText, "txt_dis1", "Pelm : INVALID DATA", NoticeIcon::Critical);
          h.line.figures = *figures;
          write_line_figures(tx, h.line);
        }
        // Lines left unchanged are returned too, so the window can redraw the full set.
        lines.push_back(h.line);
      }
      return lines;
    });
  } catch (const std::exception& e) {
    out.outcome = failed(e, kChangeFailedText);
    out.lines.clear();
    return out;
  }
  out.outcome = Outcome::success();
  return out;
}

}  // namespace pelm::delivery
