// The month's engine: the file and its clerks, the book it starts from, the
// draw of each step, what every step is checked against, and the settings
// steps (the month lock, start numbers). The steps by kind of work are in
// month_*.cpp (books/month.h).
#include "books/clerks_month.h"

#include <sstream>
#include <stdexcept>

#include "books/month.h"
#include "core/settings/month_lock.h"
#include "core/settings/start_numbers.h"
#include "posting/books_check.h"
#include "schema/counters.h"

namespace pelm::books {
namespace {

// The rights of the two clerks beside the administrator: the sales clerk
// changes saved bills, credit, debit and delivery notes, converts delivery
// notes ("Stock Manager" menu) and keeps the opening stock; the accountant
// changes saved vouchers and purchases and enters journals and sale
// vouchers ("Vouchers" menu). A menu's items need the menu itself.
const std::initializer_list<std::string_view> kSalesClerkRights = {
    "mnu_sec_op",         "mnu_sale_mod",     "mnu_CA_sale_mod", "mnu_cr_note_mod", "mnu_CA_cr_mod",
    "mnu_debit_note_mod", "mnu_del_note_mod", "mmpur",           "mnu_sin_dc"};
const std::initializer_list<std::string_view> kAccountantRights = {
    "mnu_sec_op", "mnu_vouc_mod", "mnu_pur_mod", "mnu_CA_pur_mod", "mdaybok", "mmul_rv", "mmul_pv", "mmul_jv", "mnu_sr"};

constexpr int kCustomers[] = {345, 347, 348};
constexpr int kSuppliers[] = {401, 402};
constexpr int kMonth = 5;  // May 2026

}  // namespace

// The month's file is named by letters (its next year's file is named from
// it without its digits): "mo" + the process + the seed + a count.
std::string month_file_name(std::uint32_t seed) {
  static std::atomic<int> counter{0};
  return "mo" + test::process_letters() + "s" + test::letters_of(seed) + "x" +
         test::letters_of(static_cast<unsigned long>(++counter));
}

// The clerks are users of the file, each on his own log-on connection,
// which holds his log-on as the program's log-on takes it: clerk 0 the
// administrator, clerk 1 a sales clerk, clerk 2 an accountant.
// SYSTEM only builds the book the month starts from (and, at the year's
// end, makes the next year's file as the program does).
Month::Month(std::uint32_t seed, int steps, const MonthOptions& options)
    : seed_(seed), steps_(steps), options_(options), rng_(seed), file_(month_file_name(seed)),
      system_(file_.connect_system()) {
  clerks_[0] = file_.connect();
  sales_.emplace(*clerks_[0], file_, "sales");
  accounts_.emplace(*clerks_[0], file_, "accounts");
  if (options_.scope == MonthScope::SaleSide) {
    sales_->allow({"mnu_sec_op", "mnu_sale_mod", "mnu_CA_sale_mod", "mnu_cr_note_mod", "mnu_CA_cr_mod"});
    accounts_->allow({"mnu_sec_op", "mnu_vouc_mod"});
  } else {
    sales_->allow(kSalesClerkRights);
    accounts_->allow(kAccountantRights);
  }
  clerks_[1] = sales_->connect();
  clerks_[2] = accounts_->connect();
  ids_[0] = 1;
  ids_[1] = sales_->id();
  ids_[2] = accounts_->id();
  for (int c = 0; c < 3; ++c) {
    pqxx::nontransaction tx(*clerks_[c]);
    if (!tx.exec_params1("select public.pelm_take_log_on($1)", ids_[c])[0].as<bool>())
      throw std::runtime_error("clerk " + std::to_string(c) + " could not log on");
  }
  holder_ = file_.connect();
  watcher_ = file_.connect();
  setup(*system_);
}

Month::~Month() {
  // The clerks' connections close before their roles go, and the next
  // year's file goes before them.
  for (auto& c : clerks_) c.reset();
  holder_.reset();
  watcher_.reset();
  drop_next_year();
  other_firms_.clear();
  sales_.reset();
  accounts_.reset();
}

MonthOutcome Month::play() {
  MonthOutcome out;
  out.seed = seed_;
  auto one = [&](const std::function<void()>& step) {
    what_.clear();
    try {
      step();
    } catch (const std::exception& e) {
      fail("the step threw: " + std::string(e.what()));
    }
    check_after_step();
    log_ += std::to_string(step_) + ": " + what_ + "\n";
    if (failure_.empty()) return true;
    out.whole = false;
    out.step = step_;
    std::ostringstream r;
    r << "seed " << seed_ << ", step " << step_ << ": " << what_ << "\n" << failure_;
    out.report = r.str();
    return false;
  };
  bool whole = true;
  for (step_ = 1; step_ <= steps_ && whole; ++step_) whole = one([this] { one_step(); });
  if (whole && options_.scope == MonthScope::WholeBooks && options_.year_end) {
    step_ = steps_ + 1;
    one([this] { end_the_year(); });
  }
  out.log = log_;
  return out;
}

// ---- the book ----

void Month::exec(const std::string& sql) {
  pqxx::work tx(*system_);
  tx.exec(sql);
  tx.commit();
}

void Month::setup(pqxx::connection& file) {
  auto exec = [&file](const std::string& sql) {
    pqxx::work tx(file);
    tx.exec(sql);
    tx.commit();
  };
  exec("insert into city (code, name) values (5, 'Kochi')");
  exec("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24)");
  exec("insert into ledger_acts (code, name, type, city, credit_lmt_days) values "
       "(345, 'City Medicals', 91, 5, 30), (347, 'Hill Pharmacy', 91, 5, 30), (348, 'Lake Chemists', 91, 5, 30)");
  exec("insert into manufactures (man_code, man_name, shortname) values (1, 'Acme Labs', 'AC')");
  exec("insert into medicines (mcode, mname, packing, manufacturer, disc_app, category) values "
       "(7, 'PARACETAMOL 500', '10X10', 1, 1, 3)");
  // Lots: own stock 1 (PARACETAMOL, 5 %), agent stock 2 (status 13).
  exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, vdate, pur_bill_dt, p_rate, s_rate1, "
       "s_rate2, mrp, mrp_in, tax_rate, stk_status) values "
       "(1, 7, 2, 100000, 0, 'OWN', '2028-06-30', '2026-04-01', '2026-04-01', 8, 10, 9.5, 14, 14, 5, 1), "
       "(2, 7, 2, 100000, 0, 'CA', '2028-06-30', '2026-04-01', '2026-04-01', 8, 10, 9.5, 14, 14, 5, 13)");
  exec("update sequences set inv_code = 10");
  if (options_.scope == MonthScope::SaleSide) return;
  // The whole books: two suppliers, and the accounts journals and the
  // sale vouchers' other debits name.
  exec("insert into ledger_grps (code, name, p_type, parent) values (92, 'Trade Creditors', 'Liabilities', 23)");
  exec("insert into ledger_acts (code, name, type, city, credit_lmt_days) values "
       "(401, 'Apex Traders', 92, 5, 30), (402, 'Bora Pharma', 92, 5, 30), "
       "(501, 'Discount Allowed', 29, 0, 0), (502, 'Discount Received', 30, 0, 0)");
}

