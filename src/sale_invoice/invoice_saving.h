// SAVE of a sale invoice: the window's unsaved lines become a numbered bill
// in one transaction: the next cash or credit number under its series' lock
// and the VNO from its sequence, the lines stamped, the day-book rows of the sale
// posting map, the credit bill's open item and the credits adjusted against
// it. Only failures caused by another workstation are retried; a refusal or
// any other failure leaves the data file as it was, and the window keeps
// its bill.
//
//   SaleBill bill = window's head ...;
//   SavedBill saved = save_sale_invoice(conn, kind_config(InvoiceKind::Vat), {user, instance}, bill);
//   if (!saved.outcome.ok) show(*saved.outcome.notice);
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "platform/money/money.h"
#include "stock_out/line_figures.h"
#include "stock_out/sale_kind.h"
#include "stock_out/bill_lines.h"
#include "posting/credits.h"
#include "sale_invoice/sale_posting_map.h"

namespace pelm::sale {

// The help line's word when a bill or note is saved without its customer.
inline constexpr const char* kSelectAccountText = "SELECT ACCOUNT.";

// A credit in the bill's credits grid (posting/credits.h owns them).
using OpenCredit = posting::Credit;

inline constexpr int kSaveAttempts = 50;
inline constexpr const char* kSaveFailedText = "DATA CAN NOT BE UPDATED. TRY AGAIN.";
inline constexpr const char* kOtherBillLinesText = "THIS WINDOW HOLDS LINES OF ANOTHER BILL. NOTHING WAS SAVED.";

struct SaleBill {
  bool cash = false;
  int customer = 0;
  QDate invoice_date, due_date;
  bool no_accounts = false;
  int typed_bill_no = 0;  // the number a "No Accounts" bill keeps
  // A bill saved before and brought back (its lines carry its VNO): it keeps
  // both numbers and its rows are rewritten. A "No Accounts" bill moved into
  // the accounts takes its series' next number in place of the one typed
  // for it (SavedBill says which).
  int saved_vno = 0;
  int saved_bill_no = 0;
  int mrep = 0, srep = 0, del_boy = 0;
  QString lr_no, transporter, foot_note;
  QDate lr_date;
  Money other_debit;
  int debit_account = 0;
  Money other_credit;
  int credit_account = 0;
  std::vector<OpenCredit> credits;  // as listed, with their marks
};

struct SavedBill {
  core::Outcome outcome;
  int bill_no = 0;
  int vno = 0;
  int kind = 0;  // kCashBill or kCreditBill
  InvoiceTotals totals;
};

// The checks before anything is written, in the window's order; the first
// refusal is returned with the control to focus.
core::Outcome check_sale_bill(const SaleBill& bill, std::size_t line_count, const InvoiceTotals& totals);

SavedBill save_sale_invoice(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner,
                            const SaleBill& bill, int attempts = kSaveAttempts);

}  // namespace pelm::sale
