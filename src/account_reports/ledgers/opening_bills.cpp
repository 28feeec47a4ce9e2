// Opening bills; see opening_bills.h.
#include "account_reports/ledgers/opening_bills.h"

#include "core/settings/settings_notice.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/db/db_error.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/grant.h"
#include "posting/open_items.h"
#include "schema/counters.h"

namespace pelm::ledgers {
namespace {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;

// Reads and changes the outstandings rows that serve as opening bills. Add, modify and delete
// share one path: inside db::with_retry they check the menu right, take the grant for the bill's
// VNO and then hand the change to the posting module. Add and modify check the typed values before
// a transaction is opened. Refusals and database errors reach the caller as an Outcome with a
// notice, while the read functions run in the caller's transaction and let errors pass through.
constexpr const char* kRightItem = "mnu_bill_op_bal";

// The books' grant of the opening bill of VNO `vno` (posting::take_grant),
// given by the window's right whatever the months' locks.
void take_opening_grant(pqxx::transaction_base& tx, int vno, posting::How how) {
  posting::take_grant(tx, "bill_openings", 0, {vno}, how);
}

// All failed checks share this text; only the focus differs. It is the object name of a control,
// which the window looks up, so the names must match on both sides.
Notice invalid(const QString& focus) { return {"Pelm : INVALID DATA", "INVALID DATA. ", NoticeIcon::Critical, focus}; }

// row_of reads these columns by position, so a column added or moved here must change there too:
// ori_dr_amt is index 5, v_type 9 and adj_no 10.
constexpr const char* kRowColumns =
    "code, vno, bill_no, bill_dt::text, due_dt::text, ori_dr_amt::text, ori_cr_amt::text, dr_amt::text, "
    "cr_amt::text, v_type, adj_no";

// The values are placed in the order of OpeningBillRow's fields. The four Money fields follow each
// other, so swapping two of them would still compile.
OpeningBillRow row_of(const pqxx::row& r) {
  return {r[0].as<long>(),     r[1].as<int>(),      core::qtext(r[2]),   core::date_of(r[3]),
          core::date_of(r[4]), r[5].as<Money>(),    r[6].as<Money>(),    r[7].as<Money>(),
          r[8].as<Money>(),    core::qtext(r[9]),   r[10].as<int>()};
}

// The item as the posting module writes it: one side billed.
posting::OpenItem item_of(const OpeningBill& b, int vno, const std::string& kind, int party) {
  posting::OpenItem item;
  item.vno = vno;
  item.v_type = kind;
  item.party_act = party;
  item.bill_no = core::std_text(b.bill_no.trimmed());
  item.bill_dt = b.bill_dt;
  item.due_dt = b.due_dt;
  // Relies on check_opening_bill having left exactly one side non-zero: Dr 0 and Cr 250 give a
  // payable item of 250, Dr 250 and Cr 0 a receivable one of 250.
  item.side = b.dr_bill.is_zero() ? posting::ItemSide::Payable : posting::ItemSide::Receivable;
  item.amount = b.dr_bill.is_zero() ? b.cr_bill : b.dr_bill;
  return item;
}

// The user reads the given text; the error's own details travel in the notice beside it.
Outcome failed(const db::DbError& e, const QString& text) {
  return Outcome::refused({"Pelm", text, NoticeIcon::None, {}, QString::fromStdString(e.details())});
}

}  // namespace

std::vector<OpeningBillRow> list_opening_bills(pqxx::transaction_base& tx, int account, const QDate& fy_start) {
  std::vector<OpeningBillRow> out;
  // The code settles the order of bills with the same date, so the list comes out the same on each
  // read.
  for (const auto& r : tx.exec_params(std::string("select ") + kRowColumns +
                                          " from outstandings where bill_dt < $1::date and party_act = $2 "
                                          "order by bill_dt, code",
                                      core::iso_date(fy_start), account))
    out.push_back(row_of(r));
  return out;
}

std::optional<OpeningBillRow> read_opening_bill(pqxx::transaction_base& tx, long code) {
  const auto r = tx.exec_params(std::string("select ") + kRowColumns + " from outstandings where code = $1", code);
  if (r.empty()) return std::nullopt;
  return row_of(r[0]);
}

std::optional<Notice> check_opening_bill(const OpeningBill& b, bool adding, const QDate& fy_start) {
  // ADD takes its party from the account box; without one there is no party.
  if (adding && b.account <= 0) return invalid("Combo_act");
  if (b.bill_no.trimmed().isEmpty()) return invalid("txt_bill_no");
  if (b.dr_bill.is_zero() && b.cr_bill.is_zero()) return invalid("txt_cr_bill");
  // One side only: a bill on both sides (a positive and a negative amount
  // included) is refused like two positive amounts.
  if (!b.dr_bill.is_zero() && !b.cr_bill.is_zero()) return invalid("txt_cr_bill");
  if (!b.bill_dt.isValid()) return invalid("tex1");
  // With a year starting on 1 April 2024, a bill of 31 March 2024 passes and one of 1 April is
  // refused.
  if (adding && b.bill_dt >= fy_start) return invalid("tex1");
  if (!b.due_dt.isValid()) return invalid("tex2");
  // A box without a choice arrives as a null string, which is not among the kinds, so it is
  // refused here as well.
  if (!kOpeningBillKinds.contains(b.kind)) return invalid("Combo1");
  return std::nullopt;
}

OpeningBillResult add_opening_bill(pqxx::connection& conn, const OpeningBill& b, const QDate& fy_start) {
  OpeningBillResult result;
  // Checked ahead of the transaction, so refused input uses up no VNO.
  if (auto n = check_opening_bill(b, true, fy_start)) {
    result.outcome = Outcome::refused(*n);
    return result;
  }
  try {
    // A rollback leaves the VNO taken unused: VNO comes from a sequence.
    db::with_retry(conn, {.attempts = 5, .failure_text = "ERROR. DATA NOT ADDED."}, [&](pqxx::work& tx) {
      // Thrown because this lambda returns no outcome. 42501 is PostgreSQL's code for insufficient
      // privilege, so the catch below answers this refusal and one from the server with the same
      // notice.
      if (!core::settings::connection_may_use_item(tx, kRightItem))
        throw db::DbError(core::settings::permission_denied().text.toStdString(), "right mnu_bill_op_bal", "42501");
      // The number has to come first, since both the grant and the item are made out for it.
      result.vno = static_cast<int>(schema::take_number(tx, schema::Counter::Vno));
      take_opening_grant(tx, result.vno, posting::How::Save);
      result.code = posting::open_item(tx, item_of(b, result.vno, core::std_text(b.kind), b.account));
    });
  } catch (const db::DbError& e) {
    // Both may have been set before the failure; they are reset so that the caller gets no number
    // or row code of an item that was rolled back.
    result.vno = 0;
    result.code = 0;
    result.outcome = e.sqlstate() == "42501" ? Outcome::refused(core::settings::permission_denied())
                                             : failed(e, "ERROR. DATA NOT ADDED.");
  }
  return result;
}

Outcome modify_opening_bill(pqxx::connection& conn, long code, const OpeningBill& b, const QDate& fy_start) {
  if (auto n = check_opening_bill(b, false, fy_start)) return Outcome::refused(*n);
  try {
    return db::with_retry(conn, {.attempts = 5, .failure_text = "DATA CAN NOT BE UPDATED"}, [&](pqxx::work& tx) {
      if (!core::settings::connection_may_use_item(tx, kRightItem))
        return Outcome::refused(core::settings::permission_denied());
      // Number, kind and party stay as stored; the row is locked while it changes.
      const auto r = tx.exec_params("select vno, v_type, party_act, sl_no, unact from outstandings "
                                    "where code = $1 and adj_no = 0 for update",
                                    code);
      // The query also asks for adj_no = 0, so a row with another adj_no gets the same answer as
      // one that is gone.
      if (r.empty())
        return Outcome::refused({"Pelm : CRITICAL ERROR",
                                 QString("UNABLE TO TRACE REQUIRED RECORD. CONTACT BRASK ON ") +
                                     core::settings::kSupportPhone + ".",
                                 NoticeIcon::Critical});
      // The kind and account in `b` are not written: item_of gets the stored values as arguments.
      // The typed kind must still pass the check above.
      posting::OpenItem item = item_of(b, r[0][0].as<int>(), r[0][1].as<std::string>(), r[0][2].as<int>());
      // item_of leaves sl_no, unact and code unset, as suits a new item; here they carry the
      // identity and stored values of the existing row.
      item.sl_no = r[0][3].as<int>();
      item.unact = r[0][4].as<int>();
      item.code = code;
      take_opening_grant(tx, item.vno, posting::How::Save);
      posting::open_item(tx, item);
      return Outcome::success();
    });
  } catch (const db::DbError& e) {
    return failed(e, QString::fromStdString(e.user_text()));
  }
}

std::optional<Adjustments> opening_bill_adjustments(pqxx::transaction_base& tx, long code) {
  const auto row = read_opening_bill(tx, code);
  if (!row) return std::nullopt;
  Adjustments a;
  // A side counts as settled in part when its open amount differs from its original: ori_dr 1000
  // with dr 600 sets receivable, while ori_cr 0 with cr 0 leaves payable false.
  if (row->ori_dr > Money() || row->ori_cr > Money()) {
    a.receivable = row->ori_dr != row->dr;
    a.payable = row->ori_cr != row->cr;
  }
  return a;
}

Outcome delete_opening_bill(pqxx::connection& conn, long code) {
  // One notice serves a missing row, a refusal by the posting module and a database error; only
  // the last adds details.
  const Notice denied{" Pelm : INFORMATION", "DELETION DENIED", NoticeIcon::Information};
  try {
    return db::with_retry(conn, {.attempts = 5, .failure_text = "DELETION DENIED"}, [&](pqxx::work& tx) {
      if (!core::settings::connection_may_use_item(tx, kRightItem))
        return Outcome::refused(core::settings::permission_denied());
      // The grant is taken for a VNO, but the caller knows only the row code, so the number is
      // looked up first.
      const auto found = tx.exec_params("select vno from outstandings where code = $1", code);
      if (found.empty()) return Outcome::refused(denied);
      take_opening_grant(tx, found[0][0].as<int>(), posting::How::Delete);
      if (!posting::delete_item(tx, code))
        return Outcome::refused(denied);
      return Outcome::success();
    });
  } catch (const db::DbError& e) {
    Notice n = denied;
    n.details = QString::fromStdString(e.details());
    return Outcome::refused(n);
  }
}

}  // namespace pelm::ledgers
