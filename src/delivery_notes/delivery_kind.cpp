/*
 * Builds the delivery note's settings once, on the first call, by copying the VAT invoice's and
 * replacing some fields; later calls return the same object.
 */
#include "delivery_notes/delivery_kind.h"

#include "delivery_notes/note_changes.h"

namespace pelm::delivery {

const sale::KindConfig& delivery_kind() {
  static const sale::KindConfig kind = [] {
    sale::KindConfig k = sale::kind_config(sale::InvoiceKind::Vat);
    k.window = "delivery";
    k.caption = "Delivery Note";
    k.instances = 6;
    k.unsaved = kUnsavedNote;
    k.ca_sale = 0;
    k.cst_lines = false;
    k.add_check = &check_note_add;
    k.grant_doc = "delivery";
    return k;
  }();
  return kind;
}

}  // namespace pelm::delivery
