// A ledger read a page at a time; see ledger_pages.h.
#include "account_reports/ledgers/ledger_pages.h"

#include <algorithm>
#include <stdexcept>

#include "platform/money/money_sql.h"

namespace pelm::ledgers {

bool PagedLedger::complete() const {
  return std::all_of(pages.begin(), pages.end(), [](const LedgerPage& p) { return p.read; });
}

int PagedLedger::page_of(int index) const {
  const auto after = std::upper_bound(pages.begin(), pages.end(), index,
                                      [](int i, const LedgerPage& p) { return i < p.first_line; });
  return static_cast<int>(after - pages.begin()) - 1;
}

PagedLedger outline_ledger(pqxx::transaction_base& tx, const LedgerQuery& query, int page_size) {
  if (query.grouping != Grouping::Voucher) throw std::invalid_argument("a paged ledger is grouped by voucher");
  PagedLedger paged;
  Ledger& l = paged.ledger;
  l.query = query;
  l.account = query.account;
  l.period = query.period;
  l.opening = opening_balance(tx, query.account, query.period.from, query.book);
  if (l.opening > Money())
    l.total_debit = l.opening;
  else
    l.total_credit = l.opening.abs();

  // One row per page: its size, its net and the nets of its debit and its
  // credit lines (a line nets to one side, 0 to the credit side, as the
  // builder totals them), and its first and last line. The account's rows
  // are read as two halves, the rows it is debited in and those it is
  // credited in, each from its index alone; a row on both sides is in
  // both, as the builder counts it on both.
  const LedgerStatement st = ledger_statement(query);
  const std::string filter =
      " and vdate >= $2::date and vdate < $3::date and ($4::int = 0 or unact = $4::int - 1)"
      " and ($5::text = '' or v_type = any(string_to_array($5::text, ',')))"
      " and ($6::text = '' or not v_type = any(string_to_array($6::text, ',')))";
  const auto r = tx.exec_params(
      "with half as ("
      "  select vno, vdate, amount as n from daybok where recact = $1" + filter +
          "  union all "
          "  select vno, vdate, -amount from daybok where payact = $1" + filter +
          "), "
          "net as (select vno, max(vdate)::text as vdate, sum(n) as n from half group by vno), "
          "numbered as (select vdate, vno, n, row_number() over (order by vdate, vno) - 1 as k from net) "
          "select count(*), sum(n)::text, coalesce(sum(n) filter (where n > 0), 0)::text, "
          "       coalesce(sum(-n) filter (where n <= 0), 0)::text, min(vdate), max(vdate), "
          "       (array_agg(vno order by k))[1], (array_agg(vno order by k desc))[1] "
          "  from numbered group by k / $7 order by k / $7",
      st.account, st.from, st.end_bound, st.book, st.only_kinds, st.except_kinds, std::max(1, page_size));
  Money running = l.opening;
  int line = 0;
  paged.pages.reserve(r.size());
  for (const auto& row : r) {
    LedgerPage p;
    p.first_line = line;
    p.lines = row[0].as<int>();
    p.opening = running;
    p.first_date = row[4].c_str();
    p.last_date = row[5].c_str();
    p.first_vno = row[6].as<int>();
    p.last_vno = row[7].as<int>();
    p.net = row[1].as<Money>();
    running += p.net;
    l.total_debit += row[2].as<Money>();
    l.total_credit += row[3].as<Money>();
    line += p.lines;
    paged.pages.push_back(p);
  }
  l.closing = running;
  l.lines.resize(static_cast<std::size_t>(line));
  return paged;
}

void read_ledger_pages(pqxx::transaction_base& tx, PagedLedger& paged, int first, int last) {
  const LedgerPage& from = paged.pages.at(static_cast<std::size_t>(first));
  const LedgerPage& to = paged.pages.at(static_cast<std::size_t>(last));
  const LedgerQuery& q = paged.ledger.query;
  // The pages' vouchers: every voucher with a row of the account dated
  // between the first and the last line (a line is dated by its voucher's
  // last row, so none is missed), each taken whole, then kept when its
  // place in the ledger's order falls inside the pages.
  const LedgerStatement st = ledger_statement(q);
  const std::string sql = ledger_sql(
      q,
      " and vno = any(array(select vno from daybok where recact = $1 and vdate >= $7::text::date"
      "                     and vdate <= $8::text::date union select vno from daybok where payact = $1"
      "                     and vdate >= $7::text::date and vdate <= $8::text::date))",
      " having (max(vdate)::text, vno) >= ($7::text, $9::int) and (max(vdate)::text, vno) <= ($8::text, $10::int)");
  const auto r = tx.exec_params(sql, st.account, st.from, st.end_bound, st.book, st.only_kinds, st.except_kinds,
                                from.first_date, to.last_date, from.first_vno, to.last_vno);
  const int count = to.first_line + to.lines - from.first_line;
  const auto changed = [] { return std::runtime_error("The day book changed while the ledger was read"); };
  if (static_cast<int>(r.size()) != count) throw changed();
  int at = 0;
  for (int page = first; page <= last; ++page) {
    LedgerPage& p = paged.pages[static_cast<std::size_t>(page)];
    Money running = p.opening;
    for (int i = 0; i < p.lines; ++i, ++at) {
      LedgerLine line = ledger_line(r[at]);
      running += line.net();
      line.running = running;
      paged.ledger.lines[static_cast<std::size_t>(p.first_line + i)] = std::move(line);
    }
    if (running - p.opening != p.net) throw changed();
    p.read = true;
  }
}

}  // namespace pelm::ledgers
