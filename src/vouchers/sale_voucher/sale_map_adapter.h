// The sale voucher posts a bill's totals by the sale invoice's own posting
// map (sale_invoice/sale_posting_map.h). This header is the one place the
// sale voucher names it: while the sale invoice's map is not part of the
// tree, a stand-in with the same interface (sale_map_stand_in.h) takes its
// place, so that nothing else changes when the map arrives.
#pragma once

#if __has_include("sale_invoice/sale_posting_map.h")
#include "sale_invoice/invoice_kind.h"
#include "sale_invoice/sale_posting_map.h"
#define PELM_SALE_VOUCHER_USES_INVOICE_MAP 1
#else
#include "vouchers/sale_voucher/sale_map_stand_in.h"
#endif

namespace pelm::vouchers::sale_voucher {

// The accounts of the VAT sale invoice, which the sale voucher posts to.
inline sale::SaleAccounts vat_sale_accounts() {
#ifdef PELM_SALE_VOUCHER_USES_INVOICE_MAP
  return sale::kind_config(sale::InvoiceKind::Vat).accounts;
#else
  return sale::stand_in_vat_accounts();
#endif
}

}  // namespace pelm::vouchers::sale_voucher
