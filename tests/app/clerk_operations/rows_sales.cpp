// The sale side: the three kinds of sale invoice, delivery notes and their
// conversion, credit notes (returns into stock), debit notes (goods back to
// suppliers), the quantity conversion, the delivery-note check and the
// continuous prints.
#include <QDir>
#include <QTemporaryDir>
#include <atomic>

#include "book.h"
#include "clerk_table.h"
#include "core/settings/cust_options.h"
#include "core/settings/month_lock.h"
#include "credit_notes/credit_note_give_back.h"
#include "credit_notes/credit_note_lines.h"
#include "credit_notes/credit_note_lists.h"
#include "credit_notes/credit_note_print.h"
#include "credit_notes/credit_note_reopen.h"
#include "debit_notes/debit_fill.h"
#include "debit_notes/debit_kind.h"
#include "debit_notes/debit_lines.h"
#include "debit_notes/debit_print.h"
#include "debit_notes/debit_stock.h"
#include "delivery_notes/continuous_print.h"
#include "delivery_notes/delivery_kind.h"
#include "delivery_notes/dn_check.h"
#include "delivery_notes/note_changes.h"
#include "delivery_notes/note_conversion.h"
#include "delivery_notes/note_party.h"
#include "delivery_notes/note_print.h"
#include "delivery_notes/note_reopen.h"
#include "delivery_notes/qty_convert.h"
#include "posting/credits.h"
#include "sale_invoice/customer_account_ops.h"
#include "sale_invoice/invoice_print.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_transfer.h"
#include "sale_invoice/sale_bill_print.h"
#include "stock_out/bill_lines.h"
#include "stock_out/customers.h"
#include "stock_out/line_figures.h"
#include "stock_out/products.h"

