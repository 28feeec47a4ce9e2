// The sale side of the month: sale bills of every kind, cash and credit,
// ticking and unticking credits; credit notes, reopened and changed or given
// back; bills reopened for another customer, cut, moved back in date, their
// credits ticked afresh or moved into the other book; and a bill's SAVE held
// before its commit while another clerk saves the credit note it takes.
#include <algorithm>
#include <atomic>
#include <thread>

#include "books/month.h"
#include "credit_notes/credit_note_give_back.h"
#include "credit_notes/credit_note_reopen.h"
#include "credit_notes/credit_note_saving.h"
#include "posting/credits.h"
#include "stock_out/bill_lines.h"
#include "stock_out/line_figures.h"

namespace pelm::books {

using credit_notes::Trade;
using sale::InvoiceKind;

namespace {

// Lots: own stock 1, agent stock 2.
constexpr int kOwnLot = 1;
constexpr int kAgentLot = 2;

}  // namespace

const char* Month::kind_name(InvoiceKind k) {
  return k == InvoiceKind::Vat ? "VAT" : k == InvoiceKind::CentralSalesTax ? "CST" : "agent";
}

sale::NewLine Month::line(InvoiceKind k, int customer, const QDate& date, long qty, int vno) {
  sale::NewLine l;
  l.customer = customer;
  l.invoice_date = date;
  l.vno = vno;
  l.mcode = 7;
  l.lot = k == InvoiceKind::Agent ? kAgentLot : kOwnLot;
  l.input.rate = Money::from_rupees(10);
  l.input.sqty = qty;
  l.lot_rate = l.input.rate;
  if (k == InvoiceKind::CentralSalesTax) {
    l.tax_rate = *Percent::parse("2");
    l.tax_type = sale::kCstTaxType;
  } else {
    l.tax_rate = *Percent::parse("5");
    l.tax_type = 1;
  }
  return l;
}

// The credits the bill's window lists for its customer, date, trade and book.
std::vector<sale::OpenCredit> Month::credits_of(const sale::SaleBill& b, int ca_sale, int tick_percent) {
  pqxx::read_transaction tx(*watcher_);
  auto credits = posting::open_credits(tx, {b.customer, b.invoice_date, ca_sale, b.no_accounts, b.saved_vno});
  for (auto& c : credits) c.adjust = chance(tick_percent);
  return credits;
}
std::string Month::ticked(const std::vector<sale::OpenCredit>& credits) {
  std::string t;
  for (const auto& c : credits)
    if (c.adjust) t += (t.empty() ? "" : ",") + std::to_string(c.vno) + "=" + c.amount.to_string(2);
  return t.empty() ? "none" : t;
}

// The clerk mostly keeps what he ticks within the bill, as the receivable
// he sees tells him; now and then he ticks beyond it.
void Month::fit_credits(std::vector<sale::OpenCredit>& credits, Money value) {
  if (chance(15)) return;
  Money sum;
  for (const auto& c : credits)
    if (c.adjust) sum = sum + c.amount;
  for (auto& c : credits)
    if (c.adjust && sum > value) {
      c.adjust = false;
      sum = sum - c.amount;
    }
}

// What a saved credit bill should have open: its value less what the
// credits it took and the vouchers settling it carry.
Money Month::settled_against(int vno) {
  pqxx::read_transaction tx(*watcher_);
  auto r = tx.exec_params1(
      "select coalesce(sum(s.ori_cr_amt - s.ori_dr_amt), 0)::text from outstandings s join outstandings i on "
      "i.adj_no = 0 and i.vno = $1 and (s.adj_code = i.code or (s.adj_code = 0 and s.adj_no = i.vno)) "
      "where s.adj_no <> 0 and s.credit_taken = 0",
      vno);
  return *Money::parse(r[0].as<std::string>());
}
// The rows set against bill `vno`, for a report: "CN 12 (no. 3, 09/05, due 09/05) 160.00 taken".
std::string Month::settling_rows(int vno) {
  pqxx::read_transaction tx(*watcher_);
  std::string out;
  for (const auto& r : tx.exec_params(
           "select v_type, vno, bill_no, to_char(bill_dt, 'DD/MM'), to_char(due_dt, 'DD/MM'), "
           "(ori_cr_amt - ori_dr_amt)::text, credit_taken from outstandings where adj_no = $1 order by code",
           vno))
    out += (out.empty() ? "" : ", ") + r[0].as<std::string>() + " " + r[1].as<std::string>() + " (no. " +
           r[2].as<std::string>("") + ", " + r[3].as<std::string>("-") + ", due " + r[4].as<std::string>("-") +
           ") " + r[5].as<std::string>() + (r[6].as<int>() == 1 ? " taken" : " settling");
  return out.empty() ? "nothing" : out;
}
std::optional<Money> Month::open_in_file(int vno) {
  pqxx::read_transaction tx(*watcher_);
  auto r = tx.exec_params("select dr_amt::text from outstandings where vno = $1 and adj_no = 0 and v_type = 'SR'", vno);
  if (r.empty()) return std::nullopt;
  return *Money::parse(r[0][0].as<std::string>());
}

// After a save that said it saved bill `vno`: a credit bill's open item is
// what it billed less the credits it took (dated on or before it) and the
// vouchers' settlements; a cash bill opens none.
void Month::expect_saved_bill(const sale::SavedBill& s, const sale::SaleBill& b) {
  // Its lines and rows are the customer's, in the book it was saved in.
  const auto kept = read_params("select (select count(*) from bills where vno = $1 and (cuscode <> $2 or un_acc <> $3 "
                                "or unsaved <> 0)), (select count(*) from daybok where vno = $1 and unact <> $3)",
                                s.vno, b.customer, b.no_accounts ? 1 : 0);
  if (kept[0][0].as<long>() != 0 || kept[0][1].as<long>() != 0)
    fail("the save of bill VNO " + std::to_string(s.vno) + " said it saved it for " + std::to_string(b.customer) +
         (b.no_accounts ? " in \"No Accounts\"" : " in the accounts") + "; " + kept[0][0].as<std::string>() +
         " of its lines and " + kept[0][1].as<std::string>() + " of its rows are not so");
  const auto open = open_in_file(s.vno);
  if (b.cash) {
    if (open) fail("cash bill VNO " + std::to_string(s.vno) + " has an open item of " + open->to_string(2));
    open_[s.vno] = std::nullopt;
    return;
  }
  // The grid of a reopened bill lists the vouchers' settlements too; they
  // are counted once, as settlements.
  std::vector<sale::OpenCredit> credits;
  {
    pqxx::read_transaction tx(*watcher_);
    for (const auto& c : b.credits)
      if (tx.exec_params1("select count(*) from outstandings where code = $1 and adj_no <> 0 and credit_taken = 0",
                          c.code)[0]
              .as<long>() == 0)
        credits.push_back(c);
  }
  const Money want = sale::receivable(s.totals, b.other_debit, b.other_credit,
                                      posting::credits_total(credits, b.invoice_date)) -
                     settled_against(s.vno);
  if (!open || *open != want)
    fail("the save of credit bill VNO " + std::to_string(s.vno) + " said it billed " + s.totals.inv_value.to_string(2) +
         " less credits " + ticked(b.credits) + ", which leaves " + want.to_string(2) + " open; the open item holds " +
         (open ? open->to_string(2) : std::string("nothing")) + "; set against it: " + settling_rows(s.vno));
  open_[s.vno] = want;
}

// The clerk's window let go of the lines of a bill that did not save.
void Month::drop_unsaved(int c, InvoiceKind k) {
  const auto o = owner(c);
  auto left = sale::load_unsaved_bill(clerk(c), sale::kind_config(k), o);
  if (!left) return;
  for (const auto& l : left->lines) sale::delete_invoice_line(clerk(c), l.code, o, 0);
}

void Month::new_invoice(int c) {
  const InvoiceKind k = static_cast<InvoiceKind>(pick(3));
  const sale::KindConfig& kind = sale::kind_config(k);
  const bool cash = chance(k == InvoiceKind::CentralSalesTax ? 60 : 35);
  const bool no_accounts = chance(12);
  sale::SaleBill b;
  b.cash = cash;
  b.customer = customer();
  b.invoice_date = day();
  b.due_date = b.invoice_date.addDays(30);
  b.no_accounts = no_accounts;
  if (no_accounts) b.typed_bill_no = 500 + step_;
  const auto o = owner(c);
  const int lines = 1 + pick(2);
  std::vector<long> qtys;
  long qty_total = 0;
  for (int i = 0; i < lines; ++i) qty_total += qtys.emplace_back(1 + pick(30));
  if ((!cash || kind.cash_takes_credits) && !(no_accounts && avoid(kAvoidNoAccountsCredits))) {
    b.credits = credits_of(b, kind.ca_sale, 75);
    fit_credits(b.credits, Money::from_rupees(qty_total * 10));
  }
  for (const long qty : qtys) {
    auto added = sale::add_invoice_line(clerk(c), kind, o, line(k, b.customer, b.invoice_date, qty));
    if (!added.outcome.ok) return fail("a line was refused: " + q(added.outcome.notice->text));
  }
  say("clerk " + std::to_string(c) + " saves a " + kind_name(k) + (cash ? " cash" : " credit") +
      (no_accounts ? " \"No Accounts\"" : "") + " bill of " + std::to_string(qty_total) + " x 10.00 for " +
      std::to_string(b.customer) + " dated " + q(b.invoice_date.toString("dd/MM")) + ", credits ticked " +
      ticked(b.credits));
  const std::string before = snapshot();
  const sale::SavedBill s = sale::save_sale_invoice(clerk(c), kind, o, b);
  if (!s.outcome.ok) {
    say("refused: " + q(s.outcome.notice->text));
    if (snapshot() != before) fail("a refused save wrote to the books");
    drop_unsaved(c, k);
    return;
  }
  say("saved VNO " + std::to_string(s.vno) + " no. " + std::to_string(s.bill_no) + " value " +
      s.totals.inv_value.to_string(2));
  bills_[s.vno] = {k, cash, no_accounts, b.customer, b.invoice_date};
  expect_saved_bill(s, b);
}

credit_notes::NoteLine Month::note_line(Trade t, long qty) {
  credit_notes::NoteLine l;
  l.mcode = 7;
  l.batch = "R" + QString::number(step_);
  l.expiry = QDate(2028, 3, 1);
  l.qty = qty;
  l.rate = Money::from_rupees(20);
  l.p_tax = *Percent::parse("0");
  l.disc = *Percent::parse("0");
  l.mrp = l.mrp_in = Money::from_rupees(30);
  l.vat = *Percent::parse("0");
  l.s_rate1 = l.rate;
  l.tax_type = 1;
  l.stk_status = t == Trade::Agent ? 13 : 1;
  return l;
}

void Month::new_note(int c) {
  const Trade t = chance(25) ? Trade::Agent : Trade::Own;
  credit_notes::CreditNote n;
  n.trade = t;
  n.user = ids_[c];
  n.customer = customer();
  n.bill_date = n.ip_date = day(1, 20);
  n.due_date = n.bill_date;  // due at once: offered to bills from its date
  const long qty = 1 + pick(10);
  const auto l = note_line(t, qty);
  // Over the whole books a note now and then goes into "No Accounts", with
  // the number the clerk types for it.
  if (options_.scope == MonthScope::WholeBooks && chance(12)) {
    n.no_accounts = true;
    n.number = 700 + step_;
  }
  say("clerk " + std::to_string(c) + " saves a " + (t == Trade::Agent ? "agent " : "") +
      (n.no_accounts ? "\"No Accounts\" " : "") + "credit note of " + std::to_string(qty) + " x 20.00 for " +
      std::to_string(n.customer) + " dated " + q(n.bill_date.toString("dd/MM")));
  try {
    n.lots.push_back(credit_notes::add_note_line(clerk(c), t, 0, n.user, 0, n.customer, l));
  } catch (const core::Refused& r) {
    say("line refused: " + q(r.notice().text));
    return;
  }
  credit_notes::total_lines(n.heads, {l}, t, 0);
  const std::string before = snapshot();
  try {
    const auto saved = credit_notes::save_credit_note(clerk(c), n, kFyStart, kFyEnd);
    say("saved VNO " + std::to_string(saved.vno) + " no. " + std::to_string(saved.number));
    notes_[saved.vno] = {t, n.customer, n.bill_date};
  } catch (const std::exception& e) {
    say(std::string("refused: ") + e.what());
    if (snapshot() != before) fail("a refused credit note wrote to the books");
    for (long lot : n.lots) try {
        credit_notes::delete_note_line(clerk(c), n.user, lot);
      } catch (...) {
      }
  }
}

// A receipt against one of the customer's credit bills, or on account.
// A saved bill reopened: saved for another customer, cut below what was
// paid, its date moved back, or its credits ticked and unticked afresh.
// A saved bill reopened: saved for another customer, cut below what was
// paid, its date moved back, its credits ticked and unticked afresh, or
// (over the whole books) moved into the other book. The accountant, who
// holds no right to change bills, is refused with the program's message.
void Month::reopen_bill(int c) {
  if (bills_.empty()) return new_invoice(c == 2 ? 0 : c);
  const bool whole = options_.scope == MonthScope::WholeBooks;
  // The bills whose reopening has gone wrong before come first: cash
  // bills that took credits, and bills a receipt paid.
  std::vector<int> favoured, all;
  {
    pqxx::read_transaction tx(*watcher_);
    for (const auto& [vno, b] : bills_) {
      all.push_back(vno);
      const bool took = tx.exec_params1("select count(*) from outstandings where adj_no = $1", vno)[0].as<long>() > 0;
      if (took) favoured.push_back(vno);
    }
  }
  const int vno = !favoured.empty() && chance(70) ? favoured[pick(static_cast<int>(favoured.size()))]
                                                   : all[pick(static_cast<int>(all.size()))];
  Bill& bill = bills_[vno];
  const sale::KindConfig& kind = sale::kind_config(bill.kind);
  const auto o = owner(c);
  const std::string untouched = snapshot();
  const sale::ReopenedBill r = sale::reopen_sale_invoice(clerk(c), kind, o, vno);
  if (c == 2) {
    say("clerk 2, who may not change bills, reopens VNO " + std::to_string(vno) + ": " +
        (r.outcome.ok ? std::string("opened") : q(r.outcome.notice->text)));
    if (r.outcome.ok) return fail("a clerk without the right to change bills reopened one");
    if (r.outcome.notice->text.isEmpty()) fail("the refusal said nothing");
    return expect_untouched(untouched, "reopening");
  }
  if (!r.outcome.ok) {
    say("clerk " + std::to_string(c) + " cannot reopen VNO " + std::to_string(vno) + ": " + q(r.outcome.notice->text));
    return;
  }
  sale::SaleBill b;
  b.cash = r.head.cash();
  b.customer = r.head.customer;
  b.invoice_date = r.head.invoice_date;
  b.due_date = b.invoice_date.addDays(30);
  b.saved_vno = vno;
  b.saved_bill_no = r.head.bill_no;
  b.no_accounts = bill.no_accounts;
  b.typed_bill_no = bill.no_accounts ? r.head.bill_no : 0;
  b.credits = r.credits;
  std::string done = "clerk " + std::to_string(c) + " reopens " + kind_name(bill.kind) +
                     (b.cash ? " cash" : " credit") + (bill.no_accounts ? " \"No Accounts\"" : "") + " bill VNO " +
                     std::to_string(vno) + " of " + std::to_string(b.customer) + " (credits " + ticked(r.credits) + ")";
  // A bill that took credits goes to another customer more often: that
  // is where the credits it took must come back.
  int action = !r.credits.empty() && chance(25) ? 0 : pick(whole ? 5 : 4);
  if (action == 1 && (r.month_locked || r.view_mode)) action = 0;  // no line may change
  const bool paid = settled_against(vno) > Money{};
  const bool took = !r.credits.empty();
  if (action == 1 && paid && avoid(kAvoidCutBelowPaid)) action = 2;
  if (action == 0 && took && avoid(kAvoidCreditsToOtherCustomer)) action = 2;
  if (action == 4 && paid && avoid(kAvoidPaidBillMoved)) action = 3;
  if (action == 4 && bill.no_accounts && avoid(kAvoidTypedNumberIntoSeries)) action = 3;
  // A bill of a locked month goes to another customer, which is refused.
  if (r.month_locked && avoid(kAvoidLockedBillChanged)) action = 0;
  if (action == 0) {
    b.customer = other_customer(b.customer);
    // Choosing the customer empties the grid and lists his credits.
    b.credits = (!b.cash || kind.cash_takes_credits) ? credits_of(b, kind.ca_sale, 50)
                                                      : std::vector<sale::OpenCredit>{};
    long qty = 0;
    for (const auto& l : r.lines) qty += l.input.sqty;
    fit_credits(b.credits, Money::from_rupees(qty * 10));
    done += ", chooses " + std::to_string(b.customer) + ", ticks " + ticked(b.credits);
  } else if (action == 1) {
    // Cut: every line deleted, one small line added.
    const long qty = 1 + pick(3);
    auto added = sale::add_invoice_line(clerk(c), kind, o, line(bill.kind, b.customer, b.invoice_date, qty, vno));
    if (!added.outcome.ok) return fail("a line was refused: " + q(added.outcome.notice->text));
    for (const auto& l : r.lines) {
      const auto deleted = sale::delete_invoice_line(clerk(c), l.code, o, vno);
      if (!deleted.ok) say("a line kept: " + q(deleted.notice->text));
    }
    done += ", cuts it to " + std::to_string(qty) + " x 10.00";
  } else if (action == 2 || action == 4) {
    if (action == 2) {
      b.invoice_date = b.invoice_date.addDays(-1 - pick(6));
      b.due_date = b.invoice_date.addDays(30);
      done += ", moves its date back to " + q(b.invoice_date.toString("dd/MM"));
    } else {
      // "No Accounts" ticked or unticked: the bill goes into the other book.
      b.no_accounts = !b.no_accounts;
      b.typed_bill_no = b.no_accounts ? r.head.bill_no : 0;
      done += b.no_accounts ? ", ticks \"No Accounts\"" : ", unticks \"No Accounts\"";
    }
    // The window lists the credits afresh for the new date or book: a
    // credit the bill took that it may no longer take is unticked, to go back.
    if (!b.cash || kind.cash_takes_credits) {
      pqxx::read_transaction tx(*watcher_);
      const posting::TakingBill taking{b.customer, b.invoice_date, kind.ca_sale, b.no_accounts, b.saved_vno};
      b.credits = posting::refit_credits(b.credits, posting::open_credits(tx, taking), taking);
    }
  } else {
    // The credits ticked afresh: the taken ones unticked or kept, the open ones ticked.
    pqxx::read_transaction tx(*watcher_);
    auto open = posting::open_credits(tx, {b.customer, b.invoice_date, kind.ca_sale, b.no_accounts, b.saved_vno});
    tx.commit();
    if (!b.cash || kind.cash_takes_credits) {
      for (auto& cr : b.credits) cr.adjust = chance(60);
      for (auto& cr : open) {
        cr.adjust = chance(50);
        b.credits.push_back(cr);
      }
    }
    done += ", ticks " + ticked(b.credits);
  }
  say(done);
  const std::string before = snapshot();
  const sale::SavedBill s = sale::save_sale_invoice(clerk(c), kind, o, b);
  if (!s.outcome.ok) {
    say("refused: " + q(s.outcome.notice->text));
    if (action != 1) expect_untouched(before, "save");
    // The clerk chooses the old bill again and saves it as it stands.
    sale::SaleBill back = b;
    back.customer = r.head.customer;
    back.invoice_date = r.head.invoice_date;
    back.due_date = back.invoice_date.addDays(30);
    back.no_accounts = bill.no_accounts;
    back.typed_bill_no = bill.no_accounts ? r.head.bill_no : 0;
    back.credits = r.credits;
    const sale::SavedBill again = sale::save_sale_invoice(clerk(c), kind, o, back);
    if (!again.outcome.ok) {
      say("saved back refused: " + q(again.outcome.notice->text));
      put_bill_back(c, kind, o, vno, r, back);
    } else {
      say("saved back as it was");
      expect_saved_bill(again, back);
    }
    return;
  }
  say("saved, value " + s.totals.inv_value.to_string(2));
  bill.customer = b.customer;
  bill.date = b.invoice_date;
  bill.no_accounts = b.no_accounts;
  expect_saved_bill(s, b);
}

// The window keeps a reopened bill whose lines changed until it is saved:
// it cannot be closed and takes no other bill. The clerk puts its lines
// back as they were when he reopened it (the old lines added again, then
// his own deleted, since the last line of a reopened bill cannot go) and
// saves the bill as it stood. Should that be refused too, the bill stays in
// his window, and he tries again at a later step.
void Month::put_bill_back(int c, const sale::KindConfig& kind, const sale::LineOwner& o, int vno,
                          const sale::ReopenedBill& r, const sale::SaleBill& back) {
  const auto held = sale::load_unsaved_bill(clerk(c), kind, o);
  std::vector<int> now;
  if (held)
    for (const auto& l : held->lines) now.push_back(l.code);
  auto had = [&](int code) {
    for (const auto& l : r.lines)
      if (l.code == code) return true;
    return false;
  };
  for (const auto& l : r.lines) {
    if (std::find(now.begin(), now.end(), l.code) != now.end()) continue;
    sale::NewLine again;
    again.customer = r.head.customer;
    again.invoice_date = r.head.invoice_date;
    again.vno = vno;
    again.mcode = l.mcode;
    again.lot = l.lot;
    again.input = l.input;
    again.lot_rate = l.input.rate;
    again.tax_rate = l.tax_rate;
    again.tax_type = l.tax_type;
    again.dealer_rate = r.head.dealer_rate;
    const auto added = sale::add_invoice_line(clerk(c), kind, o, again);
    if (!added.outcome.ok) return fail("the bill's old line could not be added again: " + q(added.outcome.notice->text));
  }
  for (const int code : now)
    if (!had(code)) {
      const auto deleted = sale::delete_invoice_line(clerk(c), code, o, vno);
      if (!deleted.ok) return fail("the clerk's line could not be deleted: " + q(deleted.notice->text));
    }
  const sale::SavedBill again = sale::save_sale_invoice(clerk(c), kind, o, back);
  if (again.outcome.ok) {
    say("its lines put back and saved as it was");
    expect_saved_bill(again, back);
    return;
  }
  say("its lines put back, saved back refused again: " + q(again.outcome.notice->text) + "; it stays in clerk " +
      std::to_string(c) + "'s window");
  held_.push_back({c, o, vno, r, back});
}

// A bill left in a clerk's window: he saves it as it stood.
void Month::retry_held_bills() {
  HeldBill h = held_.front();
  const sale::KindConfig& kind = sale::kind_config(bills_[h.vno].kind);
  say("clerk " + std::to_string(h.clerk) + " saves bill VNO " + std::to_string(h.vno) + " left in his window");
  const sale::SavedBill again = sale::save_sale_invoice(clerk(h.clerk), kind, h.owner, h.back);
  if (!again.outcome.ok) return say("refused again: " + q(again.outcome.notice->text));
  say("saved as it was");
  held_.erase(held_.begin());
  expect_saved_bill(again, h.back);
}

// A reopened note's window closed: given back, its lots are its day book's
// again; else it stays with its clerk as he changed it.
void Month::note_given_back(int vno, bool given_back) {
  if (given_back)
    notes_left_changed_.erase(vno);
  else
    notes_left_changed_.insert(vno);
}

void Month::change_note(int c) {
  if (notes_.empty()) return new_note(c);
  auto it = notes_.begin();
  std::advance(it, pick(static_cast<int>(notes_.size())));
  const int vno = it->first;
  const Note note = it->second;
  const int user = ids_[c];
  const std::string untouched = snapshot();
  credit_notes::LoadedNote loaded;
  try {
    loaded = credit_notes::reopen_note(clerk(c), note.trade, user, vno, 0);
  } catch (const std::exception& e) {
    say("clerk " + std::to_string(c) + " cannot reopen credit note VNO " + std::to_string(vno) + ": " + e.what());
    return;
  }
  if (c == 2) {
    // The accountant may not change credit notes: the note opens to be
    // looked at only, saying why, and nothing of it is claimed.
    const auto why = credit_notes::change_refusal(loaded.bar, "txt_product");
    say("clerk 2, who may not change credit notes, reopens credit note VNO " + std::to_string(vno) + ": " +
        (loaded.claimed ? std::string("claimed") : why ? q(why->text) : std::string("read only, saying nothing")));
    if (loaded.claimed || !loaded.bar.no_right) fail("a clerk without the right to change credit notes was let in");
    if (!why || why->text.isEmpty()) fail("the refusal said nothing");
    return expect_untouched(untouched, "reopening");
  }
  if (!loaded.claimed) {
    say("credit note VNO " + std::to_string(vno) + " opens read only");
    return;
  }
  const long qty = 1 + pick(15);
  // Over the whole books the note is now and then moved into the other book.
  bool move = options_.scope == MonthScope::WholeBooks && chance(15);
  if (move && loaded.note.no_accounts && avoid(kAvoidTypedNumberIntoSeries)) move = false;
  say("clerk " + std::to_string(c) + " reopens " + (loaded.note.no_accounts ? "\"No Accounts\" " : "") +
      "credit note VNO " + std::to_string(vno) + " and changes it to " + std::to_string(qty) + " x 20.00" +
      (move ? loaded.note.no_accounts ? ", unticks \"No Accounts\"" : ", ticks \"No Accounts\"" : ""));
  std::string before;
  try {
    const auto l = note_line(note.trade, qty);
    credit_notes::modify_note_line(clerk(c), note.trade, 0, user, loaded.lines.at(0).code, l);
    credit_notes::CreditNote n = loaded.note;
    n.user = user;
    if (move) n.no_accounts = !n.no_accounts;
    credit_notes::total_lines(n.heads, {l}, note.trade, 0);
    if (chance(25)) {
      say("then closes it (give back)");
      note_given_back(vno, credit_notes::give_back_note(clerk(c), note.trade, user, vno));
      return;
    }
    before = snapshot();
    const auto saved = credit_notes::save_credit_note(clerk(c), n, kFyStart, kFyEnd);
    say("saved as no. " + std::to_string(saved.number));
    notes_left_changed_.erase(vno);
  } catch (const std::exception& e) {
    say(std::string("refused: ") + e.what());
    if (!before.empty()) expect_untouched(before, "credit note");
    try {
      const bool given_back = credit_notes::give_back_note(clerk(c), note.trade, user, vno);
      if (!given_back) say("left with the clerk");
      note_given_back(vno, given_back);
    } catch (const std::exception& g) {
      say(std::string("give back failed: ") + g.what());
    }
  }
}

// Backend waiting on a lock?
// Whether another session waits on a lock is SYSTEM's to read: a user sees
// only his own sessions' waits.
bool Month::waiting(pqxx::connection& conn) {
  pqxx::read_transaction tx(*system_);
  auto r = tx.exec_params("select wait_event_type = 'Lock' from pg_stat_activity where pid = $1",
                          conn.backendpid());
  return !r.empty() && !r[0][0].is_null() && r[0][0].as<bool>();
}
bool Month::wait_for(const std::function<bool()>& done, int ms) {
  for (int i = 0; i < ms / 5; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Clerk 0 saves a bill taking a credit note of its customer; its SAVE is
// held just before it commits (another workstation holds the sales
// account's balance) while clerk 1, who reopened the note meanwhile,
// changes and saves it.
void Month::held_invoice_against_note() {
  std::vector<int> own;
  {
    pqxx::read_transaction tx(*watcher_);
    for (const auto& row : tx.exec("select vno from outstandings where v_type = 'CN' and adj_no = 0 and unact = 0 "
                                   "and ca_sale = 0 order by vno"))
      if (notes_.count(row[0].as<int>())) own.push_back(row[0].as<int>());
  }
  if (own.empty()) return new_note(1);
  const int note_vno = own[pick(static_cast<int>(own.size()))];
  if (avoid(kAvoidNoteUnderHeldBill)) return new_invoice(0);
  const Note note = notes_[note_vno];
  const InvoiceKind k = chance(50) ? InvoiceKind::CentralSalesTax : InvoiceKind::Vat;
  const sale::KindConfig& kind = sale::kind_config(k);
  sale::SaleBill b;
  b.cash = k == InvoiceKind::CentralSalesTax && chance(60);
  b.customer = note.customer;
  b.invoice_date = day(20, 31);
  b.due_date = b.invoice_date.addDays(30);
  b.credits = credits_of(b, 0, 0);
  bool listed = false;
  for (auto& cr : b.credits)
    if (cr.vno == note_vno) cr.adjust = listed = true;
  if (!listed) return new_invoice(0);
  const auto o = owner(0);
  const long qty = 20 + pick(30);
  auto added = sale::add_invoice_line(clerk(0), kind, o, line(k, b.customer, b.invoice_date, qty));
  if (!added.outcome.ok) return fail("a line was refused: " + q(added.outcome.notice->text));
  // Clerk 1 reopens the note and changes it: before the bill's save
  // starts, or once it is held with the note taken.
  const int user = ids_[1];
  const bool late = chance(50);
  const long nq = 1 + pick(15);
  const auto nl = note_line(Trade::Own, nq);
  credit_notes::CreditNote n;
  bool claimed = false;
  std::string note_said;
  auto reopen = [&]() -> bool {
    credit_notes::LoadedNote loaded;
    try {
      loaded = credit_notes::reopen_note(clerk(1), Trade::Own, user, note_vno, 0);
    } catch (const std::exception& e) {
      note_said = std::string("cannot be reopened: ") + e.what();
      return false;
    }
    if (!loaded.claimed) {
      note_said = "opens read only";
      return false;
    }
    claimed = true;
    n = loaded.note;
    n.user = user;
    try {
      credit_notes::modify_note_line(clerk(1), Trade::Own, 0, user, loaded.lines.at(0).code, nl);
    } catch (const std::exception& e) {
      note_said = std::string("line cannot change: ") + e.what() + "; ";
    }
    credit_notes::total_lines(n.heads, {nl}, Trade::Own, 0);
    return true;
  };
  if (!late && !reopen()) {
    say("credit note VNO " + std::to_string(note_vno) + " " + note_said);
    drop_unsaved(0, k);
    return;
  }
  say("clerk 0 saves a " + std::string(kind_name(k)) + (b.cash ? " cash" : " credit") + " bill of " +
      std::to_string(qty) + " x 10.00 for " + std::to_string(b.customer) + " taking credit note VNO " +
      std::to_string(note_vno) + ", held before its commit, while clerk 1" +
      (late ? " reopens the note then and" : "") + " saves the note changed to " + std::to_string(nq) + " x 20.00");
  // The hold: the sales account's balance row, which the bill's commit locks.
  const int account = k == InvoiceKind::CentralSalesTax ? 6 : 2;
  auto hold = std::make_unique<pqxx::work>(*holder_);
  // No key update: the day book's rows, which take the row's key share,
  // go in; the bill's save reaches its commit with the note taken.
  hold->exec_params("select 1 from ledger_acts where code = $1 for no key update", account);
  sale::SavedBill saved;
  std::atomic<bool> bill_done{false}, note_done{false};
  std::string note_result;
  bool note_saved = false;
  std::thread bill_thread([&] {
    saved = sale::save_sale_invoice(clerk(0), kind, o, b, 3);
    bill_done = true;
  });
  wait_for([&] { return bill_done.load() || waiting(clerk(0)); }, 5000);
  std::thread note_thread([&] {
    if (late && !reopen()) {
      note_result = note_said;
    } else {
      try {
        credit_notes::save_credit_note(clerk(1), n, kFyStart, kFyEnd);
        note_result = note_said + "saved";
        note_saved = true;
      } catch (const std::exception& e) {
        note_result = note_said + "refused: " + e.what();
      }
    }
    note_done = true;
  });
  wait_for([&] { return note_done.load() || waiting(clerk(1)); }, 3000);
  hold->abort();
  hold.reset();
  bill_thread.join();
  note_thread.join();
  say(saved.outcome.ok ? "the bill saved VNO " + std::to_string(saved.vno)
                       : "the bill refused: " + q(saved.outcome.notice->text));
  say("the note " + note_result);
  if (note_saved) notes_left_changed_.erase(note_vno);
  if (claimed && !note_saved) {
    try {
      note_given_back(note_vno, credit_notes::give_back_note(clerk(1), Trade::Own, user, note_vno));
    } catch (const std::exception& e) {
      say(std::string("give back failed: ") + e.what());
    }
  }
  if (!saved.outcome.ok) {
    drop_unsaved(0, k);
    return;
  }
  bills_[saved.vno] = {k, b.cash, false, b.customer, b.invoice_date};
  if (!b.cash) open_[saved.vno] = sale::receivable(saved.totals, {}, {}, posting::credits_total(b.credits, b.invoice_date));
  // The bill said it took the note: the note is its.
  pqxx::read_transaction tx(*watcher_);
  auto r = tx.exec_params("select adj_no from outstandings where vno = $1 and v_type = 'CN'", note_vno);
  if (r.empty() || r[0][0].as<int>() != saved.vno)
    fail("the bill VNO " + std::to_string(saved.vno) + " said it took credit note VNO " + std::to_string(note_vno) +
         ", which is now " + (r.empty() ? "gone" : "held by VNO " + r[0][0].as<std::string>()));
}

// ---- after every step ----
}  // namespace pelm::books
