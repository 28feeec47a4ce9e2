// Purchases awaiting accounts: the own-stock purchase bills that are saved
// as stock lots but have no day-book row of any kind yet, in practice the
// supplier bills taken in by the import, whose accounts are made when the
// bill is opened and saved in the purchase window. Read by `pur_unacc`.
#pragma once

#include <QDate>
#include <pqxx/pqxx>
#include <string>
#include <vector>

namespace pelm::purchase {

struct PendingPurchase {
  int vno = 0;
  std::string supplier;  // the supplier's account name in upper case; empty when the account is gone
  std::string bill_no;   // empty when the bill has none
  QDate bill_date;
  QDate ip_date;
};

// One entry per bill, by supplier code, bill date, I/P date. Only saved
// bills count: a bill with a lot held as someone's unsaved line (being
// entered, or reopened) is not listed, nor agent stock, nor lots without a
// supplier.
std::vector<PendingPurchase> pending_purchases(pqxx::transaction_base& tx);

}  // namespace pelm::purchase
