// The three kinds of sale invoice; see sale_kind.h.
#include "stock_out/sale_kind.h"

#include "core/shared/ledger_codes.h"

namespace pelm::sale {

namespace led = core::ledger;

// Keeps one constant configuration per kind of invoice and hands out a reference to it. All three
// are function-local statics, built on the first call and shared by every later caller, so the
// reference may be kept while the program runs. The initialisers are positional and follow the
// field order of KindConfig: a field inserted there shifts the values after it here.
const KindConfig& kind_config(InvoiceKind kind) {
  static const KindConfig vat{InvoiceKind::Vat, "Invoice", "Invoice", 6, 2, 0, false,
                              schema::Counter::CashBillNo, schema::Counter::CreditBillNo,
                              SaleAccounts{led::kVatSalesLow, led::kVatSalesHigh, led::kTaxFreeSales,
                                           led::kDiscountLow, led::kDiscountHigh, led::kDiscountTaxFree,
                                           led::kOutputVatLow, led::kOutputVatHigh, led::kSalesRoundOff}};
  // Central sales tax: every line is billed in one class, posted as inter-state sales.
  static const KindConfig cst{InvoiceKind::CentralSalesTax, "Invoice_cform", "Invoice C S T", 6, 2, 0, true,
                              schema::Counter::CashBillNo, schema::Counter::CreditBillNo,
                              SaleAccounts{0, led::kInterStateSales, 0, 0, led::kDiscountInterState, 0, 0,
                                           led::kCstOnSales, led::kSalesRoundOff},
                              nullptr, StockCounting{true, false, OtherStock::None}, true};
  // Bill counters, sales accounts and discount accounts are the agent trade's own, while the VAT
  // and round-off accounts are the same as the VAT invoice's.
  static const KindConfig agent{InvoiceKind::Agent, "Invoice_CA", "Invoice CA", 3, 2, 1, false,
                                schema::Counter::CashBillNoAgent, schema::Counter::CreditBillNoAgent,
                                SaleAccounts{led::kCaVatSalesLow, led::kCaVatSalesHigh, led::kCaTaxFreeSales,
                                             led::kCaDiscountLow, led::kCaDiscountHigh, led::kCaDiscountTaxFree,
                                             led::kOutputVatLow, led::kOutputVatHigh, led::kSalesRoundOff},
                                nullptr, StockCounting{true, true, OtherStock::OwnOrExpired}};
  switch (kind) {
    case InvoiceKind::CentralSalesTax: return cst;
    case InvoiceKind::Agent: return agent;
    // Leaves by the shared return below, so a value outside the enum also gets the VAT
    // configuration.
    case InvoiceKind::Vat: break;
  }
  return vat;
}

}  // namespace pelm::sale