// ---- the draw ----

QDate Month::day(int from, int to) { return QDate(2026, kMonth, from + pick(to - from + 1)); }
int Month::customer() { return kCustomers[pick(3)]; }
int Month::other_customer(int c) {
  int o = c;
  while (o == c) o = customer();
  return o;
}
int Month::supplier() { return kSuppliers[pick(2)]; }

int Month::sales_clerk_or_not(bool& wrong) {
  wrong = chance(6);
  return wrong ? 2 : sales_clerk();
}
int Month::accounts_clerk_or_not(bool& wrong) {
  wrong = chance(6);
  return wrong ? 1 : accounts_clerk();
}

sale::LineOwner Month::owner(int c) {
  for (int k = 0; k < 6; ++k) {
    const int instance = 1 + (step_ + k) % 6;
    bool busy = false;
    for (const auto& h : held_) busy = busy || (h.clerk == c && h.owner.instance == instance);
    if (!busy) return {ids_[c], instance};
  }
  return {ids_[c], 1 + step_ % 6};
}

pqxx::result Month::read(const std::string& sql) {
  pqxx::read_transaction tx(*watcher_);
  return tx.exec(sql);
}

// The document series and what the documents wrote; the VNO is left out: it
// comes from a sequence, and a refusal after a line took one leaves it
// unused, as every VNO taken by a save that did not go through is.
std::string Month::snapshot() {
  pqxx::read_transaction tx(*system_);
  return tx.exec1(
               "select md5(coalesce((select string_agg(concat_ws(':', code, vno, sl_no, v_type, recact, payact, amount, "
               "unact, vdate, bill_dt), ',' order by code) from daybok), '')) || md5(coalesce((select "
               "string_agg(concat_ws(':', code, vno, sl_no, v_type, party_act, adj_no, adj_code, dr_amt, cr_amt, "
               "ori_dr_amt, ori_cr_amt, credit_taken, unact, bill_dt, due_dt), ',' order by code) from outstandings), "
               "'')) || md5(coalesce((select string_agg(concat_ws(':', code, vno, op, cuscode, sqty, rate, un_acc, "
               "inv_date, inv_no_cash, inv_no_credit, dn_no, inv_no_debit), ',' order by code) from bills where "
               "unsaved = 0), '')) || md5(coalesce((select string_agg(concat_ws(':', code, vno, op, supcode, p_sqty, "
               "a_sqty, un_act, ca_sale, cr_note_no), ',' order by code) from inventory where unsaved = 0), '')) || "
               "md5((select concat_ws(':', cash_bill_no, credit_bill_no, credit_note_no, cr_note_no_ca, "
               "inv_no_cash_ca, inv_no_credit_ca, del_note_no, debit_note_no, inv_no_debit_ca) from sequences)) || "
               "md5(coalesce((select string_agg(month::text, ',' order by month) from datalock), ''))")[0]
      .as<std::string>();
}

