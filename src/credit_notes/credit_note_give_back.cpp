// Giving a reopened credit note back; see credit_note_give_back.h.
#include "credit_notes/credit_note_give_back.h"

#include <QStringList>

#include "credit_notes/credit_note_saving.h"
#include "platform/db/db_error.h"
#include "platform/db/retry.h"
#include "posting/grant.h"
#include "stock_in/trade.h"

namespace pelm::credit_notes {
namespace {

// What ADD, MODIFY and SAVE write on a note's lots, and the converted
// quantities, which follow the received ones. The available quantities are
// left to the lot's stock rule: they follow what has left the lot.
constexpr const char* kRestoredColumns[] = {
    "mcode",   "p_sqty",   "p_fqty",     "t_sqty",         "t_fqty",  "exp_dt",   "batch",      "p_rate",
    "s_rate1", "s_rate2",  "mrp",        "mrp_in",         "incl",    "scheme",   "op",         "userid",
    "p_tax",   "p_excise", "disc",       "tax_rate",       "tax_act", "sale_act", "tag",        "tax_type",
    "stk_status", "schm_disc", "schm_s_percent", "rak_id", "checked", "supcode",  "vdate",      "pur_bill_dt",
    "cr_note_no", "un_act", "s_rep",     "vno",            "ca_sale"};

std::string restore_sql() {
  std::string set;
  for (const char* c : kRestoredColumns) set += std::string(c) + " = c." + c + ", ";
  return "update inventory i set " + set +
         "unsaved = 0, modify = 0, instance = 0 "
         "from reopened_lots r cross join lateral jsonb_populate_record(null::inventory, r.lot) c "
         "where r.vno = $1 and r.ca_sale = $2 and i.code = r.code";
}

// "12 OF PARACIP BATCH B1 LEFT THE STOCK, THE NOTE AS SAVED RETURNED 10":
// columns name, batch, what left (sale, free), what the saved note put in
// (sale, free; null for a line added since).
QString lot_text(const pqxx::row& r) {
  const auto qty = [&](int s, int f) {
    QString t = QString::number(r[s].as<long>());
    if (r[f].as<long>() != 0) t += " + " + QString::number(r[f].as<long>()) + " FREE";
    return t;
  };
  return qty(2, 3) + " OF " + QString::fromStdString(r[0].as<std::string>("?")) + " BATCH " +
         QString::fromStdString(r[1].as<std::string>("")).trimmed() + " LEFT THE STOCK, THE NOTE AS SAVED RETURNED " +
         (r[4].is_null() ? QString("NONE") : qty(4, 5));
}

// Refuses, before anything is written, a give-back that would put back less
// than has left a lot: a lot of the copy that the restore would leave below
// what left it (or that changed product and was sold from), and a line added
// since from which anything left.
void refuse_sold_beyond(pqxx::transaction_base& tx, int ca_sale, int user, int vno, const QString& why) {
  const auto sold = tx.exec_params(
      "select upper(m.mname), i.batch, i.t_sqty - i.a_sqty, i.t_fqty - i.a_fqty, c.p_sqty, c.p_fqty "
      "from reopened_lots r cross join lateral jsonb_populate_record(null::inventory, r.lot) c "
      "join inventory i on i.code = r.code left join medicines m on m.mcode = i.mcode "
      "where r.vno = $1 and r.ca_sale = $2 and (i.a_sqty + c.t_sqty - i.t_sqty < 0 "
      "or i.a_fqty + c.t_fqty - i.t_fqty < 0 "
      "or (i.mcode <> c.mcode and i.t_sqty + i.t_fqty > i.a_sqty + i.a_fqty)) "
      "union all "
      "select upper(m.mname), i.batch, i.t_sqty - i.a_sqty, i.t_fqty - i.a_fqty, null, null "
      "from inventory i left join medicines m on m.mcode = i.mcode "
      "where i.vno = $1 and i.op = 3 and i.ca_sale = $2 and i.unsaved = 3 and i.modify = $3 "
      "and not exists (select 1 from reopened_lots r where r.code = i.code) "
      "and (i.a_sqty + i.a_fqty + i.short_sqty + i.short_fqty) <> (i.p_sqty + i.p_fqty)",
      vno, ca_sale, user);
  if (sold.empty()) return;
  QStringList lots;
  for (const auto& r : sold) lots << lot_text(r);
  const QString text = (why.isEmpty() ? QString() : why + "\n") + kHeldBackText + lots.join("; ") +
                       ". IT STAYS WITH YOU AS CHANGED, OFFERED TO NO BILL. SAVE IT WHEN IT MAY CHANGE AGAIN "
                       "(IT COMES BACK TO THIS WINDOW THEN), OR RETURN TO ITS LOTS WHAT LEFT THEM BEYOND WHAT "
                       "THE NOTE AS SAVED RETURNED, AND CLOSE IT AGAIN.";
  throw HeldBack(core::Notice{"Pelm", text, core::NoticeIcon::Critical, "cmd_save", {}});
}

}  // namespace

void keep_reopened_lots(pqxx::transaction_base& tx, Trade trade, int vno) {
  const int ca_sale = stock_in::ca_sale_of(trade);
  tx.exec_params0("delete from reopened_lots where vno = $1 and ca_sale = $2", vno, ca_sale);
  tx.exec_params0("insert into reopened_lots (code, vno, ca_sale, lot) select code, vno, ca_sale, to_jsonb(i) "
                  "from inventory i where vno = $1 and op = 3 and ca_sale = $2",
                  vno, ca_sale);
}

void forget_reopened_lots(pqxx::transaction_base& tx, Trade trade, int vno) {
  tx.exec_params0("delete from reopened_lots where vno = $1 and ca_sale = $2", vno, stock_in::ca_sale_of(trade));
}

void restore_reopened_lots(pqxx::transaction_base& tx, Trade trade, int user, int vno, bool month_locked,
                           const QString& why) {
  const int ca_sale = stock_in::ca_sale_of(trade);
  posting::take_grant(tx, "credit_note", ca_sale, {vno}, month_locked ? posting::How::Hold : posting::How::Save);
  const auto kept = tx.exec_params("select code from reopened_lots where vno = $1 and ca_sale = $2 for update", vno,
                                   ca_sale);
  if (!kept.empty()) {
    // The note's lots held, then nothing may have left them beyond what
    // the note put there as saved.
    tx.exec_params("select code from inventory where vno = $1 and op = 3 and ca_sale = $2 order by code for update",
                   vno, ca_sale);
    refuse_sold_beyond(tx, ca_sale, user, vno, why);
    const auto added = tx.exec_params(
        "select code from inventory i where vno = $1 and op = 3 and ca_sale = $2 and unsaved = 3 and modify = $3 "
        "and not exists (select 1 from reopened_lots r where r.code = i.code) order by code",
        vno, ca_sale, user);
    for (const auto& a : added) tx.exec_params0("delete from inventory where code = $1", a[0].as<long>());
    // Lines deleted since come back under their codes; the stock rule gives
    // them their available quantities, and the update below their own
    // converted ones.
    tx.exec_params0("insert into inventory select (jsonb_populate_record(null::inventory, r.lot)).* "
                    "from reopened_lots r where r.vno = $1 and r.ca_sale = $2 "
                    "and not exists (select 1 from inventory i where i.code = r.code)",
                    vno, ca_sale);
    const auto r = tx.exec_params(restore_sql(), vno, ca_sale);
    if (r.affected_rows() != kept.size())
      throw db::DbError(kGiveBackFailedText, std::to_string(kept.size() - r.affected_rows()) +
                                                 " lot(s) of the note could not be put back");
  }
  // Without a copy the lots are only given back as they stand.
  tx.exec_params0("update inventory set unsaved = 0, modify = 0, instance = 0 where vno = $1 and op = 3 "
                  "and ca_sale = $2 and unsaved = 3 and modify = $3",
                  vno, ca_sale, user);
  forget_reopened_lots(tx, trade, vno);
}

bool give_back_note(pqxx::connection& conn, Trade trade, int user, int vno) {
  if (vno <= 0) return false;
  return db::with_retry(conn, {5, kGiveBackFailedText}, [&](pqxx::work& tx) {
    const auto held = tx.exec_params(
        "select code from inventory where vno = $1 and op = 3 and ca_sale = $2 and unsaved = 3 and modify = $3 "
        "order by code for update",
        vno, stock_in::ca_sale_of(trade), user);
    if (held.empty()) return false;
    lock_note_credit(tx, vno);
    const ChangeBar bar = change_bar(tx, trade, vno);
    const auto why = change_refusal(bar, "cmd_save");
    if (!why) return false;
    restore_reopened_lots(tx, trade, user, vno, bar.locked_month, why->text);
    return true;
  });
}

}  // namespace pelm::credit_notes
