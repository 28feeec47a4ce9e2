// The account lists and account details of the voucher windows: the party
// list, the counter-account list (cash and bank accounts first, then the
// accounts of groups under 27 to 30), the details shown under the party,
// and the group that decides which receipt and cheque boxes a counter
// account needs.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/pick_lists.h"
#include "vouchers/voucher_kinds.h"

namespace pelm::vouchers {

// An account of a list: its code and its name in capitals.
using AccountEntry = core::PickEntry;

std::vector<AccountEntry> party_accounts(pqxx::transaction_base& tx, VoucherKind kind);
std::vector<AccountEntry> counter_accounts(pqxx::transaction_base& tx, VoucherKind kind);

struct AccountDetails {
  QStringList lines;       // the rows of the pop-up grid `g`
  int group = 0;           // ledger_grps.code
  int parent = 0;          // ledger_grps.parent
  bool takes_references() const { return parent == 23 || parent == 24; }
};

// nullopt when the account (or its city) has no row: "ERROR READING ACCOUNT DETAILS."
std::optional<AccountDetails> account_details(pqxx::transaction_base& tx, std::int32_t code);

// Which boxes a counter account needs: group 25 the receipt number; 26, 36
// and 37 also the cheque number and date; other groups none.
struct ChequeBoxes {
  bool receipt_number = false;
  bool cheque = false;
};
ChequeBoxes cheque_boxes(pqxx::transaction_base& tx, std::int32_t counter);

}  // namespace pelm::vouchers
