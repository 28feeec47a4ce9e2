// The customer account panel's reads; see customer_account_ops.h.
#include "sale_invoice/customer_account_ops.h"

#include "account_reports/ledgers/ledger_book.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "posting/open_items.h"

namespace pelm::sale {

ledgers::Ledger customer_ledger(pqxx::transaction_base& tx, int customer, const QDate& fy_start,
                                const QDate& fy_end, Book book) {
  // The year's postings are listed; those before fy_start are counted into
  // the opening balance only. A voucher with rows in both books shows in
  // each with that book's part, so the lines of a book add up to its
  // balance.
  ledgers::Ledger ledger =
      ledgers::build_ledger(tx, {.account = customer, .period = {fy_start, fy_end}, .book = book});
  ledgers::write_ledger_panel(tx, ledger, fy_start.toString("dd/MM/yy"));
  return ledger;
}

QString closing_balance_text(Money closing) { return "C Bal : " + ledgers::balance_text(closing); }

Money OpenBill::billed() const {
  Money billed = amount;
  for (const Settlement& s : settlements)
    if (s.credit_note()) billed -= s.amount;
  return billed;
}

Money OpenBill::received() const {
  Money received;
  for (const Settlement& s : settlements)
    if (!s.credit_note()) received += s.amount;
  return received;
}

QDate OpenBill::reckoned_to(const QDate& today) const {
  QDate last;
  for (const Settlement& s : settlements)
    if (!s.credit_note()) last = s.date;
  return last.isValid() ? last : today;
}

std::vector<OpenBill> bills_and_payments(pqxx::transaction_base& tx, int customer) {
  // One statement: each bill with its settling rows after it (kind 1), so
  // the bills and their settlements are read together.
  const auto r = tx.exec_params(
      "select b.code, b.vno, b.bill_no, b.bill_dt::text, b.due_dt::text, b.ori_dr_amt::text, "
      "       s.v_type, s.bill_dt::text, " + posting::settles_receivable_sql("s") + "::text "
      "  from outstandings b "
      "  left join outstandings s on s.adj_no <> 0 "
      "       and (s.adj_code = b.code or (s.adj_code = 0 and s.adj_no = b.vno)) "
      " where b.ori_dr_amt > 0 and b.adj_no = 0 and b.party_act = $1 "
      " order by b.bill_dt, b.code, s.bill_dt, s.code",
      customer);
  std::vector<OpenBill> bills;
  int current = -1;
  for (const auto& row : r) {
    const int code = row[0].as<int>();
    if (code != current) {
      current = code;
      OpenBill b;
      b.vno = row[1].as<int>();
      b.bill_no = core::qtext(row[2]);
      b.bill_dt = core::date_of(row[3]);
      b.due_dt = core::date_of(row[4]);
      b.amount = row[5].as<Money>();
      bills.push_back(std::move(b));
    }
    if (row[6].is_null()) continue;  // no settling row
    bills.back().settlements.push_back({core::qtext(row[6]), core::date_of(row[7]), row[8].as<Money>()});
  }
  return bills;
}

std::optional<Percent> DocumentProfit::percent() const { return percent_ratio(profit(), sale_cost, 2); }

Money ProfitSection::gain() const {
  Money gain;
  for (const DocumentProfit& d : documents) gain += round_to_paisa(d.profit());
  return gain;
}

std::vector<ProfitSection> profits_billwise(pqxx::transaction_base& tx, int customer) {
  // The document column names the section's number; it comes from this
  // table only, never from input. A row is one document (its VNO): an own
  // and an agent bill of the same number stay apart.
  struct Kind {
    const char* caption;
    const char* number;
    const char* filter;
  };
  static const Kind kinds[] = {{"CASH BILLS", "inv_no_cash", "inv_no_cash > 0"},
                               {"CREDIT BILLS", "inv_no_credit", "inv_no_credit > 0"},
                               {"DELIVERY NOTES", "dn_no", "op = 1"}};
  std::vector<ProfitSection> sections;
  for (const Kind& k : kinds) {
    const auto r = tx.exec_params(std::string("select ") + k.number +
                                      ", coalesce(sum(eff_sal_price_no_tax * sqty), 0)::text, "
                                      "coalesce(sum(l_cost_no_tax * sqty), 0)::text "
                                      "from bills where cuscode = $1 and " + k.filter + " group by " + k.number +
                                      ", vno order by " + k.number + ", vno",
                                  customer);
    if (r.empty()) continue;
    ProfitSection section{k.caption, {}};
    for (const auto& row : r) section.documents.push_back({row[0].as<int>(), row[1].as<Money>(), row[2].as<Money>()});
    sections.push_back(std::move(section));
  }
  return sections;
}

Money invoice_profit(const std::vector<InvoiceLine>& lines, bool count_free) {
  // Each product is exact at four places, as the grid's rates are.
  Money sale, cost;
  for (const InvoiceLine& l : lines) {
    sale += l.figures.net_unit.times(l.input.sqty);
    cost += l.l_cost.times(l.input.sqty + (count_free ? l.input.fqty : 0));
  }
  return sale - cost;
}

}  // namespace pelm::sale
