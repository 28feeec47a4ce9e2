// Delivery notes in the month: a sales clerk saves a note of one or two
// lines of own stock for a customer (its stock goes out, nothing is
// posted), and later the customer's pending notes are converted into one
// cash or credit bill, which from then on is a VAT bill like any other.
#include "books/month.h"
#include "delivery_notes/delivery_kind.h"
#include "delivery_notes/note_conversion.h"
#include "delivery_notes/note_saving.h"

namespace pelm::books {

void Month::delivery_note(int c) {
  const auto o = owner(c);
  const int party = customer();
  const QDate date = day(1, 25);
  const int lines = 1 + pick(2);
  std::vector<int> codes;
  long qty = 0;
  for (int i = 0; i < lines; ++i) {
    const long n = 1 + pick(20);
    const auto added =
        sale::add_invoice_line(clerk(c), delivery::delivery_kind(), o, line(sale::InvoiceKind::Vat, party, date, n));
    if (!added.outcome.ok) return fail("a delivery note's line was refused: " + q(added.outcome.notice->text));
    codes.push_back(added.code);
    qty += n;
  }
  say("clerk " + std::to_string(c) + " saves a delivery note of " + std::to_string(qty) + " x 10.00 for " +
      std::to_string(party) + " dated " + q(date.toString("dd/MM")));
  delivery::NoteHead head;
  head.customer = party;
  head.date = date;
  head.del_boy = 0;
  head.codes = codes;
  const std::string before = snapshot();
  const delivery::SavedNote saved = delivery::save_delivery_note(clerk(c), o, head);
  if (!saved.outcome.ok) {
    say("refused: " + q(saved.outcome.notice->text));
    expect_untouched(before, "delivery note");
    for (const int code : codes) sale::delete_invoice_line(clerk(c), code, o, 0);
    return;
  }
  say("saved VNO " + std::to_string(saved.vno) + " no. " + std::to_string(saved.dn_no));
  // Its lines are the note's, their stock gone out; nothing is posted.
  const auto r = read_params("select count(*), coalesce(sum(sqty), 0), count(*) filter (where op = 1 and dn_no = $2 "
                             "and cuscode = $3 and unsaved = 0) from bills where vno = $1",
                             saved.vno, saved.dn_no, party);
  if (r[0][0].as<long>() != lines || r[0][1].as<long>() != qty || r[0][2].as<long>() != lines)
    fail("the delivery note said saved with " + std::to_string(lines) + " lines of " + std::to_string(qty) +
         " units; it has " + r[0][0].as<std::string>() + " lines of " + r[0][1].as<std::string>() + " units, " +
         r[0][2].as<std::string>() + " stamped as its own");
  if (read_params("select count(*) from daybok where vno = $1", saved.vno)[0][0].as<long>() != 0)
    fail("the delivery note posted to the day book");
}

// "Convert Single D.C": a customer's pending notes of the month, all of
// them, into one bill dated late in the month. The accountant, without the
// right, is refused and nothing is written.
void Month::convert_notes() {
  bool wrong = false;
  const int c = sales_clerk_or_not(wrong);
  std::vector<delivery::PendingNote> notes;
  int party = 0;
  for (int tries = 0; tries < 3 && notes.empty(); ++tries) {
    party = customer();
    pqxx::read_transaction tx(*watcher_);
    notes = delivery::pending_notes(tx, party, QDate(2026, 5, 1), QDate(2026, 5, 31));
  }
  if (notes.empty()) return delivery_note(wrong ? 0 : c);
  delivery::SelectedRequest r;
  r.notes = notes;
  r.in_name_of = party;
  r.cash = chance(30);
  r.invoice_date = day(24, 31);
  std::string listed;
  for (const auto& n : notes) listed += (listed.empty() ? "" : ", ") + std::to_string(n.dn_no);
  say("clerk " + std::to_string(c) + " converts the delivery notes " + listed + " of " + std::to_string(party) +
      " into a " + (r.cash ? "cash" : "credit") + " bill dated " + q(r.invoice_date.toString("dd/MM")));
  const std::string before = snapshot();
  delivery::ConvertedInvoice inv;
  try {
    inv = delivery::convert_selected_notes(clerk(c), r);
  } catch (const core::Refused& e) {
    say("refused: " + q(e.notice().text));
    if (e.notice().text.isEmpty()) fail("the refusal said nothing");
    return expect_untouched(before, "conversion");
  } catch (const std::exception& e) {
    say(std::string("failed: ") + e.what());
    return expect_untouched(before, "conversion");
  }
  say("converted into bill no. " + std::to_string(inv.invoice_no) + " VNO " + std::to_string(inv.invoice_vno) +
      ", value " + inv.totals.inv_value.to_string(2));
  if (wrong) fail("a clerk without the right converted delivery notes");
  bills_[inv.invoice_vno] = {sale::InvoiceKind::Vat, r.cash, false, party, r.invoice_date};
  // The bill's lines are its own, and a credit bill is open at its value.
  const auto lines = read_params("select count(*) filter (where op <> $2), count(*) from bills where vno = $1",
                                 inv.invoice_vno, r.cash ? sale::kCashBill : sale::kCreditBill);
  if (lines[0][0].as<long>() != 0 || lines[0][1].as<long>() != inv.lines)
    fail("the converted bill said " + std::to_string(inv.lines) + " lines; " + lines[0][1].as<std::string>() +
         " lines carry its VNO, " + lines[0][0].as<std::string>() + " of them not as its lines");
  const auto open = open_in_file(inv.invoice_vno);
  if (r.cash) {
    if (open) fail("the converted cash bill has an open item of " + open->to_string(2));
    open_[inv.invoice_vno] = std::nullopt;
  } else {
    if (!open || *open != inv.totals.inv_value)
      fail("the converted credit bill of " + inv.totals.inv_value.to_string(2) + " is open at " +
           (open ? open->to_string(2) : std::string("nothing")));
    open_[inv.invoice_vno] = inv.totals.inv_value;
  }
}

}  // namespace pelm::books
