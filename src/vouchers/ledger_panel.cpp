#include "vouchers/ledger_panel.h"

#include "core/shared/money_text.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "posting/bound_values.h"
#include "posting/day_book.h"

namespace pelm::vouchers {
namespace {

// Filter of the day-book rows a book counts.
const char* book_filter(LedgerBook book) {
  switch (book) {
    case LedgerBook::All: return "true";
    case LedgerBook::Accounted: return "unact = 0";
    case LedgerBook::Unaccounted: return "unact = 1";
  }
  return "true";
}

const char* opening_column(LedgerBook book) {
  switch (book) {
    case LedgerBook::All: return "opbal + un_opbal";
    case LedgerBook::Accounted: return "opbal";
    case LedgerBook::Unaccounted: return "un_opbal";
  }
  return "opbal";
}

}  // namespace

LedgerPanel ledger_panel(pqxx::transaction_base& tx, std::int32_t account, LedgerBook book, const QDate& first,
                         const QDate& end) {
  LedgerPanel p;
  const posting::Value from(first);
  const posting::Value to(end);
  // Counted but not listed: everything before the first day goes into the opening.
  auto opening = tx.exec_params(
      std::string("select coalesce((select ") + opening_column(book) + " from ledger_acts where code = $1), 0)"
          " + coalesce((select sum(amount) from daybok where " + book_filter(book) +
          " and recact = $1 and vdate < $2::date), 0)"
          " - coalesce((select sum(amount) from daybok where " + book_filter(book) +
          " and payact = $1 and vdate < $2::date), 0)",
      account, from);
  p.opening = opening[0][0].as<Money>();
  if (p.opening > Money()) p.debits = p.opening; else p.credits = -p.opening;

  // Listed: each voucher with a row of the book on the account in the period;
  // its net counts every row of the voucher on the account.
  auto rows = tx.exec_params(
      std::string("with v as (select vno, max(vdate) as vd, max(bill_no) as bn, max(chqno) as chn, max(v_type) as vt, "
                  "max(rec_no) as rn, max(pur_bill_no) as pbn, "
                  "max(narration) as nar from daybok where ") +
          book_filter(book) +
          " and vdate >= $2::date and ($3::date is null or vdate < $3::date) and (recact = $1 or payact = $1) "
          "group by vno) "
          "select v.vd, v.vt, v.vno, v.bn, v.chn, v.nar, v.rn, v.pbn, "
          "coalesce((select sum(amount) from daybok d where d.vno = v.vno and d.recact = $1), 0) - "
          "coalesce((select sum(amount) from daybok d where d.vno = v.vno and d.payact = $1), 0) "
          "from v order by v.vd, v.vno",
      account, from, to);
  Money running = p.opening;
  for (const auto& r : rows) {
    PanelRow row;
    row.vdate = core::date_of(r[0]);
    row.v_type = core::qtext(r[1]);
    row.vno = r[2].as<std::int32_t>();
    // "B. No": a receipt without its own number shows the bill it settled.
    row.bill_no = core::qtext(posting::ledger_reference(r[1].c_str(), r[3].c_str(), r[6].c_str(), r[7].c_str()));
    row.chq_no = core::qtext(r[4]);
    row.narration = core::qtext(r[5]);
    row.net = r[8].as<Money>();
    running += row.net;
    row.running = running;
    if (row.net > Money()) p.debits += row.net; else p.credits -= row.net;
    p.rows.push_back(row);
  }
  return p;
}

QString closing_text(Money closing) {
  if (closing.is_zero()) return QStringLiteral("Closing Balance : 0.00");
  return QStringLiteral("Closing Balance : ") + core::money_text(closing.abs()) +
         (closing.is_negative() ? QStringLiteral("  Cr.") : QStringLiteral("  Dr."));
}

}  // namespace pelm::vouchers
