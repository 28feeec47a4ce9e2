// The year's end, the month's last steps: the administrator makes the next
// year's file (SYSTEM owns the files it makes, as the program has it),
// logs on to it and presses GET PREVIOUS PENDING BILLS and GET PREVIOUS
// CLOSING BALANCES; the accountant then enters a late receipt in the old
// year, and both buttons are pressed again. The new file's books are then
// checked as the old file's are, and every party opens there at his old
// closing in both books.
#include <filesystem>

#include "books/month.h"
#include "maintenance/year_carry.h"
#include "maintenance/year_ops.h"
#include "posting/books_check.h"
#include "schema/file_rights.h"
#include "vouchers/voucher_posting.h"

namespace pelm::books {

namespace {

const QDate kNextYear{2027, 4, 1};
constexpr int kParties[] = {345, 347, 348, 401, 402};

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
  carry_both(*here, "");
  if (!failure_.empty()) return;
  if (!avoid(kAvoidLateEntry)) {
    late_entry();
    if (!failure_.empty()) return;
    carry_both(*here, " again");
    if (!failure_.empty()) return;
  }
  if (!avoid(kAvoidCarriedFileCheck))
    for (const auto& f : posting::check_books(*here))
      fail(std::string("next year's books: ") + posting::fault_name(f.kind) + ": " + f.text);
  expect_openings(*here);
}

// Both carry buttons of the new file, as its window runs them one after
// the other, as the administrator logged on to it.
void Month::carry_both(pqxx::connection& here, const std::string& when) {
  const auto bills = maintenance::fetch_pending_bills(here, file_.target());
  say("GET PREVIOUS PENDING BILLS" + when + ": " +
      (bills.ok ? std::to_string(bills.items) + " carried" : "refused: " + q(bills.message)));
  if (!bills.ok) fail("the pending bills were not carried: " + q(bills.message) + " " + q(bills.details));
  const auto balances = maintenance::fetch_closing_balances(here, file_.target(), kNextYear);
  say("GET PREVIOUS CLOSING BALANCES" + when + ": " +
      (balances.ok ? std::to_string(balances.items) + " carried" : "refused: " + q(balances.message)));
  if (!balances.ok) fail("the closing balances were not carried: " + q(balances.message) + " " + q(balances.details));
  for (const auto* missing : {&bills.missing, &balances.missing})
    if (!missing->isEmpty()) fail("accounts not carried: " + q(missing->join(", ")));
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
