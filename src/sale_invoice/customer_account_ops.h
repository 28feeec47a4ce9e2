// What the invoice window's customer account panel reads (no widgets): the
// customer's ledger of the year in a book with its running balance, written
// also into this session's work table `ledger_prt`; the customer's open
// bills with the receipts and credit notes that settled them; the profit of
// each of the customer's bills and delivery notes; and the profit of the
// invoice on screen. Nothing here changes a document or an account.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "account_reports/ledgers/ledger_lines.h"
#include "platform/money/money.h"
#include "stock_out/bill_lines.h"

namespace pelm::sale {

using ledgers::Book;

// The customer's ledger from `fy_start` to `fy_end` (both days inside) in
// `book`: the opening balance (the book's opening figure plus what the
// book's postings before the year debit less what they credit) and one net
// line per voucher of the year, each counting only the book's rows. Its
// rows are also written, opening row first, into the session's own
// temporary `ledger_prt` (panel shape), inside `tx`: another user's panel
// never sees or blocks them.
ledgers::Ledger customer_ledger(pqxx::transaction_base& tx, int customer, const QDate& fy_start,
                                const QDate& fy_end, Book book);

// "C Bal : 1234.50  Dr." / "C Bal : 1234.50  Cr." / "C Bal : 0.00".
QString closing_balance_text(Money closing);

// What settled an open bill: a receipt (or any other settling row) or a
// credit note ("CN"), which lowers the bill's amount instead.
struct Settlement {
  QString v_type;
  QDate date;  // the settling row's bill_dt
  Money amount;  // what it settles of the bill (posting::settles_receivable_sql)
  bool credit_note() const { return v_type == "CN"; }
};

struct OpenBill {
  int vno = 0;
  QString bill_no;
  QDate bill_dt, due_dt;
  Money amount;  // ori_dr_amt
  std::vector<Settlement> settlements;  // by date, then as written

  Money billed() const;    // amount less the credit notes
  Money received() const;  // the other settlements
  Money balance() const { return billed() - received(); }
  bool cleared() const { return balance().is_zero(); }
  // The date of the last receipt, or `today` when nothing but credit notes
  // (or nothing) settled the bill; the day counts run to it.
  QDate reckoned_to(const QDate& today) const;
};

// The customer's bills (receivable open items, ori_dr_amt > 0) by bill
// date, each with the rows that settle it. A settling row names its bill
// by the item's code (adj_code), or by its VNO alone when written without
// one, as the open-item rule of the data file counts them.
std::vector<OpenBill> bills_and_payments(pqxx::transaction_base& tx, int customer);

// One bill or delivery note of the customer: what its lines sold for and
// what they cost, both without tax and over the sale quantity.
struct DocumentProfit {
  int number = 0;
  Money sale_cost;  // sum of eff_sal_price_no_tax x sqty
  Money land_cost;  // sum of l_cost_no_tax x sqty
  Money profit() const { return sale_cost - land_cost; }
  // 100 x profit / sale cost to two places; nullopt when the sale cost is 0.
  std::optional<Percent> percent() const;
};

struct ProfitSection {
  QString caption;  // "CASH BILLS", "CREDIT BILLS", "DELIVERY NOTES"
  std::vector<DocumentProfit> documents;  // by number
  Money gain() const;  // the documents' profits, each to the paisa, summed
};

// The sections that have documents, in the order cash bills, credit bills,
// delivery notes.
std::vector<ProfitSection> profits_billwise(pqxx::transaction_base& tx, int customer);

// The profit of the invoice on screen: its lines' sale quantity x net unit
// rate less sale quantity x landing cost, both without tax. With
// `count_free` the free quantity's landing cost is taken off too (the goods
// given free cost the distributor their landing cost and bring nothing).
Money invoice_profit(const std::vector<InvoiceLine>& lines, bool count_free);

}  // namespace pelm::sale
