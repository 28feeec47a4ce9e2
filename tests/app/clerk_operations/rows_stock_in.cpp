// Stock coming in: purchase bills of the own and the agent trade with the
// returns netted on them, opening stock of both trades, the supplier bill
// import and the purchases waiting for their accounts.
#include <atomic>

#include "book.h"
#include "clerk_table.h"
#include "opening_stock/opening_batches.h"
#include "purchase/aiocd_import.h"
#include "purchase/pur_unacc.h"
#include "purchase/purchase_lines.h"
#include "purchase/purchase_lists.h"
#include "purchase/purchase_print.h"
#include "purchase/purchase_reopen.h"
#include "stock_in/stock_in_pick.h"

namespace pelm::clerks {
namespace {

using stock_in::Trade;

// Makes a bill number not yet given out in this process by adding a running number to the base.
// The counter is shared by all bases, so PW-1 may be followed by PB-2 and not PB-1.
std::string fresh_bill(const char* base) {
  static std::atomic<int> n{0};
  return std::string(base) + "-" + std::to_string(++n);
}

// Builds a lot of product 2 with fixed prices; the caller chooses the batch and the quantity. The
// trade decides two fields: agent lots get 12.5 per cent tax and stock status 13, own lots 5 per
// cent and status 1. The parsed amounts are dereferenced unchecked, so the literals must stay
// valid numbers.
purchase::PurchaseLine lot_line(Trade trade, const std::string& batch, std::int64_t qty) {
  purchase::PurchaseLine l;
  l.mcode = 2;
  l.batch = batch;
  l.expiry = QDate(2028, 1, 1);
  l.qty = qty;
  l.rate = *Money::parse("10");
  l.s_rate1 = *Money::parse("12");
  l.s_rate2 = *Money::parse("11.40");
  l.mrp = l.mrp_in = *Money::parse("15");
  l.tax_rate = *Percent::parse(trade == Trade::Agent ? "12.5" : "5");
  l.stock_status = trade == Trade::Agent ? 13 : 1;
  l.rack = 1;
  return l;
}

// Turns a refusal thrown by the document code into a verdict, so that it is reported like one that
// was returned.
Verdict refused_line(const document::LineRefused& e) { return refused(e.text()); }

}  // namespace

// Builds the rows from two small tables, so that both trades run the same steps under their own
// menu items, and then adds the import and the waiting list. Refusals, whether returned or thrown
// as the refusal types caught here, become verdicts; other exceptions leave the row.
std::vector<Row> stock_in_rows() {
  std::vector<Row> rows;
  struct Kind {
    Trade trade;
    const char* name;
    const char* menu;
    const char* modify;
  };
  // Adding an entry here adds three rows to the result: a new bill, a reopened one and a printed
  // one.
  static const Kind kKinds[] = {{Trade::Own, "Purchase Invoice", "mnu_pur", "mnu_pur_mod"},
                                {Trade::Agent, "Purchase CA", "mnu_purCA", "mnu_CA_pur_mod"}};
  for (const Kind& k : kKinds) {
    // The lambdas run after this loop has ended, so they capture this copy of the trade by value
    // and hold no reference to the loop's variables.
    const Trade trade = k.trade;
    rows.push_back({"purchase", std::string(k.name) + ": the lists, lots ADDED, MODIFIED and DELETED, the bill SAVED "
                                                      "with a return netted on it",
                    {k.menu}, Asks::Window, nullptr, nullptr, false, {}, [trade](Ctx&, Who& who, const Prep&) {
                      {
                        // The inner block ends the read transaction before the first write. The
                        // calls further down take the connection itself, and pqxx allows one open
                        // transaction on it at a time.
                        pqxx::read_transaction tx(who.conn);
                        purchase::purchase_lists(tx);
                        stock_in::search_products(tx, "A", 0, trade);
                        stock_in::earlier_lots(tx, 2, trade);
                        stock_in::purchase_history(tx, 2, trade);
                        purchase::unsaved_lots(tx, trade, who.id);
                      }
                      // The same string serves as bill number and as batch, so the lots of one run
                      // do not share a batch with those of another.
                      const std::string bill_no = fresh_bill("PW");
                      const purchase::LotHeader header{kSupplier, bill_no, kDay, kDay, 0};
                      // Two lots are entered: kept starts with 20 and is changed to 30, gone has 5
                      // and is deleted again. The returned codes are what the later calls use to
                      // find them.
                      const long kept = purchase::add_purchase_line(who.conn, trade, who.id, header, lot_line(trade, bill_no, 20));
                      const long gone = purchase::add_purchase_line(who.conn, trade, who.id, header, lot_line(trade, bill_no, 5));
                      purchase::modify_purchase_line(who.conn, trade, who.id, kept, lot_line(trade, bill_no, 30));
                      purchase::delete_purchase_line(who.conn, gone);
                      purchase::PurchaseBill b;
                      b.kind = trade;
                      b.user = who.id;
                      b.supplier = kSupplier;
                      b.bill_no = bill_no;
                      b.bill_date = b.ip_date = kDay;
                      b.due_date = kDay.addDays(30);
                      // Only the lot still standing is listed; the code in gone was deleted above
                      // and must not be named in the bill.
                      b.lots = {kept};
                      // The amounts follow from the lot as modified: 30 at a rate of 10 makes 300,
                      // and 5 per cent of that is the 15 on the next line. A change to the
                      // quantity or rate above has to be carried over here.
                      b.heads[purchase::Head::Pur4] = *Money::parse("300");
                      b.heads[purchase::Head::Vat4] = *Money::parse("15");
                      b.returns[purchase::ReturnHead::Prtn4] = *Money::parse("10");
                      // The note number is derived from the bill number, for instance RPW-1 for
                      // PW-1, so it is as new as the bill.
                      b.returns.note_no = "R" + bill_no;
                      // b.vno is not set in this row, unlike the reopening row below, which fills
                      // in the number of the bill it opened.
                      purchase::save_purchase(who.conn, b, kFyStart, kFyEnd);
                      return done();
                    }});
    // The setup saves a bill as user 1 and passes its number on as p[0], so each run reopens a
    // bill of its own and not one that other rows read.
    rows.push_back({"purchase", std::string(k.name) + ": PREVIOUS BILLS, a bill reopened, its lot MODIFIED, SAVED under a new I/P date",
                    {k.menu, k.modify}, Asks::Rights, nullptr, nullptr, false,
                    [trade](Ctx& ctx) { return Prep{purchase_bill(ctx.admin, 1, trade, true, fresh_bill("PB")).vno}; },
                    [trade](Ctx&, Who& who, const Prep& p) {
                      const int vno = static_cast<int>(p[0]);
                      {
                        pqxx::read_transaction tx(who.conn);
                        purchase::previous_bills(tx, trade, kSupplier);
                      }
                      // Reopening can be turned down in two ways, by a mode other than Modify or
                      // by a thrown LineRefused. Both end the row as a refusal before anything is
                      // changed.
                      try {
                        if (purchase::open_saved_bill(who.conn, trade, who.id, vno) != purchase::OpenMode::Modify)
                          return refused("OPENED FOR VIEWING ONLY");
                      } catch (const document::LineRefused& e) {
                        return refused_line(e);
                      }
                      purchase::PurchaseBill b;
                      {
                        // The bill is put together again from what is stored, its lots and its
                        // postings, after open_saved_bill has allowed the change. Both reads share
                        // one transaction, closed before the writes.
                        pqxx::read_transaction tx(who.conn);
                        const auto lots = purchase::bill_lots(tx, trade, vno);
                        const auto posted = purchase::bill_postings(tx, trade, vno, kSupplier);
                        b.kind = trade;
                        b.vno = vno;
                        b.user = who.id;
                        b.supplier = kSupplier;
                        b.bill_no = lots.front().bill_no;
                        b.bill_date = posted.bill_date;
                        // The I/P date is moved one day on, so 5 March would become 6 March, while
                        // the bill date and due date stay as posted.
                        b.ip_date = posted.ip_date.addDays(1);
                        b.due_date = posted.due_date;
                        b.heads = posted.heads;
                        b.head_codes = posted.head_codes;
                        b.returns = posted.returns;
                        for (const auto& l : lots) b.lots.push_back(l.code);
                      }
                      purchase::PurchaseLine changed;
                      {
                        pqxx::read_transaction tx(who.conn);
                        // The first lot's line is copied out of the temporary list, so it remains
                        // valid once the list and the transaction are gone.
                        changed = purchase::bill_lots(tx, trade, vno).front().line;
                      }
                      // One more than the stored quantity, 20 becoming 21 for example, makes sure
                      // that the modification differs from what is there.
                      changed.qty += 1;
                      purchase::modify_purchase_line(who.conn, trade, who.id, b.lots.front(), changed);
                      purchase::save_purchase(who.conn, b, kFyStart, kFyEnd);
                      return done();
                    }});
    rows.push_back({"purchase", std::string(k.name) + ": the last bill printed", {k.menu}, Asks::Window, nullptr,
                    nullptr, false, {}, [trade](Ctx& ctx, Who& who, const Prep&) {
                      // The number comes from the shared book, under a key chosen by trade. at()
                      // throws if the book has no such entry, so a wrong key shows up at once.
                      const int vno =
                          static_cast<int>(ctx.book.vno.at(trade == Trade::Agent ? "agent purchase" : "purchase"));
                      pqxx::read_transaction tx(who.conn);
                      purchase::purchase_bill_supplier(tx, vno);
                      // The prepared print is fetched within the same transaction, and the row
                      // ends there. The data is dropped; success means that preparing and fetching
                      // did not throw.
                      purchase::prepare_purchase_print(tx, vno, false, PELM_REPORTS_DIR).fetch(tx);
                      return done();
                    }});
  }

  struct Opening {
    Trade trade;
    const char* name;
    const char* menu;
  };
  // Each entry makes one row, which names both its own menu item and the right item the two trades
  // share.
  static const Opening kOpenings[] = {{Trade::Own, "Opening Stock", "mnu_openeing"},
                                      {Trade::Agent, "Opening Stock CA", "mnu_opstk_CA"}};
  for (const Opening& o : kOpenings) {
    const Trade trade = o.trade;
    rows.push_back({"opening stock", std::string(o.name) + ": the lists, a batch ADDED, MODIFIED and DELETED",
                    {o.menu, opening_stock::kRightItem}, Asks::Rights, nullptr, nullptr, false, {},
                    [trade](Ctx&, Who& who, const Prep&) {
                      {
                        // These lists are read in a block of their own, so that the transaction is
                        // over before the batch is added on the same connection.
                        pqxx::read_transaction tx(who.conn);
                        opening_stock::opening_lists(tx);
                        opening_stock::recall_opening_batches(tx, trade, 5);
                        stock_in::mrp_list(tx, 5, trade);
                      }
                      const auto added = opening_stock::add_opening_batch(who.conn, trade, opening_batch_of(trade), who.id);
                      if (!added.ok) return verdict(added.notice);
                      const long code = added.code;
                      opening_stock::StoredBatch stored;
                      {
                        pqxx::read_transaction tx(who.conn);
                        // The new batch is looked up by its code in the list for product 5, which
                        // also proves that it is listed. Working from the stored copy keeps its
                        // other fields as the database returned them.
                        for (const auto& b : opening_stock::recall_opening_batches(tx, trade, 5))
                          if (b.code == code) stored = b;
                      }
                      // A code of 0 means that the loop copied nothing; without this test the row
                      // would go on to modify from an empty batch.
                      if (stored.code == 0) return refused("THE BATCH IS NOT LISTED");
                      opening_stock::OpeningBatch changed = stored.batch;
                      changed.qty += 1;
                      const auto modified = opening_stock::modify_opening_batch(who.conn, trade, code, changed, who.id);
                      if (!modified.ok) return verdict(modified.notice);
                      // The batch is deleted under the code it was added with, so a run that gets
                      // through takes its own batch away again.
                      const auto deleted = opening_stock::delete_opening_batch(who.conn, code);
                      return deleted.ok ? done() : verdict(deleted.notice);
                    }});
  }

  rows.push_back({"purchase", "AIOCD Import: a supplier's bill file taken in as a purchase", {"ocd_imp"}, Asks::Window,
                  nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    const auto bill = purchase::read_aiocd_file(QString(PELM_AIOCD_FIXTURES) + "/aiocd_bill.csv");
                    purchase::ImportRequest r;
                    r.supplier = kSupplier2;
                    // The number in the file gets a running suffix, so the same fixture can be
                    // imported again without repeating a bill number.
                    r.bill_no = fresh_bill(bill.bill_no.c_str());
                    r.bill_date = kDay;
                    r.ip_date = kDay;
                    r.user = who.id;
                    r.fy_start = kFyStart;
                    r.fy_end = kFyEnd;
                    int mcode = 0;
                    // The file's lines are spread over products 1 to 6 in turn: the first line
                    // gets 1, the sixth 6 and the seventh 1 again. The remainder is taken before 1
                    // is added, so 0 is not used.
                    for (const auto& l : bill.lines) r.lines.push_back({l, mcode++ % 6 + 1});
                    {
                      pqxx::read_transaction tx(who.conn);
                      purchase::import_products(tx);
                      purchase::products_by_upc(tx);
                    }
                    try {
                      // The supplier's codes are learnt before the import, and a refusal at this
                      // step is returned, which leaves the bill unimported. The import itself
                      // refuses by throwing, so the row handles both forms.
                      if (auto refusal = purchase::learn_supplier_codes(who.conn, r)) return verdict(refusal->notice);
                      purchase::import_supplier_bill(who.conn, r);
                    } catch (const purchase::ImportRefused& e) {
                      return verdict(std::optional<core::Notice>(e.refusal.notice));
                    }
                    return done();
                  }});
  rows.push_back({"purchase", "Purchases to be Accounted: the list", {"mnu_pa"}, Asks::Window, nullptr, nullptr, false,
                  {}, [](Ctx&, Who& who, const Prep&) {
                    // The list is read and dropped, so this row succeeds whenever the query does
                    // not throw, even if no purchase is waiting.
                    pqxx::read_transaction tx(who.conn);
                    purchase::pending_purchases(tx);
                    return done();
                  }});
  return rows;
}

}  // namespace pelm::clerks
