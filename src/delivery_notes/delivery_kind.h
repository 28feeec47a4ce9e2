// The delivery note as a kind of stock going out: its lines are sale lines
// (the same figures, lots, stock rule and line store as the sale invoice)
// held as unsaved kind 1 of the `delivery` window's instance, of the
// distributor's own stock. Converted into an invoice, it is numbered and
// posted as the VAT sale invoice is.
#pragma once

#include "stock_out/sale_kind.h"

namespace pelm::delivery {

// `bill_line_kind` of a saved delivery-note line.
inline constexpr int kDeliveryNoteLine = 1;
// `unsaved` of a delivery note's unsaved lines.
inline constexpr int kUnsavedNote = 1;

// Configured from the VAT invoice: its counters and its posting accounts.
const sale::KindConfig& delivery_kind();

}  // namespace pelm::delivery
