// Buying in the month: purchases of own and agent stock from two suppliers,
// their heads typed from the supplier's bill, now and then with returns
// netted on them and in the "No Accounts" book; purchases reopened, a line
// and the heads changed, the returns changed, or moved into the other book
// (the ones a payment settles first); debit notes of stock sent back; and
// opening stock.
#include "books/month.h"
#include "debit_notes/debit_saving.h"
#include "document/line_store.h"
#include "opening_stock/opening_batches.h"
#include "platform/db/db_error.h"
#include "purchase/purchase_reopen.h"

namespace pelm::books {

namespace {


using purchase::Head;
using purchase::PurchaseKind;
using purchase::ReturnHead;

Percent tax_of(PurchaseKind kind) { return *Percent::parse(kind == PurchaseKind::Agent ? "4" : "5"); }

purchase::PurchaseLine purchase_line(PurchaseKind kind, const std::string& batch, long qty) {
  purchase::PurchaseLine l;
  l.mcode = 7;
  l.batch = batch;
  l.expiry = QDate(2028, 6, 1);
  l.qty = qty;
  l.rate = Money::from_rupees(8);
  l.s_rate1 = Money::from_rupees(10);
  l.s_rate2 = *Money::parse("9.50");
  l.mrp = l.mrp_in = Money::from_rupees(14);
  l.tax_rate = l.ptax = tax_of(kind);
  l.tax_type = 1;
  l.stock_status = kind == PurchaseKind::Agent ? 13 : 1;
  return l;
}

// The heads as the clerk types them from the supplier's bill: the lines'
// value in the low class, its VAT, and the round-off to the rupee.
void type_heads(purchase::PurchaseBill& b, long qty) {
  const Money value = Money::from_rupees(8).times(qty);
  b.heads[Head::Pur4] = value;
  b.heads[Head::Vat4] = value.percent(tax_of(b.kind), 2);
  const Money total = b.heads[Head::Pur4] + b.heads[Head::Vat4];
  b.heads[Head::Round] = total.rounded(0) - total;
}

// Returns netted on the bill: goods worth up to half its value sent back.
void type_returns(purchase::PurchaseBill& b, Money amount, int step) {
  b.returns[ReturnHead::Prtn4] = amount;
  b.returns[ReturnHead::Vrtn4] = amount.percent(tax_of(b.kind), 2);
  b.returns.note_no = "R" + std::to_string(step);
}

std::string db_text(const std::exception& e) {
  if (const auto* d = dynamic_cast<const db::DbError*>(&e)) return d->user_text();
  if (const auto* r = dynamic_cast<const document::LineRefused*>(&e)) return r->text();
  return e.what();
}

}  // namespace

std::optional<Money> Month::payable_in_file(int vno) {
  const auto r =
      read_params("select (cr_amt - dr_amt)::text from outstandings where vno = $1 and adj_no = 0 and v_type = 'PR'", vno);
  if (r.empty()) return std::nullopt;
  return money_of(r[0][0].as<std::string>());
}

// What vouchers and journals paid against purchase `vno`.
Money Month::paid_against(int vno) {
  return money_of(read_params("select coalesce(sum(s.ori_dr_amt - s.ori_cr_amt), 0)::text from outstandings s join "
                              "outstandings i on i.adj_no = 0 and i.vno = $1 and i.v_type = 'PR' and (s.adj_code = "
                              "i.code or (s.adj_code = 0 and s.adj_no = i.vno)) where s.adj_no <> 0 and "
                              "s.credit_taken = 0",
                              vno)[0][0]
                      .as<std::string>());
}

// After a save that said it saved purchase `vno`: the supplier's open item is
// its TOTAL less the returns and what was paid against it, in its book; its
// lots are saved in that book, of that supplier.
void Month::expect_saved_purchase(int vno, const purchase::PurchaseBill& b) {
  const Money want = purchase::purchase_total(b.heads, b.kind) - purchase::returns_total(b.returns) - paid_against(vno);
  const auto item = read_params("select (cr_amt - dr_amt)::text, unact, party_act from outstandings where vno = $1 and "
                                "adj_no = 0 and v_type = 'PR'",
                                vno);
  if (item.size() != 1 || money_of(item[0][0].as<std::string>()) != want ||
      (item[0][1].as<int>() == 1) != b.no_accounts || item[0][2].as<int>() != b.supplier)
    fail("the save of purchase VNO " + std::to_string(vno) + " said it billed " +
         purchase::purchase_total(b.heads, b.kind).to_string(2) + " less returns " +
         purchase::returns_total(b.returns).to_string(2) + " and " + paid_against(vno).to_string(2) + " paid, " +
         (b.no_accounts ? "in \"No Accounts\"" : "in the accounts") + "; its open item: " +
         (item.empty() ? std::string("none")
                       : item[0][0].as<std::string>() + (item[0][1].as<int>() == 1 ? " in \"No Accounts\"" : "")));
  const auto lots = read_params("select count(*), count(*) filter (where unsaved = 0 and modify = 0 and un_act = $2 and "
                                "supcode = $3) from inventory where vno = $1 and op = 2",
                                vno, b.no_accounts ? 1 : 0, b.supplier);
  if (lots[0][0].as<long>() != static_cast<long>(b.lots.size()) || lots[0][1].as<long>() != lots[0][0].as<long>())
    fail("purchase VNO " + std::to_string(vno) + " said saved with " + std::to_string(b.lots.size()) + " lots; " +
         lots[0][0].as<std::string>() + " carry its VNO, " + lots[0][1].as<std::string>() + " saved in its book");
  payable_[vno] = want;
}

void Month::purchase(int c) {
  purchase::PurchaseBill b;
  b.kind = chance(25) ? PurchaseKind::Agent : PurchaseKind::Own;
  b.user = user(c);
  b.supplier = supplier();
  b.bill_no = "S" + std::to_string(step_);
  b.bill_date = b.ip_date = day();
  b.due_date = b.bill_date.addDays(30);
  b.no_accounts = chance(15);
  const int lines = 1 + pick(2);
  long qty = 0;
  for (int i = 0; i < lines; ++i) {
    const long n = 5 + pick(46);
    qty += n;
    try {
      b.lots.push_back(purchase::add_purchase_line(clerk(c), b.kind, b.user, {b.supplier, "", b.bill_date, b.ip_date, 0},
                                                   purchase_line(b.kind, b.bill_no + "-" + std::to_string(i), n)));
    } catch (const std::exception& e) {
      return fail("a purchase line was refused: " + db_text(e));
    }
  }
  type_heads(b, qty);
  if (chance(20)) type_returns(b, Money::from_rupees(1 + pick(static_cast<int>(qty * 4))), step_);
  say("clerk " + std::to_string(c) + " saves " + (b.kind == PurchaseKind::Agent ? "an agent" : "an own") +
      " purchase " + b.bill_no + " of " + std::to_string(qty) + " x 8.00 from " + std::to_string(b.supplier) +
      " dated " + q(b.bill_date.toString("dd/MM")) + ", total " + purchase::purchase_total(b.heads, b.kind).to_string(2) +
      (b.returns[ReturnHead::Prtn4] > Money{} ? ", returns " + purchase::returns_total(b.returns).to_string(2) : "") +
      (b.no_accounts ? ", \"No Accounts\"" : ""));
  const std::string before = snapshot();
  try {
    const purchase::SavedPurchase saved = purchase::save_purchase(clerk(c), b, kFyStart, kFyEnd);
    say("saved VNO " + std::to_string(saved.vno));
    purchases_[saved.vno] = {b.kind, b.supplier};
    expect_saved_purchase(saved.vno, b);
  } catch (const std::exception& e) {
    say("refused: " + db_text(e));
    expect_untouched(before, "purchase");
    for (const long lot : b.lots) purchase::delete_purchase_line(clerk(c), lot);
  }
}

// A purchase reopened by the accountant (the sales clerk, without the right,
// is refused): "No Accounts" ticked or unticked, a line and the heads
// changed, or the returns typed or cleared; the ones a payment settles
// first. A save refused is put back as it was and saved so: a reopened
// purchase cannot be left.
void Month::reopen_purchase() {
  bool wrong = false;
  const int c = accounts_clerk_or_not(wrong);
  if (purchases_.empty()) return purchase(wrong ? 0 : c);
  std::vector<int> all, paid;
  for (const auto& [vno, p] : purchases_) {
    all.push_back(vno);
    if (paid_against(vno) > Money{}) paid.push_back(vno);
  }
  const int vno = !paid.empty() && chance(60) ? paid[pick(static_cast<int>(paid.size()))]
                                              : all[pick(static_cast<int>(all.size()))];
  const Purchase p = purchases_[vno];
  const std::string untouched = snapshot();
  purchase::OpenMode mode;
  try {
    mode = purchase::open_saved_bill(clerk(c), p.kind, user(c), vno);
  } catch (const std::exception& e) {
    say("clerk " + std::to_string(c) + " cannot reopen purchase VNO " + std::to_string(vno) + ": " + db_text(e));
    if (db_text(e).empty()) fail("the refusal said nothing");
    return expect_untouched(untouched, "reopening");
  }
  if (wrong) return fail("clerk 1, without the right to change purchases, reopened purchase VNO " + std::to_string(vno));
  if (mode == purchase::OpenMode::View) return say("purchase VNO " + std::to_string(vno) + " opens for viewing only");

  // The bill as the window holds it: its lots and its postings.
  purchase::PurchaseBill loaded;
  std::vector<purchase::BillLot> lots;
  {
    pqxx::read_transaction tx(*watcher_);
    lots = purchase::bill_lots(tx, p.kind, vno);
    const purchase::BillPostings posted = purchase::bill_postings(tx, p.kind, vno, p.supplier);
    loaded.kind = p.kind;
    loaded.vno = vno;
    loaded.user = user(c);
    loaded.supplier = p.supplier;
    loaded.bill_no = lots.empty() ? "S" : lots.front().bill_no;
    loaded.bill_date = posted.has_header ? posted.bill_date : lots.front().bill_date;
    loaded.ip_date = posted.has_header ? posted.ip_date : lots.front().ip_date;
    loaded.due_date = posted.has_header ? posted.due_date : loaded.bill_date.addDays(30);
    // The window shows a "-" of the rows as an empty box.
    loaded.lr_no = posted.lr_no == "-" ? "" : posted.lr_no;
    loaded.lr_date = posted.lr_date;
    loaded.narration = posted.narration == "-" ? "" : posted.narration;
    loaded.no_accounts = posted.has_header ? posted.no_accounts : lots.front().lot["un_act"].as<int>() == 1;
    loaded.heads = posted.heads;
    loaded.head_codes = posted.head_codes;
    loaded.returns = posted.returns;
    for (const auto& l : lots) loaded.lots.push_back(l.code);
  }
  if (lots.empty()) return fail("purchase VNO " + std::to_string(vno) + " reopened with no lots");
  purchase::PurchaseBill b = loaded;
  std::string done = "clerk " + std::to_string(c) + " reopens purchase VNO " + std::to_string(vno) + " of " +
                     std::to_string(p.supplier) + (loaded.no_accounts ? " (\"No Accounts\")" : "") + " (paid " +
                     paid_against(vno).to_string(2) + ")";
  int action = pick(10) < 4 ? 0 : pick(2) + 1;
  if (action == 0 && avoid(kAvoidPaidBillMoved) && paid_against(vno) > Money{}) action = 2;
  std::optional<long> changed_qty;
  if (action == 0) {
    b.no_accounts = !b.no_accounts;
    done += b.no_accounts ? ", ticks \"No Accounts\"" : ", unticks \"No Accounts\"";
  } else if (action == 1) {
    // A line's quantity and the heads with it.
    const long n = 5 + pick(46);
    try {
      purchase::modify_purchase_line(clerk(c), p.kind, user(c), lots.front().code,
                                     purchase_line(p.kind, lots.front().line.batch, n));
      changed_qty = n;
    } catch (const std::exception& e) {
      say("the line kept: " + db_text(e));
    }
    long qty = changed_qty.value_or(lots.front().line.qty);
    for (std::size_t i = 1; i < lots.size(); ++i) qty += lots[i].line.qty;
    type_heads(b, qty);
    done += ", its first line to " + std::to_string(n) + ", total " +
            purchase::purchase_total(b.heads, b.kind).to_string(2);
  } else {
    if (b.returns[ReturnHead::Prtn4] > Money{}) {
      const auto codes = b.returns.codes;
      b.returns = {};
      b.returns.codes = codes;
      done += ", clears its returns";
    } else {
      type_returns(b, Money::from_rupees(1 + pick(100)), step_);
      done += ", nets returns of " + purchase::returns_total(b.returns).to_string(2);
    }
  }
  say(done);
  const std::string before = snapshot();
  try {
    purchase::save_purchase(clerk(c), b, kFyStart, kFyEnd);
    say("saved");
    expect_saved_purchase(vno, b);
    return;
  } catch (const std::exception& e) {
    say("refused: " + db_text(e));
    expect_untouched(before, "purchase");
  }
  // Put back as it was and saved so.
  try {
    if (changed_qty)
      purchase::modify_purchase_line(clerk(c), p.kind, user(c), lots.front().code, lots.front().line);
    purchase::save_purchase(clerk(c), loaded, kFyStart, kFyEnd);
    say("put back and saved as it was");
    expect_saved_purchase(vno, loaded);
  } catch (const std::exception& e) {
    fail("purchase VNO " + std::to_string(vno) + " could not be saved back as it was: " + db_text(e));
  }
}

// A debit note: stock of the distributor's own or the agent's lot sent back
// to a supplier. It posts nothing; its line's stock goes out.
void Month::debit_note(int c) {
  const debit::Trade trade = chance(25) ? debit::Trade::Agent : debit::Trade::Own;
  const debit::DebitKind& kind = debit::debit_kind(trade);
  const debit::NoteOwner o{user(c), owner(c).instance};
  debit::NewDebitLine l;
  l.party = supplier();
  l.note_date = day();
  l.tax_type = 1;
  l.rate = Money::from_rupees(8);
  l.sqty = 1 + pick(5);
  // A lot of the trade received by then, with stock to send back.
  const auto lots = read_params("select code from inventory where ca_sale = $1 and op in (1, 2) and unsaved = 0 and "
                                "a_sqty >= 10 and vdate <= $2::date order by code",
                                trade == debit::Trade::Agent ? 1 : 0, iso(l.note_date));
  if (lots.empty()) return purchase(c == 1 ? 0 : c);
  l.lot = lots[pick(static_cast<int>(lots.size()))][0].as<int>();
  say("clerk " + std::to_string(c) + " sends " + std::to_string(l.sqty) + " units of lot " + std::to_string(l.lot) +
      " back to " + std::to_string(l.party) + " on a debit note dated " + q(l.note_date.toString("dd/MM")));
  const debit::AddedLine added = debit::add_debit_line(clerk(c), kind, o, l);
  if (!added.outcome.ok) return say("line refused: " + q(added.outcome.notice->text));
  debit::NoteHead head;
  head.party = l.party;
  head.note_date = l.note_date;
  head.del_boy = 0;
  const std::string before = snapshot();
  const debit::SavedNote saved = debit::save_debit_note(clerk(c), kind, o, head);
  if (!saved.outcome.ok) {
    say("refused: " + q(saved.outcome.notice->text));
    expect_untouched(before, "debit note");
    debit::delete_debit_line(clerk(c), kind, o, added.line.code);
    return;
  }
  say("saved VNO " + std::to_string(saved.vno) + " no. " + std::to_string(saved.note_no));
  const auto r = read_params("select count(*) filter (where op = 4 and unsaved = 0 and cuscode = $2 and sqty = $3), "
                             "(select count(*) from daybok where vno = $1) from bills where vno = $1",
                             saved.vno, l.party, l.sqty);
  if (r[0][0].as<long>() != 1 || r[0][1].as<long>() != 0)
    fail("the debit note said saved with its one line; " + r[0][0].as<std::string>() + " lines are its own and it has " +
         r[0][1].as<std::string>() + " day-book rows");
}

// Opening stock: a batch of own or agent stock, stored at once. The
// accountant, without the right, is refused.
void Month::opening_stock() {
  bool wrong = false;
  const int c = sales_clerk_or_not(wrong);
  const auto kind = chance(30) ? opening_stock::StockKind::Agent : opening_stock::StockKind::Own;
  opening_stock::OpeningBatch b;
  b.mcode = 7;
  b.vdate = kFyStart;
  b.expiry = QDate(2028, 6, 1);
  b.batch = "O" + QString::number(step_);
  b.qty = 20 + pick(181);
  b.p_rate = Money::from_rupees(8);
  b.s_rate1 = Money::from_rupees(10);
  b.s_rate2 = *Money::parse("9.50");
  b.mrp = b.mrp_in = Money::from_rupees(14);
  b.p_tax = b.tax_rate = *Percent::parse(kind == opening_stock::StockKind::Agent ? "4" : "5");
  b.tax_type = 1;
  b.stk_status = kind == opening_stock::StockKind::Agent ? 13 : 1;
  say("clerk " + std::to_string(c) + " stores an opening " + (kind == opening_stock::StockKind::Agent ? "agent" : "own") +
      " batch of " + std::to_string(b.qty));
  const std::string before = snapshot();
  const auto r = opening_stock::add_opening_batch(clerk(c), kind, b, user(c));
  if (!r.ok) {
    say("refused: " + (r.notice ? q(r.notice->text) : std::string()));
    if (!r.notice || r.notice->text.isEmpty()) fail("the refusal said nothing");
    return expect_untouched(before, "opening batch");
  }
  say("stored as lot " + std::to_string(r.code));
  if (wrong) fail("a clerk without the right stored opening stock");
  const auto lot = read_params("select op, vno, p_sqty, a_sqty from inventory where code = $1", r.code);
  if (lot.empty() || lot[0][0].as<int>() != 1 || lot[0][1].as<int>() != 0 || lot[0][2].as<long>() != b.qty ||
      lot[0][3].as<long>() != b.qty)
    fail("the opening batch said stored as lot " + std::to_string(r.code) + " is not there as stored");
}

}  // namespace pelm::books
