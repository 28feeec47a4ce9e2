/*
 * Turns one SaleBillPosting into day-book rows and, for a credit bill, an open item. The rows come
 * from the sale posting map, one for each posting it returns. For a new bill both are built in
 * memory first, the rows are checked against the debtor's amount, and only then does the
 * transaction come into use. The same amount_owed serves that check and the open item, so the two
 * cannot differ.
 */
#include "sale_invoice/sale_bill_posting.h"

namespace pelm::sale {

Money amount_owed(const SaleFigures& figures) {
  const Money owed = figures.totals.inv_value + figures.other_debit - figures.other_credit;
  // With value 1000, other debit 50 and other credit 20, a credit bill owes 1030; a cash bill that
  // takes 100 of credits owes 930.
  return figures.cash ? owed - figures.credits_taken : owed;
}

posting::PostingMap sale_bill_rows(const SaleBillPosting& bill, int vno, int bill_no) {
  posting::PostingMap map;
  const std::string number = std::to_string(bill_no);
  const SaleFigures& f = bill.figures;
  for (const SalePosting& p : sale_posting_map(f, bill.accounts)) {
    posting::DayRow row;
    row.vno = vno;
    row.v_type = kSaleVoucherType;
    row.vdate = bill.bill_date;
    row.recact = p.recact;
    row.payact = p.payact;
    row.amount = p.amount;
    row.narration = bill.narration.empty() ? "-" : bill.narration;
    row.unact = bill.no_accounts ? 1 : 0;
    // The customer stands in p_act on a cash bill and in c_act on a credit bill, with 0 in the
    // other. The print's read-back compares recact with p_act to keep a cash customer's credits
    // out of the deductions.
    row.extra = {{"bill_dt", bill.bill_date},
                 {"due_dt", bill.due_date},
                 {"bill_no", number},
                 {"p_act", f.cash ? f.customer : 0},
                 {"c_act", f.cash ? 0 : f.customer}};
    row.number_columns = {"bill_no"};
    if (bill.agent) row.extra.push_back({"ca_sale", 1});
    if (bill.inter_state) row.extra.push_back({"is_sale", 1});
    if (p.head == SaleHead::SalesLow) row.extra.push_back({"mrp_tot_4", p.mrp_tot_4});
    if (p.head == SaleHead::SalesHigh) row.extra.push_back({"mrp_tot_12", p.mrp_tot_12});
    if (bill.bill_no_in_reference && p.bill_no_as_reference) {
      row.extra.push_back({"pur_bill_no", number});
      row.number_columns.push_back("pur_bill_no");
    }
    map.push_back(std::move(row));
  }
  return map;
}

std::optional<posting::OpenItem> sale_open_item(const SaleBillPosting& bill, int vno, int bill_no) {
  if (bill.figures.cash || !bill.open_item) return std::nullopt;
  posting::OpenItem item;
  item.vno = vno;
  item.v_type = kSaleVoucherType;
  item.party_act = bill.figures.customer;
  item.bill_no = std::to_string(bill_no);
  item.bill_dt = bill.bill_date;
  item.due_dt = bill.due_date;
  item.side = posting::ItemSide::Receivable;
  item.amount = amount_owed(bill.figures);
  item.unact = bill.no_accounts ? 1 : 0;
  item.extra = {{"dis_amt", bill.discount}};
  if (bill.agent) item.extra.push_back({"ca_sale", 1});
  return item;
}

posting::Numbered post_new_sale_bill(pqxx::transaction_base& tx, const SaleBillPosting& bill,
                                     std::optional<schema::Counter> series, int fixed_number,
                                     std::optional<posting::NumberStamp> stamp) {
  posting::NumberedDocument doc;
  doc.doc = bill.grant_doc;
  doc.trade = bill.agent ? 1 : 0;
  doc.series = series;
  doc.fixed_number = fixed_number;
  // The voucher number is not taken yet, so 0 holds its place here and in the open item.
  doc.rows = sale_bill_rows(bill, 0, fixed_number);
  posting::require_balance(doc.rows, debtor_account(bill.figures), amount_owed(bill.figures));
  doc.item = sale_open_item(bill, 0, fixed_number);
  doc.item_bill_no_is_number = true;
  doc.stamp = std::move(stamp);
  return posting::post_numbered(tx, doc);
}

}  // namespace pelm::sale
