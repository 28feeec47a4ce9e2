/*
 * Holds one constant rule set per voucher kind and hands out references to it, which stay valid
 * for the whole run because the sets are static.
 */
#include "vouchers/voucher_kinds.h"

namespace pelm::vouchers {

const KindRules& rules_of(VoucherKind kind) {
  // The values follow the field order of KindRules. The first flag is party_credited: true here,
  // so a receipt's party is payact and its lines settle receivables.
  static const KindRules receipt{VoucherKind::Receipt, "RV", "Receipts", "RECEIPT", true, false, false,
                                 "AGAINST REF", "TOTAL RECEIPTS : "};
  static const KindRules payment{VoucherKind::Payment, "PV", "payments", "PAYMENT", false, false, false,
                                 "AGST REF", "TOTAL PAYMENTS : "};
  static const KindRules contra{VoucherKind::Contra, "CE", "contra", "CONTRA ENTRY", true, false, false,
                                "AGST REF", ""};
  static const KindRules credit{VoucherKind::CreditNote, "CN", "credit", "CREDIT NOTE", true, false, true,
                                "AGST REF", ""};
  static const KindRules debit{VoucherKind::DebitNote, "DN", "debit", "DEBIT NOTE", false, true, true,
                               "AGST REF", ""};
  switch (kind) {
    case VoucherKind::Receipt: return receipt;
    case VoucherKind::Payment: return payment;
    case VoucherKind::Contra: return contra;
    case VoucherKind::CreditNote: return credit;
    case VoucherKind::DebitNote: return debit;
  }
  // Reached only by a value outside the enum, which gets the receipt rules.
  return receipt;
}

}  // namespace pelm::vouchers
