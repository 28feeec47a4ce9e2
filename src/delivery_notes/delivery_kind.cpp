#include "delivery_notes/delivery_kind.h"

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
    return k;
  }();
  return kind;
}

}  // namespace pelm::delivery
