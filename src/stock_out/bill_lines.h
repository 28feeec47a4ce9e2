// The lines of a bill of stock going out (the sale invoices of every kind,
// next delivery and debit notes) in the data file: the `bills` line store
// over document/line_store.h, by `unsaved`, `ca_sale`, instance and kind.
// ADD writes a line at once as the user's unsaved `bills` row of the
// window's instance, in the same transaction as its id from `sequences`;
// the server takes its quantities from the lot and refuses a line the lot
// cannot give. Removing a line
// deletes its row in a transaction that locks it first. The lines a window
// left unsaved come back into the same instance, and the bill discount
// rewrites the lines' trade discount in one transaction.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/line_amounts.h"
#include "core/shared/notice.h"
#include "stock_out/customers.h"
#include "stock_out/line_figures.h"
#include "stock_out/sale_kind.h"

namespace pelm::sale {

// Attempts of ADD: the first and 251 more on transient failures.
inline constexpr int kAddAttempts = 252;
inline constexpr const char* kAddFailedText = "DATA CAN NOT BE UPDATED BECAUSE OF SOME PROBLEMS. RESELECT PRODUCT";

// Whose the unsaved lines are: the user and the window's instance.
struct LineOwner {
  int user_id = 0;
  int instance = 0;
};

// A line as ADD writes it.
struct NewLine {
  int customer = 0;
  QDate invoice_date;
  int vno = 0;            // 0 for a new bill; the bill's VNO when a saved bill is modified
  int mcode = 0;
  int lot = 0;            // inventory.code
  core::LineInput input;  // rate, quantities, discounts, the lot's MRP for tax
  Money lot_rate;         // the lot's sale rate (`rate2`)
  Percent tax_rate;       // the lot's VAT rate
  int tax_type = 0;       // the bill's `sale_tax_type` (1..4, 6)
  bool dealer_rate = false;
};

struct AddResult {
  core::Outcome outcome;
  int code = 0;         // the line's `bills.code`
  LineFigures figures;  // what the line carries
};

// A line's figures, or nullopt when its quantities or rate are too large
// for the line's row or for an amount the file can hold (never an
// exception). The window figures a line through this before it asks anything.
std::optional<LineFigures> guarded_line_figures(const core::LineInput& input, int tax_type, Percent tax_rate);
// The box a line refused by guarded_line_figures is shown at: the quantity
// that is too large, else the rate.
QString oversized_box(const core::LineInput& input);

// Refuses a quantity or rate too large ("INVALID DATA" at its box), a rate
// without a VAT class, a line without quantity and a lot that has not enough
// left (at once, with what is left), and whatever the kind's own add_check
// refuses; retries only what another workstation caused, up to kAddAttempts.
AddResult add_invoice_line(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner,
                           const NewLine& line);

// Deletes the line `code` held by `owner` (or a line of the saved bill
// `vno` > 0 being modified). The window removes its grid row only after
// this succeeded.
core::Outcome delete_invoice_line(pqxx::connection& conn, int code, const LineOwner& owner, int vno = 0);

// One line as the window shows it.
struct InvoiceLine {
  int code = 0;
  int mcode = 0;
  int lot = 0;
  QString product, packing, batch;
  QDate exp_dt;
  core::LineInput input;
  Percent tax_rate;
  Money mrp_in;
  int tax_type = 0;
  Money l_cost;
  LineFigures figures;
};

// A line read from a `bills` row with `mname` and `packing` of its product,
// `l_cost_no_tax` and the columns of read_bill_line (stock_out/bill_row.h),
// figured by its VAT class.
InvoiceLine invoice_line_of(const pqxx::row& row);

// A bill left unsaved in a window.
struct UnsavedBill {
  int customer = 0;
  int vno = 0;
  int bill_no = 0;   // inv_no_cash of a cash line, else inv_no_credit
  bool numbered = false;  // the bill was saved before (it carries an invoice number)
  QDate invoice_date;
  bool dealer_rate = false;
  std::vector<InvoiceLine> lines;  // in `code` order
};

// The unsaved lines of the user and instance of this kind of invoice, or
// nothing when there are none.
std::optional<UnsavedBill> load_unsaved_bill(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner);

// The condition that picks the kind's lines of `bills` (columns prefixed
// by `prefix`, e.g. "b."); made from the kind only.
std::string kind_line_condition(const KindConfig& kind, const std::string& prefix = "");

// The owner's unsaved lines of this kind, locked until `tx` ends, in
// `code` order (SAVE reads its lines with this).
std::vector<InvoiceLine> lock_owner_lines(pqxx::transaction_base& tx, const KindConfig& kind, const LineOwner& owner);
// The same with what SAVE checks of the bill's customer and date, read in
// the same statement (nothing of them when there are no lines).
struct LinesToSave {
  std::vector<InvoiceLine> lines;
  BillingCheck billing;
};
LinesToSave lock_lines_to_save(pqxx::transaction_base& tx, const KindConfig& kind, const LineOwner& owner,
                               int customer);

// The bill discount: every line that may be changed takes `disc1` as its
// trade discount (0 for a product that takes no discount) and new figures,
// all in one transaction. `may_change(i)` says whether line i (0-based) may
// be changed. Returns the lines as they now are.
// Closing a saved bill reopened and left unchanged: its lines, claimed by
// the reopening, are saved lines again; nothing else is written. Returns how
// many lines were given back.
int release_bill_lines(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner, int vno);

std::vector<InvoiceLine> apply_bill_discount(pqxx::connection& conn, const std::vector<InvoiceLine>& lines,
                                             Percent disc1, const std::function<bool(std::size_t)>& may_change);

}  // namespace pelm::sale
