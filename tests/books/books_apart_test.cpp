// The two books (the accounts and "No Accounts") kept apart, on the real
// server, as the clerks work: a bill that a voucher of its book settles is
// not moved into the other book on reopening (the save is refused, naming
// the voucher, and writes nothing), also when the two meet at once on two
// workstations; and no voucher line of one book settles a bill of the other
// (refused as a bill no longer pending, and not offered in the lists).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/db/db_error.h"
#include "posting/books_whole.h"
#include "purchase/purchase_reopen.h"
#include "purchase/purchase_saving.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"
#include "sale_invoice/sale_fixture.h"
#include "support/second_user.h"
#include "vouchers/bill_lists.h"
#include "vouchers/journal/journal_ops.h"
#include "vouchers/purchase_return/purchase_return_ops.h"
#include "vouchers/voucher_editing.h"
#include "vouchers/voucher_posting.h"

namespace pelm::sale::test {
namespace {

using purchase::Head;
using purchase::PurchaseBill;
using purchase::PurchaseKind;
using vouchers::VoucherKind;

Money m(const char* t) { return *Money::parse(t); }

constexpr int kSupplier = 401;
constexpr int kCash = 1;
const QDate kFyStart(2026, 4, 1);
const QDate kFyEnd(2027, 3, 31);
const QDate kPaid(2026, 6, 10);
constexpr const char* kNoLongerPending = "THE BILL IS NO LONGER PENDING. SELECT IT AGAIN.";

// Every right the operations below ask of the clerks.
void allow_all(pelm::test::SecondUser& clerk) {
  clerk.allow({"mnu_sec_op", "mnu_pur_mod", "mnu_CA_pur_mod", "mnu_sale_mod", "mnu_CA_sale_mod", "mnu_vouc_mod",
               "mdaybok", "mmul_jv", "mnu_dr_vat"});
}

class BooksApartTest : public SaleFixture {
 protected:
  BooksApartTest() {
    exec("insert into ledger_grps (code, name, parent, p_type) values (900, 'CREDITORS', 23, 'LIABILITY')");
    exec_params("insert into ledger_acts (code, name, type) values ($1, 'Apex Traders', 900), ($2, 'Bora Agencies', 900), "
                "($3, 'Crest Pharma', 900)",
                kSupplier, kSupplier + 1, kSupplier + 2);
    lot(1, 7, "OWN5", "2027-06-30", 1000, 0, "10.00", "5", "14");
    lot(2, 7, "CA5", "2027-06-30", 1000, 0, "10.00", "5", "14", 13);
    exec("update sequences set inv_code = 10");
    allow_all(clerk_user_);
    allow_all(clerk2_user_);
    clerk_ = clerk_user_.connect();
    clerk2_ = clerk2_user_.connect();
    // Logged on at their workstations: what they hold is theirs.
    log_ons_.take({clerk_user_.id(), clerk2_user_.id()});
  }
  ~BooksApartTest() override {
    clerk_.reset();
    clerk2_.reset();
  }
  void TearDown() override { pelm::test::expect_books_whole(conn()); }

  pqxx::connection& clerk() { return *clerk_; }
  pqxx::connection& clerk2() { return *clerk2_; }
  int clerk_id() const { return clerk_user_.id(); }

  // ---- purchases ----

