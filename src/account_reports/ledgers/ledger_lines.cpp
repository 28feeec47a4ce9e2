// The ledger-lines builder; see ledger_lines.h.
#include "account_reports/ledgers/ledger_lines.h"


#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::ledgers {
namespace {

// Kinds as one bound text: "RV,PV". The kinds are voucher type codes.
std::string kinds_text(const std::vector<std::string>& kinds) {
  std::string out;
  for (const auto& k : kinds) out += (out.empty() ? "" : ",") + k;
  return out;
}

}  // namespace

QString LedgerLine::reference() const {
  if (v_type == "RV") return rec_no;
  if (v_type == "PR") return pur_bill_no;
  return bill_no;
}

Ledger build_ledger(pqxx::transaction_base& tx, const LedgerQuery& q) {
  Ledger ledger;
  ledger.account = q.account;
  ledger.period = q.period;
  ledger.opening = opening_balance(tx, q.account, q.period.from, q.book);

  const bool by_cheque = q.grouping == Grouping::VoucherAndCheque;
  // The cheque number is a group key, so vouchers without one (null) form
  // their own group; nothing compares it as text.
  const std::string sql =
      std::string("select vno, max(vdate)::text, max(v_type), max(bill_no), ") +
      (by_cheque ? "chqno" : "max(chqno)") +
      ", max(narration), max(rec_no), max(pur_bill_no), max(recact), max(payact), "
      "       coalesce(sum(amount) filter (where recact = $1), 0)::text, "
      "       coalesce(sum(amount) filter (where payact = $1), 0)::text "
      "  from daybok "
      " where (recact = $1 or payact = $1) and vdate >= $2::date and vdate < $3::date "
      "   and ($4::int = 0 or unact = $4::int - 1) "
      "   and ($5::text = '' or v_type = any(string_to_array($5::text, ','))) "
      "   and ($6::text = '' or not v_type = any(string_to_array($6::text, ','))) "
      " group by vno" +
      (by_cheque ? ", chqno" : "") + " order by 2, vno" + (by_cheque ? ", 5" : "");
  const auto r = tx.exec_params(sql, q.account, q.period.from.toString(Qt::ISODate).toStdString(),
                                q.period.end_bound().toString(Qt::ISODate).toStdString(), book_parameter(q.book),
                                kinds_text(q.only_kinds), kinds_text(q.except_kinds));

  Money running = ledger.opening;
  if (ledger.opening > Money())
    ledger.total_debit = ledger.opening;
  else
    ledger.total_credit = ledger.opening.abs();
  ledger.lines.reserve(r.size());
  for (const auto& row : r) {
    LedgerLine line;
    line.vno = row[0].as<int>();
    line.vdate = core::date_of(row[1]);
    line.v_type = core::qtext(row[2]);
    line.bill_no = core::qtext(row[3]);
    line.chqno = core::qtext(row[4]);
    line.narration = core::qtext(row[5]);
    line.rec_no = core::qtext(row[6]);
    line.pur_bill_no = core::qtext(row[7]);
    line.rec_act = row[8].as<int>(0);
    line.pay_act = row[9].as<int>(0);
    line.debit = row[10].as<Money>();
    line.credit = row[11].as<Money>();
    running += line.net();
    line.running = running;
    if (line.net() > Money())
      ledger.total_debit += line.net();
    else
      ledger.total_credit += line.net().abs();
    ledger.lines.push_back(std::move(line));
  }
  ledger.closing = running;
  return ledger;
}

int first_line_of_month(const Ledger& ledger, int month) {
  for (std::size_t i = 0; i < ledger.lines.size(); ++i)
    if (ledger.lines[i].vdate.month() == month) return static_cast<int>(i);
  return -1;
}

void write_ledger_panel(pqxx::transaction_base& tx, const Ledger& ledger, const QString& from_text) {
  recreate_work_table(tx,
                      "ledger_prt",
                      "vdate varchar(10) default '-', v_type varchar(10) default '-', vno integer default 0, "
                      "rec_amt numeric(15,2) default 0, pay_amt numeric(15,2) default 0, "
                      "run_total numeric(15,2) default 0, bill_no varchar(50) default '-', "
                      "chqno varchar(50) default '-', narration varchar(255) default '-', "
                      "line_no serial");
  WorkTableWriter out(tx, "ledger_prt",
                      std::vector<std::string>{"vdate", "v_type", "vno", "rec_amt", "pay_amt", "run_total", "bill_no",
                                               "chqno", "narration"});
  const Money zero;
  const std::string op = ledger.opening > zero ? ledger.opening.to_string(2) : "0";
  out << std::vector<std::string>{core::std_text(from_text.trimmed()), "Op Bal", "0", op,
                                  ledger.opening > zero ? "0" : ledger.opening.to_string(2), "0", "-", "-", "-"};
  for (const auto& l : ledger.lines) {
    const Money net = l.net();
    out << std::vector<std::string>{core::std_text(l.vdate.toString("dd/MM/yy")), core::std_text(l.v_type),
                                    std::to_string(l.vno), net >= zero ? net.to_string(2) : "0",
                                    net < zero ? net.to_string(2) : "0", l.running.to_string(2),
                                    text_or_dash(l.bill_no), text_or_dash(l.chqno), "-"};
    if (l.narration != "-" && !l.narration.isEmpty())
      out << std::vector<std::string>{"-", "n", std::to_string(l.vno), "0", "0", "0", "-", "-",
                                      core::std_text(l.narration)};
  }
  out.complete();
}

}  // namespace pelm::ledgers
