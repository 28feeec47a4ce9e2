// The fixed ledger accounts of every data file: the codes of the default
// chart that a new data file is made with (createfile/3.sql), which
// postings and printouts name directly. LOW and HIGH are the data file's two
// VAT rates. Codes above kLastFixedAccount are the firm's own accounts.
#pragma once

namespace pelm::core::ledger {

inline constexpr int kCash = 1;                       // CASH
inline constexpr int kVatSalesLow = 2;                // VAT SALES LOW %
inline constexpr int kVatSalesHigh = 3;               // VAT SALES HIGH %
inline constexpr int kTaxFreeSales = 4;               // TAX FREE SALES
inline constexpr int kInterStateSales = 6;            // INTER STATE SALES
inline constexpr int kDiscountLow = 7;                // DIS ON LOW %
inline constexpr int kDiscountHigh = 8;               // DIS ON HIGH %
inline constexpr int kDiscountTaxFree = 9;            // DIS ON TAX FREE SALES
inline constexpr int kDiscountInterState = 11;       // DIS ON INTER STATE SALES
inline constexpr int kOutputVatLow = 12;              // O/p VAT LOW %
inline constexpr int kOutputVatHigh = 13;             // O/p VAT HIGH %
inline constexpr int kCstOnSales = 14;                // C.S.T. ON SALES
inline constexpr int kPurchaseLow = 16;               // PURCHASE LOW %
inline constexpr int kPurchaseHigh = 17;              // PURCHASE HIGH %
inline constexpr int kTaxFreePurchase = 18;           // TAX FREE PURCHASE
inline constexpr int kInterStatePurchase = 19;        // INTER STATE PURCHASE
inline constexpr int kInputVatLow = 20;               // I/P VAT LOW %
inline constexpr int kInputVatHigh = 21;              // I/P VAT HIGH %
inline constexpr int kCstOnPurchase = 22;             // C.S.T. ON PURCHASE
inline constexpr int kPurchaseRoundOff = 23;          // PURCHASE ROUND OFF
inline constexpr int kSalesRoundOff = 24;             // SALES ROUND OFF
inline constexpr int kNonVatPurchaseReturn = 26;      // NON VAT PURCHASE RETURN
inline constexpr int kNonVatSalesReturn = 27;         // NON VAT SALES RETURN
inline constexpr int kCaVatSalesLow = 28;             // C.A. VAT SALES LOW %
inline constexpr int kCaVatSalesHigh = 29;            // C.A. VAT SALES HIGH %
inline constexpr int kCaTaxFreeSales = 30;            // C.A. TAX FREE SALES
inline constexpr int kCaDiscountLow = 31;             // C.A. DIS ON LOW %
inline constexpr int kCaDiscountHigh = 32;            // C.A. DIS ON HIGH %
inline constexpr int kCaDiscountTaxFree = 33;         // C.A. DIS ON TAX FREE SALES
inline constexpr int kPurchaseOld4 = 34;              // PURCAHSE 4% (the old 4 % rate)
inline constexpr int kInputVatOld4 = 35;              // I.P. VAT4%
inline constexpr int kProfitAndLoss = 100;            // PROFIT & LOSS A/C
inline constexpr int kLastFixedAccount = 100;

}  // namespace pelm::core::ledger