  // Purchase S1 of 401: 10 x 8.00, 80.00 + VAT 4.00 = 84.00, saved by the clerk.
  int purchase_s1(PurchaseKind kind = PurchaseKind::Own, bool no_accounts = false, const char* bill_no = "S1",
                  int supplier = kSupplier) {
    purchase::PurchaseLine l;
    l.mcode = 7;
    l.batch = "P1";
    l.expiry = QDate(2028, 1, 1);
    l.qty = 10;
    l.rate = m("8");
    l.s_rate1 = m("10");
    l.mrp = m("14");
    l.mrp_in = m("14");
    l.tax_rate = *Percent::parse("5");
    if (kind == PurchaseKind::Agent) l.stock_status = 13;
    const long lot = purchase::add_purchase_line(clerk(), kind, clerk_id(),
                                                 {supplier, "", QDate(2026, 6, 1), QDate(2026, 6, 2), 0}, l);
    PurchaseBill b;
    b.kind = kind;
    b.user = clerk_id();
    b.supplier = supplier;
    b.bill_no = bill_no;
    b.bill_date = QDate(2026, 6, 1);
    b.ip_date = QDate(2026, 6, 2);
    b.due_date = QDate(2026, 7, 1);
    b.lots = {lot};
    b.heads[Head::Pur4] = m("80");
    b.heads[Head::Vat4] = m("4");
    b.no_accounts = no_accounts;
    return purchase::save_purchase(clerk(), b, kFyStart, kFyEnd).vno;
  }
  // S1 reopened by the clerk and held in his window as the loaders fill it.
  PurchaseBill reopened_purchase(PurchaseKind kind, int vno, const char* bill_no = "S1", int supplier = kSupplier) {
    EXPECT_EQ(purchase::open_saved_bill(clerk(), kind, clerk_id(), vno), purchase::OpenMode::Modify);
    pqxx::read_transaction tx(clerk());
    PurchaseBill b;
    b.kind = kind;
    b.vno = vno;
    b.user = clerk_id();
    b.supplier = supplier;
    b.bill_no = bill_no;
    b.bill_date = QDate(2026, 6, 1);
    b.ip_date = QDate(2026, 6, 2);
    b.due_date = QDate(2026, 7, 1);
    for (const auto& l : purchase::bill_lots(tx, kind, vno)) b.lots.push_back(l.lot["code"].as<long>());
    const purchase::BillPostings p = purchase::bill_postings(tx, kind, vno, supplier);
    b.heads = p.heads;
    b.head_codes = p.head_codes;
    b.returns = p.returns;
    b.no_accounts = p.no_accounts;
    return b;
  }
  // The save of the window, its refusal text or "" when saved.
  std::string save_again(pqxx::connection& c, const PurchaseBill& b) {
    try {
      purchase::save_purchase(c, b, kFyStart, kFyEnd);
      return "";
    } catch (const db::DbError& e) {
      return e.user_text();
    }
  }

  // ---- sale bills ----

  // A credit bill of 10 x 10.00 for 345, saved by the clerk's window `instance`.
  SavedBill sale_bill(const KindConfig& kind, int instance, bool no_accounts = false) {
    NewLine l = kind.cst_lines ? line(1, 10, "10.00", "2", 0, "0", "0", kCstTaxType)
                               : line(kind.ca_sale == 1 ? 2 : 1, 10, "10.00", "5");
    EXPECT_TRUE(add_invoice_line(clerk(), kind, {clerk_id(), instance}, l).outcome.ok);
    SaleBill b;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    b.no_accounts = no_accounts;
    b.typed_bill_no = no_accounts ? 700 + instance : 0;
    const SavedBill s = save_sale_invoice(clerk(), kind, {clerk_id(), instance}, b);
    EXPECT_TRUE(s.outcome.ok) << (s.outcome.ok ? "" : s.outcome.notice->text.toStdString());
    return s;
  }
  // The bill reopened in the clerk's window, to be saved with "No Accounts" as `no_accounts`.
  SaleBill reopened_sale(const KindConfig& kind, int instance, const SavedBill& s, bool no_accounts) {
    const ReopenedBill r = reopen_sale_invoice(clerk(), kind, {clerk_id(), instance}, s.vno);
    EXPECT_TRUE(r.outcome.ok) << (r.outcome.ok ? "" : r.outcome.notice->text.toStdString());
    SaleBill b;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    b.saved_vno = s.vno;
    b.saved_bill_no = s.bill_no;
    b.no_accounts = no_accounts;
    b.credits = r.credits;
    return b;
  }

