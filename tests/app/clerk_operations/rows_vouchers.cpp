// Vouchers: receipts, payments, contra, account credit and debit notes,
// journals, the sale voucher, the purchase-return voucher, the opening bills
// and the continuous voucher print.
#include <atomic>

#include "account_reports/ledgers/opening_bills.h"
#include "book.h"
#include "clerk_table.h"
#include "core/settings/narrations.h"
#include "vouchers/bill_lists.h"
#include "vouchers/journal/journal_ops.h"
#include "vouchers/journal/voucher_references.h"
#include "vouchers/ledger_panel.h"
#include "vouchers/purchase_return/purchase_return_ops.h"
#include "vouchers/sale_voucher/sale_voucher_ops.h"
#include "vouchers/voucher_accounts.h"
#include "vouchers/voucher_editing.h"
#include "vouchers/voucher_posting.h"
#include "vouchers/voucher_print.h"

namespace pelm::clerks {
namespace {

using vouchers::VoucherKind;

// One entry of the table that drives the loop in voucher_rows(). The lambdas there keep references
// to the entries and run after the function has returned, so the entries need static storage.
struct VoucherRow {
  VoucherKind kind;
  const char* name;
  const char* menu;
  int party, counter;
  bool settles;  // its lines settle the party's bills
};
// An account voucher kind added here gets its rows from the loop with no other change. Contra
// moves money between the bank and cash, so it has no bills to settle and is the one entry with
// false.
const VoucherRow kVouchers[] = {{VoucherKind::Receipt, "Receipt", "mmul_rv", kCustomer, kCash, true},
                                {VoucherKind::Payment, "Payment", "mmul_pv", kSupplier, kBank, true},
                                {VoucherKind::Contra, "Contra", "mmul_ce", kBank, kCash, false},
                                {VoucherKind::CreditNote, "Credit Note (account)", "mmul_cn", kCustomer, kExpense, true},
                                {VoucherKind::DebitNote, "Debit Note (account)", "mmul_dn", kSupplier, kIncome, true}};

// Builds a line on account dated kDay with the accounts of the table entry. The voucher number is
// left alone: a caller who wants the line in an existing voucher sets vno himself. The amount must
// be text that Money::parse accepts, because the result is dereferenced at once.
vouchers::VoucherLine line_of(const VoucherRow& v, const char* amount) {
  vouchers::VoucherLine l;
  l.kind = v.kind;
  l.vdate = kDay;
  l.party = v.party;
  l.counter = v.counter;
  l.ref = vouchers::RefKind::OnAccount;
  l.reference = vouchers::kOnAccountText;
  l.amount = *Money::parse(amount);
  return l;
}

// The financial year in the form redate_voucher takes it, handed over along with the new date.
const vouchers::Period kYear{kFyStart, kFyEnd};

}  // namespace

// Builds the rows without touching the database: the work sits in lambdas that run later, first
// the preparing one, if there is one, then the one that acts as the user. The loop gives two rows
// for a kind and a third for Receipt and Payment, 5 x 2 + 2 = 12, and ten more follow, 22 in all.
std::vector<Row> voucher_rows() {
  std::vector<Row> rows;
  // v must stay a reference. The lambdas capture it with [&v] and so refer to the entry in
  // kVouchers itself; a copy made for the loop would be gone by the time they run.
  for (const VoucherRow& v : kVouchers) {
    const std::string name = v.name;
    rows.push_back({"vouchers", name + ": the lists, a line on account ADDED, the bills adjusted by AUTO, the ledger "
                                       "panel",
                    {v.menu}, Asks::Window, nullptr, nullptr, false, {}, [&v](Ctx&, Who& who, const Prep&) {
                      // Declared outside the block because the list is needed after the read
                      // transaction has ended.
                      std::vector<vouchers::OpenBill> bills;
                      {
                        // A pqxx connection holds one transaction at a time. The block ends this
                        // one, which leaves the connection free for the calls below that take the
                        // connection itself.
                        pqxx::read_transaction tx(who.conn);
                        vouchers::party_accounts(tx, v.kind);
                        vouchers::counter_accounts(tx, v.kind);
                        vouchers::account_details(tx, v.party);
                        vouchers::cheque_boxes(tx, v.counter);
                        // Read before the line is added, so the list holds the bills as they stood
                        // before this row wrote anything.
                        bills = vouchers::open_bills(tx, v.kind, v.party, kDay, false);
                        vouchers::ledger_panel(tx, v.party, vouchers::LedgerBook::All, kFyStart);
                      }
                      core::settings::load_narrations(who.conn);
                      // No voucher number is set on this line; the number it was given comes back
                      // in AddedLine and is used below.
                      const auto added = vouchers::add_line(who.conn, line_of(v, "10"));
                      // The result is either a Notice or the added line. A Notice ends the row
                      // with that message as its verdict, and the same pattern serves the opening
                      // calls further down.
                      if (const auto* n = std::get_if<core::Notice>(&added)) return verdict(std::optional(*n));
                      // With no open bill there is nothing to adjust against: the step is passed
                      // over and the row still ends with done().
                      if (v.settles && !bills.empty()) {
                        // The adjusting line joins the voucher just made, so that voucher is given
                        // 10 on account and then 1 to spread over the open bills. The reference
                        // kind must change to AgainstRef, since line_of() sets OnAccount.
                        vouchers::VoucherLine base = line_of(v, "1");
                        base.vno = std::get<vouchers::AddedLine>(added).vno;
                        base.ref = vouchers::RefKind::AgainstRef;
                        const auto adjusted = vouchers::auto_adjust(who.conn, base, bills, *Money::parse("1"));
                        // The notice is optional here, and when it is empty the row goes on to
                        // done().
                        if (adjusted.notice) return verdict(adjusted.notice);
                      }
                      return done();
                    }});
    // The voucher is made beforehand on the administrator's connection, so the user needs no right
    // to create one, and a failure in the preparation is not taken for a refusal of his. Its
    // number travels to the second lambda as p[0].
    rows.push_back({"vouchers", name + ": a saved voucher opened by number, a line added, a line DELETED",
                    {v.menu, "mnu_vouc_mod"}, Asks::Rights, nullptr, nullptr, false,
                    [&v](Ctx& ctx) { return Prep{voucher(ctx.admin, static_cast<int>(v.kind), v.party, v.counter)}; },
                    [&v](Ctx&, Who& who, const Prep& p) {
                      const int vno = static_cast<int>(p[0]);
                      // Opened before the new line goes in, because the deletion below picks its
                      // line from this copy.
                      const auto opened = vouchers::open_voucher(who.conn, v.kind, vno);
                      if (const auto* n = std::get_if<core::Notice>(&opened)) return verdict(std::optional(*n));
                      vouchers::VoucherLine l = line_of(v, "5");
                      // Without the number line_of() would describe a line of no particular
                      // voucher; this puts the 5 into the prepared one.
                      l.vno = vno;
                      const auto added = vouchers::add_line(who.conn, l);
                      if (const auto* n = std::get_if<core::Notice>(&added)) return verdict(std::optional(*n));
                      // The first line of the copy read earlier is a line of the prepared voucher,
                      // not the 5 just added. front() relies on that voucher having at least one
                      // line.
                      return verdict(vouchers::delete_line(who.conn, v.kind, vno,
                                                           std::get<vouchers::SavedVoucher>(opened).lines.front().sl_no));
                    }});
    rows.push_back({"vouchers", name + ": a saved voucher re-dated", {v.menu, "mnu_vouc_mod"}, Asks::Rights, nullptr,
                    nullptr, false,
                    [&v](Ctx& ctx) { return Prep{voucher(ctx.admin, static_cast<int>(v.kind), v.party, v.counter)}; },
                    [&v](Ctx&, Who& who, const Prep& p) {
                      // Moves the voucher from kDay to two days later. The row prepares a voucher
                      // of its own, so the vouchers that other rows look up by date stay where
                      // they are.
                      return verdict(vouchers::redate_voucher(who.conn, v.kind, static_cast<int>(p[0]), kDay.addDays(2),
                                                              kYear));
                    }});
    if (v.kind != VoucherKind::Receipt && v.kind != VoucherKind::Payment) continue;  // only these print
    rows.push_back({"vouchers", name + ": the voucher printed again", {v.menu}, Asks::Window, nullptr, nullptr, false, {},
                    [&v](Ctx& ctx, Who& who, const Prep&) {
                      // The key must match the one under which the book recorded its voucher. at()
                      // throws for an unknown key, where [] would add an entry with number 0.
                      const std::string key = v.kind == VoucherKind::Receipt ? "receipt" : "payment";
                      pqxx::read_transaction tx(who.conn);
                      // The voucher printed is one the book already holds, so party and date must
                      // be those it was saved with: the table's party and kDay.
                      const auto job = vouchers::reprint_job(tx, v.kind, vouchers::rules_of(v.kind).v_type,
                                                             static_cast<int>(ctx.book.vno.at(key)), v.party, kDay,
                                                             PELM_REPORTS_DIR);
                      // An empty job means that no voucher matched, and it must be caught before
                      // the job is dereferenced below.
                      if (!job) return refused("NOTHING TO PRINT");
                      // Fetching reads the job's data through the same transaction that found the
                      // voucher, so both see one connection's state. The row goes no further than
                      // this.
                      job->job.fetch(tx);
                      return done();
                    }});
  }
  rows.push_back({"vouchers", "Cont Voucher Printing: the receipts of a customer", {"mnu_c_vprint"}, Asks::Window,
                  nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // The job is built without a transaction and reads its data in fetch(), so the
                    // transaction has to be open until that call returns.
                    pqxx::read_transaction tx(who.conn);
                    vouchers::continuous_print_job("RV", kCustomer, PELM_REPORTS_DIR).fetch(tx);
                    return done();
                  }});

