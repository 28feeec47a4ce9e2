/*
 * Fills a set of books with one document of each kind, written through the add and save functions
 * of the program itself rather than by SQL. A builder fills a line with fixed figures; sale bills,
 * purchases and notes add that line first and then save a head over it, while vouchers, opening
 * batches and opening bills go in with a single call. make_book runs the builders in order and
 * keeps the number each returns in book.vno under the document's name. The order matters: sale
 * bills of the agent kind take their product and lot from the agent purchase, which make_book
 * reads back into the book first. A refusal ends the whole build with a std::runtime_error.
 */
#include "book.h"

#include <stdexcept>

#include "account_reports/ledgers/opening_bills.h"
#include "core/startup/sample_data.h"
#include "credit_notes/credit_note_lines.h"
#include "debit_notes/debit_kind.h"
#include "debit_notes/debit_lines.h"
#include "delivery_notes/delivery_kind.h"
#include "opening_stock/opening_batches.h"
#include "purchase/purchase_lines.h"
#include "stock_out/bill_lines.h"
#include "stock_out/line_figures.h"
#include "vouchers/journal/journal_ops.h"
#include "vouchers/purchase_return/purchase_return_ops.h"
#include "vouchers/sale_voucher/sale_voucher_ops.h"
#include "vouchers/voucher_posting.h"