  // ---- vouchers ----

  vouchers::VoucherLine voucher_line(VoucherKind kind, int party, int counter, std::int64_t bill, const char* amount,
                                     bool no_accounts) {
    vouchers::VoucherLine l;
    l.kind = kind;
    l.vdate = kPaid;
    l.party = party;
    l.counter = counter;
    l.ref = vouchers::RefKind::AgainstRef;
    l.bill_code = bill;
    l.reference = "BILL";
    l.amount = m(amount);
    l.no_accounts = no_accounts;
    return l;
  }
  // A line added by `c`: its voucher's number, or the refusal's text.
  std::variant<int, std::string> add(pqxx::connection& c, const vouchers::VoucherLine& l) {
    const auto added = vouchers::add_line(c, l);
    if (const auto* n = std::get_if<core::Notice>(&added)) return n->text.toStdString();
    return std::get<vouchers::AddedLine>(added).vno;
  }

  // ---- what the file holds ----

  std::int64_t item_of(int vno) {
    return value_of<std::int64_t>("select code from outstandings where vno = $1 and adj_no = 0", vno);
  }
  // Everything a refused save or line could have touched (a VNO taken by a
  // line rolled back is a gap, as any rollback leaves).
  std::string snapshot() {
    return value<std::string>(
        "select coalesce((select string_agg(code || ':' || vno || ':' || recact || '>' || payact || '=' || amount || "
        "':' || unact, ' ' order by code) from daybok), '') || ' | ' || coalesce((select string_agg(code || ':' || "
        "vno || ':' || party_act || ':' || adj_no || ':' || unact || ':' || dr_amt || '/' || cr_amt, ' ' order by "
        "code) from outstandings), '') || ' | ' || coalesce((select string_agg(code || ':' || vno || ':' || un_act, "
        "' ' order by code) from inventory where op = 2 and vno <> 0), '') || ' | ' || coalesce((select "
        "string_agg(code || ':' || vno || ':' || un_acc, ' ' order by code) from bills), '')");
  }
  // A party's ledger in a book (debit positive) and his open items there.
  std::string ledger(int party, int unact) {
    return value_of<std::string>(
        "select (select case when $2 = 1 then un_clos_bal else clos_bal end from ledger_acts where code = $1)::text "
        "|| ' against ' || coalesce((select sum(dr_amt - cr_amt) from outstandings where party_act = $1 and "
        "adj_no = 0 and unact = $2), 0)::numeric(15, 2)::text",
        party, unact);
  }

  // Held before its commit: a connection holds the balance row of `account`,
  // which a save posting to it locks at its commit.
  bool waiting(pqxx::connection& c) {
    // SYSTEM sees what every session waits for.
    pqxx::read_transaction tx(system());
    auto r = tx.exec_params("select wait_event_type = 'Lock' from pg_stat_activity where pid = $1", c.backendpid());
    return !r.empty() && !r[0][0].is_null() && r[0][0].as<bool>();
  }
  void wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(done()) << "the other workstation never came to wait";
  }
  // `first` runs on `c1` and is held before its commit (the balance row of
  // `held` taken by a third connection); `second` runs on `c2` and meets
  // it; then the hold goes.
  void race(int held, pqxx::connection& c1, const std::function<void()>& first, pqxx::connection& c2,
            const std::function<void()>& second) {
    auto holder = file.connect();
    auto hold = std::make_unique<pqxx::work>(*holder);
    hold->exec_params("select 1 from ledger_acts where code = $1 for no key update", held);
    std::atomic<bool> first_done{false}, second_done{false};
    std::thread a([&] {
      first();
      first_done = true;
    });
    wait_until([&] { return first_done.load() || waiting(c1); });
    std::thread b([&] {
      second();
      second_done = true;
    });
    wait_until([&] { return second_done.load() || waiting(c2); });
    hold->abort();
    hold.reset();
    a.join();
    b.join();
  }

