// The printed ledger's work tables; see ledger_print.h.
#include "account_reports/ledgers/ledger_print.h"

#include <algorithm>

#include "account_reports/ledgers/ledger_lines.h"
#include "account_reports/ledgers/ledger_postings.h"
#include "core/shared/ledger_codes.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::ledgers {
namespace {

constexpr const char* kPrintColumns =
    "vdate date default now(), v_type varchar(10) default '-', vno integer default 0, "
    "rec_amt numeric(15,2) default 0, pay_amt numeric(15,2) default 0, run_total numeric(15,2) default 0, "
    "bill_no varchar(50) default '-', chqno varchar(50) default '-', narration varchar(255) default ' ', "
    "act integer default 0, typ varchar(50) default '-', pg_no integer default 1, sl_no integer default 0, "
    "trans_act integer default 0, rec_no varchar(50) default '-', is_sum smallint default 0";

// One printed line before numbering: a listed posting or a net voucher line.
struct PrintLine {
  QDate vdate;
  int vno = 0;
  long posting = 0;  // daybok.code of a listed posting; 0 for a net line
  std::string v_type;
  Money debit, credit;  // positive amounts on their side
  std::string bill_no = "-", chqno = "-", narration, rec_no = "-";
  int trans_act = 0;
  bool summed = false;
};

}  // namespace

std::vector<std::string> default_listed_kinds() { return {"RV", "PV", "JV", "CE", "YE"}; }

std::vector<PrintedAccount> build_ledger_print(pqxx::transaction_base& tx, const LedgerPrintQuery& q) {
  recreate_work_table(tx, "ledger_prt", kPrintColumns);
  recreate_work_table(tx, "ledger_op", "act integer default 0, opbal numeric(15,2) default 0");
  // Every line is read before the first is written: the copy into the work
  // table holds the connection until it is complete.
  std::vector<PrintedAccount> printed;
  std::vector<std::vector<std::string>> rows;
  for (int account : q.accounts) {
    std::vector<PrintLine> lines;
    for (const Posting& p : listed_postings(tx, account, q.period, q.book, q.listed_kinds)) {
      PrintLine l;
      l.vdate = p.vdate;
      l.vno = p.vno;
      l.posting = p.code;
      l.v_type = core::std_text(p.v_type);
      if (p.debits_account) l.debit = p.amount;
      if (p.credits_account) l.credit = p.amount;
      l.trans_act = p.other_account;
      l.bill_no = text_or_dash(p.pur_bill_no);
      l.chqno = text_or_dash(p.chqno);
      l.rec_no = text_or_dash(p.rec_no);
      if (p.narration != "-") l.narration = core::std_text(p.narration);
      lines.push_back(std::move(l));
    }
    const Ledger net = build_ledger(
        tx, {.account = account, .period = q.period, .book = q.book, .except_kinds = q.listed_kinds});
    for (const LedgerLine& n : net.lines) {
      PrintLine l;
      l.vdate = n.vdate;
      l.vno = n.vno;
      l.v_type = core::std_text(n.v_type);
      (n.net() >= Money() ? l.debit : l.credit) = n.net().abs();
      if (n.v_type == "CN" || n.v_type == "SR") l.bill_no = text_or_dash(n.bill_no);
      if (n.v_type == "PR") l.bill_no = text_or_dash(n.pur_bill_no);
      l.summed = true;
      lines.push_back(std::move(l));
    }
    if (lines.empty() && net.opening.is_zero()) continue;  // nothing to print
    std::stable_sort(lines.begin(), lines.end(), [](const PrintLine& a, const PrintLine& b) {
      return std::tie(a.vdate, a.vno, a.posting) < std::tie(b.vdate, b.vno, b.posting);
    });

    PrintedAccount pa{.account = account, .opening = net.opening};
    Money running = net.opening;
    int sl_no = 1;
    for (const PrintLine& l : lines) {
      running += l.debit - l.credit;
      rows.push_back({core::std_text(l.vdate.toString(Qt::ISODate)), l.v_type, std::to_string(l.vno),
                      l.debit.to_string(2), l.credit.to_string(2), running.to_string(2), l.bill_no, l.chqno,
                      l.narration.empty() ? " " : l.narration, std::to_string(account), std::to_string(sl_no),
                      std::to_string(l.trans_act), l.rec_no, l.summed ? "1" : "0"});
      sl_no += l.narration.empty() ? 1 : 2;
      ++(l.summed ? pa.summarised : pa.listed);
    }
    pa.closing = running;
    printed.push_back(pa);
  }
  {
    WorkTableWriter out(tx, "ledger_prt",
                        {"vdate", "v_type", "vno", "rec_amt", "pay_amt", "run_total", "bill_no", "chqno", "narration",
                         "act", "sl_no", "trans_act", "rec_no", "is_sum"});
    for (const auto& r : rows) out << r;
    out.complete();
  }
  for (const auto& pa : printed)
    tx.exec_params0("insert into ledger_op (act, opbal) values ($1, $2)", pa.account, pa.opening);
  return printed;
}

namespace {
std::vector<AccountEntry> entries(const pqxx::result& r) {
  std::vector<AccountEntry> out;
  for (const auto& row : r) out.push_back({row[0].as<int>(), core::qtext(row[1])});
  return out;
}
// Cash (25) and bank (26, 37, 38) accounts have their own books.
constexpr const char* kNotCashOrBank = "g.parent not in (25, 26, 37, 38)";
}  // namespace

std::vector<AccountEntry> printable_accounts(pqxx::transaction_base& tx) {
  auto out = entries(tx.exec(std::string("select a.code, a.name from ledger_acts a join ledger_grps g on g.code = a.type "
                                         "where ") + kNotCashOrBank + " order by a.name, a.code"));
  if (!out.empty()) out.push_back({core::ledger::kProfitAndLoss, "P & L Act"});
  return out;
}

std::vector<AccountEntry> printable_groups(pqxx::transaction_base& tx) {
  return entries(tx.exec(std::string("select p.code, p.name from ledger_grps p where p.code in "
                                     "(select g.parent from ledger_grps g where ") +
                         kNotCashOrBank + ") order by p.name"));
}

std::vector<AccountEntry> accounts_of_group(pqxx::transaction_base& tx, int group) {
  return entries(tx.exec_params("select a.code, a.name from ledger_acts a join ledger_grps g on g.code = a.type "
                                "where g.parent = $1 order by a.name, a.code",
                                group));
}

}  // namespace pelm::ledgers