void Month::expect_untouched(const std::string& before, const std::string& what) {
  if (snapshot() != before) fail("a refused " + what + " wrote to the books");
}

// ---- what the clerks do ----

void Month::one_step() {
  if (options_.scope == MonthScope::SaleSide) return sale_side_step();
  whole_books_step();
}

// The sale side as it was played before the month went over the whole
// books: its draws are kept, so its seeds keep their histories.
void Month::sale_side_step() {
  const int r = pick(100);
  if (locked_ && chance(40)) {
    const auto out = core::settings::unlock_month(clerk(0), ids_[0], kMonth);
    if (!out.ok) return fail("the administrator could not unlock the month: " + q(out.notice->text));
    locked_ = false;
    say("the month unlocked");
    return;
  }
  if (r < 22) new_invoice(sales_clerk());
  else if (r < 40) new_note(sales_clerk());
  else if (r < 52) sale_side_receipt(accounts_clerk());
  else if (r < 72) reopen_bill(sales_clerk());
  else if (r < 80) change_note(sales_clerk());
  else if (r < 96) held_invoice_against_note();
  else lock_step();
}

void Month::whole_books_step() {
  if (locked_ && chance(40)) {
    const auto out = core::settings::unlock_month(clerk(0), ids_[0], kMonth);
    if (!out.ok) return fail("the administrator could not unlock the month: " + q(out.notice->text));
    locked_ = false;
    say("the month unlocked");
    return;
  }
  // A bill left in a clerk's window is saved as soon as he can.
  if (!held_.empty() && chance(50)) return retry_held_bills();
  struct Kind {
    int weight;
    std::function<void()> step;
  };
  const Kind kinds[] = {
      {15, [this] { new_invoice(sales_clerk()); }},
      {6, [this] { new_note(sales_clerk()); }},
      {9, [this] { receipt(accounts_clerk()); }},
      {6, [this] { payment(accounts_clerk()); }},
      {5, [this] { journal(); }},
      {12, [this] { reopen_bill(sales_clerk()); }},
      {4, [this] { change_note(sales_clerk()); }},
      {6, [this] { held_invoice_against_note(); }},
      {7, [this] { purchase(accounts_clerk()); }},
      {6, [this] { reopen_purchase(); }},
      {6, [this] { delete_voucher_line(); }},
      {4, [this] { redate_voucher(); }},
      {2, [this] { sale_voucher(accounts_clerk()); }},
      {2, [this] { debit_note(sales_clerk()); }},
      {4, [this] { delivery_note(sales_clerk()); }},
      {3, [this] { convert_notes(); }},
      {1, [this] { opening_stock(); }},
      {1, [this] { start_number(0); }},
      {1, [this] { start_number(2); }},
  };
  int total = 0;
  for (const auto& k : kinds) total += k.weight;
  int r = pick(total + 3);
  for (const auto& k : kinds) {
    if (r < k.weight) return k.step();
    r -= k.weight;
  }
  lock_step();
}

