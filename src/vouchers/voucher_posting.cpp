/*
 * Turns the boxes of a voucher window into day-book and open-item rows. check_line validates a
 * LineEntry without touching the database, post_line writes the resulting VoucherLine inside the
 * caller's transaction and throws Refusal when it may not be written, and add_line wraps post_line
 * in a retried transaction and turns refusals and database errors into notices. auto_adjust calls
 * add_line for one bill after another and carries the number drawn by the first line into the
 * later ones.
 */
#include "vouchers/voucher_posting.h"

#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"
#include "posting/day_book.h"
#include "posting/open_items.h"
#include "posting/posting_error.h"
#include "vouchers/voucher_amounts.h"
#include "vouchers/voucher_numbering.h"

namespace pelm::vouchers {
namespace {

using core::Notice;
using core::NoticeIcon;

Notice focus(const char* control) { return Notice{{}, {}, NoticeIcon::None, control, {}}; }

Notice unknown_error(const QString& details = {}) {
  return Notice{kUnknownErrorTitle, kUnknownErrorText, NoticeIcon::Critical, {}, details};
}

}  // namespace

// The order of the tests carries meaning beyond the choice of box: e.ref is dereferenced further
// down, so the test for a missing kind must stay ahead of those uses.
std::variant<VoucherLine, Notice> check_line(const LineEntry& e, const Period& year) {
  if (auto n = refuse_date(year, e.vdate)) return *n;
  if (e.party == 0) return focus("combo_accounts");
  if (!e.ref) return focus("lis_cat");
  if (e.counter == 0) return focus("combo_cash");
  if (e.counter == e.party) return focus(e.kind == VoucherKind::Contra ? "combo_accounts" : "combo_cash");
  if (*e.ref == RefKind::AgainstRef && e.reference.trimmed().isEmpty()) return focus("combo_bills");
  if (e.due_shown && !e.due_date.isValid()) return focus("tex1");
  if (e.cheque_shown && e.chq_no.trimmed().isEmpty()) return focus("txt_chq_no");
  if (e.cheque_shown && !e.chq_dt.isValid()) return focus("tex_chq");
  // A due date equal to the voucher date passes; an earlier one is refused.
  if (e.due_shown && e.due_date < e.vdate) return focus("tex1");
  const auto amount = line_amount(e.amount_text);
  if (!amount) return Notice{kInvalidAmountTitle, kInvalidAmountText, NoticeIcon::Critical, "txt_rec_amt", {}};
  if (*e.ref == RefKind::AgainstRef) {
    // A typed reference that is no listed bill has nothing open to settle.
    const Money open = e.bill ? e.bill->open : Money();
    // An amount equal to the balance passes: 500 settles a bill with 500 open, while 501 is
    // refused.
    if (*amount > open) return focus("txt_rec_amt");
  }
  if (!valid_receipt_number(e.rec_no)) return focus("txt_rec_no");

  VoucherLine line;
  line.kind = e.kind;
  line.vno = e.vno;
  line.vdate = e.vdate;
  line.party = e.party;
  line.counter = e.counter;
  line.ref = *e.ref;
  line.bill_code = *e.ref == RefKind::AgainstRef && e.bill ? e.bill->code : 0;
  line.reference = e.reference;
  if (*e.ref == RefKind::Advance) line.due_date = e.due_date;
  // Hidden cheque boxes are neither kept nor posted.
  if (e.cheque_shown) {
    line.chq_no = e.chq_no.trimmed();
    line.chq_dt = e.chq_dt;
  }
  line.rec_no = e.rec_no.trimmed();
  line.amount = *amount;
  line.post_dated = e.post_dated;
  line.no_accounts = e.no_accounts;
  line.narration = e.narration.trimmed();
  return line;
}

// Refusals are thrown, some of them after a number is drawn and the day-book row written, so a
// caller must let the transaction roll back rather than catch the refusal and commit.
AddedLine post_line(pqxx::transaction_base& tx, const VoucherLine& line) {
  const auto& rules = rules_of(line.kind);
  const std::string v_type = rules.v_type;
  if (auto n = refuse_locked_month(tx, line.vdate)) throw Refusal(*n);

  AddedLine added;
  added.vno = line.vno;
  if (added.vno == 0) {
    added.vno = take_voucher_number(tx);
    if (added.vno == 0) throw Refusal(unknown_error("the voucher counter holds 0"));
  }
  // The voucher's grant, before anything of it is written: given by its
  // window's right (or the modification right), refused to anyone else.
  take_voucher_grant(tx, v_type, {added.vno}, posting::How::Save);
  added.sl_no = next_line_number(tx, added.vno, v_type);
  const int unact = line.no_accounts ? 1 : 0;
  const bool settles = line.ref == RefKind::AgainstRef && line.bill_code > 0;
  // The kind alone opens no item: the reference must also equal kAdvanceText exactly, so that text
  // has to travel unchanged from the window to this point.
  const bool advance = line.ref == RefKind::Advance && line.reference == kAdvanceText;

  posting::DayRow row;
  row.vno = added.vno;
  row.v_type = v_type;
  row.vdate = line.vdate;
  // With party 12 and counter account 1, a kind that credits the party stores recact 1 and payact
  // 12; the other kinds store the reverse.
  row.recact = rules.party_credited ? line.counter : line.party;
  row.payact = rules.party_credited ? line.party : line.counter;
  row.amount = line.amount;
  row.narration = core::std_text(line.narration);
  row.sl_no = added.sl_no;
  row.unact = unact;
  const std::string reference = core::std_text(line.reference.trimmed());
  row.extra = {{"pur_bill_no", reference.empty() ? std::string("-") : reference},
               {"rec_no", line.rec_no.isEmpty() ? std::string("0") : core::std_text(line.rec_no)},
               {"post", line.post_dated ? 1 : 0}};
  if (!line.chq_no.isEmpty())
    row.extra.push_back({"chqno", core::std_text(line.chq_no)}), row.extra.push_back({"chq_dt", line.chq_dt});
  // settles and advance need different reference kinds, so due_dt is added at most once.
  if (settles) row.extra.push_back({"due_dt", line.vdate});
  if (advance) row.extra.push_back({"due_dt", line.due_date});
  // The item row written below repeats vno, v_type and sl_no, which ties it to this day-book row.
  added.day_code = posting::write_row(tx, row);

  posting::Columns party_columns;
  if (rules.writes_dn_act) party_columns.push_back({"dn_act", line.party});
  try {
    if (settles) {
      const auto item = posting::item_state(tx, line.bill_code);
      // A bill of the other book is no bill this line may settle; settle()
      // asks again under the bill's lock.
      if (!item || !item->is_open || item->side != rules.settles() || item->party_act != line.party ||
          item->unact != unact)
        throw Refusal(Notice{"Pelm", posting::kNoLongerPendingText, NoticeIcon::Critical, "combo_bills", {}});
      posting::Settlement s;
      s.item_code = line.bill_code;
      s.vno = added.vno;
      s.v_type = v_type;
      s.party_act = line.party;
      s.amount = line.amount;
      s.due_dt = line.vdate;
      s.sl_no = added.sl_no;
      s.unact = unact;
      s.extra = party_columns;
      added.item_code = posting::settle(tx, s);
    } else if (advance) {
      posting::OpenItem item;
      item.vno = added.vno;
      item.v_type = v_type;
      item.party_act = line.party;
      item.bill_no = kAdvanceText;
      item.bill_dt = line.vdate;
      item.due_dt = line.due_date;
      item.side = rules.advance_side();
      item.amount = line.amount;
      item.sl_no = added.sl_no;
      item.unact = unact;
      item.extra = party_columns;
      added.item_code = posting::open_item(tx, item);
    }
  } catch (const posting::PostingError& e) {
    // Another workstation settled the bill since it was listed.
    if (e.fault() == posting::PostingFault::BeyondBalance)
      throw Refusal(Notice{"Pelm", "THE AMOUNT IS MORE THAN THE BALANCE OF THE BILL.", NoticeIcon::Critical,
                           "txt_rec_amt", core::qtext(e.details())});
    throw Refusal(Notice{"Pelm", core::qtext(e.user_text()), NoticeIcon::Critical, "combo_bills",
                         core::qtext(e.details())});
  }
  return added;
}

std::variant<AddedLine, Notice> add_line(pqxx::connection& conn, const VoucherLine& line) {
  try {
    // Each attempt runs post_line afresh on an unchanged line, so a number drawn by a failed
    // attempt is not carried into the next.
    return db::with_retry(conn, {kLineAttempts, kUnknownErrorText},
                          [&](pqxx::work& tx) { return post_line(tx, line); });
  } catch (const Refusal& r) {
    return r.notice();
  } catch (const db::DbError& e) {
    // States with a refusal of their own keep that wording and gain the details; the others fall
    // through to the general error notice.
    if (auto n = refusal_of_state(e.sqlstate())) {
      n->details = core::qtext(e.details());
      return *n;
    }
    return Notice{kUnknownErrorTitle, core::qtext(e.user_text()), NoticeIcon::Critical, {}, core::qtext(e.details())};
  }
}

AdjustResult auto_adjust(pqxx::connection& conn, VoucherLine line, const std::vector<OpenBill>& bills, Money amount) {
  AdjustResult result;
  result.left = amount;
  line.ref = RefKind::AgainstRef;
  for (const auto& bill : bills) {
    if (result.left.is_zero() || result.left.is_negative()) break;
    if (bill.open.is_zero() || bill.open.is_negative()) continue;
    line.bill_code = bill.code;
    line.reference = bill.bill_no;
    // Spreading 700 over bills with 500 and 400 open gives lines of 500 and 200; left is then 0
    // and the loop ends.
    line.amount = result.left < bill.open ? result.left : bill.open;
    auto added = add_line(conn, line);
    if (auto* n = std::get_if<Notice>(&added)) {
      result.notice = *n;
      break;
    }
    const auto& a = std::get<AddedLine>(added);
    line.vno = a.vno;  // later lines go to the voucher the first one numbered
    result.lines.push_back(a);
    result.amounts.push_back(line.amount);
    // Reduced after the line is committed, so when a line fails its share is still counted in
    // left.
    result.left -= line.amount;
  }
  return result;
}

}  // namespace pelm::vouchers
