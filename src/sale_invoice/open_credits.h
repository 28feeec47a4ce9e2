// The customer's open credits (credit notes, advances received) that a
// credit bill may absorb: listed for the bill's window, marked "ADJ", and
// summed as the bill takes them. Read by the save and by a reopened bill.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <pqxx/pqxx>
#include <vector>

#include "platform/money/money.h"

namespace pelm::sale {

// An open credit of the customer that a credit bill may absorb.
struct OpenCredit {
  std::int64_t code = 0;  // outstandings.code
  int vno = 0;
  int sl_no = 0;
  QString bill_no, v_type, narration;
  QDate bill_dt, due_dt;
  Money amount;         // what is left of it
  bool adjust = false;  // "ADJ": set against this bill
};

// A credit read from a row of the columns code, vno, sl_no, bill_no, v_type,
// narration, bill_dt, due_dt, cr_amt, in this order.
OpenCredit open_credit_of(const pqxx::row& row);
// The customer's open credits due on or before the invoice date, offered
// for adjustment (not "No Accounts", not held back from lists, not a credit
// note reopened for change): those of the bill's own trade, the agent
// trade's (`ca_sale` 1) or the distributor's.
std::vector<OpenCredit> list_open_credits(pqxx::transaction_base& tx, int customer, const QDate& invoice_date,
                                          int ca_sale = 0);
// The sum of the credits marked "ADJ" that are the bill's own: those dated
// on or before the invoice date. A credit settled against a reopened bill
// later stays listed and marked, but the bill (and its print) did not take it.
Money adjusted_total(const std::vector<OpenCredit>& credits, const QDate& invoice_date);

}  // namespace pelm::sale