namespace pelm::clerks {
namespace {

// The result of parse is dereferenced without a test, so pass only text that is a well-formed
// amount, such as "16.50".
Money m(const char* t) { return *Money::parse(t); }
Percent p(const char* t) { return *Percent::parse(t); }

// Being [[noreturn]], it lets a builder read the saved result straight after its check. Without a
// notice the message ends after "was refused: ".
[[noreturn]] void refused_build(const std::string& what, const std::optional<core::Notice>& n) {
  throw std::runtime_error(what + " was refused: " + (n ? n->text.toStdString() + " " + n->details.toStdString() : ""));
}

// If the statement throws, commit is never reached and pqxx rolls the transaction back as tx is
// destroyed.
void exec(pqxx::connection& c, const std::string& sql) {
  pqxx::work tx(c);
  tx.exec(sql);
  tx.commit();
}

}  // namespace

// Works in two steps tied together by the owner: the line is added for a user and instance, and
// the save is given the same pair but no line code. For the agent kind, book.agent_mcode and
// book.agent_lot must be filled beforehand.
sale::SavedBill sale_bill(pqxx::connection& c, int user, sale::InvoiceKind kind, bool cash, const Book& book,
                          int instance) {
  const sale::KindConfig& config = sale::kind_config(kind);
  sale::NewLine l;
  l.customer = kCustomer;
  l.invoice_date = kDay;
  // Product and lot are chosen by the same test, because the line names both and they have to
  // belong together.
  l.mcode = kind == sale::InvoiceKind::Agent ? book.agent_mcode : 1;
  l.lot = kind == sale::InvoiceKind::Agent ? book.agent_lot : kOwnLot;
  l.input.rate = m("16.50");
  l.input.sqty = 2;
  // The lot's rate is set to the rate of the line, so the two agree; 2 units at 16.50 make 33.00
  // before tax.
  l.lot_rate = l.input.rate;
  // A central sales tax line carries 2 % and a tax type of its own. The other two kinds share tax
  // type 1 and differ in rate: 12.5 for the agent kind, 5 for VAT.
  if (kind == sale::InvoiceKind::CentralSalesTax) {
    l.tax_rate = p("2");
    l.tax_type = sale::kCstTaxType;
  } else {
    l.tax_rate = p(kind == sale::InvoiceKind::Agent ? "12.5" : "5");
    l.tax_type = 1;
  }
  const sale::LineOwner owner{user, instance};
  const auto added = sale::add_invoice_line(c, config, owner, l);
  if (!added.outcome.ok) refused_build("a sale line", added.outcome.notice);
  sale::SaleBill b;
  b.cash = cash;
  b.customer = kCustomer;
  b.invoice_date = kDay;
  // Set for cash bills too; only b.cash tells the two apart here.
  b.due_date = kDay.addDays(30);
  const auto saved = sale::save_sale_invoice(c, config, owner, b);
  if (!saved.outcome.ok) refused_build("a sale bill", saved.outcome.notice);
  return saved;
}

// Adds the single lot first and hands what add_purchase_line returns to the bill in b.lots, then
// saves. The tax heads are not worked out from the lot but written by hand, so a change of
// quantity, rate or tax rate above must be carried into them.
purchase::SavedPurchase purchase_bill(pqxx::connection& c, int user, stock_in::Trade trade, bool with_return,
                                      const std::string& bill_no) {
  purchase::PurchaseLine l;
  l.mcode = 2;
  // The batch carries the bill number, so lots of different bills stay distinct: PB-1 gives P-PB-1
  // and, in the agent trade, PB-2 gives CA-PB-2.
  l.batch = trade == stock_in::Trade::Agent ? "CA-" + bill_no : "P-" + bill_no;
  l.expiry = QDate(2028, 1, 1);
  l.qty = 50;
  l.rate = m("10");
  l.s_rate1 = m("12");
  l.s_rate2 = m("11.40");
  l.mrp = m("15");
  l.mrp_in = m("15");
  l.tax_rate = p(trade == stock_in::Trade::Agent ? "12.5" : "5");  // the agent trade knows 0, 4 and 12.5 (4 % lots become 5 % by the main menu's change)
  l.stock_status = trade == stock_in::Trade::Agent ? 13 : 1;
  l.rack = 1;
  // Supplier, bill number and dates are given twice, here for the lot and below for the bill; both
  // must say the same.
  const purchase::LotHeader header{kSupplier, bill_no, kDay, kDay, 0};
  purchase::PurchaseBill b;
  b.kind = trade;
  b.user = user;
  b.supplier = kSupplier;
  b.bill_no = bill_no;
  b.bill_date = kDay;
  b.ip_date = kDay;
  b.due_date = kDay.addDays(30);
  b.lots.push_back(purchase::add_purchase_line(c, trade, user, header, l));
  const bool agent = trade == stock_in::Trade::Agent;
  // 50 units at 10 are 500; the tax on that is 25 at 5 % or 62.50 at 12.5 %. The 4 and 12 in the
  // head names stand beside rates of 5 and 12.5.
  b.heads[agent ? purchase::Head::Pur12 : purchase::Head::Pur4] = m("500");
  b.heads[agent ? purchase::Head::Vat12 : purchase::Head::Vat4] = m(agent ? "62.50" : "25");
  // The return is 20 with 5 % tax, which is 1. It uses the lower-rate heads whatever the trade,
  // and make_book asks for it only with the own trade.
  if (with_return) {
    b.returns[purchase::ReturnHead::Prtn4] = m("20");
    b.returns[purchase::ReturnHead::Vrtn4] = m("1");
    b.returns.note_no = "R-" + bill_no;
  }
  return purchase::save_purchase(c, b, kFyStart, kFyEnd);
}

// Unlike purchase_bill, it lets total_lines work out the heads from the same line that was added,
// so the figures follow a change of quantity or rate; 3 units at 14.20 come to 42.60 before tax.
credit_notes::SavedNote credit_note(pqxx::connection& c, int user, stock_in::Trade trade) {
  credit_notes::NoteLine l;
  l.mcode = 1;
  l.batch = "RET";
  l.expiry = QDate(2028, 3, 1);
  l.qty = 3;
  l.rate = m("14.20");
  l.mrp = l.mrp_in = m("22");
  l.vat = p(trade == stock_in::Trade::Agent ? "12.5" : "5");  // the agent trade knows 0, 4 and 12.5 (4 % lots become 5 % by the main menu's change)
  l.s_rate1 = m("16.50");
  l.tax_type = 1;
  l.stk_status = trade == stock_in::Trade::Agent ? 13 : 1;
  l.rack = 1;
  credit_notes::CreditNote n;
  n.trade = trade;
  n.user = user;
  n.customer = kCustomer;
  n.bill_date = n.ip_date = kDay;
  n.due_date = kDay;
  n.lots.push_back(credit_notes::add_note_line(c, trade, 3, user, 0, kCustomer, l));
  credit_notes::total_lines(n.heads, {l}, trade, 3);
  return credit_notes::save_credit_note(c, n, kFyStart, kFyEnd);
}

// Takes stock from lot 3, which it does not create, so that lot must already be there. As with a
// sale bill, the line and the save are joined by the same owner.
debit::SavedNote debit_note(pqxx::connection& c, int user, int instance) {
  const debit::DebitKind& kind = debit::debit_kind(debit::Trade::Own);
  debit::NewDebitLine l;
  l.party = kSupplier;
  l.note_date = kDay;
  l.tax_type = 1;
  l.lot = 3;
  l.rate = m("48");
  l.sqty = 1;
  const debit::NoteOwner owner{user, instance};
  const auto added = debit::add_debit_line(c, kind, owner, l);
  if (!added.outcome.ok) refused_build("a debit-note line", added.outcome.notice);
  debit::NoteHead h;
  h.party = kSupplier;
  h.note_date = kDay;
  h.del_boy = 0;
  const auto saved = debit::save_debit_note(c, kind, owner, h);
  if (!saved.outcome.ok) refused_build("a debit note", saved.outcome.notice);
  return saved;
}

// The line goes through the sale module's add_invoice_line, given the delivery kind as its
// configuration.
delivery::SavedNote delivery_note(pqxx::connection& c, int user, int instance) {
  sale::NewLine l;
  l.customer = kCustomer2;
  l.invoice_date = kDay;
  l.mcode = 4;
  l.lot = 4;
  l.input.rate = m("84");
  l.input.sqty = 1;
  l.lot_rate = l.input.rate;
  l.tax_rate = p("14");
  l.tax_type = 1;
  const sale::LineOwner owner{user, instance};
  const auto added = sale::add_invoice_line(c, delivery::delivery_kind(), owner, l);
  if (!added.outcome.ok) refused_build("a delivery-note line", added.outcome.notice);
  delivery::NoteHead h;
  h.customer = kCustomer2;
  h.date = kDay;
  h.del_boy = 1;
  // Here the head names its lines by code, besides the owner passed to the save.
  h.codes = {added.code};
  const auto saved = delivery::save_delivery_note(c, owner, h);
  if (!saved.outcome.ok) refused_build("a delivery note", saved.outcome.notice);
  return saved;
}

// Only fills the figures and touches no database, so a caller can have the same batch without
// writing it. The trades differ in batch name and stock status alone.
opening_stock::OpeningBatch opening_batch_of(stock_in::Trade trade) {
  opening_stock::OpeningBatch b;
  b.mcode = 5;
  b.vdate = kFyStart;
  b.expiry = QDate(2028, 3, 1);
  b.batch = trade == stock_in::Trade::Agent ? "OPCA" : "OP";
  b.qty = 40;
  b.p_rate = m("22");
  b.s_rate1 = m("26");
  b.s_rate2 = m("25");
  b.mrp = b.mrp_in = m("35");
  b.inclusive = true;
  b.tax_rate = p("0");
  b.tax_type = 1;
  b.stk_status = trade == stock_in::Trade::Agent ? 13 : 1;
  b.rack = 3;
  return b;
}

// Returns the code of the batch, not a voucher number.
long opening_batch(pqxx::connection& c, int user, stock_in::Trade trade) {
  const auto r = opening_stock::add_opening_batch(c, trade, opening_batch_of(trade), user);
  if (!r.ok) refused_build("an opening batch", r.notice);
  return r.code;
}

// One call writes the voucher, with no separate save. The kind arrives as an int and is cast
// unchecked, so it must be the value of a VoucherKind.
long voucher(pqxx::connection& c, int kind, int party, int counter) {
  vouchers::VoucherLine l;
  l.kind = static_cast<vouchers::VoucherKind>(kind);
  l.vdate = kDay;
  l.party = party;
  l.counter = counter;
  l.ref = vouchers::RefKind::OnAccount;
  l.reference = vouchers::kOnAccountText;
  l.amount = m("100");
  const auto r = vouchers::add_line(c, l);
  // add_line answers with either a notice or the added line; the notice is tested first because
  // std::get would throw std::bad_variant_access on it, losing the reason.
  if (const auto* n = std::get_if<core::Notice>(&r)) refused_build("a voucher line", *n);
  return std::get<vouchers::AddedLine>(r).vno;
}

long journal(pqxx::connection& c) {
  vouchers::journal::JournalLine l;
  l.vdate = kDay;
  l.side = vouchers::journal::Side::Debit;
  l.party = kCustomer3;
  l.counter = kIncome;
  l.counter_name = "FREIGHT COLLECTED";
  l.kind = vouchers::journal::RefKind::OnAccount;
  l.reference = vouchers::kOnAccountText;
  // The amount is text here, not Money as in voucher().
  l.amount = "75";
  const auto r = vouchers::journal::add_journal_line(c, 0, l, {kFyStart, kFyEnd});
  if (!r.outcome.ok) refused_build("a journal line", r.outcome.notice);
  return r.vno;
}

// Has no stock lines, only figures as text, each put in the slot index_of gives; the tax is by
// hand, 5 % of 200 being 10.
long sale_voucher(pqxx::connection& c) {
  namespace sv = vouchers::sale_voucher;
  sv::SaleVoucher v;
  v.cash = false;
  v.customer = kCustomer3;
  v.bill_date = kDay;
  v.due_date = kDay.addDays(30);
  v.figures[sv::index_of(sv::Figure::SalesLow)] = "200";
  v.figures[sv::index_of(sv::Figure::VatLow)] = "10";
  const auto r = sv::save_sale_voucher(c, v, kFyStart, kFyEnd);
  if (!r.outcome.ok) refused_build("a sale voucher", r.outcome.notice);
  return r.vno;
}

long purchase_return_voucher(pqxx::connection& c) {
  namespace pr = vouchers::purchase_return;
  pr::ReturnNote n;
  n.date = kDay;
  n.supplier = kSupplier2;
  n.kind = pr::RefKind::OnAccount;
  n.reference = vouchers::kOnAccountText;
  // The tax box must follow this one: 5 % of 40 is 2.
  n.amounts[pr::index_of(pr::Box::PurLow)] = "40";
  n.amounts[pr::index_of(pr::Box::VatLow)] = "2";
  n.note_no = "PRV-1";
  const auto r = pr::save_purchase_return(c, n, kFyStart, kFyEnd);
  if (!r.outcome.ok) refused_build("a purchase-return voucher", r.outcome.notice);
  return r.vno;
}

// Returns the code of the open item, not a voucher number.
long opening_bill(pqxx::connection& c, const std::string& bill_no) {
  ledgers::OpeningBill b;
  b.account = kCustomer3;
  b.bill_no = QString::fromStdString(bill_no);
  b.bill_dt = QDate(2026, 3, 20);
  b.due_dt = QDate(2026, 4, 20);
  b.dr_bill = m("300");
  b.kind = "SR";
  const auto r = ledgers::add_opening_bill(c, b, kFyStart);
  if (!r.outcome.ok) refused_build("an opening bill", r.outcome.notice);
  return r.code;
}

// One document of the book; a refusal names it.
template <class F>
long step(const char* what, F&& f) {
  // Puts the document's name before the reason, as in "the book's receipt: a voucher line was
  // refused: ...". Whatever std::exception came in, a std::runtime_error goes out, so callers
  // can't tell the causes apart by type.
  try {
    return f();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("the book's ") + what + ": " + e.what());
  }
}

