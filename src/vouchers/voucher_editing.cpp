/*
 * Reopens, trims and re-dates saved vouchers, which exist only as day-book rows sharing a number
 * and a kind. Opening is a plain read, while the two changes run in a retried transaction that
 * first takes a lock named by kind and number, then reads the rows, checks the refusals, takes the
 * grant and writes last. A refusal found before the grant is returned as a notice, one raised by
 * the grant arrives as an exception, and both reach the window as the same type.
 */
#include "vouchers/voucher_editing.h"
#include "platform/db/advisory.h"
#include "platform/db/retry.h"

#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "posting/credits.h"
#include "posting/day_book.h"
#include "posting/open_items.h"
#include "posting/posting_error.h"
#include "core/shared/read_failure.h"

namespace pelm::vouchers {
namespace {

using core::Notice;
using core::NoticeIcon;

Notice no_voucher() { return Notice{"Pelm", kNoVoucherText, NoticeIcon::Critical, "txt_vno", {}}; }

// Day-book rows of kind "CN" written by a stock credit note carry the
// customer in cn_act, and the note's lots are inventory rows of op 3.
bool stock_credit_note(pqxx::transaction_base& tx, std::int32_t vno) {
  // Either sign is enough: a customer in cn_act on a CN day-book row, or an inventory row of op 3
  // under the same number.
  return tx
      .exec_params1("select exists (select 1 from daybok where vno = $1 and v_type = 'CN' and cn_act <> 0) "
                    "or exists (select 1 from inventory where vno = $1 and op = 3)",
                    vno)[0]
      .as<bool>();
}

// The ledger names are left-joined, so a line whose account has no row still appears, with an
// empty name. The open item is looked up by a min() subquery rather than a join, so several items
// on one line cannot repeat that line and inflate the total.
std::vector<SavedLine> read_lines(pqxx::transaction_base& tx, VoucherKind kind, std::int32_t vno) {
  const std::string v_type = rules_of(kind).v_type;
  std::string sql =
      "select d.sl_no, d.recact, d.payact, upper(coalesce(r.name, '')), upper(coalesce(p.name, '')), d.pur_bill_no, "
      "coalesce((select min(o.code) from outstandings o where o.vno = d.vno and o.v_type = d.v_type "
      "and o.sl_no = d.sl_no), 0), d.rec_no, d.chqno, d.chq_dt, d.amount, d.post, d.unact, d.narration, d.vdate "
      "from daybok d left join ledger_acts r on r.code = d.recact left join ledger_acts p on p.code = d.payact "
      "where d.vno = $1 and d.v_type = $2";
  // Debit-note rows with a nonzero vat_dn are left out, so a number that has only such rows opens
  // as no voucher.
  if (kind == VoucherKind::DebitNote) sql += " and d.vat_dn = 0";
  sql += " order by d.sl_no, d.code";
  std::vector<SavedLine> lines;
  for (const auto& r : tx.exec_params(sql, vno, v_type)) {
    SavedLine l;
    l.sl_no = r[0].as<std::int32_t>();
    l.recact = r[1].as<std::int32_t>();
    l.payact = r[2].as<std::int32_t>();
    l.recact_name = core::qtext(r[3]);
    l.payact_name = core::qtext(r[4]);
    l.reference = core::qtext(r[5]);
    l.item_code = r[6].as<std::int64_t>();
    l.rec_no = core::qtext(r[7]);
    l.chq_no = core::qtext(r[8]);
    // A stored "-" stands for a blank here, and the narration below is treated alike, so the
    // window gets an empty box.
    if (l.chq_no == "-") l.chq_no.clear();
    l.chq_dt = core::date_of(r[9]);
    l.amount = r[10].as<Money>();
    l.post_dated = r[11].as<int>() == 1;
    l.no_accounts = r[12].as<int>() == 1;
    l.narration = core::qtext(r[13]);
    if (l.narration == "-") l.narration.clear();
    lines.push_back(l);
  }
  return lines;
}

// An invalid QDate means the voucher has no row; redate_voucher relies on that as its test for
// existence.
QDate first_date(pqxx::transaction_base& tx, VoucherKind kind, std::int32_t vno) {
  auto r = tx.exec_params("select vdate from daybok where vno = $1 and v_type = $2 order by sl_no, code limit 1", vno,
                          std::string(rules_of(kind).v_type));
  return r.empty() ? QDate() : core::date_of(r[0][0]);
}

// The refusals every change of a saved voucher shares.
std::optional<Notice> refuse_change(pqxx::transaction_base& tx, VoucherKind kind, std::int32_t vno,
                                    const QDate& vdate) {
  // Tested first, so that a stock credit note is sent to its own window whatever the user's rights
  // or the month's lock.
  if (kind == VoucherKind::CreditNote && stock_credit_note(tx, vno))
    return Notice{"Pelm", kStockCreditNoteText, NoticeIcon::Critical, "txt_vno", {}};
  if (auto n = refuse_without_modification_right(tx)) return n;
  if (auto n = refuse_locked_month(tx, vdate)) return n;
  return std::nullopt;
}

Notice failure(const char* title, const char* text, const std::exception& e) {
  return Notice{title, text, NoticeIcon::Critical, {}, core::qtext(e.what())};
}

// A change that failed, in the retry pattern's words (a lock another
// workstation held past a save's bound, a lost connection, or the
// change's own failure text), the server's words behind "details".
Notice failed(const char* title, const db::DbError& e) {
  return Notice{title, core::qtext(e.user_text()), NoticeIcon::Critical, {}, core::qtext(e.details())};
}

}  // namespace

Money SavedVoucher::total() const {
  Money t;
  for (const auto& l : lines) t += l.amount;
  return t;
}

std::variant<SavedVoucher, Notice> open_voucher(pqxx::connection& conn, VoucherKind kind, std::int32_t vno) {
  try {
    db::BoundedRead tx(conn);
    SavedVoucher v;
    v.kind = kind;
    v.vno = vno;
    v.lines = read_lines(tx, kind, vno);
    // A voucher without lines counts as missing, and the date is read only after this test.
    if (vno <= 0 || v.lines.empty()) return no_voucher();
    v.vdate = first_date(tx, kind, vno);
    if (auto n = refuse_change(tx, kind, vno, v.vdate)) return *n;
    return v;
  } catch (const std::exception& e) {
    return core::read_failure("Pelm", kNoVoucherText, e);
  }
}

std::variant<DeletedLine, Notice> delete_line(pqxx::connection& conn, VoucherKind kind, std::int32_t vno,
                                              std::int32_t sl_no) {
  const std::string v_type = rules_of(kind).v_type;
  try {
    // The result and the found flag are local to the body, so a repeated run starts from fresh
    // values instead of adding to the counts of a failed one.
    return db::with_retry(
        conn, {5, "DATA CAN NOT BE UPDATED. TRY AGAIN."},
        [&](pqxx::transaction_base& tx) -> std::variant<DeletedLine, Notice> {
          // Lock the voucher's lines against a second workstation changing them.
          tx.exec_params(db::kNamedXactLock, "pelm.voucher." + v_type, vno);
          DeletedLine out;
          bool found = false;
          for (const auto& l : read_lines(tx, kind, vno)) {
            if (l.sl_no == sl_no && !found) {
              out.line = l;
              found = true;
            } else if (l.sl_no != sl_no) {
              ++out.lines_left;
            }
          }
          if (!found) return no_voucher();
          // The date is read again under the lock rather than taken from the window, since it may
          // have been changed after the voucher was opened. Each notice returned from the body
          // comes before the first write.
          if (auto n = refuse_change(tx, kind, vno, first_date(tx, kind, vno))) return *n;
          // Must precede both deletes; a denial throws Refused, which leaves the transaction and
          // is turned back into its notice below.
          take_voucher_grant(tx, v_type, {vno}, posting::How::Delete);
          posting::delete_items(tx, vno, v_type, sl_no);
          posting::delete_rows(tx, vno, v_type, sl_no);
          return out;
        });
  } catch (const Refused& r) {
    return r.notice();
  } catch (const posting::PostingError& e) {
    return Notice{"Pelm", core::qtext(e.user_text()), NoticeIcon::Critical, {}, core::qtext(e.details())};
  } catch (const db::DbError& e) {
    // A month lock or missing right reported by the server itself gets the same words as the
    // checks made beforehand; other states fall through to the general failure.
    if (auto n = refusal_of_state(e.sqlstate())) return *n;
    return failed("Pelm : FAILURE TO UPDATE DATA", e);
  } catch (const std::exception& e) {
    return failure("Pelm : FAILURE TO UPDATE DATA", "DATA CAN NOT BE UPDATED. TRY AGAIN.", e);
  }
}

std::optional<Notice> redate_voucher(pqxx::connection& conn, VoucherKind kind, std::int32_t vno, const QDate& vdate,
                                     const Period& year) {
  // A notice with no title, text or icon: it carries only the box to focus.
  if (vno <= 0) return Notice{{}, {}, NoticeIcon::None, "txt_vno", {}};
  if (auto n = refuse_date(year, vdate)) return n;
  const std::string v_type = rules_of(kind).v_type;
  try {
    return db::with_retry(conn, {5, kDateNotChangedText}, [&](pqxx::transaction_base& tx) -> std::optional<Notice> {
      tx.exec_params(db::kNamedXactLock, "pelm.voucher." + v_type, vno);
      const QDate old = first_date(tx, kind, vno);
      if (!old.isValid()) return no_voucher();
      if (auto n = refuse_change(tx, kind, vno, old)) return n;
      // refuse_change covered the month being left, this covers the month being entered: moving a
      // voucher from 30 April to 2 May needs both April and May unlocked.
      if (auto n = refuse_locked_month(tx, vdate)) return n;
      if (auto taken = posting::taken_before(tx, vno, v_type, vdate))
        return Notice{kDateNotChangedTitle, core::qtext(*taken + " DATE NOT CHANGED."), NoticeIcon::Information,
                      "tex", {}};
      take_voucher_grant(tx, v_type, {vno}, posting::How::Save);
      // Day book and open items are re-dated in the same transaction, so the two never keep
      // different dates.
      posting::redate_rows(tx, vno, v_type, vdate);
      posting::redate_items(tx, vno, v_type, vdate);
      return std::nullopt;
    });
  } catch (const Refused& r) {
    return r.notice();
  } catch (const db::DbError& e) {
    if (auto n = refusal_of_state(e.sqlstate())) return *n;
    return Notice{kDateNotChangedTitle, core::qtext(e.user_text()), NoticeIcon::Information, {},
                  core::qtext(e.details())};
  } catch (const std::exception& e) {
    return Notice{kDateNotChangedTitle, kDateNotChangedText, NoticeIcon::Information, {}, core::qtext(e.what())};
  }
}

}  // namespace pelm::vouchers