  // Declared before the connections, which go first.
  pelm::test::SecondUser clerk_user_{conn(), file, "clerk"};
  pelm::test::SecondUser clerk2_user_{conn(), file, "clerk2"};
  std::unique_ptr<pqxx::connection> clerk_, clerk2_;
  pelm::test::LogOns log_ons_{file};
};

// Own purchase S1 of 401 (84.00) paid 50.00, reopened and "No Accounts"
// ticked: the save is refused, naming the payment, and writes nothing; the
// accounted ledger of 401 stays -34.00 against his open item of -34.00. Once
// the payment's line is deleted the bill moves. The same for the agent's
// purchase, and for a "No Accounts" bill paid in its book and unticked.
TEST_F(BooksApartTest, APaidPurchaseKeepsItsBookOnReopening) {
  struct Case {
    PurchaseKind kind;
    bool from_no_accounts;
    int supplier;
  };
  for (const Case c : {Case{PurchaseKind::Own, false, kSupplier}, Case{PurchaseKind::Agent, false, kSupplier + 1},
                       Case{PurchaseKind::Own, true, kSupplier + 2}}) {
    SCOPED_TRACE(std::string(c.kind == PurchaseKind::Own ? "own" : "agent") +
                 (c.from_no_accounts ? ", \"No Accounts\" unticked" : ", \"No Accounts\" ticked"));
    const int from = c.from_no_accounts ? 1 : 0, to = 1 - from;
    const int s1 = purchase_s1(c.kind, c.from_no_accounts, "S1", c.supplier);
    const auto paid = add(clerk2(), voucher_line(VoucherKind::Payment, c.supplier, kCash, item_of(s1), "50",
                                                 c.from_no_accounts));
    ASSERT_TRUE(std::holds_alternative<int>(paid)) << std::get<std::string>(paid);
    const int payment = std::get<int>(paid);
    ASSERT_EQ(ledger(c.supplier, from), "-34.00 against -34.00");

    PurchaseBill b = reopened_purchase(c.kind, s1, "S1", c.supplier);
    ASSERT_EQ(b.no_accounts, c.from_no_accounts);
    b.no_accounts = !c.from_no_accounts;
    const std::string before = snapshot();
    EXPECT_EQ(save_again(clerk(), b), "\"NO ACCOUNTS\" CAN NOT BE CHANGED. THIS BILL IS SETTLED BY PAYMENT NO. " +
                                          std::to_string(payment) +
                                          ". SET \"NO ACCOUNTS\" AS IT WAS, OR DELETE THE SETTLEMENT FIRST.");
    EXPECT_EQ(snapshot(), before) << "nothing written";
    EXPECT_EQ(ledger(c.supplier, from), "-34.00 against -34.00");
    EXPECT_EQ(ledger(c.supplier, to), "0.00 against 0.00");
    pelm::test::expect_books_whole(conn());

    // Nothing of its book settles it any more: it moves, whole.
    ASSERT_TRUE(std::holds_alternative<vouchers::DeletedLine>(
        vouchers::delete_line(clerk2(), VoucherKind::Payment, payment, 1)));
    EXPECT_EQ(save_again(clerk(), b), "");
    EXPECT_EQ(ledger(c.supplier, from), "0.00 against 0.00");
    EXPECT_EQ(ledger(c.supplier, to), "-84.00 against -84.00");
    pelm::test::expect_books_whole(conn());
  }
}

// A VAT credit bill of 105.00 (and its central-sales-tax and agent kinds)
// received 60.00, reopened and "No Accounts" ticked: refused, naming the
// receipt, nothing written, the focus on the tick; once the receipt's line
// is deleted it moves.
TEST_F(BooksApartTest, AReceivedSaleBillKeepsItsBookOnReopening) {
  struct Case {
    InvoiceKind kind;
    const char* billed;
    const char* left;
  };
  int instance = 0;
  for (const Case& c : {Case{InvoiceKind::Vat, "105.00", "45.00"}, Case{InvoiceKind::CentralSalesTax, "102.00", "42.00"},
                        Case{InvoiceKind::Agent, "105.00", "45.00"}}) {
    const KindConfig& kind = kind_config(c.kind);
    SCOPED_TRACE(kind.window.toStdString());
    ++instance;
    const SavedBill s = sale_bill(kind, instance);
    ASSERT_EQ(s.totals.inv_value.to_string(2), c.billed);
    const auto received = add(clerk2(), voucher_line(VoucherKind::Receipt, kCustomer, kCash, item_of(s.vno), "60", false));
    ASSERT_TRUE(std::holds_alternative<int>(received)) << std::get<std::string>(received);
    const int receipt = std::get<int>(received);
    const std::string open = value_of<std::string>("select dr_amt::text from outstandings where code = $1", item_of(s.vno));
    ASSERT_EQ(open, c.left);

    SaleBill b = reopened_sale(kind, instance, s, true);
    const std::string before = snapshot();
    const SavedBill refused = save_sale_invoice(clerk(), kind, {clerk_id(), instance}, b);
    ASSERT_FALSE(refused.outcome.ok);
    EXPECT_EQ(refused.outcome.notice->text.toStdString(),
              "\"NO ACCOUNTS\" CAN NOT BE CHANGED. THIS BILL IS SETTLED BY RECEIPT NO. " + std::to_string(receipt) +
                  ". SET \"NO ACCOUNTS\" AS IT WAS, OR DELETE THE SETTLEMENT FIRST.");
    EXPECT_EQ(refused.outcome.notice->focus, "chk_account");
    EXPECT_EQ(snapshot(), before) << "nothing written";
    pelm::test::expect_books_whole(conn());

    ASSERT_TRUE(std::holds_alternative<vouchers::DeletedLine>(
        vouchers::delete_line(clerk2(), VoucherKind::Receipt, receipt, 1)));
    b.credits.clear();  // listed again: nothing is set against the bill now
    const SavedBill moved = save_sale_invoice(clerk(), kind, {clerk_id(), instance}, b);
    ASSERT_TRUE(moved.outcome.ok) << moved.outcome.notice->text.toStdString();
    EXPECT_EQ(value_of<std::string>("select unact || ' ' || dr_amt from outstandings where code = $1", item_of(s.vno)),
              std::string("1 ") + c.billed);
    pelm::test::expect_books_whole(conn());
  }
}

// Purchase S1 reopened and moved into "No Accounts" while a payment of it
// goes in at another workstation, each way round: the save held before its
// commit while the payment comes (the payment is refused as no longer
// pending), and the payment held before its commit while the save comes
// (the save is refused, naming it). Never both.
TEST_F(BooksApartTest, AMoveAndAPaymentAtOnceNeverBothGoThrough) {
  {
    SCOPED_TRACE("the move held, the payment comes");
    const int s1 = purchase_s1();
    const std::int64_t item = item_of(s1);
    PurchaseBill b = reopened_purchase(PurchaseKind::Own, s1);
    b.no_accounts = true;
    std::string saved = "?";
    std::variant<int, std::string> paid = 0;
    race(16, clerk(), [&] { saved = save_again(clerk(), b); }, clerk2(),
         [&] { paid = add(clerk2(), voucher_line(VoucherKind::Payment, kSupplier, kCash, item, "30", false)); });
    EXPECT_EQ(saved, "");
    ASSERT_TRUE(std::holds_alternative<std::string>(paid)) << "the payment went in as well";
    EXPECT_EQ(std::get<std::string>(paid), kNoLongerPending);
    EXPECT_EQ(ledger(kSupplier, 0), "0.00 against 0.00");
    EXPECT_EQ(ledger(kSupplier, 1), "-84.00 against -84.00");
    pelm::test::expect_books_whole(conn());
  }
  {
    SCOPED_TRACE("the payment held, the move comes");
    const int s2 = purchase_s1(PurchaseKind::Own, false, "S2");
    const std::int64_t item = item_of(s2);
    PurchaseBill b = reopened_purchase(PurchaseKind::Own, s2, "S2");
    b.no_accounts = true;
    std::string saved = "?";
    std::variant<int, std::string> paid = 0;
    race(kCash, clerk2(),
         [&] { paid = add(clerk2(), voucher_line(VoucherKind::Payment, kSupplier, kCash, item, "30", false)); },
         clerk(), [&] { saved = save_again(clerk(), b); });
    ASSERT_TRUE(std::holds_alternative<int>(paid)) << std::get<std::string>(paid);
    EXPECT_EQ(saved, "\"NO ACCOUNTS\" CAN NOT BE CHANGED. THIS BILL IS SETTLED BY PAYMENT NO. " +
                         std::to_string(std::get<int>(paid)) +
                         ". SET \"NO ACCOUNTS\" AS IT WAS, OR DELETE THE SETTLEMENT FIRST.");
    EXPECT_EQ(value_of<std::string>("select unact || ' ' || cr_amt from outstandings where code = $1", item_of(s2)),
              "0 54.00");
    pelm::test::expect_books_whole(conn());
  }
}

// A line of one book never settles a bill of the other: a payment of 30.00
// ticked "No Accounts" against the accounted purchase S1 of 84.00 is refused
// as a bill no longer pending, and so are the other voucher kinds that
// settle bills, either way round; nothing is written, and the lists of
// pending bills offer each line the bills of its own book only.
TEST_F(BooksApartTest, ALineOfOneBookSettlesNoBillOfTheOther) {
  const KindConfig& vat = kind_config(InvoiceKind::Vat);
  const int s1 = purchase_s1();
  const int s2 = purchase_s1(PurchaseKind::Own, true, "S2", kSupplier + 1);
  const SavedBill sold = sale_bill(vat, 1);
  const SavedBill sold_apart = sale_bill(vat, 2, true);
  const QDate listed_on(2026, 7, 15);  // the notes list bills due by their date

  struct Case {
    const char* what;
    VoucherKind kind;
    int party, counter;
    std::int64_t bill;
    bool no_accounts;
  };
  const std::vector<Case> cases = {
      {"a payment ticked \"No Accounts\" against S1", VoucherKind::Payment, kSupplier, kCash, item_of(s1), true},
      {"an account debit note ticked \"No Accounts\" against S1", VoucherKind::DebitNote, kSupplier, kFreight,
       item_of(s1), true},
      {"a payment against the \"No Accounts\" S2", VoucherKind::Payment, kSupplier + 1, kCash, item_of(s2), false},
      {"a receipt ticked \"No Accounts\" against the accounted bill", VoucherKind::Receipt, kCustomer, kCash,
       item_of(sold.vno), true},
      {"a receipt against the \"No Accounts\" bill", VoucherKind::Receipt, kCustomer, kCash, item_of(sold_apart.vno),
       false},
      {"an account credit note against the \"No Accounts\" bill", VoucherKind::CreditNote, kCustomer, kAllowance,
       item_of(sold_apart.vno), false},
  };
  const std::string before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto added = add(clerk(), voucher_line(c.kind, c.party, c.counter, c.bill, "30", c.no_accounts));
    ASSERT_TRUE(std::holds_alternative<std::string>(added)) << "saved as VNO " << std::get<int>(added);
    EXPECT_EQ(std::get<std::string>(added), kNoLongerPending);
    EXPECT_EQ(snapshot(), before) << "nothing written";
    pqxx::read_transaction tx(clerk());
    auto offered = [&](bool no_accounts) {
      for (const auto& b : vouchers::open_bills(tx, c.kind, c.party, listed_on, no_accounts))
        if (b.code == c.bill) return true;
      return false;
    };
    EXPECT_FALSE(offered(c.no_accounts)) << "offered to a line of the other book";
    EXPECT_TRUE(offered(!c.no_accounts)) << "not offered to a line of its own book";
  }

