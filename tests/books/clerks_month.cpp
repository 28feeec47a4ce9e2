#include "books/clerks_month.h"

#include <QDate>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <variant>
#include <vector>

#include "core/settings/month_lock.h"
#include "core/shared/notice.h"
#include "credit_notes/credit_note_give_back.h"
#include "credit_notes/credit_note_lines.h"
#include "credit_notes/credit_note_reopen.h"
#include "credit_notes/credit_note_saving.h"
#include "posting/books_check.h"
#include "posting/credits.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"
#include "stock_out/bill_lines.h"
#include "stock_out/line_figures.h"
#include "support/second_user.h"
#include "support/test_server.h"
#include "vouchers/voucher_posting.h"

namespace pelm::books {
namespace {

using credit_notes::Trade;
using sale::InvoiceKind;

constexpr int kCustomers[] = {345, 347, 348};
const QDate kFyStart{2026, 4, 1};
const QDate kFyEnd{2027, 3, 31};
constexpr int kMonth = 5;  // May 2026

// Lots: own stock 1 (PARACETAMOL, 5 %), agent stock 2 (status 13).
constexpr int kOwnLot = 1;
constexpr int kAgentLot = 2;

std::string q(const QString& s) { return s.toStdString(); }

// The rights of the two clerks beside the administrator: the sales clerk
// changes saved bills and credit notes, the accountant saved vouchers.
const std::initializer_list<std::string_view> kSalesClerkRights = {"mnu_sec_op", "mnu_sale_mod", "mnu_CA_sale_mod",
                                                                   "mnu_cr_note_mod", "mnu_CA_cr_mod"};
const std::initializer_list<std::string_view> kAccountantRights = {"mnu_sec_op", "mnu_vouc_mod"};

class Month {
 public:
  // The clerks are users of the file, each on his own log-on connection:
  // clerk 0 the administrator, clerk 1 a sales clerk, clerk 2 an accountant.
  // SYSTEM only builds the book the month starts from.
  Month(std::uint32_t seed, int steps, unsigned avoid)
      : seed_(seed), steps_(steps), avoid_(avoid), rng_(seed), system_(file_.connect_system()) {
    clerks_[0] = file_.connect();
    sales_.emplace(*clerks_[0], file_, "sales");
    sales_->allow(kSalesClerkRights);
    accounts_.emplace(*clerks_[0], file_, "accounts");
    accounts_->allow(kAccountantRights);
    clerks_[1] = sales_->connect();
    clerks_[2] = accounts_->connect();
    ids_[0] = 1;
    ids_[1] = sales_->id();
    ids_[2] = accounts_->id();
    holder_ = file_.connect();
    watcher_ = file_.connect();
    setup();
  }
  ~Month() {
    // The clerks' connections close before their roles go.
    for (auto& c : clerks_) c.reset();
    holder_.reset();
    watcher_.reset();
  }

  MonthOutcome play() {
    MonthOutcome out;
    out.seed = seed_;
    for (step_ = 1; step_ <= steps_; ++step_) {
      what_.clear();
      try {
        one_step();
      } catch (const std::exception& e) {
        fail("the step threw: " + std::string(e.what()));
      }
      check_after_step();
      log_ += std::to_string(step_) + ": " + what_ + "\n";
      if (!failure_.empty()) {
        out.whole = false;
        out.step = step_;
        std::ostringstream r;
        r << "seed " << seed_ << ", step " << step_ << ": " << what_ << "\n" << failure_;
        out.report = r.str();
        break;
      }
    }
    out.log = log_;
    return out;
  }

 private:
  // ---- the book ----
  void exec(const std::string& sql) {
    pqxx::work tx(*system_);
    tx.exec(sql);
    tx.commit();
  }
  void setup() {
    exec("insert into city (code, name) values (5, 'Kochi')");
    exec("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24)");
    exec("insert into ledger_acts (code, name, type, city, credit_lmt_days) values "
         "(345, 'City Medicals', 91, 5, 30), (347, 'Hill Pharmacy', 91, 5, 30), (348, 'Lake Chemists', 91, 5, 30)");
    exec("insert into manufactures (man_code, man_name, shortname) values (1, 'Acme Labs', 'AC')");
    exec("insert into medicines (mcode, mname, packing, manufacturer, disc_app, category) values "
         "(7, 'PARACETAMOL 500', '10X10', 1, 1, 3)");
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, vdate, pur_bill_dt, p_rate, s_rate1, "
         "s_rate2, mrp, mrp_in, tax_rate, stk_status) values "
         "(1, 7, 2, 100000, 0, 'OWN', '2028-06-30', '2026-04-01', '2026-04-01', 8, 10, 9.5, 14, 14, 5, 1), "
         "(2, 7, 2, 100000, 0, 'CA', '2028-06-30', '2026-04-01', '2026-04-01', 8, 10, 9.5, 14, 14, 5, 13)");
    exec("update sequences set inv_code = 10");
  }

