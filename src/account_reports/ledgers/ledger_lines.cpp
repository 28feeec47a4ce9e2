// The ledger-lines builder; see ledger_lines.h.
#include "account_reports/ledgers/ledger_lines.h"


#include <cstring>

#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "posting/day_book.h"

namespace pelm::ledgers {
namespace {

// Kinds as one bound text: "RV,PV". The kinds are voucher type codes.
std::string kinds_text(const std::vector<std::string>& kinds) {
  // No kinds give an empty text, which switches the matching filter in ledger_sql off. The comma
  // is the separator there, so a kind must not contain one.
  std::string out;
  for (const auto& k : kinds) out += (out.empty() ? "" : ",") + k;
  return out;
}

}  // namespace

// The column numbers are positions in the select list of ledger_sql, so reordering that list means
// changing the accessors in the header, reference() and ledger_line too. A line without a source
// row reads as empty text.
QString LedgerLine::text(int column) const { return source ? core::qtext((*source)[column]) : QString(); }

QString LedgerLine::reference() const {
  if (!source) return {};
  const pqxx::row& r = *source;
  // Columns 2, 3, 6 and 7 are v_type, bill_no, rec_no and pur_bill_no.
  return core::qtext(posting::ledger_reference(r[2].c_str(), r[3].c_str(), r[6].c_str(), r[7].c_str()));
}

namespace {
// "2026-05-01" as a date, without the general parser.
QDate iso_date(const pqxx::field& f) {
  const char* t = f.c_str();
  // The length is checked before fixed positions are read, so a short text never leads to a read
  // past its end; it gives an invalid date, as null does.
  if (f.is_null() || std::strlen(t) < 10) return {};
  const auto num = [t](int at, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (t[at + i] - '0');
    return v;
  };
  // For "2026-05-01" the three calls give 2026, 5 and 1, stepping over the dashes at positions 4
  // and 7. Digits are not checked.
  return QDate(num(0, 4), num(5, 2), num(8, 2));
}
}  // namespace

// `also` and `having` are pasted in as they stand, so each must bring its own leading " and " or "
// having ". A voucher with rows on several dates is dated by its last one in the period. The order
// is by column 2, the ISO text of that date, which sorts as the date does; column 5 is chqno, the
// tie-break when cheques are grouped.
std::string ledger_sql(const LedgerQuery& q, const std::string& also, const std::string& having) {
  const bool by_cheque = q.grouping == Grouping::VoucherAndCheque;
  // The cheque number is a group key, so vouchers without one (null) form
  // their own group; nothing compares it as text.
  return std::string("select vno, max(vdate)::text as vdate, max(v_type) as v_type, max(bill_no) as bill_no, ") +
         (by_cheque ? "chqno" : "max(chqno) as chqno") +
         ", max(narration) as narration, max(rec_no) as rec_no, max(pur_bill_no) as pur_bill_no, "
         "       max(recact) as rec_act, max(payact) as pay_act, "
         "       coalesce(sum(amount) filter (where recact = $1), 0)::text as debit, "
         "       coalesce(sum(amount) filter (where payact = $1), 0)::text as credit "
         "  from daybok "
         " where (recact = $1 or payact = $1) and vdate >= $2::date and vdate < $3::date "
         "   and ($4::int = 0 or unact = $4::int - 1) "
         "   and ($5::text = '' or v_type = any(string_to_array($5::text, ','))) "
         "   and ($6::text = '' or not v_type = any(string_to_array($6::text, ','))) " +
         also + " group by vno" + (by_cheque ? ", chqno" : "") + having + " order by 2, vno" +
         (by_cheque ? ", 5" : "");
}

// The fields after sql are bound in their order of declaration as $1 to $6.
LedgerStatement ledger_statement(const LedgerQuery& q) {
  LedgerStatement st;
  st.sql = ledger_sql(q, "", "");
  st.account = q.account;
  st.from = core::iso_date(q.period.from);
  // The end is exclusive: a period to 2026-03-31 is bound as vdate < 2026-04-01.
  st.end_bound = core::iso_date(q.period.end_bound());
  st.book = book_parameter(q.book);
  st.only_kinds = kinds_text(q.only_kinds);
  st.except_kinds = kinds_text(q.except_kinds);
  return st;
}

LedgerLine ledger_line(const pqxx::row& row) {
  LedgerLine line;
  line.vno = row[0].as<int>();
  line.vdate = iso_date(row[1]);
  // The row holds on to its result, so the texts stay readable after the caller's result variable
  // is gone.
  line.source = row;
  line.rec_act = row[8].as<int>(0);
  line.pay_act = row[9].as<int>(0);
  line.debit = row[10].as<Money>();
  line.credit = row[11].as<Money>();
  return line;
}

Ledger build_ledger(pqxx::transaction_base& tx, const LedgerQuery& q) {
  Ledger ledger;
  ledger.query = q;
  ledger.account = q.account;
  ledger.period = q.period;
  ledger.opening = opening_balance(tx, q.account, q.period.from, q.book);

  const LedgerStatement st = ledger_statement(q);
  const auto r = tx.exec_params(st.sql, st.account, st.from, st.end_bound, st.book, st.only_kinds, st.except_kinds);

  // With an opening of 500, a voucher of net -200 and one of net 50, the running balance goes 300,
  // 350. The debit total is 550 and the credit total 200, and their difference is the closing of
  // 350.
  Money running = ledger.opening;
  if (ledger.opening > Money())
    ledger.total_debit = ledger.opening;
  else
    ledger.total_credit = ledger.opening.abs();
  ledger.lines.reserve(r.size());
  for (const auto& row : r) {
    LedgerLine line = ledger_line(row);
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

// Lines are in date order, so the first match is the earliest. The year is not compared: in a
// period from April 2025 to April 2026, month 4 finds April 2025 if it has a line.
int first_line_of_month(const Ledger& ledger, int month) {
  for (std::size_t i = 0; i < ledger.lines.size(); ++i)
    if (ledger.lines[i].vdate.month() == month) return static_cast<int>(i);
  return -1;
}

void write_ledger_panel(pqxx::transaction_base& tx, const Ledger& ledger, const QString& from_text) {
  // The panel shape of ledger_prt; line_no keeps the rows in order.
  const report_window::WorkTable panel{
      "ledger_prt",
      {{"vdate", "varchar(10) default '-'"}, {"v_type", "varchar(10) default '-'"}, {"vno", "integer default 0"},
       {"rec_amt", "numeric(15,2) default 0"}, {"pay_amt", "numeric(15,2) default 0"},
       {"run_total", "numeric(15,2) default 0"}, {"bill_no", "varchar(50) default '-'"},
       {"chqno", "varchar(50) default '-'"}, {"narration", "varchar(255) default '-'"}, {"line_no", "serial"}}};
  report_window::create_work_table(tx, panel);
  const Money zero;
  // This row goes in before the others so that the serial line_no puts it first. A credit opening
  // is written to pay_amt with its minus sign, as the negative nets below are.
  tx.exec_params0("insert into ledger_prt (vdate, v_type, rec_amt, pay_amt) values ($1, 'Op Bal', $2, $3)",
                  core::std_text(from_text.trimmed()), ledger.opening > zero ? ledger.opening : zero,
                  ledger.opening > zero ? zero : ledger.opening);
  // The statement is run again from the ledger's query; only the query and the opening are taken
  // from `ledger`, not its lines.
  const LedgerStatement st = ledger_statement(ledger.query);
  // Line k takes place 2k and its narration 2k + 1, so a first line with a narration and a second
  // without one have places 2, 3 and 4. A narration row carries n = 0, so the running sum passes
  // through it unchanged: an opening of 100 with nets 50 and -30 shows 150, 0 on the narration
  // row, then 120.
  tx.exec_params0(
      "insert into ledger_prt (vdate, v_type, vno, rec_amt, pay_amt, run_total, bill_no, chqno, narration) "
      "with net as (" + st.sql + "), "
      "lines as (select to_char(vdate::date, 'DD/MM/YY') as d, v_type, vno, debit::numeric - credit::numeric as n, "
      "                 bill_no, chqno, narration, row_number() over (order by vdate, vno, chqno) as k from net) "
      "select d, v_type, vno, greatest(n, 0), least(n, 0), "
      "       case when note then 0 else $7::numeric + sum(n) over (order by place rows unbounded preceding) end, bill_no, chqno, "
      "       case when note then narration else '-' end "
      "  from (select *, 2 * k as place, false as note from lines "
      "        union all "
      "        select '-', 'n', vno, 0, '-', '-', narration, k, 2 * k + 1, true from lines "
      "         where narration <> '-' and narration <> '') x "
      " order by place",
      st.account, st.from, st.end_bound, st.book, st.only_kinds, st.except_kinds, ledger.opening);
}

}  // namespace pelm::ledgers