  // A journal line, debited against S1 ticked "No Accounts" or credited
  // against the "No Accounts" sale bill unticked.
  auto journal_line = [&](vouchers::journal::Side side, int party, int counter, int vno, bool no_accounts) {
    vouchers::journal::JournalLine l;
    l.vdate = kPaid;
    l.party = party;
    l.side = side;
    l.counter = counter;
    l.counter_name = "COUNTER";
    l.kind = vouchers::journal::RefKind::AgstRef;
    l.reference = "BILL";
    l.bill_vno = vno;
    l.bill_code = item_of(vno);
    l.amount = "30";
    l.no_accounts = no_accounts;
    return l;
  };
  for (const auto& l : {journal_line(vouchers::journal::Side::Debit, kSupplier, kFreight, s1, true),
                        journal_line(vouchers::journal::Side::Credit, kCustomer, kAllowance, sold_apart.vno, false)}) {
    SCOPED_TRACE(l.no_accounts ? "a journal line ticked \"No Accounts\" against S1"
                               : "a journal line against the \"No Accounts\" bill");
    const auto done = vouchers::journal::add_journal_line(clerk(), 0, l, {kFyStart, kFyEnd});
    ASSERT_FALSE(done.outcome.ok) << "saved as VNO " << done.vno;
    EXPECT_EQ(done.outcome.notice->focus, "combo_bills");
    EXPECT_EQ(snapshot(), before) << "nothing written";
  }