  // ---- the draw ----
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }
  QDate day(int from = 1, int to = 31) { return QDate(2026, kMonth, from + pick(to - from + 1)); }
  int customer() { return kCustomers[pick(3)]; }
  int other_customer(int c) {
    int o = c;
    while (o == c) o = customer();
    return o;
  }
  pqxx::connection& clerk(int i) { return *clerks_[i]; }
  // Who does what his rights allow: bills and credit notes the
  // administrator or the sales clerk, receipts the administrator or the
  // accountant.
  int sales_clerk() { return pick(2); }
  int accounts_clerk() { return pick(2) * 2; }
  sale::LineOwner owner(int clerk) { return {ids_[clerk], 1 + step_ % 6}; }

  void say(const std::string& s) { what_ += (what_.empty() ? "" : "; ") + s; }
  void fail(const std::string& s) { failure_ += s + "\n"; }

  // Everything an operation could write, as one text.
  std::string snapshot() {
    pqxx::read_transaction tx(*watcher_);
    return tx.exec1(
                 "select md5(coalesce((select string_agg(concat_ws(':', code, vno, recact, payact, amount, unact, vdate), "
                 "',' order by code) from daybok), '')) || md5(coalesce((select string_agg(concat_ws(':', code, vno, "
                 "party_act, adj_no, adj_code, dr_amt, cr_amt, ori_dr_amt, ori_cr_amt, credit_taken, unact, bill_dt), ',' "
                 "order by code) from outstandings), '')) || md5(coalesce((select string_agg(concat_ws(':', code, vno, "
                 "cuscode, sqty, inv_date, inv_no_cash, inv_no_credit), ',' order by code) from bills where unsaved = 0), "
                 "'')) || md5(coalesce((select string_agg(concat_ws(':', code, vno, p_sqty, a_sqty), ',' order by code) "
                 "from inventory where unsaved = 0), '')) || md5((select concat_ws(':', vno, cash_bill_no, credit_bill_no, "
                 "credit_note_no, cr_note_no_ca, inv_no_cash_ca, inv_no_credit_ca) from sequences))")[0]
        .as<std::string>();
  }

  // ---- what the clerks do ----
  void one_step() {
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
    else if (r < 52) receipt(accounts_clerk());
    else if (r < 72) reopen_bill(sales_clerk());
    else if (r < 80) change_note(sales_clerk());
    else if (r < 96) held_invoice_against_note();
    else {
      const auto out = core::settings::lock_month(clerk(0), ids_[0], kMonth);
      if (!out.ok) return fail("the administrator could not lock the month: " + q(out.notice->text));
      locked_ = true;
      say("the month locked");
    }
  }

  const sale::KindConfig& kind_of(InvoiceKind k) { return sale::kind_config(k); }
  static const char* kind_name(InvoiceKind k) {
    return k == InvoiceKind::Vat ? "VAT" : k == InvoiceKind::CentralSalesTax ? "CST" : "agent";
  }

