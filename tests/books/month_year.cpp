// The year's end, the month's last steps, on a server that holds, listed
// before the month's own file, the sample and another firm's file of the
// same year, both restored from the sample the month's firm started from.
// The accountant enters a receipt of two customers' advances; the
// administrator makes the next year's file (SYSTEM owns the files it makes,
// as the program has it), logs on to it and presses GET PREVIOUS PENDING
// BILLS and GET PREVIOUS CLOSING BALANCES, which find the month's file among
// the listed ones, and saves there a bill of the second customer taking his
// carried advance; the accountant then enters a late receipt in the old
// year, the administrator a late bill of the first customer there taking
// hers, and both buttons are pressed again. The new file's books are then
// checked as the old file's are, each advance followed its own line, and
// every party opens there at his old closing in both books.
#include <filesystem>
#include <sstream>

#include "books/month.h"
#include "maintenance/year_carry.h"
#include "maintenance/year_ops.h"
#include "posting/books_check.h"
#include "posting/credits.h"
#include "schema/file_rights.h"
#include "vouchers/voucher_posting.h"

namespace pelm::books {

namespace {

const QDate kNextYear{2027, 4, 1};
constexpr int kParties[] = {345, 347, 348, 401, 402};
// The two customers of the receipt of advances: hers taken by a late bill
// in the old year, his by a bill in the new one.
constexpr int kHer = 345, kHim = 347;

}  // namespace

void Month::end_the_year() {
  // A bill still in a clerk's window is saved before the year ends.
  while (!held_.empty()) {
    const std::size_t before = held_.size();
    retry_held_bills();
    if (held_.size() == before)
      return fail("bill VNO " + std::to_string(held_.front().vno) + " is still in clerk " +
                  std::to_string(held_.front().clerk) + "'s window at the year's end");
  }
  other_firms();
  two_party_advances();
  if (!failure_.empty()) return;
  maintenance::NextYearRequest request{.user = file_.target(),
                                       .owner = test::TestServer::get().system_target(db::kServerDatabase),
                                       .data_file = file_.name(),
                                       .fy_start = kFyStart,
                                       .fy_end = kFyEnd,
                                       .tax = maintenance::NewYearTax::Keep,
                                       .scripts_dir = std::filesystem::path(PELM_SOURCE_DIR) / "createfile"};
  const auto made = maintenance::make_next_year_file(request);
  if (!made.ok) return fail("the next year's file was not made: " + q(made.message) + " " + q(made.details));
  next_year_ = q(made.new_file);
  say("the administrator makes the next year's file " + next_year_ + " (" + std::to_string(made.lots) + " lots, " +
      std::to_string(made.credit_notes) + " credit notes carried)");
  auto here = db::open(test::TestServer::get().admin_target(next_year_));
  carry_both("");
  if (!failure_.empty()) return;
  bill_taking_carried_advance(*here);
  if (!failure_.empty()) return;
  if (!avoid(kAvoidLateEntry)) {
    late_entry();
    if (!failure_.empty()) return;
    late_bill_taking_advance();
    if (!failure_.empty()) return;
    carry_both(" again");
    if (!failure_.empty()) return;
    expect_advances_followed(*here);
  }
  if (!avoid(kAvoidCarriedFileCheck))
    for (const auto& f : posting::check_books(*here))
      fail(std::string("next year's books: ") + posting::fault_name(f.kind) + ": " + f.text);
  expect_openings(*here);
}

// The sample and another firm's file of the year, as restores of the sample
// the month's firm started from: the month's accounts by code, name and
// group, the sample's firm's name and another's, and figures of their own
// (City Medicals owes each of them on a bill). The other firm has users of
// the month's clerks' names, and an administrator, with passwords of their
// own; the sample keeps the administrator's password it was restored with.
void Month::other_firms() {
  const struct {
    const char* firm;
    const char* owed;
  } others[] = {{"A B PHARMA", "3333.00"}, {"RAVI AGENCIES", "1111.00"}};
  for (const auto& o : others) {
    other_firms_.push_back(std::make_unique<test::DataFile>(month_file_name(seed_)));
    auto c = other_firms_.back()->connect_system();
    setup(*c);
    pqxx::work tx(*c);
    tx.exec_params("update super set co_name = $1", std::string(o.firm));
    tx.exec_params("insert into daybok (vno, v_type, bill_no, vdate, recact, payact, amount) "
                   "values (10, 'SR', '1', '2026-11-10', $1, 2, $2::numeric)",
                   kHer, std::string(o.owed));
    tx.exec_params("insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt) "
                   "values (10, '1', '2026-11-10', 'SR', $1, $2::numeric)",
                   kHer, std::string(o.owed));
    if (std::string(o.firm) == "RAVI AGENCIES") {
      for (const std::string& name : {std::string(test::kAdminName), sales_->name(), accounts_->name()})
        test::put_user(tx, name, "ravi-" + name);
    }
    tx.commit();
  }
  say("the server holds the files of " + std::to_string(other_firms_.size()) + " other firms of the year");
}

// The files the start-up window lists: the other firms' first.
QStringList Month::listed_files() const {
  QStringList out;
  for (const auto& f : other_firms_) out << QString::fromStdString(f->name());
  out << QString::fromStdString(file_.name()) << QString::fromStdString(next_year_);
  return out;
}

// The accountant's receipt of two advances at the year's end: 100.00 from
// the first customer on line 1, 200.00 from the second on line 2.
void Month::two_party_advances() {
  vouchers::VoucherLine v;
  v.kind = vouchers::VoucherKind::Receipt;
  v.vdate = QDate(2027, 3, 10);
  v.due_date = v.vdate;
  v.counter = 1;
  v.ref = vouchers::RefKind::Advance;
  v.reference = vouchers::kAdvanceText;
  for (const auto& [party, rupees] : {std::pair{kHer, 100}, std::pair{kHim, 200}}) {
    v.party = party;
    v.amount = Money::from_rupees(rupees);
    const auto added = vouchers::add_line(clerk(2), v);
    if (std::holds_alternative<core::Notice>(added))
      return fail("the receipt of advances was refused: " + q(std::get<core::Notice>(added).text));
    v.vno = std::get<vouchers::AddedLine>(added).vno;
  }
  advances_vno_ = v.vno;
  say("clerk 2 receives advances of 100.00 from " + std::to_string(kHer) + " and 200.00 from " +
      std::to_string(kHim) + " on 10/03/27: receipt VNO " + std::to_string(advances_vno_));
}

// Both carry buttons of the new file, as its window runs them one after
// the other, as the administrator logged on to it, with the files listed.
void Month::carry_both(const std::string& when) {
  const db::Target here = test::TestServer::get().admin_target(next_year_);
  const auto bills = maintenance::carry_pending_bills(here, listed_files(), kNextYear);
  say("GET PREVIOUS PENDING BILLS" + when + ": " +
      (bills.ok ? std::to_string(bills.items) + " carried" : "refused: " + q(bills.message)));
  if (!bills.ok) fail("the pending bills were not carried: " + q(bills.message) + " " + q(bills.details));
  const auto balances = maintenance::carry_closing_balances(here, listed_files(), kNextYear);
  say("GET PREVIOUS CLOSING BALANCES" + when + ": " +
      (balances.ok ? std::to_string(balances.items) + " carried" : "refused: " + q(balances.message)));
  if (!balances.ok) fail("the closing balances were not carried: " + q(balances.message) + " " + q(balances.details));
  for (const auto* missing : {&bills.missing, &balances.missing})
    if (!missing->isEmpty()) fail("accounts not carried: " + q(missing->join(", ")));
}

// A credit bill of the second customer in the new year, its credits ticked
// as its window lists them: his advance carried from the receipt alone.
void Month::bill_taking_carried_advance(pqxx::connection& here) {
  const sale::KindConfig& kind = sale::kind_config(sale::InvoiceKind::Vat);
  const sale::LineOwner o{1, 1};
  sale::SaleBill b;
  b.customer = kHim;
  b.invoice_date = QDate(2027, 4, 5);
  b.due_date = b.invoice_date.addDays(30);
  {
    pqxx::read_transaction tx(here);
    b.credits = posting::open_credits(tx, {b.customer, b.invoice_date, kind.ca_sale, false, 0});
    const auto advance = tx.exec_params("select code from outstandings where old_vno = $1 and party_act = $2",
                                        advances_vno_, kHim);
    if (advance.empty())
      return fail("the advance of " + std::to_string(kHim) + " of receipt VNO " + std::to_string(advances_vno_) +
                  " was not carried into the next year");
    for (auto& c : b.credits) c.adjust = c.code == advance[0][0].as<std::int64_t>();
  }
  auto added = sale::add_invoice_line(here, kind, o, line(sale::InvoiceKind::Vat, b.customer, b.invoice_date, 30));
  if (!added.outcome.ok) return fail("a line of the next year was refused: " + q(added.outcome.notice->text));
  const sale::SavedBill s = sale::save_sale_invoice(here, kind, o, b);
  if (!s.outcome.ok) return fail("the next year's bill was refused: " + q(s.outcome.notice->text));
  advance_bill_ = s.vno;
  say("the administrator saves a bill of 30 x 10.00 for " + std::to_string(kHim) +
      " in the next year taking his carried advance, credits ticked " + ticked(b.credits) + ": VNO " +
      std::to_string(s.vno));
}

// A late credit bill of the first customer dated the year's last day, saved
// in the old file after the carry, taking her advance of the receipt.
void Month::late_bill_taking_advance() {
  const sale::KindConfig& kind = sale::kind_config(sale::InvoiceKind::Vat);
  const auto o = owner(0);
  sale::SaleBill b;
  b.customer = kHer;
  b.invoice_date = kFyEnd;
  b.due_date = kFyEnd.addDays(30);
  {
    pqxx::read_transaction tx(*watcher_);
    b.credits = posting::open_credits(tx, {b.customer, b.invoice_date, kind.ca_sale, false, 0});
    const auto advance = tx.exec_params("select code from outstandings where vno = $1 and party_act = $2 and "
                                        "adj_no = 0",
                                        advances_vno_, kHer);
    for (auto& c : b.credits) c.adjust = !advance.empty() && c.code == advance[0][0].as<std::int64_t>();
  }
  auto added = sale::add_invoice_line(clerk(0), kind, o, line(sale::InvoiceKind::Vat, b.customer, b.invoice_date, 30));
  if (!added.outcome.ok) return fail("a line of the late bill was refused: " + q(added.outcome.notice->text));
  const sale::SavedBill s = sale::save_sale_invoice(clerk(0), kind, o, b);
  if (!s.outcome.ok) return fail("the late bill was refused: " + q(s.outcome.notice->text));
  say("the administrator saves a late bill of 30 x 10.00 for " + std::to_string(kHer) +
      " dated 31/03/27 in the old year taking her advance, credits ticked " + ticked(b.credits) + ": VNO " +
      std::to_string(s.vno));
  bills_[s.vno] = {sale::InvoiceKind::Vat, false, false, b.customer, b.invoice_date};
  expect_saved_bill(s, b);
}

// After both buttons again: her advance, taken in the old year, is gone from
// the new file; his stays on the bill that took it there.
void Month::expect_advances_followed(pqxx::connection& here) {
  pqxx::read_transaction tx(here);
  const auto left = tx.exec_params("select party_act, adj_no from outstandings where old_vno = $1 order by code",
                                   advances_vno_);
  if (left.size() != 1 || left[0][0].as<int>() != kHim || left[0][1].as<int>() != advance_bill_) {
    std::ostringstream said;
    said << "after the carry again the next year holds " << left.size() << " advances of receipt VNO "
         << advances_vno_;
    if (!left.empty()) said << ", the first of party " << left[0][0].c_str() << " taken by VNO " << left[0][1].c_str();
    said << "; only party " << kHim << "'s, taken by VNO " << advance_bill_ << ", should be left";
    fail(said.str());
  }
}

// A receipt of 1.00 dated the year's last day, saved in the old file after
// the carry: against a customer's open bill when there is one.
void Month::late_entry() {
  vouchers::VoucherLine v;
  v.kind = vouchers::VoucherKind::Receipt;
  v.vdate = kFyEnd;
  v.counter = 1;
  v.amount = Money::from_rupees(1);
  const auto bills = read("select code, vno, party_act, bill_no, unact from outstandings where adj_no = 0 and "
                          "v_type = 'SR' and dr_amt >= 1 order by code");
  int bill_vno = 0;
  if (!bills.empty()) {
    const auto row = bills[pick(static_cast<int>(bills.size()))];
    v.party = row[2].as<int>();
    v.ref = vouchers::RefKind::AgainstRef;
    v.bill_code = row[0].as<long>();
    v.reference = QString::fromStdString(row[3].as<std::string>());
    v.no_accounts = row[4].as<int>() == 1;
    bill_vno = row[1].as<int>();
  } else {
    v.party = customer();
    v.ref = vouchers::RefKind::OnAccount;
    v.reference = vouchers::kOnAccountText;
  }
  const auto added = vouchers::add_line(clerk(2), v);
  if (std::holds_alternative<core::Notice>(added))
    return fail("the late receipt was refused: " + q(std::get<core::Notice>(added).text));
  late_vno_ = std::get<vouchers::AddedLine>(added).vno;
  say("clerk 2 enters a late receipt of 1.00 from " + std::to_string(v.party) +
      (bill_vno ? " against bill VNO " + std::to_string(bill_vno) : std::string(" on account")) +
      " dated 31/03/27 in the old year: VNO " + std::to_string(late_vno_));
  if (bill_vno) settled(bill_vno, v.amount);
}

// Every party opens the new year at his closing of the old one, in both
// books.
void Month::expect_openings(pqxx::connection& here) {
  pqxx::read_transaction now(here);
  for (const int party : kParties) {
    const auto old = read_params("select clos_bal::text, un_clos_bal::text from ledger_acts where code = $1", party);
    const auto opened = now.exec_params("select opbal::text, un_opbal::text from ledger_acts where code = $1", party);
    if (old.empty() || opened.empty()) {
      if (!old.empty()) fail("party " + std::to_string(party) + " is not in the next year's file");
      continue;
    }
    for (int book = 0; book < 2; ++book)
      if (old[0][book].as<std::string>() != opened[0][book].as<std::string>())
        fail("party " + std::to_string(party) + " closes the year at " + old[0][book].as<std::string>() + " in " +
             (book ? "\"No Accounts\"" : "the accounts") + " and opens the next at " +
             opened[0][book].as<std::string>());
  }
}

void Month::drop_next_year() {
  if (!next_year_.empty()) test::drop_database(next_year_);
}

}  // namespace pelm::books
