// The posting map of a purchase-return note; see purchase_return_posting.h.
#include "vouchers/purchase_return/purchase_return_posting.h"

#include "core/shared/ledger_codes.h"
#include "core/shared/text_helpers.h"
#include "posting/open_items.h"

namespace pelm::vouchers::purchase_return {

namespace ledger = core::ledger;

namespace {

constexpr const char* kType = "DN";

// The fixed account each class box credits, in the order of the boxes.
constexpr int kFixedAccount[] = {ledger::kPurchaseLow,      ledger::kInputVatLow,       ledger::kPurchaseHigh,
                                 ledger::kInputVatHigh,     ledger::kTaxFreePurchase,   ledger::kInterStatePurchase,
                                 ledger::kCstOnPurchase,    ledger::kNonVatPurchaseReturn, ledger::kPurchaseRoundOff};

}  // namespace

posting::PostingMap note_map(const ReturnNote& note, int vno, const std::array<Money, kBoxCount>& amounts,
                             Money mrp_low, Money mrp_high) {
  posting::PostingMap map;
  for (int i = 0; i < kBoxCount; ++i) {
    const Box box = static_cast<Box>(i);
    posting::DayRow row;
    row.vno = vno;
    row.v_type = kType;
    row.vdate = note.date;
    row.recact = note.supplier;
    row.amount = amounts[i];
    row.code = note.codes[i];
    row.narration = core::std_text(note.narration.trimmed());
    if (box == Box::Additions) {
      row.payact = note.addition_account;
    } else if (box == Box::Deductions) {
      row.recact = note.deduction_account;
      row.payact = note.supplier;
    } else {
      row.payact = kFixedAccount[i];
      // A negative rounding credits the supplier: the poster swaps the sides.
      row.signed_amount = box == Box::Round;
    }
    row.extra = {{"dn_act", note.supplier},
                 {"due_dt", posting::Value(note.date)},
                 {"pur_bill_no", core::std_text(note.note_no)},
                 {"vat_dn", 1}};
    if (box == Box::PurLow) row.extra.push_back({"mrp_tot_4", mrp_low});
    if (box == Box::PurHigh) row.extra.push_back({"mrp_tot_12", mrp_high});
    map.push_back(std::move(row));
  }
  return map;
}

void post_note(pqxx::transaction_base& tx, const ReturnNote& note, int vno, const posting::PostingMap& map,
               Money total) {
  // The rows move the note's total onto the supplier: the open item and
  // the postings can never disagree.
  posting::require_balance(map, note.supplier, total);
  posting::write_rows(tx, map);

  const auto own_item = posting::find_open_item(tx, vno, kType);
  if (note.kind == RefKind::Advance) {
    posting::OpenItem item;
    item.vno = vno;
    item.v_type = kType;
    item.party_act = note.supplier;
    item.bill_no = "ADVANCE";
    item.bill_dt = note.date;
    item.due_dt = note.due;
    item.side = posting::ItemSide::Receivable;
    item.amount = total;
    item.extra = {{"dn_act", note.supplier}};
    item.code = own_item.value_or(0);
    posting::open_item(tx, item);
    return;
  }
  // A note saved again settles its bill afresh with its new total.
  posting::delete_items(tx, vno, kType);
  if (note.kind != RefKind::AgstRef) return;
  posting::Settlement s;
  s.item_code = note.settled_code;
  s.vno = vno;
  s.v_type = kType;
  s.party_act = note.supplier;
  s.amount = total;
  s.bill_no = core::std_text(note.reference.trimmed());
  s.due_dt = note.date;
  s.extra = {{"dn_act", note.supplier}};
  posting::settle(tx, s);
}

void remove_note(pqxx::transaction_base& tx, int vno) {
  posting::delete_items(tx, vno, kType);
  posting::delete_rows(tx, vno, kType);
}

}  // namespace pelm::vouchers::purchase_return