  // The purchase-return voucher is kept in the accounts: the "No Accounts"
  // S2 is none of its bills.
  vouchers::purchase_return::ReturnNote note;
  note.date = kPaid;
  note.supplier = kSupplier + 1;
  note.kind = vouchers::purchase_return::RefKind::AgstRef;
  note.reference = "S2";
  note.settled_vno = s2;
  note.settled_code = item_of(s2);
  for (auto& a : note.amounts) a = "0";
  note.amounts[vouchers::purchase_return::index_of(vouchers::purchase_return::Box::PurLow)] = "20";
  note.amounts[vouchers::purchase_return::index_of(vouchers::purchase_return::Box::VatLow)] = "1";
  note.mrp_low = note.mrp_high = "0";
  note.note_no = "R-1";
  const auto returned = vouchers::purchase_return::save_purchase_return(clerk(), note, kFyStart, kFyEnd);
  ASSERT_FALSE(returned.outcome.ok) << "saved as VNO " << returned.vno;
  EXPECT_EQ(returned.outcome.notice->text.toStdString(), kNoLongerPending);
  EXPECT_EQ(snapshot(), before) << "nothing written";
  {
    pqxx::read_transaction tx(clerk());
    EXPECT_TRUE(vouchers::open_bills(tx, VoucherKind::DebitNote, kSupplier + 1, listed_on, false).empty());
  }

  // Each book's own lines go through.
  const auto paid = add(clerk(), voucher_line(VoucherKind::Payment, kSupplier, kCash, item_of(s1), "30", false));
  ASSERT_TRUE(std::holds_alternative<int>(paid)) << std::get<std::string>(paid);
  EXPECT_EQ(ledger(kSupplier, 0), "-54.00 against -54.00");
  EXPECT_EQ(ledger(kSupplier, 1), "0.00 against 0.00");
  const auto apart = vouchers::journal::add_journal_line(
      clerk(), 0, journal_line(vouchers::journal::Side::Debit, kSupplier + 1, kFreight, s2, true), {kFyStart, kFyEnd});
  ASSERT_TRUE(apart.outcome.ok) << apart.outcome.notice->text.toStdString();
  EXPECT_EQ(ledger(kSupplier + 1, 1), "-54.00 against -54.00");
}

}  // namespace
}  // namespace pelm::sale::test
