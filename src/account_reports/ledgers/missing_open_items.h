// Missing open items: sale bills (v_type SR with a customer in c_act) and
// purchase bills (PR with a supplier in pur_act) posted to the day book
// whose number has no outstandings row at all, one line per document, party
// and bill number.
#pragma once

#include <QString>
#include <pqxx/pqxx>
#include <vector>

namespace pelm::ledgers {

enum class OpenItemSide { Receivables, Payables };

struct MissingItem {
  int vno = 0;
  QString party;  // the party's name in upper case ("" when the account is gone)
  QString bill_no;
};

struct MissingItems {
  bool any_bills = false;  // false: "NO BILLS FOUND"
  std::vector<MissingItem> missing;
};

MissingItems missing_open_items(pqxx::transaction_base& tx, OpenItemSide side);

// "OUTSTANDING RECORDS FOR RECEIVABLES ARE UP TO DATE" / "... PAYABLES ...".
QString up_to_date_text(OpenItemSide side);

}  // namespace pelm::ledgers
