// The sale voucher (`Sale_vouch`): a sale bill entered in the accounts from
// its totals alone. SAVE numbers the bill from the cash or credit series
// and the voucher from VNO, and posts the totals by the sale invoice's own
// posting map (v_type "SR") against cash or the customer. Also the
// customer's pending bills from the `payables` view, with the LIST mark
// that takes a bill off the pending lists.
//
//   SaleVoucher v = ...;                               // from the window's boxes
//   SaveOutcome done = save_sale_voucher(conn, v, fy_start, fy_end);
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "platform/money/money.h"
#include "posting/day_book.h"
#include "vouchers/journal/voucher_references.h"
#include "stock_out/sale_kind.h"
#include "sale_invoice/sale_posting_map.h"

namespace pelm::vouchers::sale_voucher {

inline constexpr const char* kWindowItem = "mnu_sr";

// The amount boxes of the window.
enum class Figure {
  SalesLow, DiscountLow, VatLow, SalesHigh, DiscountHigh, VatHigh, SalesExempt, DiscountExempt, MrpLow, Round,
  OtherDebit, OtherCredit
};
inline constexpr int kFigureCount = 12;
inline constexpr std::array<const char*, kFigureCount> kFigureNames = {
    "tot_vat_sales4", "tot_dis4",     "tot_vat4",  "tot_vat_sales12", "tot_dis12",  "tot_vat12",
    "tot_te_sales",   "tot_dis0",     "mrp_tot_4", "txt_round",       "txt_debit",  "txt_credit"};
inline int index_of(Figure f) { return static_cast<int>(f); }

struct SaleVoucher {
  bool cash = false;  // "Cash Memo"; else "Credit Memo"
  int customer = 0;
  QDate bill_date;    // `tex`
  QDate due_date;     // `tex1`
  std::array<QString, kFigureCount> figures;  // as typed; empty is 0
  int debit_account = 0;   // `combo_debit`, credited with the other debit
  int credit_account = 0;  // `combo_credit`, debited with the other credit
  QString narration;
};

// The figures the sale invoice's map takes; nullopt when a box is not an amount.
std::optional<sale::SaleFigures> sale_figures(const SaleVoucher& v);

// The rows SAVE writes for `v` under `vno` and bill number `bill_no`.
posting::PostingMap sale_voucher_rows(const SaleVoucher& v, const sale::SaleFigures& figures, int vno, int bill_no);

struct SaveOutcome {
  core::Outcome outcome;  // refused: the notice names the field (its text goes to `err_msg`)
  int bill_no = 0;
  int vno = 0;
};

// Checks the customer, the dates, every amount and the accounts of the other
// debit and credit, then in one transaction takes the bill number and the
// voucher number and posts the rows. Tried again a few times when another
// workstation gets in the way; nothing is half saved.
SaveOutcome save_sale_voucher(pqxx::connection& conn, const SaleVoucher& v, const QDate& fy_start,
                              const QDate& fy_end);

// The salesman, representative and delivery-boy lists (by name, with their
// codes); the save does not read them.
enum class Staff { Salesman, Representative, DeliveryBoy };
std::vector<lists::AccountEntry> staff_list(pqxx::transaction_base& tx, Staff staff);

// A bill of the customer still open, as the pending-bills grid `g4` lists it.
struct PendingBill {
  std::int64_t code = 0;  // the open item
  QString bill_no;
  QDate bill_dt, due_dt;
  Money amount;  // billed
  QString v_type;
  int vno = 0;
};

// The customer's open items due on or before `bill_date`, still open (either
// way) and not taken off the pending lists.
std::vector<PendingBill> pending_bills(pqxx::transaction_base& tx, int customer, const QDate& bill_date);

// LIST: "NO" takes the item off the pending lists (not_to_list 1), "YES" puts it back.
core::Outcome set_listed(pqxx::connection& conn, std::int64_t item_code, bool listed);

}  // namespace pelm::vouchers::sale_voucher