void Month::lock_step() {
  const auto out = core::settings::lock_month(clerk(0), ids_[0], kMonth);
  if (locked_) {
    say("the administrator locks the month again: " + (out.notice ? q(out.notice->text) : std::string("locked")));
    if (out.ok || !out.notice || out.notice->text != "ALREADY IN LOCKED STATUS")
      fail("locking a locked month did not say it was locked already");
    return;
  }
  if (!out.ok) return fail("the administrator could not lock the month: " + q(out.notice->text));
  locked_ = true;
  say("the month locked");
}

// The administrator sets a series' start number: above every number it
// gave, it is set; at or below one, refused with the highest given. The
// accountant, who lacks the right, changes nothing.
void Month::start_number(int c) {
  // Each series with the largest number its documents hold, every writer of
  // the series counted (schema/counters.h): a start number above it is set.
  struct Series {
    schema::Counter counter;
    const char* name;
    const char* column;
  } const series[] = {{schema::Counter::CashBillNo, "cash bill", "cash_bill_no"},
                      {schema::Counter::CreditBillNo, "credit bill", "credit_bill_no"},
                      {schema::Counter::CreditBillNoAgent, "agent credit bill", "inv_no_credit_ca"},
                      {schema::Counter::CreditNoteNo, "credit note", "credit_note_no"},
                      {schema::Counter::DelNoteNo, "delivery note", "del_note_no"},
                      {schema::Counter::DebitNoteNo, "debit note", "debit_note_no"}};
  const Series& s = series[pick(6)];
  const long next = read(std::string("select ") + s.column + " from sequences")[0][0].as<long>();
  const long given = read("select " + schema::series_given_sql(s.counter))[0][0].as<long>();
  const long value = chance(75) ? given + 1 + pick(3) : std::max(1L, given - pick(2));
  const bool above = value > given;
  say("clerk " + std::to_string(c) + " sets the " + s.name + " start number to " + std::to_string(value) +
      " (next " + std::to_string(next) + ", given up to " + std::to_string(given) + ")");
  const std::string before = snapshot();
  const auto out = core::settings::set_start_number(clerk(c), ids_[c], s.counter, value);
  if (!out.ok) {
    say("refused" + (out.notice ? ": " + q(out.notice->text) : std::string(" without a word")));
    expect_untouched(before, "start number");
    if (c == 0 && above) fail("the administrator's start number above every number given was refused");
    if (c == 0 && (!out.notice || out.notice->text.isEmpty()))
      fail("a start number at or below one given was refused without saying why");
    return;
  }
  say("set");
  if (c != 0) fail("a clerk without the right set a start number");
  if (!above) fail("a start number at or below one given was set");
  const long now = read(std::string("select ") + s.column + " from sequences")[0][0].as<long>();
  if (now != value) fail("the start number said set reads " + std::to_string(now));
}

// ---- after every step ----

void Month::check_after_step() {
  // A note left with its clerk changed: its lots are not what its day book
  // credits until he saves it, and the check names it.
  const auto left_changed = [&](const posting::BooksFinding& f) {
    if (f.kind != posting::BooksFault::LinesOffDayBook) return false;
    for (const int vno : notes_left_changed_)
      if (f.text.find("(VNO " + std::to_string(vno) + ")") != std::string::npos) return true;
    return false;
  };
  for (const auto& f : posting::check_books(*watcher_))
    if (!left_changed(f)) fail(std::string("books: ") + posting::fault_name(f.kind) + ": " + f.text);
  for (const auto& [vno, want] : open_) {
    if (!want) continue;
    const auto got = open_in_file(vno);
    if (!got || *got != *want)
      fail("credit bill VNO " + std::to_string(vno) + " should be open at " + want->to_string(2) +
           " by what was saved and received; it is open at " + (got ? got->to_string(2) : "nothing"));
  }
  for (const auto& [vno, want] : payable_) {
    if (!want) continue;
    const auto got = payable_in_file(vno);
    if (!got || *got != *want)
      fail("purchase VNO " + std::to_string(vno) + " should be open at " + want->to_string(2) +
           " by what was saved and paid; it is open at " + (got ? got->to_string(2) : "nothing"));
  }
}

MonthOutcome play_month(std::uint32_t seed, int steps, const MonthOptions& options) {
  Month m(seed, steps, options);
  return m.play();
}

}  // namespace pelm::books