  namespace jv = vouchers::journal;
  // The two lines are added by separate calls: the first opens the voucher, the second joins it by
  // number.
  rows.push_back({"vouchers", "Journal: the lists, a voucher of two lines ADDED", {"mmul_jv"}, Asks::Rights, nullptr,
                  nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    {
                      pqxx::read_transaction tx(who.conn);
                      vouchers::lists::all_accounts(tx);
                      vouchers::account_details(tx, kCustomer3);
                    }
                    jv::JournalLine l;
                    l.vdate = kDay;
                    l.side = jv::Side::Debit;
                    l.party = kCustomer3;
                    l.counter = kIncome;
                    l.counter_name = "FREIGHT COLLECTED";
                    l.kind = jv::RefKind::OnAccount;
                    l.reference = vouchers::kOnAccountText;
                    // A journal line takes its amount as text, unlike VoucherLine, whose amount is
                    // parsed to Money first.
                    l.amount = "20";
                    // Voucher number 0 stands for a voucher that does not exist yet; the number it
                    // receives comes back in first.vno.
                    const auto first = jv::add_journal_line(who.conn, 0, l, {kFyStart, kFyEnd});
                    if (!first.outcome.ok) return verdict(first.outcome);
                    // The same line is used again with the side turned, so the voucher holds 20
                    // debit and 20 credit on the same pair of accounts and balances to nothing.
                    l.side = jv::Side::Credit;
                    return verdict(jv::add_journal_line(who.conn, first.vno, l, {kFyStart, kFyEnd}).outcome);
                  }});
  rows.push_back({"vouchers", "Journal: a saved voucher opened and its line DELETED", {"mmul_jv", "mnu_vouc_mod"}, Asks::Rights, nullptr,
                  nullptr, false, [](Ctx& ctx) { return Prep{journal(ctx.admin)}; },
                  [](Ctx&, Who& who, const Prep& p) {
                    const int vno = static_cast<int>(p[0]);
                    const auto opened = jv::open_journal_voucher(who.conn, vno);
                    if (const auto* n = std::get_if<core::Notice>(&opened)) return verdict(std::optional(*n));
                    // The serial number is read from the opened voucher and not assumed, and the
                    // voucher must have a line for front() to be valid.
                    return verdict(jv::delete_journal_line(who.conn, vno, std::get<jv::JournalVoucher>(opened).lines.front().sl_no));
                  }});

  namespace sv = vouchers::sale_voucher;
  rows.push_back({"vouchers", "Sales (sale voucher): the lists, a credit memo SAVED, a pending bill kept off the list",
                  {sv::kWindowItem}, Asks::Rights, nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // Filled inside the read transaction and used after the memo is saved, hence
                    // declared out here.
                    std::vector<sv::PendingBill> pending;
                    {
                      pqxx::read_transaction tx(who.conn);
                      vouchers::lists::accounts_of_parent(tx, 24);
                      vouchers::lists::income_expense_accounts(tx);
                      vouchers::lists::credit_days(tx, kCustomer3);
                      sv::staff_list(tx, sv::Staff::Salesman);
                      // Taken before the save, so the bill switched off and on below was pending
                      // already and is not the memo this row writes.
                      pending = sv::pending_bills(tx, kCustomer3, kDay);
                    }
                    sv::SaleVoucher v;
                    v.customer = kCustomer3;
                    v.bill_date = kDay;
                    v.due_date = kDay.addDays(30);
                    // The figures are text, placed by index_of() and not by a bare position. The
                    // 2.50 of VAT in the next figure is 5 percent of this 50; figures not named
                    // here keep their default.
                    v.figures[sv::index_of(sv::Figure::SalesLow)] = "50";
                    v.figures[sv::index_of(sv::Figure::VatLow)] = "2.50";
                    const auto saved = sv::save_sale_voucher(who.conn, v, kFyStart, kFyEnd);
                    if (!saved.outcome.ok) return verdict(saved.outcome);
                    // Guards front() below. The memo is already saved at this point, so a refusal
                    // here does not undo it.
                    if (pending.empty()) return refused("NO PENDING BILL");
                    const auto off = sv::set_listed(who.conn, pending.front().code, false);
                    if (!off.ok) return verdict(off);
                    // Lists the same bill again, so a completed run leaves it listed and the row
                    // can be run for the next user.
                    return verdict(sv::set_listed(who.conn, pending.front().code, true));
                  }});

  namespace pr = vouchers::purchase_return;
  rows.push_back({"vouchers", "Debit Note Vat (purchase return): a note SAVED", {pr::kWindowItem}, Asks::Rights, nullptr,
                  nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    pr::ReturnNote n;
                    n.date = kDay;
                    n.supplier = kSupplier2;
                    n.kind = pr::RefKind::OnAccount;
                    n.reference = vouchers::kOnAccountText;
                    // One box is enough for a note; the other amounts keep their default.
                    n.amounts[pr::index_of(pr::Box::Exempt)] = "12";
                    n.note_no = "PRV-2";
                    return verdict(pr::save_purchase_return(who.conn, n, kFyStart, kFyEnd).outcome);
                  }});
  rows.push_back({"vouchers", "Debit Note Vat (purchase return): a saved note recalled, changed and SAVED",
                  {pr::kWindowItem, "mnu_vouc_mod"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) { return Prep{purchase_return_voucher(ctx.admin)}; },
                  [](Ctx&, Who& who, const Prep& p) {
                    const auto opened = pr::open_purchase_return(who.conn, static_cast<int>(p[0]));
                    if (const auto* n = std::get_if<core::Notice>(&opened)) return verdict(std::optional(*n));
                    // A full copy of the opened note goes back to the save, so whatever identifies
                    // it and the boxes not touched here are kept. The variant is const, which is
                    // why the note is copied before it is changed.
                    pr::ReturnNote n = std::get<pr::ReturnNote>(opened);
                    n.amounts[pr::index_of(pr::Box::PurLow)] = "44";
                    return verdict(pr::save_purchase_return(who.conn, n, kFyStart, kFyEnd).outcome);
                  }});
  rows.push_back({"vouchers", "Debit Note Vat (purchase return): a saved note DELETED", {pr::kWindowItem, "mnu_vouc_mod"}, Asks::Rights,
                  nullptr, nullptr, false, [](Ctx& ctx) { return Prep{purchase_return_voucher(ctx.admin)}; },
                  [](Ctx&, Who& who, const Prep& p) {
                    // Deletes by the number of the note prepared for this run, so no other row
                    // loses a note it relies on.
                    return verdict(pr::delete_purchase_return(who.conn, static_cast<int>(p[0])));
                  }});

  // One counter for the three opening-bill rows, so that repeated runs never reuse a bill number.
  // It is raised before use: the first run takes 2, as in OB-A2, and a following MODIFIED run gets
  // OB-M3. Being static, it outlives this function and needs no capture in the lambdas.
  static std::atomic<int> bills{1};
  rows.push_back({"vouchers", "Bill to Bill Op Bal: an opening bill ADDED", {"mnu_bill_op_bal"}, Asks::Rights, nullptr,
                  nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    {
                      pqxx::read_transaction tx(who.conn);
                      ledgers::list_opening_bills(tx, kCustomer3, kFyStart);
                    }
                    ledgers::OpeningBill b;
                    b.account = kCustomer3;
                    b.bill_no = QString("OB-A%1").arg(++bills);
                    b.bill_dt = QDate(2026, 3, 10);
                    b.due_dt = QDate(2026, 4, 10);
                    // Only the debit amount is set, so the bill opens as 120 owed by the customer.
                    b.dr_bill = *Money::parse("120");
                    b.kind = "SR";
                    return verdict(ledgers::add_opening_bill(who.conn, b, kFyStart).outcome);
                  }});
  rows.push_back({"vouchers", "Bill to Bill Op Bal: an opening bill MODIFIED", {"mnu_bill_op_bal"}, Asks::Rights, nullptr,
                  nullptr, false,
                  [](Ctx& ctx) { return Prep{opening_bill(ctx.admin, "OB-M" + std::to_string(++bills))}; },
                  [](Ctx&, Who& who, const Prep& p) {
                    // An optional, because the bill may not be found; it is declared outside the
                    // block to outlast the read transaction.
                    std::optional<ledgers::OpeningBillRow> row;
                    {
                      pqxx::read_transaction tx(who.conn);
                      row = ledgers::read_opening_bill(tx, p[0]);
                      ledgers::opening_bill_adjustments(tx, p[0]);
                    }
                    if (!row) return refused("NO BILL");
                    // The bill number, both dates and the type come from the row just read, so the
                    // change lies in the amount, now 310. The values are given by position and
                    // must follow the order of the members in OpeningBill.
                    ledgers::OpeningBill b{kCustomer3, row->bill_no, row->bill_dt, row->due_dt, *Money::parse("310"), {},
                                           row->v_type};
                    return verdict(ledgers::modify_opening_bill(who.conn, p[0], b, kFyStart));
                  }});
  // The bill is made for this run alone, under its own OB-D number, so the deletion takes nothing
  // that the ADDED and MODIFIED rows work with.
  rows.push_back({"vouchers", "Bill to Bill Op Bal: an opening bill DELETED", {"mnu_bill_op_bal"}, Asks::Rights, nullptr,
                  nullptr, false,
                  [](Ctx& ctx) { return Prep{opening_bill(ctx.admin, "OB-D" + std::to_string(++bills))}; },
                  [](Ctx&, Who& who, const Prep& p) { return verdict(ledgers::delete_opening_bill(who.conn, p[0])); }});
  return rows;
}

}  // namespace pelm::clerks