  sale::NewLine line(InvoiceKind k, int customer, const QDate& date, long qty, int vno = 0) {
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
  std::vector<sale::OpenCredit> credits_of(const sale::SaleBill& b, int ca_sale, int tick_percent) {
    pqxx::read_transaction tx(*watcher_);
    auto credits = posting::open_credits(tx, {b.customer, b.invoice_date, ca_sale, b.no_accounts, b.saved_vno});
    for (auto& c : credits) c.adjust = chance(tick_percent);
    return credits;
  }
  static std::string ticked(const std::vector<sale::OpenCredit>& credits) {
    std::string t;
    for (const auto& c : credits)
      if (c.adjust) t += (t.empty() ? "" : ",") + std::to_string(c.vno) + "=" + c.amount.to_string(2);
    return t.empty() ? "none" : t;
  }

  // The clerk mostly keeps what he ticks within the bill, as the receivable
  // he sees tells him; now and then he ticks beyond it.
  void fit_credits(std::vector<sale::OpenCredit>& credits, Money value) {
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

  struct Bill {
    InvoiceKind kind;
    bool cash;
    bool no_accounts;
    int customer;
    QDate date;
  };
  std::map<int, Bill> bills_;                 // by VNO
  std::map<int, std::optional<Money>> open_;  // a credit bill's open item as the last word on it left it
  struct Note {
    Trade trade;
    int customer;
    QDate date;
  };
  std::map<int, Note> notes_;

  // What a saved credit bill should have open: its value less what the
  // credits it took and the vouchers settling it carry.
  Money settled_against(int vno) {
    pqxx::read_transaction tx(*watcher_);
    auto r = tx.exec_params1(
        "select coalesce(sum(s.ori_cr_amt - s.ori_dr_amt), 0)::text from outstandings s join outstandings i on "
        "i.adj_no = 0 and i.vno = $1 and (s.adj_code = i.code or (s.adj_code = 0 and s.adj_no = i.vno)) "
        "where s.adj_no <> 0 and s.credit_taken = 0",
        vno);
    return *Money::parse(r[0].as<std::string>());
  }
  // The rows set against bill `vno`, for a report: "CN 12 (no. 3, 09/05, due 09/05) 160.00 taken".
  std::string settling_rows(int vno) {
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
  std::optional<Money> open_in_file(int vno) {
    pqxx::read_transaction tx(*watcher_);
    auto r = tx.exec_params("select dr_amt::text from outstandings where vno = $1 and adj_no = 0 and v_type = 'SR'", vno);
    if (r.empty()) return std::nullopt;
    return *Money::parse(r[0][0].as<std::string>());
  }

  // After a save that said it saved bill `vno`: a credit bill's open item is
  // what it billed less the credits it took (dated on or before it) and the
  // vouchers' settlements; a cash bill opens none.
  void expect_saved_bill(const sale::SavedBill& s, const sale::SaleBill& b) {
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
  void drop_unsaved(int c, InvoiceKind k) {
    const auto o = owner(c);
    auto left = sale::load_unsaved_bill(clerk(c), kind_of(k), o);
    if (!left) return;
    for (const auto& l : left->lines) sale::delete_invoice_line(clerk(c), l.code, o, 0);
  }

  void new_invoice(int c) {
    const InvoiceKind k = static_cast<InvoiceKind>(pick(3));
    const sale::KindConfig& kind = kind_of(k);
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
    if ((!cash || kind.cash_takes_credits) && !(no_accounts && (avoid_ & kAvoidNoAccountsCredits))) {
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

  credit_notes::NoteLine note_line(Trade t, long qty) {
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

  void new_note(int c) {
    const Trade t = chance(25) ? Trade::Agent : Trade::Own;
    credit_notes::CreditNote n;
    n.trade = t;
    n.user = ids_[c];
    n.customer = customer();
    n.bill_date = n.ip_date = day(1, 20);
    n.due_date = n.bill_date;  // due at once: offered to bills from its date
    const long qty = 1 + pick(10);
    const auto l = note_line(t, qty);
    say("clerk " + std::to_string(c) + " saves a " + (t == Trade::Agent ? "agent " : "") + "credit note of " +
        std::to_string(qty) + " x 20.00 for " + std::to_string(n.customer) + " dated " +
        q(n.bill_date.toString("dd/MM")));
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
  void receipt(int c) {
    vouchers::VoucherLine v;
    v.kind = vouchers::VoucherKind::Receipt;
    v.vdate = day();
    v.counter = 1;
    std::optional<Money> open;
    int bill_vno = 0;
    {
      pqxx::read_transaction tx(*watcher_);
      auto r = tx.exec("select code, vno, party_act, dr_amt::text, bill_no from outstandings where adj_no = 0 and "
                       "v_type = 'SR' and dr_amt > 0 and unact = 0 order by code");
      if (!r.empty() && chance(80)) {
        const auto row = r[pick(static_cast<int>(r.size()))];
        v.party = row[2].as<int>();
        v.ref = vouchers::RefKind::AgainstRef;
        v.bill_code = row[0].as<long>();
        bill_vno = row[1].as<int>();
        v.reference = QString::fromStdString(row[4].as<std::string>());
        open = *Money::parse(row[3].as<std::string>());
      }
    }
    if (open) {
      const long paise = open->raw() / 100;
      v.amount = chance(50) ? *open : Money::from_paise(1 + pick(static_cast<int>(std::min<long>(paise, 1 << 30))));
    } else {
      v.party = customer();
      v.ref = vouchers::RefKind::OnAccount;
      v.reference = vouchers::kOnAccountText;
      v.amount = Money::from_rupees(10 + pick(200));
    }
    say("clerk " + std::to_string(c) + " receives " + v.amount.to_string(2) + " from " + std::to_string(v.party) +
        (open ? " against bill VNO " + std::to_string(bill_vno) + " (open " + open->to_string(2) + ")"
              : std::string(" on account")) +
        " on " + q(v.vdate.toString("dd/MM")));
    const std::string before = snapshot();
    const auto added = vouchers::add_line(clerk(c), v);
    if (std::holds_alternative<core::Notice>(added)) {
      say("refused: " + q(std::get<core::Notice>(added).text));
      if (snapshot() != before) fail("a refused receipt wrote to the books");
      return;
    }
    say("saved receipt VNO " + std::to_string(std::get<vouchers::AddedLine>(added).vno));
    if (open) {
      const auto now = open_in_file(bill_vno);
      if (!now || *now != *open - v.amount)
        fail("the receipt said it settled " + v.amount.to_string(2) + " of bill VNO " + std::to_string(bill_vno) +
             " open at " + open->to_string(2) + "; the bill is open at " + (now ? now->to_string(2) : "nothing"));
      if (open_.count(bill_vno) && open_[bill_vno]) open_[bill_vno] = *open_[bill_vno] - v.amount;
    }
  }

  // A saved bill reopened: saved for another customer, cut below what was
  // paid, its date moved back, or its credits ticked and unticked afresh.
  void reopen_bill(int c) {
    if (bills_.empty()) return new_invoice(c);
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
    const sale::KindConfig& kind = kind_of(bill.kind);
    const auto o = owner(c);
    const sale::ReopenedBill r = sale::reopen_sale_invoice(clerk(c), kind, o, vno);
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
                       (b.cash ? " cash" : " credit") + " bill VNO " + std::to_string(vno) + " of " +
                       std::to_string(b.customer) + " (credits " + ticked(r.credits) + ")";
    // A bill that took credits goes to another customer more often: that
    // is where the credits it took must come back.
    int action = !r.credits.empty() && chance(25) ? 0 : pick(4);
    if (action == 1 && (r.month_locked || r.view_mode)) action = 0;  // no line may change
    const bool paid = settled_against(vno) > Money{};
    const bool took = !r.credits.empty();
    if (action == 1 && paid && (avoid_ & kAvoidCutBelowPaid)) action = 2;
    if (action == 0 && took && (avoid_ & kAvoidCreditsToOtherCustomer)) action = 2;
    // A bill of a locked month goes to another customer, which is refused.
    if (r.month_locked && (avoid_ & kAvoidLockedBillChanged)) action = 0;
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
    } else if (action == 2) {
      b.invoice_date = b.invoice_date.addDays(-1 - pick(6));
      b.due_date = b.invoice_date.addDays(30);
      // The window lists the credits afresh for the new date: a credit the
      // bill took that is dated after it now is unticked, to go back.
      if (!b.cash || kind.cash_takes_credits) {
        pqxx::read_transaction tx(*watcher_);
        const posting::TakingBill taking{b.customer, b.invoice_date, kind.ca_sale, b.no_accounts, b.saved_vno};
        b.credits = posting::refit_credits(b.credits, posting::open_credits(tx, taking), taking);
      }
      done += ", moves its date back to " + q(b.invoice_date.toString("dd/MM"));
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
      if (action != 1 && snapshot() != before) fail("a refused save wrote to the books");
      // The clerk chooses the old bill again and saves it as it stands.
      sale::SaleBill back = b;
      back.customer = r.head.customer;
      back.invoice_date = r.head.invoice_date;
      back.credits = r.credits;
      const sale::SavedBill again = sale::save_sale_invoice(clerk(c), kind, o, back);
      if (!again.outcome.ok) {
        say("saved back refused: " + q(again.outcome.notice->text));
        sale::release_bill_lines(clerk(c), kind, o, vno);
      } else {
        say("saved back as it was");
        expect_saved_bill(again, back);
      }
      return;
    }
    say("saved, value " + s.totals.inv_value.to_string(2));
    bill.customer = b.customer;
    bill.date = b.invoice_date;
    expect_saved_bill(s, b);
  }

  void change_note(int c) {
    if (notes_.empty()) return new_note(c);
    auto it = notes_.begin();
    std::advance(it, pick(static_cast<int>(notes_.size())));
    const int vno = it->first;
    const Note note = it->second;
    const int user = ids_[c];
    credit_notes::LoadedNote loaded;
    try {
      loaded = credit_notes::reopen_note(clerk(c), note.trade, user, vno, 0);
    } catch (const std::exception& e) {
      say("clerk " + std::to_string(c) + " cannot reopen credit note VNO " + std::to_string(vno) + ": " + e.what());
      return;
    }
    if (!loaded.claimed) {
      say("credit note VNO " + std::to_string(vno) + " opens read only");
      return;
    }
    const long qty = 1 + pick(15);
    say("clerk " + std::to_string(c) + " reopens credit note VNO " + std::to_string(vno) + " and changes it to " +
        std::to_string(qty) + " x 20.00");
    try {
      const auto l = note_line(note.trade, qty);
      credit_notes::modify_note_line(clerk(c), note.trade, 0, user, loaded.lines.at(0).code, l);
      credit_notes::CreditNote n = loaded.note;
      n.user = user;
      credit_notes::total_lines(n.heads, {l}, note.trade, 0);
      if (chance(25)) {
        say("then closes it (give back)");
        credit_notes::give_back_note(clerk(c), note.trade, user, vno);
        return;
      }
      credit_notes::save_credit_note(clerk(c), n, kFyStart, kFyEnd);
      say("saved");
    } catch (const std::exception& e) {
      say(std::string("refused: ") + e.what());
      try {
        if (!credit_notes::give_back_note(clerk(c), note.trade, user, vno)) say("left with the clerk");
      } catch (const std::exception& g) {
        say(std::string("give back failed: ") + g.what());
      }
    }
  }

  // Backend waiting on a lock?
  bool waiting(pqxx::connection& conn) {
    pqxx::read_transaction tx(*watcher_);
    auto r = tx.exec_params("select wait_event_type = 'Lock' from pg_stat_activity where pid = $1",
                            conn.backendpid());
    return !r.empty() && !r[0][0].is_null() && r[0][0].as<bool>();
  }
  bool wait_for(const std::function<bool()>& done, int ms) {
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
  void held_invoice_against_note() {
    std::vector<int> own;
    {
      pqxx::read_transaction tx(*watcher_);
      for (const auto& row : tx.exec("select vno from outstandings where v_type = 'CN' and adj_no = 0 and unact = 0 "
                                     "and ca_sale = 0 order by vno"))
        if (notes_.count(row[0].as<int>())) own.push_back(row[0].as<int>());
    }
    if (own.empty()) return new_note(1);
    const int note_vno = own[pick(static_cast<int>(own.size()))];
    if (avoid_ & kAvoidNoteUnderHeldBill) return new_invoice(0);
    const Note note = notes_[note_vno];
    const InvoiceKind k = chance(50) ? InvoiceKind::CentralSalesTax : InvoiceKind::Vat;
    const sale::KindConfig& kind = kind_of(k);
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
    if (claimed && !note_saved) {
      try {
        credit_notes::give_back_note(clerk(1), Trade::Own, user, note_vno);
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
  void check_after_step() {
    for (const auto& f : posting::check_books(*watcher_))
      fail(std::string("books: ") + posting::fault_name(f.kind) + ": " + f.text);
    for (const auto& [vno, want] : open_) {
      if (!want) continue;
      const auto got = open_in_file(vno);
      if (!got || *got != *want)
        fail("credit bill VNO " + std::to_string(vno) + " should be open at " + want->to_string(2) +
             " by what was saved and received; it is open at " + (got ? got->to_string(2) : "nothing"));
    }
  }

  std::uint32_t seed_;
  int steps_;
  unsigned avoid_;
  std::mt19937 rng_;
  test::DataFile file_;
  std::unique_ptr<pqxx::connection> system_;
  std::optional<test::SecondUser> sales_, accounts_;
  std::unique_ptr<pqxx::connection> clerks_[3];
  int ids_[3] = {};
  std::unique_ptr<pqxx::connection> holder_, watcher_;
  int step_ = 0;
  bool locked_ = false;
  std::string what_, failure_, log_;
};

}  // namespace

MonthOutcome play_month(std::uint32_t seed, int steps, unsigned avoid) {
  Month m(seed, steps, avoid);
  return m.play();
}

}  // namespace pelm::books