// Needs two sessions: sample data and the option are written on system, the documents on admin as
// user 1. Most entries of book.vno are voucher numbers, but those of the two opening lots and the
// opening bill are codes.
void make_book(pqxx::connection& system, pqxx::connection& admin, Book& book) {
  core::fill_sample_data(system);  // as the first run does, as SYSTEM
  // exec commits, so the admin session sees the setting in the documents that follow.
  exec(system, "update cust_options set back_int = 0");
  const int u = 1;
  book.vno["purchase"] = step("purchase", [&] { return static_cast<long>(purchase_bill(admin, u, stock_in::Trade::Own, true, "PB-1").vno); });
  book.vno["agent purchase"] = step("agent purchase", [&] { return static_cast<long>(purchase_bill(admin, u, stock_in::Trade::Agent, false, "PB-2").vno); });
  {
    // The block ends tx before the next step, since a pqxx connection allows one transaction at a
    // time. It only reads, so it needs no commit.
    pqxx::work tx(admin);
    // exec_params1 throws unless exactly one row comes back, which holds while the agent purchase
    // has a single lot.
    const auto r = tx.exec_params1("select code, mcode from inventory where vno = $1", book.vno["agent purchase"]);
    book.agent_lot = r[0].as<int>();
    book.agent_mcode = r[1].as<int>();
  }
  book.vno["opening lot"] = step("opening lot", [&] { return static_cast<long>(opening_batch(admin, u, stock_in::Trade::Own)); });
  book.vno["agent opening lot"] = step("agent opening lot", [&] { return static_cast<long>(opening_batch(admin, u, stock_in::Trade::Agent)); });
  using sale::InvoiceKind;
  book.vno["vat cash bill"] = step("vat cash bill", [&] { return static_cast<long>(sale_bill(admin, u, InvoiceKind::Vat, true, book).vno); });
  book.vno["vat credit bill"] = step("vat credit bill", [&] { return static_cast<long>(sale_bill(admin, u, InvoiceKind::Vat, false, book).vno); });
  book.vno["cst cash bill"] = step("cst cash bill", [&] { return static_cast<long>(sale_bill(admin, u, InvoiceKind::CentralSalesTax, true, book).vno); });
  book.vno["cst credit bill"] = step("cst credit bill", [&] { return static_cast<long>(sale_bill(admin, u, InvoiceKind::CentralSalesTax, false, book).vno); });
  // The two agent bills draw 2 units each from the agent purchase's lot of 50.
  book.vno["agent cash bill"] = step("agent cash bill", [&] { return static_cast<long>(sale_bill(admin, u, InvoiceKind::Agent, true, book).vno); });
  book.vno["agent credit bill"] = step("agent credit bill", [&] { return static_cast<long>(sale_bill(admin, u, InvoiceKind::Agent, false, book).vno); });
  book.vno["credit note"] = step("credit note", [&] { return static_cast<long>(credit_note(admin, u, stock_in::Trade::Own).vno); });
  book.vno["agent credit note"] = step("agent credit note", [&] { return static_cast<long>(credit_note(admin, u, stock_in::Trade::Agent).vno); });
  book.vno["debit note"] = step("debit note", [&] { return static_cast<long>(debit_note(admin, u).vno); });
  book.vno["delivery note"] = step("delivery note", [&] { return static_cast<long>(delivery_note(admin, u).vno); });
  using vouchers::VoucherKind;
  book.vno["receipt"] = step("receipt", [&] { return static_cast<long>(voucher(admin, static_cast<int>(VoucherKind::Receipt), kCustomer, kCash)); });
  book.vno["payment"] = step("payment", [&] { return static_cast<long>(voucher(admin, static_cast<int>(VoucherKind::Payment), kSupplier, kBank)); });
  book.vno["contra"] = step("contra", [&] { return static_cast<long>(voucher(admin, static_cast<int>(VoucherKind::Contra), kBank, kCash)); });
  book.vno["account credit note"] = step("account credit note", [&] { return static_cast<long>(voucher(admin, static_cast<int>(VoucherKind::CreditNote), kCustomer, kExpense)); });
  book.vno["account debit note"] = step("account debit note", [&] { return static_cast<long>(voucher(admin, static_cast<int>(VoucherKind::DebitNote), kSupplier, kIncome)); });
  book.vno["journal"] = step("journal", [&] { return static_cast<long>(journal(admin)); });
  book.vno["sale voucher"] = step("sale voucher", [&] { return static_cast<long>(sale_voucher(admin)); });
  book.vno["purchase-return voucher"] = step("purchase-return voucher", [&] { return static_cast<long>(purchase_return_voucher(admin)); });
  book.vno["opening bill"] = step("opening bill", [&] { return static_cast<long>(opening_bill(admin, "OB-1")); });
}

}  // namespace pelm::clerks
