// Saving a credit note; see credit_note_saving.h.
#include "credit_notes/credit_note_saving.h"

#include <algorithm>
#include <set>

#include "core/settings/month_lock.h"
#include "core/settings/settings_notice.h"
#include "core/shared/notice.h"
#include "core/shared/text_helpers.h"
#include "credit_notes/credit_note_give_back.h"
#include "platform/db/db_error.h"
#include "platform/db/retry.h"
#include "posting/credits.h"
#include "posting/grant.h"
#include "posting/numbered_post.h"
#include "posting/open_items.h"
#include "schema/counters.h"

namespace pelm::credit_notes {
namespace {

using core::Refused;

// The debited account of each fixed head (the customer is credited).
int head_account(Head h, Trade trade) {
  const bool agent = trade == Trade::Agent;
  switch (h) {
    case Head::Pur4: return agent ? 28 : 2;
    case Head::Vat4: return 12;
    case Head::Pur12: return agent ? 29 : 3;
    case Head::Vat12: return 13;
    case Head::Pur0: return agent ? 30 : 4;
    case Head::PurIs: return 6;
    case Head::Cst: return 14;
    case Head::Round: return 24;
    default: return 0;
  }
}

std::string codes_array(const std::vector<long>& codes) {
  std::string s = "{";
  for (std::size_t i = 0; i < codes.size(); ++i) s += (i ? "," : "") + std::to_string(codes[i]);
  return s + "}";
}

posting::OpenItem note_item(const CreditNote& note, int vno, int number) {
  posting::OpenItem item;
  item.vno = vno;
  item.v_type = kVoucherType;
  item.party_act = note.customer;
  item.bill_no = std::to_string(number);
  item.bill_dt = note.bill_date;
  item.due_dt = note.due_date;
  item.side = posting::ItemSide::Payable;
  item.amount = net_credit(note.heads);
  item.unact = note.no_accounts ? 1 : 0;
  if (note.trade == Trade::Agent) item.extra.push_back({"ca_sale", 1});
  return item;
}

// The note's lots under their row locks: each is the user's unsaved line of
// this note and trade, or the save stops with nothing written.
void lock_lots(pqxx::transaction_base& tx, const CreditNote& note) {
  const std::set<long> distinct(note.lots.begin(), note.lots.end());
  const auto held = tx.exec_params(
      "select code from inventory where code = any($1::int[]) and op = 3 and unsaved = 3 and modify = $2 "
      "and vno = $3 and ca_sale = $4 order by code for update",
      codes_array(note.lots), note.user, note.vno, stock_in::ca_sale_of(note.trade));
  if (held.size() != distinct.size())
    throw db::DbError(kSaveFailedText, std::to_string(distinct.size() - held.size()) +
                                           " line(s) of the note are no longer held in the data file");
}

// A returned lot from which a sale dated before the note's date took stock
// refuses the note.
void refuse_later_sale(pqxx::transaction_base& tx, const CreditNote& note) {
  const auto sold = tx.exec_params(
      "select b.dn_date from bills b where b.invt_ref = any($1::int[]) and b.dn_date < $2 "
      "order by array_position($1::int[], b.invt_ref), b.dn_date, b.code limit 1",
      codes_array(note.lots), posting::Value(note.ip_date));
  if (sold.empty()) return;
  const QDate date = core::date_of(sold[0][0]);
  throw Refused(core::Notice{"Pelm", QString(kLaterSaleText) + date.toString("dd/MM/yy"), core::NoticeIcon::Critical,
                             "tex", {}});
}

void stamp_lots(pqxx::transaction_base& tx, const CreditNote& note, std::optional<int> number) {
  const auto r = tx.exec_params(
      "update inventory set supcode = $2, pur_bill_dt = $3, vdate = $4, op = 3, unsaved = 0, modify = 0, "
      "un_act = $5, s_rep = $6, ca_sale = $7, cr_note_no = coalesce($8, cr_note_no) where code = any($1::int[])",
      codes_array(note.lots), note.customer, posting::Value(note.bill_date), posting::Value(note.ip_date),
      note.no_accounts ? 1 : 0, note.salesman, stock_in::ca_sale_of(note.trade), number);
  const std::set<long> distinct(note.lots.begin(), note.lots.end());
  if (r.affected_rows() != distinct.size()) throw db::DbError(kSaveFailedText, "a line of the note was not stamped");
}

SavedNote keep_codes(const std::vector<std::int64_t>& codes, SavedNote saved) {
  for (int h = 0; h < kHeadCount && h < static_cast<int>(codes.size()); ++h) saved.head_codes[h] = codes[h];
  return saved;
}

}  // namespace

posting::PostingMap credit_note_map(const CreditNote& note, int vno, int number) {
  posting::PostingMap map;
  const QString lr = note.lr_no.trimmed();
  for (int h = 0; h < kHeadCount; ++h) {
    const auto head = static_cast<Head>(h);
    posting::DayRow r;
    r.vno = vno;
    r.v_type = kVoucherType;
    r.vdate = note.ip_date;
    r.amount = note.heads[head];
    r.narration = core::std_text(note.narration.trimmed());
    r.unact = note.no_accounts ? 1 : 0;
    r.code = note.head_codes[h];
    if (head == Head::Debit) {
      r.recact = note.customer, r.payact = note.heads.debit_act;
    } else if (head == Head::Credit) {
      r.recact = note.heads.credit_act, r.payact = note.customer;
    } else {
      r.recact = head_account(head, note.trade), r.payact = note.customer;
    }
    // A negative round-off debits the customer instead, without its sign.
    r.signed_amount = head == Head::Round;
    r.extra = {{"bill_dt", note.bill_date}, {"due_dt", note.due_date}, {"cn_act", note.customer},
               {"lr_no", lr.isEmpty() ? std::string("-") : core::std_text(lr)}};
    if (!lr.isEmpty()) r.extra.push_back({"lr_date", note.lr_date});
    // Each class's tax-collected-on total rides on its sales-return row, or,
    // where the class has none (exempt goods returned with tax at its
    // rate), on its VAT row, so that the registers and the summary keep it.
    const bool pur4 = note.heads[Head::Pur4] > Money(), pur12 = note.heads[Head::Pur12] > Money();
    if (head == (pur4 ? Head::Pur4 : Head::Vat4)) r.extra.push_back({"mrp_tot_4", note.heads.mrp_tot4});
    if (head == (pur12 ? Head::Pur12 : Head::Vat12)) r.extra.push_back({"mrp_tot_12", note.heads.mrp_tot12});
    if (note.trade == Trade::Agent) r.extra.push_back({"ca_sale", 1});
    if (number > 0) r.extra.push_back({"bill_no", std::to_string(number)});
    else r.number_columns = {"bill_no"};
    map.push_back(std::move(r));
  }
  return map;
}

void check_header(const CreditNote& n, const QDate& fy_start, const QDate& fy_end) {
  if (n.customer <= 0) throw Refused("SELECT ACCOUNT.", "combo_accounts");
  if (!n.bill_date.isValid()) throw Refused("INVALID DATE", "tex1");
  if (!n.ip_date.isValid() || (fy_start.isValid() && n.ip_date < fy_start) || (fy_end.isValid() && n.ip_date > fy_end))
    throw Refused("INVALID DATE", "tex");
  if (!n.due_date.isValid()) throw Refused("INVALID DATE", "tex_due");
  if (!n.lr_no.trimmed().isEmpty() && !n.lr_date.isValid()) throw Refused("INVALID DATE", "tex_lrdate");
  if ((n.vno > 0 || n.no_accounts) && n.number <= 0)
    throw Refused(core::Notice{"Pelm", "", core::NoticeIcon::HelpLine, "txt_bill_no", {}});
  if (n.lots.empty()) throw Refused("NOTHING TO SAVE.", "txt_product");
  if ((n.heads[Head::Debit] > Money() && n.heads.debit_act <= 0) ||
      (n.heads[Head::Credit] > Money() && n.heads.credit_act <= 0))
    throw Refused("INVALID SELECTION", "txt_tot");
}

ChangeBar change_bar(pqxx::transaction_base& tx, Trade trade, int vno) {
  ChangeBar bar;
  bar.no_right = !core::settings::connection_may_use_item(tx, right_item(trade));
  const auto date = tx.exec_params(
      "select coalesce((select min(vdate) from inventory where vno = $1 and op = 3), "
      "(select min(vdate) from daybok where vno = $1 and v_type = 'CN'))",
      vno);
  if (!date[0][0].is_null()) bar.locked_month = core::settings::month_locked(tx, core::date_of(date[0][0]).month());
  // Taken up by a bill (the item itself set against it: named by the bill's
  // own number, a cash bill's too) or settled by a row of another document.
  const auto taken = tx.exec_params(
      "select code from outstandings where vno = $1 and v_type = 'CN' and adj_no <> 0 order by code limit 1", vno);
  if (!taken.empty()) {
    bar.adjusted_by = posting::taker_number(tx, taken[0][0].as<std::int64_t>());
    return bar;
  }
  const auto adj = tx.exec_params(
      "select s.bill_no from outstandings o join outstandings s on s.adj_code = o.code "
      " where o.vno = $1 and o.v_type = 'CN' and o.adj_no = 0 limit 1",
      vno);
  if (!adj.empty()) bar.adjusted_by = core::qtext(adj[0][0]);
  return bar;
}

std::optional<core::Notice> change_refusal(const ChangeBar& bar, const char* focus) {
  if (bar.no_right) return core::settings::permission_denied();
  if (!bar.adjusted_by.isEmpty()) return Refused("READ ONLY. ADJ BILL NO " + bar.adjusted_by, focus).notice();
  if (bar.locked_month)
    return Refused("THE MONTH OF THIS CREDIT NOTE IS LOCKED. IT CAN NOT BE CHANGED.", focus).notice();
  return std::nullopt;
}

void refuse_changes(pqxx::transaction_base& tx, Trade trade, int vno, const char* focus) {
  if (vno <= 0) return;
  if (auto refusal = change_refusal(change_bar(tx, trade, vno), focus)) throw Refused(*refusal);
}

void lock_note_credit(pqxx::transaction_base& tx, int vno) {
  if (vno > 0) tx.exec_params("select code from outstandings where vno = $1 and v_type = 'CN' order by code for update", vno);
}

namespace {

// The number of saved note `note.vno` as it is saved now. A "No Accounts"
// note keeps the number typed for it, which no series gave; moved into the
// accounts it becomes a note of its trade's series and takes the series'
// next number, as a new note of the accounts does (kept, the typed number
// would stand in the series beyond its counter, for the series to give
// again). A note moved the other way keeps its number.
int number_in_book(pqxx::transaction_base& tx, const CreditNote& note) {
  if (note.no_accounts ||
      !tx.exec_params1("select exists (select 1 from outstandings where vno = $1 and v_type = $2 and adj_no = 0 "
                       "and unact = 1)",
                       note.vno, kVoucherType)[0]
           .as<bool>())
    return note.number;
  return static_cast<int>(schema::take_number(tx, note_counter(note.trade)));
}

}  // namespace

SavedNote save_credit_note(pqxx::connection& conn, const CreditNote& note, const QDate& fy_start,
                           const QDate& fy_end) {
  check_header(note, fy_start, fy_end);
  return db::with_retry(conn, {5, kSaveFailedText, db::Commit::ThenWaitForDisk}, [&](pqxx::work& tx) {
    SavedNote saved;
    // The note under its VNO; a new note's lots are saved under VNO 0 until
    // the numbering statement gives them the new one.
    posting::take_grant(tx, "credit_note", stock_in::ca_sale_of(note.trade), {std::max(note.vno, 0)},
                        posting::How::Save);
    lock_note_credit(tx, note.vno);
    refuse_changes(tx, note.trade, note.vno, "cmd_save");
    lock_lots(tx, note);
    refuse_later_sale(tx, note);
    if (note.vno > 0) {
      const int number = number_in_book(tx, note);
      stamp_lots(tx, note, number);
      auto map = credit_note_map(note, note.vno, number);
      posting::require_balance(map, note.customer, -net_credit(note.heads));
      saved = keep_codes(posting::write_rows(tx, map), saved);
      posting::OpenItem item = note_item(note, note.vno, number);
      item.code = posting::find_open_item(tx, note.vno, kVoucherType).value_or(0);
      saved.open_item = posting::open_item(tx, item);
      forget_reopened_lots(tx, note.trade, note.vno);
      saved.vno = note.vno;
      saved.number = number;
      return saved;
    }
    stamp_lots(tx, note, std::nullopt);
    posting::NumberedDocument doc;
    doc.doc = "credit_note";
    doc.trade = stock_in::ca_sale_of(note.trade);
    if (!note.no_accounts) doc.series = note_counter(note.trade);
    doc.fixed_number = note.no_accounts ? note.number : 0;
    doc.rows = credit_note_map(note, 0, 0);
    posting::require_balance(doc.rows, note.customer, -net_credit(note.heads));
    doc.item = note_item(note, 0, 0);
    doc.item_bill_no_is_number = true;
    doc.stamp = posting::NumberStamp{"inventory", {note.lots.begin(), note.lots.end()}, "cr_note_no"};
    const posting::Numbered n = posting::post_numbered(tx, doc);
    saved = keep_codes(n.row_codes, saved);
    saved.vno = n.vno;
    saved.number = n.number;
    saved.open_item = n.item_code;
    return saved;
  });
}

}  // namespace pelm::credit_notes
