// Bringing a credit note back; see credit_note_reopen.h.
#include "credit_notes/credit_note_reopen.h"

#include "core/shared/notice.h"
#include "core/shared/text_helpers.h"
#include "credit_notes/credit_note_give_back.h"
#include "document/line_store.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/grant.h"
#include "stock_in/trade.h"

namespace pelm::credit_notes {
namespace {

constexpr const char* kReadFailedText = "THE CREDIT NOTE COULD NOT BE READ. TRY AGAIN.";

// Must name the same holder as add_note_line does, so that lines claimed on reopening and lines
// added afterwards count as one user's unsaved set.
document::LineHolder holder_of(Trade trade, int user) {
  return {kUnsavedKind, user, stock_in::ca_sale_of(trade), 0};
}

// The key by which a note's lots are claimed. The trade belongs to it as well as the number, as in
// the other lot queries here.
document::LineValues note_rows(Trade trade, int vno) {
  document::LineValues v;
  v.set("vno", vno).set("op", kReturnLotKind).set("ca_sale", stock_in::ca_sale_of(trade));
  return v;
}

// The fixed head a row stands for, by its debited account.
std::optional<Head> fixed_head(int recact, Trade trade) {
  // The three goods accounts differ by trade, the rest are shared. Account 28 is Pur4 for the
  // agent trade, but in the own trade it is no fixed head and read_postings takes it for an
  // addition.
  const bool agent = trade == Trade::Agent;
  if (recact == (agent ? 28 : 2)) return Head::Pur4;
  if (recact == 12) return Head::Vat4;
  if (recact == (agent ? 29 : 3)) return Head::Pur12;
  if (recact == 13) return Head::Vat12;
  if (recact == (agent ? 30 : 4)) return Head::Pur0;
  if (recact == 6) return Head::PurIs;
  if (recact == 14) return Head::Cst;
  if (recact == 24) return Head::Round;
  return std::nullopt;
}

// The lines of the note (or the user's unsaved lines of it), in the order added.
std::vector<StoredLine> load_lines(pqxx::transaction_base& tx, Trade trade, int vno, std::optional<int> holder) {
  std::string sql = std::string("select ") + kStoredLineColumns +
                    ", i.supcode, i.cr_note_no, i.vdate, i.pur_bill_dt, i.un_act, i.s_rep "
                    "from inventory i join medicines m on m.mcode = i.mcode "
                    "where i.vno = $1 and i.op = 3 and i.ca_sale = $2";
  // The $3 condition and the third argument below depend on the same test: the number of
  // parameters passed must match the text.
  if (holder) sql += " and i.unsaved = 3 and i.modify = $3";
  sql += " order by i.code";
  const auto rows = holder ? tx.exec_params(sql, vno, stock_in::ca_sale_of(trade), *holder)
                           : tx.exec_params(sql, vno, stock_in::ca_sale_of(trade));
  std::vector<StoredLine> lines;
  for (const auto& r : rows) lines.push_back(stored_line_of(r));
  return lines;
}

// The header the lots carry (the first line's).
void header_from_lots(pqxx::transaction_base& tx, Trade trade, int vno, LoadedNote& out, std::optional<int> holder) {
  std::string sql =
      "select supcode, cr_note_no, vdate, pur_bill_dt, un_act, s_rep from inventory where vno = $1 and op = 3 "
      "and ca_sale = $2";
  if (holder) sql += " and unsaved = 3 and modify = $3";
  sql += " order by code limit 1";
  const auto r = holder ? tx.exec_params(sql, vno, stock_in::ca_sale_of(trade), *holder)
                        : tx.exec_params(sql, vno, stock_in::ca_sale_of(trade));
  // No lots leaves the customer as it was, which reopen_note then reports as a note that does not
  // exist.
  if (r.empty()) return;
  CreditNote& n = out.note;
  n.customer = r[0]["supcode"].as<int>();
  n.number = r[0]["cr_note_no"].as<int>();
  if (!r[0]["vdate"].is_null()) n.ip_date = core::date_of(r[0]["vdate"]);
  if (!r[0]["pur_bill_dt"].is_null()) n.bill_date = core::date_of(r[0]["pur_bill_dt"]);
  n.no_accounts = r[0]["un_act"].as<int>() == 1;
  n.salesman = r[0]["s_rep"].as<int>();
}

// Call it after read_postings. total_lines then replaces the posted class heads and round-off with
// figures from the lines, while the inter-state, CST, additions and deductions amounts stay as
// posted.
void finish(LoadedNote& out, Trade trade, int vno, int user, int regime) {
  out.note.trade = trade;
  out.note.user = user;
  out.note.vno = vno;
  std::vector<NoteLine> lines;
  // lots and lines grow together, so both keep the order of out.lines.
  for (const auto& l : out.lines) out.note.lots.push_back(l.code), lines.push_back(l.line);
  total_lines(out.note.heads, lines, trade, regime);
}

// Turns the line store's refusal into the kind the windows show, keeping its title and text and
// pointing at the note list.
core::Refused as_refused(const document::LineRefused& r) {
  return core::Refused(core::Notice{core::qtext(r.title()), core::qtext(r.text()), core::NoticeIcon::Critical,
                                    "Combo_bills", {}});
}

}  // namespace

// n.customer must be set before the call: it selects the rows, and comparing it with each row's
// two accounts tells credits from debits.
void read_postings(pqxx::transaction_base& tx, Trade trade, int vno, CreditNote& n) {
  const auto rows = tx.exec_params(
      "select code, recact, payact, amount, vdate, bill_dt, due_dt, lr_no, lr_date, narration, bill_no "
      "from daybok where vno = $1 and v_type = 'CN' and cn_act = $2 order by code",
      vno, n.customer);
  bool first = true;
  for (const auto& r : rows) {
    const auto code = r["code"].as<std::int64_t>();
    const int recact = r["recact"].as<int>();
    const int payact = r["payact"].as<int>();
    const Money amount = r["amount"].as<Money>();
    if (first) {
      // The note's own details are taken from the first row alone. A bill date found here replaces
      // the one header_from_lots took from the lots.
      first = false;
      if (!r["bill_dt"].is_null()) n.bill_date = core::date_of(r["bill_dt"]);
      if (!r["due_dt"].is_null()) n.due_date = core::date_of(r["due_dt"]);
      const QString lr = core::qtext(r["lr_no"]).trimmed();
      n.lr_no = lr == "-" ? QString() : lr;
      if (!r["lr_date"].is_null()) n.lr_date = core::date_of(r["lr_date"]);
      const QString narration = core::qtext(r["narration"]).trimmed();
      n.narration = narration == "-" ? QString() : narration;
    }
    std::optional<Head> head;
    Money value = amount;
    // The customer is on the paying side, so the row credits him. Any account that is not a fixed
    // head is taken as the ADDITIONS account.
    if (payact == n.customer) {
      head = fixed_head(recact, trade);
      if (!head) head = Head::Credit, n.heads.credit_act = recact;
    } else if (recact == n.customer) {
      // Here the customer is debited. Account 24 on the other side is a round-off against him: a
      // row of 0.40 is read as -0.40. Any other account is the DEDUCTIONS account, its amount kept
      // positive.
      if (payact == 24) head = Head::Round, value = -amount;
      else head = Head::Debit, n.heads.debit_act = payact;
    }
    if (!head) continue;
    const int h = static_cast<int>(*head);
    if (n.head_codes[h] != 0) continue;  // one row per head; a stray second one is left alone
    // The row's code is kept beside its amount; a nonzero code is also what marks the head as
    // already found.
    n.head_codes[h] = code;
    n.heads.amount[h] = value;
  }
}

std::vector<SavedNoteEntry> saved_notes(pqxx::transaction_base& tx, Trade trade, int customer) {
  const auto rows = tx.exec_params(
      "select cr_note_no, vno from inventory where ca_sale = $1 and modify = 0 and unsaved = 0 and op = 3 "
      "and vno > 0 and supcode = $2 group by cr_note_no, vno order by cr_note_no desc, vno desc",
      stock_in::ca_sale_of(trade), customer);
  std::vector<SavedNoteEntry> out;
  // The query returns the note number first and vno second, while the entry takes them the other
  // way round.
  for (const auto& r : rows) out.push_back({r[1].as<int>(), r[0].as<int>()});
  return out;
}

LoadedNote reopen_note(pqxx::connection& conn, Trade trade, int user, int vno, int regime) {
  try {
    return db::with_retry(conn, {5, kReadFailedText}, [&](pqxx::work& tx) {
      LoadedNote out;
      // The credit is locked before the lots are claimed; recover_note also takes this lock before
      // it checks or restores a note.
      lock_note_credit(tx, vno);
      const int claimed = document::claim_lines(
          tx, document::LineTable::Inventory, holder_of(trade, user), note_rows(trade, vno),
          [&](pqxx::transaction_base& t, const pqxx::result&) {
            out.bar = change_bar(t, trade, vno);
            // A bar ends the callback before any grant is taken. The note is still loaded below,
            // with the bar and the claimed flag telling the caller whether it may be changed.
            if (out.bar.any()) return false;
            posting::take_grant(t, "credit_note", stock_in::ca_sale_of(trade), {vno}, posting::How::Hold);
            return true;
          });
      out.claimed = claimed > 0;
      // Keeps the lots as they stand before the user edits them, so that recover_note can give the
      // note back unchanged. It is done only for a note that was really claimed.
      if (out.claimed) keep_reopened_lots(tx, trade, vno);
      header_from_lots(tx, trade, vno, out, std::nullopt);
      // Thrown inside the transaction, so nothing done above for this number is committed.
      if (out.note.customer <= 0) throw core::Refused("NO SUCH CREDIT NOTE.", "Combo_bills");
      read_postings(tx, trade, vno, out.note);
      out.lines = load_lines(tx, trade, vno, std::nullopt);
      finish(out, trade, vno, user, regime);
      return out;
    });
  } catch (const document::LineRefused& r) {
    throw as_refused(r);
  }
}

Recovered recover_note(pqxx::connection& conn, Trade trade, int user, int regime) {
  return db::with_retry(conn, {5, kReadFailedText}, [&](pqxx::work& tx) {
    // Declared inside the retried function, so a second attempt does not carry over notices or
    // lines from a failed one.
    Recovered out;
    // The user's notes, the one whose line was added first first. A note
    // that may no longer change and can not go back as saved is told of and
    // passed over, so that the notes after it still come back.
    const auto notes = tx.exec_params(
        "select vno from inventory where ca_sale = $1 and modify = $2 and unsaved = 3 and op = 3 "
        "group by vno order by min(code)",
        stock_in::ca_sale_of(trade), user);
    for (const auto& row : notes) {
      const int vno = row[0].as<int>();
      // A note never saved has vno 0: it has no credit to lock, no bar to test and no saved state
      // to return to, so its lines are simply loaded.
      if (vno > 0) {
        lock_note_credit(tx, vno);
        out.loaded.bar = change_bar(tx, trade, vno);
        if (auto why = change_refusal(out.loaded.bar, "cmd_save")) {
          try {
            // Given back to the saved note as it was when it was reopened.
            restore_reopened_lots(tx, trade, user, vno, out.loaded.bar.locked_month, why->text);
          } catch (const HeldBack& held) {
            // Nothing was written: the note stays the user's.
            out.held_back.push_back(held.notice());
            // Cleared so that the bar of a note passed over is not reported with the next note, or
            // with an empty result.
            out.loaded.bar = {};
            continue;
          }
          // Returns without loading any lines; the bar stays set, so the caller can see why the
          // note was given back.
          out.released = true;
          return out;
        }
      }
      // Limited to the user's own unsaved lots, as is load_lines below, unlike reopen_note, which
      // reads the whole note.
      header_from_lots(tx, trade, vno, out.loaded, user);
      if (vno > 0) read_postings(tx, trade, vno, out.loaded.note);
      out.loaded.lines = load_lines(tx, trade, vno, user);
      out.loaded.claimed = true;
      finish(out.loaded, trade, vno, user, regime);
      return out;
    }
    // Reached when the user has no unsaved note or each one was held back; held_back then carries
    // the notices and nothing is loaded.
    return out;
  });
}

}  // namespace pelm::credit_notes
