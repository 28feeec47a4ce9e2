// A ledger read a page at a time; see ledger_pages.h.
#include "account_reports/ledgers/ledger_pages.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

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

  // Every row of the account in the period with what it moves the account
  // by, read as two halves, the rows it is debited in and those it is
  // credited in, each from its index alone once the day book's pages are
  // known to be visible (a row on both sides is in both, as the builder
  // counts it on both). The vouchers are summed, ordered and cut into
  // pages here, not by the server: the server would sort the account's
  // vouchers twice, on disk once they outgrow its sort memory. Compiling
  // the statement costs more than it saves.
  const LedgerStatement st = ledger_statement(query);
  const std::string filter =
      " and vdate >= $2::date and vdate < $3::date and ($4::int = 0 or unact = $4::int - 1)"
      " and ($5::text = '' or v_type = any(string_to_array($5::text, ',')))"
      " and ($6::text = '' or not v_type = any(string_to_array($6::text, ',')))";
  tx.exec0("set local jit = off");
  const auto r = tx.exec_params("select vno, vdate::text, amount::text from daybok where recact = $1" + filter +
                                    " union all "
                                    "select vno, vdate::text, (-amount)::text from daybok where payact = $1" + filter,
                                st.account, st.from, st.end_bound, st.book, st.only_kinds, st.except_kinds);
  struct Voucher {
    std::string date;  // of its last row: ISO dates compare as text
    int vno = 0;
    Money net;
  };
  std::unordered_map<int, std::size_t> at;
  std::vector<Voucher> vouchers;
  at.reserve(r.size());
  vouchers.reserve(r.size());
  for (const auto& row : r) {
    const int vno = row[0].as<int>();
    const auto [it, is_new] = at.try_emplace(vno, vouchers.size());
    if (is_new) vouchers.push_back({row[1].c_str(), vno, {}});
    Voucher& v = vouchers[it->second];
    if (v.date < row[1].c_str()) v.date = row[1].c_str();
    v.net += row[2].as<Money>();
  }
  std::sort(vouchers.begin(), vouchers.end(),
            [](const Voucher& a, const Voucher& b) { return std::tie(a.date, a.vno) < std::tie(b.date, b.vno); });

  // A line nets to one side, 0 to the credit side, as the builder totals them.
  Money running = l.opening;
  const std::size_t size = static_cast<std::size_t>(std::max(1, page_size));
  paged.pages.reserve(vouchers.size() / size + 1);
  for (std::size_t first = 0; first < vouchers.size(); first += size) {
    const std::size_t end = std::min(vouchers.size(), first + size);
    LedgerPage p;
    p.first_line = static_cast<int>(first);
    p.lines = static_cast<int>(end - first);
    p.opening = running;
    p.first_date = vouchers[first].date;
    p.last_date = vouchers[end - 1].date;
    p.first_vno = vouchers[first].vno;
    p.last_vno = vouchers[end - 1].vno;
    for (std::size_t i = first; i < end; ++i) {
      const Money n = vouchers[i].net;
      p.net += n;
      if (n > Money())
        l.total_debit += n;
      else
        l.total_credit += n.abs();
    }
    running += p.net;
    paged.pages.push_back(p);
  }
  l.closing = running;
  l.lines.resize(vouchers.size());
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
