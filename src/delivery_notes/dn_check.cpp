// The check list of delivery notes; see dn_check.h.
#include "delivery_notes/dn_check.h"

#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"

namespace pelm::delivery {

using core::NoticeIcon;
using core::Outcome;
using core::qtext;

// Sorting is done on the stored name while only the output is put in capitals; code breaks ties
// between boys of the same name, so the order is the same at each call.
core::PickList delivery_boys(pqxx::transaction_base& tx) {
  core::PickList out;
  for (const auto& r : tx.exec("select code, upper(name) from deliveryboy order by name, code"))
    out.push_back({r[0].as<int>(), qtext(r[1])});
  return out;
}

// The inner query folds the lines of bills to one row per VNO before the joins, so a note appears
// once however many lines it has. A null `boy` switches its filter off, and the left joins keep a
// note whose account or city row is absent, with blank text in its place.
std::vector<CheckRow> notes_for_check(pqxx::transaction_base& tx, std::optional<int> boy, const QDate& from,
                                      const QDate& to) {
  std::vector<CheckRow> out;
  // A note counts as checked from its highest mark: lines marked 0, 0 and 1 give max 1, hence
  // true; 0, 0 and 0 give false.
  const auto rows = tx.exec_params(
      "select n.dn_no, n.vno, n.checked, upper(coalesce(a.name, '')), upper(coalesce(c.name, '')) "
      "from (select vno, max(dn_no) as dn_no, max(cuscode) as cuscode, max(checked) <> 0 as checked from bills "
      "      where op = 1 and dn_date between $1::date and $2::date and ($3::int is null or del_boy = $3) "
      "      group by vno) n "
      "left join ledger_acts a on a.code = n.cuscode left join city c on c.code = a.city "
      "order by n.dn_no, n.vno",
      core::iso_date(from), core::iso_date(to), boy);
  for (const auto& r : rows) out.push_back({r[0].as<int>(), r[1].as<int>(), r[2].as<bool>(), qtext(r[3]), qtext(r[4])});
  return out;
}

// The row count covers each matched line, even one that already has the wanted mark, so repeating
// the same mark still succeeds.
Outcome set_note_checked(pqxx::connection& conn, int vno, bool checked) {
  try {
    const long changed = db::with_retry(conn, {5, "DATA CAN NOT BE UPDATED. TRY AGAIN."}, [&](pqxx::work& tx) {
      return static_cast<long>(
          tx.exec_params0("update bills set checked = $2 where vno = $1 and op = 1", vno, checked ? 1 : 0)
              .affected_rows());
    });
    // No row matched, so the VNO has no line left with `op` 1. This is told as information and not
    // as an error.
    if (changed == 0)
      return Outcome::refused({"Pelm", "THIS DELIVERY NOTE IS NO LONGER PENDING. GET DETAILS AGAIN.",
                               NoticeIcon::Information, "g1"});
  } catch (const std::exception& e) {
    auto err = db::to_db_error(e, "DATA CAN NOT BE UPDATED. TRY AGAIN.");
    return Outcome::refused(
        {"Pelm : ERROR", qtext(err.user_text()), NoticeIcon::Critical, "g1", qtext(err.details())});
  }
  return Outcome::success();
}

// Lines are found by `dn_no` and `ca_sale` alone, without a test of `op`. The user and time in the
// stamp come from the line with the lowest code.
CheckNote note_for_check(pqxx::transaction_base& tx, int dn_no) {
  CheckNote note;
  const auto rows = tx.exec_params(
      "select upper(coalesce(m.mname, '')), coalesce(m.packing, ''), b.batch, b.exp_dt, b.sqty, b.fqty, b.rate, "
      "b.mrp_in, b.tax_rate, b.mcode, b.userid, b.time_stamp, upper(coalesce(u.user1, '')) "
      "from bills b left join medicines m on m.mcode = b.mcode left join users u on u.userid = b.userid "
      "where b.dn_no = $1 and b.ca_sale = 0 order by b.code",
      dn_no);
  if (rows.empty()) return note;
  // The cut to 19 characters drops fractions of a second, which the pattern would not accept:
  // 14:07:09.52 becomes 14:07:09 and prints as 02:07:09 PM. Text that still cannot be parsed is
  // shown as stored.
  const QDateTime stamp = QDateTime::fromString(qtext(rows[0][11]).left(19), "yyyy-MM-dd HH:mm:ss");
  note.stamp = QString("D.No: %1, USER NAME : %2 TIME : %3")
                   .arg(dn_no)
                   .arg(qtext(rows[0][12]))
                   .arg(stamp.isValid() ? stamp.toString("dd/MM/yyyy hh:mm:ss AP") : qtext(rows[0][11]));
  for (const auto& r : rows) {
    CheckLine l;
    l.product = qtext(r[0]);
    l.packing = qtext(r[1]);
    l.batch = qtext(r[2]);
    l.exp_dt = core::date_of(r[3]);
    l.sqty = r[4].as<long>();
    l.fqty = r[5].as<long>();
    l.rate = r[6].as<Money>();
    l.mrp_in = r[7].as<Money>();
    l.tax_rate = r[8].as<Percent>();
    l.mcode = r[9].as<int>();
    note.lines.push_back(l);
  }
  return note;
}

}  // namespace pelm::delivery
