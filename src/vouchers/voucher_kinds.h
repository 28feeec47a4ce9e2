// The voucher windows that enter money lines into the day book, and what
// differs between them: the day-book kind, which side the party is on, which
// open items a line may settle, and how an advance is kept. Receipt,
// payment and contra share one window; the account credit and debit notes
// another. Every operation of src/vouchers takes its rules from here.
#pragma once

#include <string>

#include "posting/open_items.h"

namespace pelm::vouchers {

enum class VoucherKind { Receipt, Payment, Contra, CreditNote, DebitNote };

// The reference kind of a line (`lis_cat`, `reference_kind`).
enum class RefKind { Advance = 0, AgainstRef = 1, OnAccount = 2 };

struct KindRules {
  VoucherKind kind;
  const char* v_type;      // "RV", "PV", "CE", "CN", "DN"
  const char* window;      // objectName of the window
  const char* caption;
  bool party_credited;     // receipt, contra, credit note: the party is `payact`
  bool writes_dn_act;      // debit note: `dn_act` = the party on its open-item rows
  bool notes;              // credit and debit notes (bills due by the voucher date)
  const char* against_ref; // caption of reference kind 1
  const char* total_label; // "TOTAL RECEIPTS : " ... ; empty where the window has none
  // The open items a line settles: a receipt and a credit note settle what
  // the party owes (receivables), a payment and a debit note what is owed
  // to the party (payables). An advance opens an item of the other side.
  posting::ItemSide settles() const {
    return party_credited ? posting::ItemSide::Receivable : posting::ItemSide::Payable;
  }
  posting::ItemSide advance_side() const {
    return party_credited ? posting::ItemSide::Payable : posting::ItemSide::Receivable;
  }
};

const KindRules& rules_of(VoucherKind kind);

inline constexpr const char* kAdvanceText = "ADVANCE";
inline constexpr const char* kOnAccountText = "ON ACCOUNT";

}  // namespace pelm::vouchers