namespace pelm::clerks {
namespace {

using sale::InvoiceKind;

// Each row's windows are instances of their own, so that a row never finds
// lines another row left.
int next_instance() {
  // The counter starts at 10 and is raised before it is returned, so the first call gives 11 and
  // no number comes twice. It is atomic because not all calls come while the table is built: the
  // row that views and prints a note draws its number inside the operation, where a plain int
  // could give two callers at the same moment the same instance.
  static std::atomic<int> n{10};
  return ++n;
}

// One kind of sale invoice for the loop in sale_rows, which makes six rows from each entry. The
// caption becomes the start of the row names and the menu item the first of the items a row lists.
// A kind added here also needs its own case in sale_line and in the print row's choice of bill:
// there a kind not named falls to the last branch, the 5 % tax in one and the agent bill in the
// other.
struct SaleKindRow {
  InvoiceKind kind;
  const char* window;  // the menu item's caption
  const char* menu;    // the menu item that opens it
};
const SaleKindRow kSaleKinds[] = {{InvoiceKind::Vat, "Sale Invoice", "mnu_sale"},
                                  {InvoiceKind::CentralSalesTax, "Sale Invoice CST", "mnu_cst"},
                                  {InvoiceKind::Agent, "Sale Bill (agent)", "mnu_CA_bill"}};

// Builds a line that fits the stock of its kind: an agent bill takes the product and lot the book
// holds for agent stock, the other two kinds take product 2 and lot 2. `vno` is 0 for a line on a
// bill not saved yet and the bill's number for a line added to a reopened bill, so the caller
// decides which bill the line joins.
sale::NewLine sale_line(InvoiceKind kind, const Book& book, int vno) {
  sale::NewLine l;
  l.customer = kCustomer;
  l.invoice_date = kDay;
  l.vno = vno;
  l.mcode = kind == InvoiceKind::Agent ? book.agent_mcode : 2;
  l.lot = kind == InvoiceKind::Agent ? book.agent_lot : 2;
  // The result of parse is dereferenced without a test, here and in the other line builders, so
  // the text must be a well-formed number.
  l.input.rate = *Money::parse("44");
  l.input.sqty = 1;
  // The lot's own rate is set equal to the rate typed on the line, so the line carries no
  // difference between the two. Change one and the other follows.
  l.lot_rate = l.input.rate;
  // The choice is read from the left: central sales tax gives 2, otherwise agent gives 12.5, and
  // what remains, the VAT invoice, gives 5. The tax type on the next line splits differently:
  // agent and VAT share type 1, and central sales tax alone has a type of its own.
  l.tax_rate = *Percent::parse(kind == InvoiceKind::CentralSalesTax ? "2" : kind == InvoiceKind::Agent ? "12.5" : "5");
  l.tax_type = kind == InvoiceKind::CentralSalesTax ? sale::kCstTaxType : 1;
  return l;
}

// The bill as the window holds it after reopening bill `vno`.
sale::SaleBill reopened_bill(const sale::ReopenedBill& r, int vno) {
  // Carries over what ties the bill to its saved form: the number, the bill number and the credits
  // set against it. A new bill leaves the two saved numbers at their defaults, and that is the
  // difference save_sale_invoice gets to see between the two. The due date is not read back from
  // the head but worked out again as 30 days after the invoice date, so a caller that changes the
  // invoice date afterwards must set the due date again too.
  sale::SaleBill b;
  b.cash = r.head.cash();
  b.customer = r.head.customer;
  b.invoice_date = r.head.invoice_date;
  b.due_date = r.head.invoice_date.addDays(30);
  b.saved_vno = vno;
  b.saved_bill_no = r.head.bill_no;
  b.credits = r.credits;
  return b;
}

// Reduces a saved bill to its outcome, so that the rows can end in one expression. The numbers the
// save handed out are dropped here.
Verdict verdict_of(const sale::SavedBill& s) { return verdict(s.outcome); }

// A delivery-note line of lot 4 (the high class) for the second customer.
sale::NewLine note_line(int vno) {
  // The counterpart of sale_line for delivery notes, with the same rule for `vno`: 0 while the
  // note is unsaved, the note's number once it is reopened. It uses another customer, product and
  // lot than sale_line does, so the note rows and the VAT and central sales tax bills do not draw
  // on the same lot.
  sale::NewLine l;
  l.customer = kCustomer2;
  l.invoice_date = kDay;
  l.vno = vno;
  l.mcode = 4;
  l.lot = 4;
  l.input.rate = *Money::parse("84");
  l.input.sqty = 1;
  l.lot_rate = l.input.rate;
  l.tax_rate = *Percent::parse("14");
  l.tax_type = 1;
  return l;
}

// Makes the head for a new note or for a saved one, depending on `r`. Without it the saved numbers
// stay at their defaults; with it they are copied from the reopened note, so that the save is told
// which note it concerns. `codes` must list the lines the note is to hold at that moment: after a
// line has been replaced, that is the new line's code and not the old one's.
delivery::NoteHead note_head(const std::vector<int>& codes, const delivery::ReopenedNote* r = nullptr) {
  delivery::NoteHead h;
  h.customer = kCustomer2;
  h.date = kDay;
  h.del_boy = 1;
  h.codes = codes;
  if (r) {
    h.saved_vno = r->vno;
    h.saved_dn_no = r->dn_no;
  }
  return h;
}

// Builds the same returned goods whatever the quantity, so a row can add a line with quantity 2
// and modify it by passing the same line with quantity 3, and nothing but the quantity differs.
// The trade decides two fields: agent goods get 12.5 % tax and stock status 13, own goods 5 % and
// status 1.
credit_notes::NoteLine return_line(stock_in::Trade trade, std::int64_t qty) {
  credit_notes::NoteLine l;
  l.mcode = 1;
  l.batch = "RET2";
  l.expiry = QDate(2028, 3, 1);
  l.qty = qty;
  l.rate = *Money::parse("14.20");
  l.mrp = l.mrp_in = *Money::parse("22");
  l.vat = *Percent::parse(trade == stock_in::Trade::Agent ? "12.5" : "5");
  l.s_rate1 = *Money::parse("16.50");
  l.tax_type = 1;
  l.stk_status = trade == stock_in::Trade::Agent ? 13 : 1;
  l.rack = 1;
  return l;
}

// Describes a line of own stock. The row for agent stock replaces the lot and the rate after the
// call, because lot 3 at 48 does not apply to it. `vno` is 0 for an unsaved note and the note's
// number for a reopened one.
debit::NewDebitLine debit_line(int vno) {
  debit::NewDebitLine l;
  l.party = kSupplier;
  l.note_date = kDay;
  l.vno = vno;
  l.tax_type = 1;
  l.lot = 3;
  l.rate = *Money::parse("48");
  l.sqty = 1;
  return l;
}

// What closing the delivery-note window does with a note it reopened: its
// lines are saved lines again (nothing when it was saved or deleted).
std::function<void(Ctx&, Who&, const Prep&)> closing_note(int instance) {
  // The instance is captured by value because the returned function is stored in a row and called
  // long after closing_note has returned. It must be the same number the row's operation uses as
  // owner, since the lines are released for that pair of user and instance; `p[0]` is the note's
  // number as the row's preparation returned it. The release goes through the sale functions with
  // the delivery kind, as the adding of note lines does.
  return [instance](Ctx&, Who& who, const Prep& p) {
    sale::release_bill_lines(who.conn, delivery::delivery_kind(), {who.id, instance}, static_cast<int>(p[0]));
  };
}

// A sink that keeps nothing: the continuous print's documents read, not printed.
void no_printer(report::ReportData, const QString&, int) {}

}  // namespace

// Builds the rows without touching the database: what is written here are functions that run
// later. A row gives its group, its name, the menu items, what is asked, a preparation, the
// operation and, for two of the delivery-note rows, a closing step. A preparation hands its result
// on as Prep, whose first value is the number of the bill or note it made; rows with `{}` there
// work without one. As the functions outlive this call, local values are captured by copy.
std::vector<Row> sale_rows() {
  std::vector<Row> rows;
  for (const SaleKindRow& k : kSaleKinds) {
    // The lambdas below capture this by reference, which binds them to the object kind_config
    // returns and not to a local copy. That object must therefore live as long as the rows do.
    // Making `config` a plain value here would leave the rows with a dangling reference once the
    // loop moves on.
    const sale::KindConfig& config = sale::kind_config(k.kind);
    // The second menu item of the rows that reopen a saved bill. The row for a new bill and the
    // print row list the window's own item alone.
    const char* modify = sale::modification_item(config);
    const std::string w = k.window;
    const InvoiceKind kind = k.kind;

    // Drawn while the table is built and not inside the operation, so that the steps of one
    // operation agree on the owner. Lines belong to the pair of user id and instance: two clerks
    // running the same row share the instance but differ in the id.
    const int fresh = next_instance();
    rows.push_back({"sale invoice", w + ": the lists, a credit bill ADDED line by line and SAVED", {k.menu},
                    Asks::Rights, nullptr, nullptr, false, {},
                    [kind, &config, fresh](Ctx& ctx, Who& who, const Prep&) {
                      (void)kind;
                      {
                        // The block ends this transaction before the calls that take the
                        // connection itself. libpqxx allows one open transaction on a connection
                        // at a time, so a transaction begun while this one is still open would
                        // throw. The other rows that read lists first use the same kind of block.
                        pqxx::read_transaction tx(who.conn);
                        sale::bill_lists(tx);
                        sale::read_customer(tx, kCustomer);
                        sale::overdue_bills(tx, kCustomer, kDay, kDay);
                        sale::pending_delivery_notes(tx, kCustomer);
                        sale::monthly_chart(tx, kCustomer, kFyStart);
                        sale::search_products(tx, "A", kDay, 0, config.ca_sale, config.stock);
                        sale::salable_lots(tx, 2, kDay, false, config.ca_sale, config.stock);
                        sale::earlier_rates(tx, kCustomer, 2);
                        sale::last_purchase_rates(tx, 2);
                        posting::open_credits(tx, {kCustomer, kDay, config.ca_sale, false, 0});
                      }
                      sale::load_unsaved_bill(who.conn, config, {who.id, fresh});
                      // The line goes in with number 0, as the bill gets its number at the save
                      // further down. The owner is what joins the two: the save is given the same
                      // user and instance and no list of lines.
                      const auto added = sale::add_invoice_line(who.conn, config, {who.id, fresh},
                                                                sale_line(kind, ctx.book, 0));
                      if (!added.outcome.ok) return verdict(added.outcome);
                      sale::SaleBill b;
                      b.customer = kCustomer;
                      b.invoice_date = kDay;
                      b.due_date = kDay.addDays(30);
                      ctx.guarded();  // the bill's number needs the window's right
                      return verdict_of(sale::save_sale_invoice(who.conn, config, {who.id, fresh}, b));
                    }});

    const int modify_at = next_instance();
    // The preparation saves a bill through the admin connection and passes its number on, so the
    // clerk works on a bill made for this row and not on one of the book's bills, which the print
    // and transfer rows look up by name.
    rows.push_back({"sale invoice", w + ": PREVIOUS BILLS, a bill reopened, a line added and its old line deleted, "
                                        "SAVED",
                    {k.menu, modify}, Asks::Rights, nullptr, nullptr, false,
                    [kind](Ctx& ctx) { return Prep{sale_bill(ctx.admin, 1, kind, false, ctx.book).vno}; },
                    [kind, &config, modify_at](Ctx& ctx, Who& who, const Prep& p) {
                      const int vno = static_cast<int>(p[0]);
                      // This pair must stay the same from the reopening to the save, since the
                      // reopened lines are held in its name.
                      const sale::LineOwner owner{who.id, modify_at};
                      {
                        pqxx::read_transaction tx(who.conn);
                        sale::previous_bills(tx, config, kCustomer, false);
                      }
                      const auto r = sale::reopen_sale_invoice(who.conn, config, owner, vno);
                      if (!r.outcome.ok) return verdict(r.outcome);
                      // The new line is added before the old one is deleted, so the bill is not
                      // left without lines between the two steps. Here the line carries the bill's
                      // number, unlike the line of a new bill.
                      const auto added = sale::add_invoice_line(who.conn, config, owner, sale_line(kind, ctx.book, vno));
                      if (!added.outcome.ok) return verdict(added.outcome);
                      // The old line is known by the code it had when the bill was reopened.
                      // `r.lines` was read before the new line was added, so front() cannot be the
                      // new one; it does rely on the prepared bill having at least one line.
                      const auto deleted = sale::delete_invoice_line(who.conn, r.lines.front().code, owner, vno);
                      if (!deleted.ok) return verdict(deleted);
                      return verdict_of(sale::save_sale_invoice(who.conn, config, owner, reopened_bill(r, vno)));
                    }});

    const int redate_at = next_instance();
    rows.push_back({"sale invoice", w + ": a bill reopened and SAVED under a new date", {k.menu, modify}, Asks::Rights,
                    nullptr, nullptr, false,
                    [kind](Ctx& ctx) { return Prep{sale_bill(ctx.admin, 1, kind, false, ctx.book).vno}; },
                    [&config, redate_at](Ctx&, Who& who, const Prep& p) {
                      const int vno = static_cast<int>(p[0]);
                      const sale::LineOwner owner{who.id, redate_at};
                      const auto r = sale::reopen_sale_invoice(who.conn, config, owner, vno);
                      if (!r.outcome.ok) return verdict(r.outcome);
                      sale::SaleBill b = reopened_bill(r, vno);
                      // The date is changed after reopened_bill has already worked out a due date
                      // from the old one, so the due date has to be set again. For a bill dated
                      // kDay the new date is kDay + 1 and the due date kDay + 31; without the next
                      // line it would stay at kDay + 30, which is 29 days after the new date.
                      b.invoice_date = kDay.addDays(1);
                      b.due_date = b.invoice_date.addDays(30);
                      return verdict_of(sale::save_sale_invoice(who.conn, config, owner, b));
                    }});

    const int delete_at = next_instance();
    rows.push_back({"sale invoice", w + ": a bill reopened and DELETED", {k.menu, modify}, Asks::Rights, nullptr,
                    nullptr, false, [kind](Ctx& ctx) { return Prep{sale_bill(ctx.admin, 1, kind, false, ctx.book).vno}; },
                    [&config, delete_at](Ctx&, Who& who, const Prep& p) {
                      const int vno = static_cast<int>(p[0]);
                      const sale::LineOwner owner{who.id, delete_at};
                      const auto r = sale::reopen_sale_invoice(who.conn, config, owner, vno);
                      if (!r.outcome.ok) return verdict(r.outcome);
                      // Asks what is set against the bill before it is deleted, as a step of its
                      // own. The answer is not used, so it does not decide whether the delete goes
                      // ahead.
                      sale::adjustments_against(who.conn, vno);
                      return verdict(sale::delete_sale_invoice(who.conn, config, owner, vno));
                    }});

    const int release_at = next_instance();
    rows.push_back({"sale invoice", w + ": a bill reopened and its window closed unchanged", {k.menu, modify},
                    Asks::Rights, nullptr, nullptr, false,
                    [kind](Ctx& ctx) { return Prep{sale_bill(ctx.admin, 1, kind, true, ctx.book).vno}; },
                    [&config, release_at](Ctx&, Who& who, const Prep& p) {
                      const int vno = static_cast<int>(p[0]);
                      const sale::LineOwner owner{who.id, release_at};
                      const auto r = sale::reopen_sale_invoice(who.conn, config, owner, vno);
                      if (!r.outcome.ok) return verdict(r.outcome);
                      sale::recovered_saved_parts(who.conn, config, owner);
                      // The release returns how many lines it gave back. Zero counts as a refusal:
                      // the bill was just reopened in this owner's name, so there must be
                      // something to give back, and a release that found nothing would otherwise
                      // look like a success.
                      return sale::release_bill_lines(who.conn, config, owner, vno) > 0 ? done()
                                                                                          : refused("NOTHING GIVEN BACK");
                    }});

    rows.push_back({"sale invoice", w + ": the last bill printed and its sale bill form", {k.menu}, Asks::Window,
                    nullptr, nullptr, false, {}, [kind](Ctx& ctx, Who& who, const Prep&) {
                      // These names are keys of the book's table of numbers and must match them
                      // letter for letter, because at() throws std::out_of_range for a key it does
                      // not find.
                      const std::string name = kind == InvoiceKind::Vat               ? "vat credit bill"
                                               : kind == InvoiceKind::CentralSalesTax ? "cst credit bill"
                                                                                      : "agent credit bill";
                      const int vno = static_cast<int>(ctx.book.vno.at(name));
                      pqxx::read_transaction tx(who.conn);
                      sale::PrintState state{vno, sale::kCreditBill, kCustomer, kDay, kind};
                      sale::prepare_invoice_print(tx, state, sale::InvoiceOutput::Preview, core::cust_opt(), PELM_REPORTS_DIR);
                      // Preparing the form yields a job whose documents are read by fetch(tx), so
                      // both steps have to run inside the one transaction. It is a read
                      // transaction, which keeps the printing of a bill from changing data.
                      core::prepare_sale_bill_print(tx, vno, sale::kCreditBill, kCustomer, kDay.addDays(1),
                                                    core::cust_opt(), false, PELM_REPORTS_DIR)
                          .job.fetch(tx);
                      return done();
                    }});
  }

  const int discount_at = next_instance();
  rows.push_back({"sale invoice", "Sale Invoice: the bill discount (DIS %) on the window's lines",
                  {"mnu_sale", "mnu_lock_dis"}, Asks::Window, nullptr, nullptr, false, {},
                  [discount_at](Ctx& ctx, Who& who, const Prep&) {
                    const auto& config = sale::kind_config(InvoiceKind::Vat);
                    const sale::LineOwner owner{who.id, discount_at};
                    // There must be a line in the window before a discount can be given, so the
                    // row adds one of its own and goes by no bill of the book.
                    const auto added = sale::add_invoice_line(who.conn, config, owner, sale_line(InvoiceKind::Vat, ctx.book, 0));
                    if (!added.outcome.ok) return verdict(added.outcome);
                    // The lines are read back from the database because the discount takes the
                    // window's loaded lines and not the code that the add returned. An empty
                    // result means that the line just added was not found under this owner, and
                    // the row ends as refused.
                    const auto unsaved = sale::load_unsaved_bill(who.conn, config, owner);
                    if (!unsaved) return refused("NO LINES");
                    sale::apply_bill_discount(who.conn, unsaved->lines, *Percent::parse("2"), [](std::size_t) { return true; });
                    // Takes the line away again, so that the window ends as empty as it began and
                    // no stock stays with a bill that is not going to be saved. The row's verdict
                    // is that of this delete.
                    const auto gone = sale::delete_invoice_line(who.conn, added.code, owner);
                    return verdict(gone);
                  }});
  rows.push_back({"sale invoice", "Sale Invoice: the customer's ledger, bills and payments, profits (the account panel)",
                  {"mnu_sale"}, Asks::Window, nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // A work transaction is needed although the panel just shows figures, since a
                    // read transaction would not allow writing to the work tables. It is not
                    // committed, so libpqxx rolls it back when the operation ends and what was
                    // written goes with it.
                    pqxx::work tx(who.conn);  // the ledger's work tables
                    sale::customer_ledger(tx, kCustomer, kFyStart, kFyEnd, sale::Book::All);
                    sale::bills_and_payments(tx, kCustomer);
                    sale::profits_billwise(tx, kCustomer);
                    return done();
                  }});
  rows.push_back({"sale invoice", "Sale Invoice: the invoice transfer file of the last bill", {"mnu_sale"}, Asks::Window,
                  nullptr, nullptr, false, {}, [](Ctx& ctx, Who& who, const Prep&) {
                    // The folder and the file in it are removed when this object goes out of
                    // scope. That happens after the return expression has been worked out, so the
                    // folder still exists while the transfer file is being written.
                    QTemporaryDir folder;
                    return verdict(sale::write_invoice_transfer(
                        who.conn, static_cast<int>(ctx.book.vno.at("vat credit bill")), folder.path().toStdString()));
                  }});
  rows.push_back({"sale invoice", "Sale Invoice: a unit of a lot's free quantity converted to sale quantity on a line",
                  {"mnu_sale"}, Asks::Window, nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // Takes one unit from the same own lot as the quantity conversion row of the
                    // delivery notes, so that lot must have free quantity enough for both.
                    return verdict(sale::convert_lot_quantity(who.conn, kOwnLot, 1));
                  }});

  // ---- delivery notes
  const int note_at = next_instance();
  rows.push_back({"delivery note", "Delivery Note: the lists, a note ADDED and SAVED, its discount (DIS %) on the way",
                  {"mnu_del"}, Asks::Rights, nullptr, nullptr, false, {},
                  [note_at](Ctx& ctx, Who& who, const Prep&) {
                    // One owner for the whole note. The line's code from the add is then the
                    // handle for the steps that follow: its quantity is raised, it is
                    // rediscounted, and the head names it as the note's one line.
                    const sale::LineOwner owner{who.id, note_at};
                    {
                      pqxx::read_transaction tx(who.conn);
                      delivery::default_delivery_boy(tx, kCustomer2);
                      delivery::saved_notes(tx, kCustomer2);
                      delivery::pending_note_values(tx, kCustomer2);
                    }
                    sale::load_unsaved_bill(who.conn, delivery::delivery_kind(), owner);
                    const auto added = sale::add_invoice_line(who.conn, delivery::delivery_kind(), owner, note_line(0));
                    if (!added.outcome.ok) return verdict(added.outcome);
                    const auto changed = delivery::change_quantity(who.conn, owner, added.code, delivery::QuantityKey::AddSale);
                    if (!changed.outcome.ok) return verdict(changed.outcome);
                    // The discount comes after the change of quantity, so it is given on the line
                    // as it will be saved. The codes are passed as a list because a note may hold
                    // several lines.
                    const auto disc = delivery::rediscount_note(who.conn, owner, {added.code}, *Percent::parse("1"));
                    if (!disc.outcome.ok) return verdict(disc.outcome);
                    ctx.guarded();  // the note's number needs the window's right
                    return verdict(delivery::save_delivery_note(who.conn, owner, note_head({added.code})).outcome);
                  }});
  const int note_change_at = next_instance();
  rows.push_back({"delivery note", "Delivery Note: a note reopened (by anyone), a saved line's quantity raised (F11), "
                                   "a line added and the old line deleted, SAVED under a new date",
                  {"mnu_del", "mnu_del_note_mod"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) { return Prep{delivery_note(ctx.admin, 1).vno}; },
                  [note_change_at](Ctx& ctx, Who& who, const Prep& p) {
                    const sale::LineOwner owner{who.id, note_change_at};
                    const auto r = delivery::reopen_note(who.conn, owner, static_cast<int>(p[0]));
                    if (!r.outcome.ok) return verdict(r.outcome);
                    // Reopening can succeed and still give the note for viewing alone. The changes
                    // below need a note held for change, so this case is turned into a refusal of
                    // its own and does not surface later as a failure of some other step.
                    if (r.read_only) return refused("OPENED FOR VIEWING ONLY");
                    // Kept before anything changes. The quantity of this saved line is raised
                    // first and the line is then deleted, so both ways of changing a saved line
                    // are gone through on the same line.
                    const int old = r.lines.front().code;
                    ctx.guarded();
                    const auto changed = delivery::change_quantity(who.conn, owner, old, delivery::QuantityKey::AddSale);
                    if (!changed.outcome.ok) return verdict(changed.outcome);
                    const auto added = sale::add_invoice_line(who.conn, delivery::delivery_kind(), owner, note_line(r.vno));
                    if (!added.outcome.ok) return verdict(added.outcome);
                    const auto gone = delivery::delete_note_line(who.conn, owner, old, true);
                    if (!gone.ok) return verdict(gone);
                    // The head lists just the added line, since the old one is gone by now, and
                    // takes the saved numbers from `r`. note_head fills in kDay as the date, so
                    // the new date has to be set after the call.
                    delivery::NoteHead h = note_head({added.code}, &r);
                    h.date = kDay.addDays(1);
                    return verdict(delivery::save_delivery_note(who.conn, owner, h).outcome);
                  },
                  closing_note(note_change_at)});
  const int note_delete_at = next_instance();
  rows.push_back({"delivery note", "Delivery Note: a note reopened (by anyone) and DELETED", {"mnu_del", "mnu_del_note_mod"},
                  Asks::Rights, nullptr, nullptr, false, [](Ctx& ctx) { return Prep{delivery_note(ctx.admin, 1).vno}; },
                  [note_delete_at](Ctx& ctx, Who& who, const Prep& p) {
                    // The closing step of this row is built with the same instance. If the
                    // operation stops between the reopening and the delete, that is how the note's
                    // lines can be given back.
                    const sale::LineOwner owner{who.id, note_delete_at};
                    const auto r = delivery::reopen_note(who.conn, owner, static_cast<int>(p[0]));
                    if (!r.outcome.ok) return verdict(r.outcome);
                    ctx.guarded();
                    return verdict(delivery::delete_note(who.conn, owner, static_cast<int>(p[0])).outcome);
                  },
                  closing_note(note_delete_at)});
  rows.push_back({"delivery note", "Delivery Note: a note reopened to view and printed", {"mnu_del"}, Asks::Window,
                  nullptr, nullptr, false, {}, [](Ctx& ctx, Who& who, const Prep&) {
                    const int vno = static_cast<int>(ctx.book.vno.at("delivery note"));
                    // The instance is drawn here, while the row runs, so a second run does not
                    // meet the owner of the first. The reopening takes the connection itself and
                    // is therefore done before the read transaction below is begun.
                    const auto r = delivery::reopen_note(who.conn, {who.id, next_instance()}, vno, true);
                    if (!r.outcome.ok) return verdict(r.outcome);
                    pqxx::read_transaction tx(who.conn);
                    delivery::prepare_note_print(tx, delivery::choose_note_print(core::cust_opt()),
                                                 delivery::NoteKey::by_vno(vno), PELM_REPORTS_DIR);
                    return done();
                  }});
  // The invoices are dated ten days after the last day of the period the notes are picked from,
  // which ends at kDay. Both conversion rows share this date.
  const QDate convert_day = kDay.addDays(10);
  // The operation leaves out the prepared number: it converts by customer and period, so it may
  // take other pending notes of the same customer along. The preparation is there so that at least
  // one note is waiting.
  rows.push_back({"delivery note", "Convert D.C: a customer's pending notes made into a credit invoice",
                  {delivery::kBulkRight}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) { return Prep{delivery_note(ctx.admin, 1).vno}; },
                  [convert_day](Ctx&, Who& who, const Prep&) {
                    {
                      pqxx::read_transaction tx(who.conn);
                      delivery::customer_accounts(tx);
                      delivery::customer_groups(tx);
                    }
                    {
                      pqxx::work tx(who.conn);
                      // The check gets a transaction of its own, closed before the conversion is
                      // given the connection. There is no commit, so what the check may write is
                      // rolled back.
                      delivery::check_conversion(tx, delivery::kBulkRight, convert_day, false);
                    }
                    // Takes the list of customers, two options, the first and last day of the
                    // notes to convert and the date of the invoice. An empty result means that no
                    // note was found to convert, which the row reports as refused so that a run
                    // without effect does not count as done.
                    const auto made = delivery::convert_pending_notes(
                        who.conn, {{kCustomer2}, false, false, kFyStart, kDay, convert_day});
                    return made.empty() ? refused("NOTHING CONVERTED") : done();
                  }});
  rows.push_back({"delivery note", "Convert Single D.C: one pending note made into a cash invoice",
                  {delivery::kSelectedRight}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) { return Prep{delivery_note(ctx.admin, 1).vno}; },
                  [convert_day](Ctx&, Who& who, const Prep& p) {
                    delivery::SelectedRequest request;
                    {
                      pqxx::read_transaction tx(who.conn);
                      // The customer may have several pending notes, some made for other rows, so
                      // the one this row prepared is picked out by its number. Nothing is picked
                      // if the note is no longer pending, for example because the row that
                      // converts all of this customer's notes took it first; the operation then
                      // ends as refused and does not send an empty request.
                      for (const auto& n : delivery::party_pending_notes(tx, kCustomer2, kFyStart, kDay).notes)
                        if (n.vno == p[0]) request.notes.push_back(n);
                      delivery::note_lines(tx, static_cast<int>(p[0]));
                    }
                    if (request.notes.empty()) return refused("THE NOTE IS NOT PENDING");
                    request.in_name_of = kCustomer2;
                    request.cash = true;
                    request.invoice_date = convert_day;
                    delivery::convert_selected_notes(who.conn, request);
                    return done();
                  }});
  rows.push_back({"delivery note", "Quantity Convertions: a lot's free quantity made sale quantity",
                  {"mnu_qtyconvert"}, Asks::Window, nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // Declared outside the block because the quantities are needed after the read
                    // transaction has ended; the conversion is given the connection itself.
                    std::optional<delivery::LotQuantities> q;
                    {
                      pqxx::read_transaction tx(who.conn);
                      delivery::conversion_products(tx);
                      delivery::conversion_lots(tx, 1);
                      q = delivery::lot_quantities(tx, kOwnLot);
                    }
                    if (!q) return refused("NO LOT");
                    // Passes the split as it was read and the split wanted, with one unit moved
                    // from free to sale quantity. A lot with 10 for sale and 2 free goes to 11 and
                    // 1, and the sum stays 12. The lot must have at least one free unit.
                    return verdict(delivery::convert_lot(who.conn, kOwnLot, delivery::Split{q->a_sqty, q->a_fqty},
                                                         delivery::Split{q->a_sqty + 1, q->a_fqty - 1}));
                  }});
  rows.push_back({"delivery note", "Check D.N: a note marked checked and unmarked", {"mnu_ch_dn"}, Asks::Window,
                  nullptr, nullptr, false, [](Ctx& ctx) { return Prep{delivery_note(ctx.admin, 1).vno}; },
                  [](Ctx&, Who& who, const Prep& p) {
                    const int vno = static_cast<int>(p[0]);
                    {
                      pqxx::read_transaction tx(who.conn);
                      delivery::delivery_boys(tx);
                      delivery::notes_for_check(tx, std::nullopt, kFyStart, kFyEnd);
                    }
                    // Marked first and unmarked last, so the note ends unchecked. If the marking
                    // fails, the row stops with that outcome and does not go on to the unmarking.
                    const auto on = delivery::set_note_checked(who.conn, vno, true);
                    if (!on.ok) return verdict(on);
                    return verdict(delivery::set_note_checked(who.conn, vno, false));
                  }});
  rows.push_back({"delivery note", "Continuous - Invoice Prints: a run of credit bills and of notes", {"mminvp"},
                  Asks::Window, nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    const sale::PrinterList printers{{"lp"}, "lp"};
                    // A copy, so that the printer names set below hold for this run alone and the
                    // shared options keep theirs.
                    core::CustOptions options = core::cust_opt();
                    // The four printer options get the one name that is also in the printer list
                    // above, so whichever of them a run goes by, it finds a printer that exists.
                    // Nothing reaches it, as the documents are handed to no_printer.
                    options.cash_printer = options.cr_printer = options.dc_printer = options.db_printer = "lp";
                    const auto bills = delivery::print_run(who.conn, delivery::RunKind::CreditBills, 1, 99, "", options,
                                                           no_printer, printers, PELM_REPORTS_DIR);
                    if (!bills.outcome.ok) return verdict(bills.outcome);
                    return verdict(delivery::print_run(who.conn, delivery::RunKind::DeliveryNotes, 1, 99, "", options,
                                                       no_printer, printers, PELM_REPORTS_DIR)
                                       .outcome);
                  }});

  // ---- credit notes: returns into stock, own and agent
  struct NoteKind {
    stock_in::Trade trade;
    const char* name;
    const char* menu;
    const char* modify;
  };
  static const NoteKind kNoteKinds[] = {{stock_in::Trade::Own, "Credit Note", "mnu_cn_note", "mnu_cr_note_mod"},
                                        {stock_in::Trade::Agent, "Credit Note CA", "mnu_cr_note_ca", "mnu_CA_cr_mod"}};
  // Makes four rows for each trade. The trade is copied out of the entry so that the lambdas hold
  // a value of their own; the name and the menu items are used while the row is built.
  for (const NoteKind& k : kNoteKinds) {
    const stock_in::Trade trade = k.trade;
    rows.push_back({"credit note", std::string(k.name) + ": the lists, lines ADDED, MODIFIED and DELETED, SAVED",
                    {k.menu}, Asks::Rights, nullptr, nullptr, false, {}, [trade](Ctx& ctx, Who& who, const Prep&) {
                      {
                        pqxx::read_transaction tx(who.conn);
                        credit_notes::read_lists(tx);
                        credit_notes::customer_details(tx, kCustomer);
                        credit_notes::return_products(tx, "A", 0, trade);
                        credit_notes::saved_notes(tx, trade, kCustomer);
                      }
                      credit_notes::recover_note(who.conn, trade, who.id, 3);
                      // Two lines are added so that one can be deleted and the note still has
                      // something to save. `kept` starts with quantity 2 and is modified to 3,
                      // `gone` has quantity 1 and is removed before the head is put together.
                      const long kept = credit_notes::add_note_line(who.conn, trade, 3, who.id, 0, kCustomer,
                                                                    return_line(trade, 2));
                      const long gone = credit_notes::add_note_line(who.conn, trade, 3, who.id, 0, kCustomer,
                                                                    return_line(trade, 1));
                      credit_notes::modify_note_line(who.conn, trade, 3, who.id, kept, return_line(trade, 3));
                      credit_notes::delete_note_line(who.conn, who.id, gone);
                      credit_notes::CreditNote n;
                      n.trade = trade;
                      n.user = who.id;
                      n.customer = kCustomer;
                      n.bill_date = n.ip_date = n.due_date = kDay;
                      // The note names its lines by code. The deleted line must not be in this
                      // list, which is why both codes are kept apart from the start.
                      n.lots = {kept};
                      // The heads are totalled from a line built anew with quantity 3, not from
                      // what the database holds. It has to match the last modification of the kept
                      // line: change the quantity there and it must be changed here as well, or
                      // the totals will not fit the saved line.
                      credit_notes::total_lines(n.heads, {return_line(trade, 3)}, trade, 3);
                      ctx.guarded();  // the note's number needs the window's right
                      credit_notes::save_credit_note(who.conn, n, kFyStart, kFyEnd);
                      return done();
                    }});
    rows.push_back({"credit note", std::string(k.name) + ": a note reopened, its line MODIFIED, SAVED under a new date",
                    {k.menu, k.modify}, Asks::Rights, nullptr, nullptr, false,
                    [trade](Ctx& ctx) { return Prep{credit_note(ctx.admin, 1, trade).vno}; },
                    [trade](Ctx&, Who& who, const Prep& p) {
                      auto loaded = credit_notes::reopen_note(who.conn, trade, who.id, static_cast<int>(p[0]), 3);
                      // A note that could not be claimed may not be changed, so the row ends here
                      // and the reason held in `bar` becomes its verdict. `loaded.lines` is used
                      // after this test and not before it.
                      if (!loaded.claimed) return verdict(credit_notes::change_refusal(loaded.bar, "g1"));
                      credit_notes::modify_note_line(who.conn, trade, 3, who.id, loaded.lines.front().code,
                                                     return_line(trade, 2));
                      // Starts from the note as it was loaded, so that what is not touched below
                      // stays as saved. The bill date and `ip_date` move to the next day, the due
                      // date is left alone, and the totals are made again because the line's
                      // quantity has been set to 2.
                      credit_notes::CreditNote n = loaded.note;
                      n.bill_date = n.ip_date = kDay.addDays(1);
                      credit_notes::total_lines(n.heads, {return_line(trade, 2)}, trade, 3);
                      credit_notes::save_credit_note(who.conn, n, kFyStart, kFyEnd);
                      return done();
                    }});
    // A note barred while reopened (its month locked from another desk)
    // goes back as it was saved when its window closes.
    rows.push_back({"credit note", std::string(k.name) + ": a note reopened, its month locked meanwhile, its window "
                                                         "closed: given back",
                    {k.menu, k.modify}, Asks::Rights, nullptr, nullptr, false,
                    [trade](Ctx& ctx) { return Prep{credit_note(ctx.admin, 1, trade).vno}; },
                    [trade](Ctx& ctx, Who& who, const Prep& p) {
                      auto loaded = credit_notes::reopen_note(who.conn, trade, who.id, static_cast<int>(p[0]), 3);
                      if (!loaded.claimed) return verdict(credit_notes::change_refusal(loaded.bar, "g1"));
                      // The lock is set after the note has been claimed, as the row is about a
                      // note that was free when opened and barred later. It goes through the admin
                      // connection, apart from the clerk's own, as it would from another desk.
                      core::settings::lock_month(ctx.admin, 1, kDay.month());
                      bool back = false;
                      // The month must be unlocked whichever way the giving back ends, or the rows
                      // that follow would find it locked. An exception is caught for that purpose
                      // alone and thrown on unchanged; the ordinary way unlocks after the block.
                      // `back` is declared before the block so that it can still be read then.
                      try {
                        back = credit_notes::give_back_note(who.conn, trade, who.id, static_cast<int>(p[0]));
                      } catch (...) {
                        core::settings::unlock_month(ctx.admin, 1, kDay.month());
                        throw;
                      }
                      core::settings::unlock_month(ctx.admin, 1, kDay.month());
                      return back ? done() : refused("NOT GIVEN BACK");
                    }});
    rows.push_back({"credit note", std::string(k.name) + ": the note printed", {k.menu}, Asks::Window, nullptr, nullptr,
                    false, {}, [trade](Ctx& ctx, Who& who, const Prep&) {
                      // The key depends on the trade and has to match a name in the book, since
                      // at() throws for a name that is missing.
                      const int vno = static_cast<int>(
                          ctx.book.vno.at(trade == stock_in::Trade::Agent ? "agent credit note" : "credit note"));
                      pqxx::read_transaction tx(who.conn);
                      credit_notes::prepare_credit_note_print(tx, trade, vno, PELM_REPORTS_DIR).fetch(tx);
                      return done();
                    }});
  }

  // ---- debit notes: goods back to suppliers, own and agent stock
  struct DebitKindRow {
    debit::Trade trade;
    const char* name;
    const char* menu;
  };
  static const DebitKindRow kDebitKinds[] = {{debit::Trade::Own, "Debit Note", "mnu_dnote"},
                                             {debit::Trade::Agent, "Debit Note CA", "mnu_debit_note_CA"}};
  for (const DebitKindRow& d : kDebitKinds) {
    // Captured by reference in the lambdas, like the configuration of the sale kinds, so the
    // object debit_kind returns must outlive the rows.
    const debit::DebitKind& kind = debit::debit_kind(d.trade);
    const bool agent = d.trade == debit::Trade::Agent;
    const std::string name = d.name;
    const int debit_at = next_instance();
    rows.push_back({"debit note", name + ": the lists, a line ADDED, FILL of the non-salable stock, DIS %, a line "
                                         "DELETED, SAVED",
                    {d.menu}, Asks::Rights, nullptr, nullptr, false,
                    [agent](Ctx& ctx) {
                      // A lot of maker 3 that may no longer be sold, for FILL
                      // (own stock: status 8; agent stock: 14).
                      pqxx::work tx(ctx.system);
                      // The lot gets its code from the sequence, so it does not clash with
                      // existing stock. Status and `ca_sale` go together: 14 with 1 for agent
                      // stock, 8 with 0 for own stock, so that each kind of note finds a lot on
                      // its own side when it fills.
                      tx.exec_params("insert into inventory (code, mcode, op, p_sqty, batch, exp_dt, vdate, pur_bill_dt, "
                                     "p_rate, s_rate1, s_rate2, mrp, mrp_in, tax_rate, stk_status, ca_sale) values "
                                     "(nextval('inv_code_seq'), 5, 1, 4, 'NS', '2027-06-30', '2026-04-01', '2026-04-01', "
                                     "22, 26, 25, 35, 35, 0, $1, $2)",
                                     agent ? 14 : 8, agent ? 1 : 0);
                      // Without the commit the lot would stay invisible to the clerk, who works on
                      // another connection. The empty Prep that follows is enough, because FILL
                      // finds the lot by its maker and status and needs no number.
                      tx.commit();
                      return Prep{};
                    },
                    [&kind, agent, debit_at](Ctx& ctx, Who& who, const Prep&) {
                      const debit::NoteOwner owner{who.id, debit_at};
                      debit::NewDebitLine line = debit_line(0);
                      // debit_line describes own stock, so for an agent note the lot and rate are
                      // replaced before the line is used. The same line then serves for both adds
                      // below.
                      if (agent) {
                        line.lot = ctx.book.agent_lot;
                        line.rate = *Money::parse("12");
                      }
                      {
                        pqxx::read_transaction tx(who.conn);
                        debit::party_list(tx, kind);
                        debit::search_products(tx, kind, "A", kDay, 0);
                        debit::product_batches(tx, kind, agent ? ctx.book.agent_mcode : 3, kDay, false);
                        debit::load_unsaved_note(tx, kind, owner);
                        debit::party_debit_notes(tx, kind, kSupplier);
                      }
                      const auto added = debit::add_debit_line(who.conn, kind, owner, line);
                      if (!added.outcome.ok) return verdict(added.outcome);
                      // The same line a second time, there to be deleted later. The first line and
                      // what FILL brings in are left for the note, so the delete does not empty
                      // it.
                      const auto spare = debit::add_debit_line(who.conn, kind, owner, line);
                      if (!spare.outcome.ok) return verdict(spare.outcome);
                      // FILL comes before the discount, so that the discount is given with the
                      // filled lines already in the window. The 3 is the maker of the lot the
                      // preparation put into stock; with another maker that lot would not be
                      // looked for.
                      const auto filled = debit::fill_non_salable(who.conn, kind, owner, {3, kSupplier, 0, kDay, 1});
                      if (!filled.outcome.ok) return verdict(filled.outcome);
                      const auto disc = debit::apply_note_discount(who.conn, kind, owner, *Percent::parse("1"), 1);
                      if (!disc.outcome.ok) return verdict(disc.outcome);
                      const auto gone = debit::delete_debit_line(who.conn, kind, owner, spare.line.code);
                      if (!gone.ok) return verdict(gone);
                      // The saved number is left at its default, which makes this a new note. As
                      // with the sale invoice, the lines are not listed in the head: the save
                      // finds them by the owner.
                      debit::NoteHead h;
                      h.party = kSupplier;
                      h.note_date = kDay;
                      h.del_boy = 0;
                      ctx.guarded();  // the note's number needs the window's right
                      return verdict(debit::save_debit_note(who.conn, kind, owner, h).outcome);
                    }});
    // Agent stock ends here with its one row, so the change, delete and print rows below are made
    // for own stock alone. The use of debit_line without a change of lot further down depends on
    // this.
    if (agent) continue;  // the saved notes' operations are the same for both
    const int debit_change_at = next_instance();
    rows.push_back({"debit note", name + ": a note reopened, a line added and its old line deleted, SAVED under a new date",
                    {d.menu, debit::kModificationRight}, Asks::Rights, nullptr, nullptr, false,
                    [](Ctx& ctx) { return Prep{debit_note(ctx.admin, 1).vno}; },
                    [&kind, debit_change_at](Ctx&, Who& who, const Prep& p) {
                      const debit::NoteOwner owner{who.id, debit_change_at};
                      const auto r = debit::reopen_debit_note(who.conn, kind, owner, static_cast<int>(p[0]));
                      if (!r.outcome.ok) return verdict(r.outcome);
                      // Added under the reopened note's number, and before the old line is
                      // deleted, so that the note is not without lines in between.
                      const auto added = debit::add_debit_line(who.conn, kind, owner, debit_line(r.vno));
                      if (!added.outcome.ok) return verdict(added.outcome);
                      const auto gone = debit::delete_debit_line(who.conn, kind, owner, r.lines.front().code);
                      if (!gone.ok) return verdict(gone);
                      debit::NoteHead h;
                      h.party = r.party;
                      // The new date is counted from the note's own date and not from kDay. Party
                      // and delivery boy are taken over from the reopened note, and the two saved
                      // numbers tell the save that this is an existing note.
                      h.note_date = r.note_date.addDays(1);
                      h.del_boy = r.del_boy;
                      h.saved_vno = r.vno;
                      h.saved_no = r.note_no;
                      return verdict(debit::save_debit_note(who.conn, kind, owner, h).outcome);
                    }});
    const int debit_delete_at = next_instance();
    rows.push_back({"debit note", name + ": a note reopened and DELETED", {d.menu, debit::kModificationRight},
                    Asks::Rights, nullptr, nullptr, false, [](Ctx& ctx) { return Prep{debit_note(ctx.admin, 1).vno}; },
                    [&kind, debit_delete_at](Ctx&, Who& who, const Prep& p) {
                      // The same owner reopens and deletes: the note is first held in this clerk's
                      // name, and a refused reopening ends the row before the delete is tried.
                      const debit::NoteOwner owner{who.id, debit_delete_at};
                      const auto r = debit::reopen_debit_note(who.conn, kind, owner, static_cast<int>(p[0]));
                      if (!r.outcome.ok) return verdict(r.outcome);
                      return verdict(debit::delete_debit_note(who.conn, kind, owner, static_cast<int>(p[0])).outcome);
                    }});
    rows.push_back({"debit note", name + ": the note printed", {d.menu}, Asks::Window, nullptr, nullptr, false, {},
                    [&kind](Ctx& ctx, Who& who, const Prep&) {
                      pqxx::read_transaction tx(who.conn);
                      // The form is chosen by the kind of note and the shared options, then
                      // prepared for the book's own debit note. All of it runs in a read
                      // transaction, so printing leaves the note as it is.
                      debit::prepare_debit_note_print(tx, debit::choose_debit_print(kind, core::cust_opt()),
                                                      static_cast<int>(ctx.book.vno.at("debit note")), PELM_REPORTS_DIR);
                      return done();
                    }});
  }
  return rows;
}

}  // namespace pelm::clerks
