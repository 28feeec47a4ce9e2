// The check of the books (posting/books_check.h) holds each saved
// document's lines against its day book: a sale bill's lines of every kind
// against its sales and value, a credit note's lots against what it credits
// the customer, a purchase's lots (with the returns netted on it) against
// the book, trade and supplier of its rows. Documents saved through the
// operations give no finding; the same documents with their lines or rows
// set apart give one each, naming the document and both figures.
#include <gtest/gtest.h>

#include <functional>

#include "credit_notes/credit_note_lines.h"
#include "credit_notes/credit_note_saving.h"
#include "posting/books_check.h"
#include "purchase/purchase_saving.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"
#include "schema/counter_rules.h"
#include "stock_out/bill_lines.h"
#include "support/second_user.h"
#include "support/test_server.h"
#include "vouchers/sale_voucher/sale_voucher_ops.h"

namespace pelm::books {
namespace {

using posting::BooksFault;

constexpr int kCustomer = 347;
constexpr int kSupplier = 401;
const QDate kDay(2026, 5, 10);
const QDate kFyStart(2026, 4, 1);
const QDate kFyEnd(2027, 3, 31);
constexpr int kOwnLot = 1, kAgentLot = 2;

Money m(const char* t) { return *Money::parse(t); }

class BooksLinesTest : public test::DataFileTest {
 protected:
  BooksLinesTest() {
    exec("insert into city (code, name) values (5, 'Kochi')");
    exec("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24), "
         "(92, 'Creditors', 'Liability', 23)");
    exec("insert into ledger_acts (code, name, type, city, credit_lmt_days) values "
         "(347, 'Hill Pharmacy', 91, 5, 30), (348, 'Lake Chemists', 91, 5, 30), (401, 'Apex Traders', 92, 5, 30)");
    exec("insert into manufactures (man_code, man_name, shortname) values (1, 'Acme Labs', 'AC')");
    exec("insert into medicines (mcode, mname, packing, manufacturer, disc_app, category) values "
         "(7, 'PARACETAMOL 500', '10X10', 1, 1, 3)");
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, vdate, pur_bill_dt, p_rate, "
         "s_rate1, s_rate2, mrp, mrp_in, tax_rate, stk_status) values "
         "(1, 7, 2, 1000, 0, 'OWN', '2028-06-30', '2026-04-01', '2026-04-01', 8, 10, 9.5, 14, 14, 5, 1), "
         "(2, 7, 2, 1000, 0, 'CA', '2028-06-30', '2026-04-01', '2026-04-01', 8, 10, 9.5, 14, 14, 5, 13)");
    // Numbers apart from VNOs, so that each document is named by both.
    exec("update sequences set inv_code = 10, vno = 50");
  }

  // The findings of the new rule, as text.
  std::vector<std::string> line_findings() {
    std::vector<std::string> out;
    for (const auto& f : posting::check_books(conn()))
      if (f.kind == BooksFault::LinesOffDayBook) out.push_back(f.text);
    return out;
  }
  std::string all_findings() { return posting::books_report(posting::check_books(conn())); }
  // A session of user `id` holding his log-on, as his log-on takes it.
  std::unique_ptr<pqxx::connection> conn_as_logged_on(int id) {
    auto session = file.connect();
    pqxx::nontransaction tx(*session);
    EXPECT_TRUE(tx.exec_params1("select public.pelm_take_log_on($1)", id)[0].as<bool>());
    return session;
  }

  // A sale bill of the kind, of one line, saved as the window saves it.
  sale::SavedBill sale_bill(sale::InvoiceKind k, bool cash, long qty, bool no_accounts = false, int instance = 1) {
    const sale::KindConfig& kind = sale::kind_config(k);
    sale::NewLine l;
    l.customer = kCustomer;
    l.invoice_date = kDay;
    l.mcode = 7;
    l.lot = k == sale::InvoiceKind::Agent ? kAgentLot : kOwnLot;
    l.input.rate = m("10");
    l.input.sqty = qty;
    l.lot_rate = l.input.rate;
    l.tax_rate = k == sale::InvoiceKind::CentralSalesTax ? *Percent::parse("2") : *Percent::parse("5");
    l.tax_type = k == sale::InvoiceKind::CentralSalesTax ? sale::kCstTaxType : 1;
    const auto added = sale::add_invoice_line(conn(), kind, {1, instance}, l);
    EXPECT_TRUE(added.outcome.ok);
    sale::SaleBill b;
    b.cash = cash;
    b.customer = kCustomer;
    b.invoice_date = b.due_date = kDay;
    b.no_accounts = no_accounts;
    if (no_accounts) b.typed_bill_no = 900 + instance;
    const sale::SavedBill s = sale::save_sale_invoice(conn(), kind, {1, instance}, b);
    EXPECT_TRUE(s.outcome.ok) << (s.outcome.notice ? s.outcome.notice->text.toStdString() : "");
    return s;
  }

  credit_notes::NoteLine note_line(credit_notes::Trade t, long qty, const char* p_tax = "0", int tax_type = 1,
                                   const char* disc = "0") {
    credit_notes::NoteLine l;
    l.mcode = 7;
    l.batch = "R1";
    l.expiry = QDate(2028, 3, 1);
    l.qty = qty;
    l.free = 2;
    l.rate = m("20");
    l.p_tax = *Percent::parse(p_tax);
    l.disc = *Percent::parse(disc);
    l.mrp = l.mrp_in = m("30");
    l.vat = *Percent::parse("4");
    l.s_rate1 = l.rate;
    l.tax_type = tax_type;
    l.stk_status = t == credit_notes::Trade::Agent ? 13 : 1;
    return l;
  }
  credit_notes::SavedNote credit_note(credit_notes::Trade t, const std::vector<credit_notes::NoteLine>& lines,
                                      bool no_accounts = false) {
    credit_notes::CreditNote n;
    n.trade = t;
    n.user = 1;
    n.customer = kCustomer;
    n.bill_date = n.ip_date = n.due_date = kDay;
    n.no_accounts = no_accounts;
    if (no_accounts) n.number = 77;
    for (const auto& l : lines) n.lots.push_back(credit_notes::add_note_line(conn(), t, 0, 1, 0, kCustomer, l));
    credit_notes::total_lines(n.heads, lines, t, 0);
    return credit_notes::save_credit_note(conn(), n, kFyStart, kFyEnd);
  }

  purchase::SavedPurchase purchase_bill(purchase::PurchaseKind k, bool no_accounts, bool returns) {
    purchase::PurchaseLine l;
    l.mcode = 7;
    l.batch = "P1";
    l.expiry = QDate(2028, 1, 1);
    l.qty = 10;
    l.rate = m("8");
    l.s_rate1 = m("10");
    l.mrp = l.mrp_in = m("14");
    l.tax_rate = *Percent::parse("4");
    l.ptax = *Percent::parse("4");
    if (k == purchase::PurchaseKind::Agent) l.stock_status = 13;
    purchase::PurchaseBill b;
    b.kind = k;
    b.user = 1;
    b.supplier = kSupplier;
    b.bill_no = "S1";
    b.bill_date = b.ip_date = kDay;
    b.due_date = kDay.addDays(30);
    b.no_accounts = no_accounts;
    b.lots.push_back(purchase::add_purchase_line(conn(), k, 1, {kSupplier, "", kDay, kDay, 0}, l));
    b.heads[purchase::Head::Pur4] = m("80");
    b.heads[purchase::Head::Vat4] = m("4");
    if (returns) {
      b.returns[purchase::ReturnHead::Prtn4] = m("10");
      b.returns[purchase::ReturnHead::Vrtn4] = m("0.50");
      b.returns.note_no = "R-1";
    }
    return purchase::save_purchase(conn(), b, kFyStart, kFyEnd);
  }
};

// Issue 77's case: bill VNO 8 of 30 x 10.00 posted 300.00 of sales and
// 315.00 in all; reopened, cut to 2 x 10.00 and let go of without its SAVE,
// its lines said 2 x 10.00 while its day book still said 300.00. The check
// did not see it.
TEST_F(BooksLinesTest, ABillLetGoOfWithItsLinesCutIsSeen) {
  exec("update sequences set vno = 8, credit_bill_no = 3");
  const sale::KindConfig& vat = sale::kind_config(sale::InvoiceKind::Vat);
  const sale::SavedBill s = sale_bill(sale::InvoiceKind::Vat, false, 30);
  ASSERT_EQ(s.vno, 8);
  EXPECT_EQ(all_findings(), "");

  // Reopened and cut: its lines are its rows whoever holds them, and the
  // check names it while the clerk holds it too.
  const sale::LineOwner owner{1, 2};
  const auto r = sale::reopen_sale_invoice(conn(), vat, owner, 8);
  ASSERT_TRUE(r.outcome.ok);
  sale::NewLine small;
  small.customer = kCustomer;
  small.invoice_date = kDay;
  small.vno = 8;
  small.mcode = 7;
  small.lot = kOwnLot;
  small.input.rate = m("10");
  small.input.sqty = 2;
  small.lot_rate = small.input.rate;
  small.tax_rate = *Percent::parse("5");
  small.tax_type = 1;
  ASSERT_TRUE(sale::add_invoice_line(conn(), vat, owner, small).outcome.ok);
  for (const auto& l : r.lines) ASSERT_TRUE(sale::delete_invoice_line(conn(), l.code, owner, 8).ok);
  EXPECT_EQ(line_findings(),
            std::vector<std::string>{"SALE BILL NO. 3 (VNO 8) posts 300.00 of sales and 315.00 in all, where its lines "
                                     "of 2 units add up to 20.00 of sales and 21.00 in all."});

  // Let go of as an unchanged bill is: the lines are saved rows again.
  sale::release_bill_lines(conn(), vat, owner, 8);
  EXPECT_EQ(line_findings(),
            std::vector<std::string>{"SALE BILL NO. 3 (VNO 8) posts 300.00 of sales and 315.00 in all, where its lines "
                                     "of 2 units add up to 20.00 of sales and 21.00 in all."});
}

// A document held reopened is checked as any other: marked held by hand
// (an SQL client's user puts his id in its rows) and its day book changed
// then, it is named. And it is held only by a user logged on to this file,
// whose log-on holds its session lock as pelm_take_log_on takes it: held by
// a user who is not (his id in a lock of another kind or in another
// firm's file is no log-on here), or by no user, it is named. A saved
// bill's lines, a credit note's and a purchase's lots alike.
TEST_F(BooksLinesTest, HeldDocumentsAreCheckedAndHeldOnlyByALoggedOnUser) {
  test::SecondUser clerk(conn(), file);
  test::DataFile other;  // another firm's file on the same server
  enum class Doc { SaleBill, CreditNote, Purchase };
  enum class Holder { Clerk, Admin, ClerkMarkOnly, NoUser };
  enum class LogOn { None, Here, InOtherFile, OneKeyLock };
  struct Case {
    const char* what;
    Doc doc;
    Holder holder;
    bool day_book_changed;
    LogOn log_on;  // of the holder
    std::vector<std::string> found;  // after the document's name ("{user}": the holder's id and name)
  } cases[] = {
      {"a bill held by a clerk logged on, its day book changed", Doc::SaleBill, Holder::Clerk, true, LogOn::Here,
       {" posts 110.00 of sales and 115.00 in all, where its lines of 10 units add up to 100.00 of sales and "
        "105.00 in all."}},
      {"a bill held by a clerk logged on", Doc::SaleBill, Holder::Clerk, false, LogOn::Here, {}},
      {"a bill held by a clerk not logged on", Doc::SaleBill, Holder::Clerk, false, LogOn::None,
       {" is held by user {user}, who is not logged on."}},
      {"a bill held by a clerk not logged on, its day book changed", Doc::SaleBill, Holder::Clerk, true, LogOn::None,
       {" posts 110.00 of sales and 115.00 in all, where its lines of 10 units add up to 100.00 of sales and "
        "105.00 in all.",
        " is held by user {user}, who is not logged on."}},
      {"a bill with a clerk's id alone in its rows, no unsaved mark", Doc::SaleBill, Holder::ClerkMarkOnly, false,
       LogOn::None, {" is held by user {user}, who is not logged on."}},
      {"a bill held by the administrator, logged on to another firm's file", Doc::SaleBill, Holder::Admin, false,
       LogOn::InOtherFile, {" is held by user {user}, who is not logged on."}},
      {"a bill held by a clerk whose id is in a one-key lock of the log-on's class", Doc::SaleBill, Holder::Clerk,
       false, LogOn::OneKeyLock, {" is held by user {user}, who is not logged on."}},
      {"a bill marked unsaved with no user's id", Doc::SaleBill, Holder::NoUser, false, LogOn::None,
       {" is marked held, but by no user."}},
      {"a credit note held by a clerk logged on, its day book changed", Doc::CreditNote, Holder::Clerk, true,
       LogOn::Here, {" credits 141.00 for its goods, where its lots of 7 units come to 140.00."}},
      {"a credit note held by a clerk not logged on", Doc::CreditNote, Holder::Clerk, false, LogOn::None,
       {" is held by user {user}, who is not logged on."}},
      {"a purchase held by a clerk logged on", Doc::Purchase, Holder::Clerk, false, LogOn::Here, {}},
      {"a purchase held by a clerk not logged on, its day book moved into the other book", Doc::Purchase,
       Holder::Clerk, true, LogOn::None,
       {" keeps its lots in the accounts and its day book in the \"No Accounts\" book.",
        " is held by user {user}, who is not logged on."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int vno = 0;
    std::string name, lines_of, unsaved;
    switch (c.doc) {
      case Doc::SaleBill: {
        const sale::SavedBill s = sale_bill(sale::InvoiceKind::Vat, false, 10);
        ASSERT_TRUE(s.outcome.ok);
        vno = s.vno;
        name = "SALE BILL NO. " + std::to_string(s.bill_no);
        lines_of = "bills", unsaved = "2";
        break;
      }
      case Doc::CreditNote: {
        const auto n = credit_note(credit_notes::Trade::Own, {note_line(credit_notes::Trade::Own, 7)});
        vno = n.vno;
        name = "CREDIT NOTE NO. " + std::to_string(n.number);
        lines_of = "inventory", unsaved = "3";
        break;
      }
      case Doc::Purchase:
        vno = purchase_bill(purchase::PurchaseKind::Own, false, false).vno;
        name = "PURCHASE BILL NO. S1";
        lines_of = "inventory", unsaved = "2";
        break;
    }
    ASSERT_GT(vno, 0);
    name += " (VNO " + std::to_string(vno) + ")";
    EXPECT_EQ(all_findings(), "");

    const int holder = c.holder == Holder::Admin ? 1 : c.holder == Holder::NoUser ? 0 : clerk.id();
    if (c.holder == Holder::ClerkMarkOnly) unsaved = "0";
    exec_params("update " + lines_of + " set unsaved = " + unsaved + ", modify = $2 where vno = $1", vno, holder);
    if (c.day_book_changed)
      exec_params(c.doc == Doc::SaleBill     ? "update daybok set amount = amount + 10 where vno = $1 and payact = 2"
                  : c.doc == Doc::CreditNote ? "update daybok set amount = amount + 1 where vno = $1 and recact = 2"
                                             : "update daybok set unact = 1 where vno = $1",
                  vno);

    // The holder's log-on as his log-on takes it, on a session of its own.
    std::unique_ptr<pqxx::connection> session;
    const auto take_log_on = [&](std::unique_ptr<pqxx::connection> as) {
      pqxx::nontransaction tx(*as);
      EXPECT_TRUE(tx.exec_params1("select public.pelm_take_log_on($1)", holder)[0].as<bool>());
      return as;
    };
    switch (c.log_on) {
      case LogOn::None: break;
      case LogOn::Here: session = take_log_on(clerk.connect()); break;
      case LogOn::InOtherFile: session = take_log_on(other.connect()); break;
      case LogOn::OneKeyLock: {
        session = file.connect_system();
        pqxx::nontransaction tx(*session);
        tx.exec_params("select pg_advisory_lock(($1::bigint << 32) | $2::bigint)", schema::kLogOnLockClass, holder);
        break;
      }
    }

    std::vector<std::string> expected;
    const std::string user =
        holder == 0 ? "" : std::to_string(holder) + " (" +
                               value_of<std::string>("select user1 from users where userid = $1", holder) + ")";
    for (std::string f : c.found) {
      if (const auto at = f.find("{user}"); at != std::string::npos) f.replace(at, 6, user);
      expected.push_back(name + f);
    }
    std::vector<std::string> found;
    for (const auto& f : posting::check_books(conn()))
      if (f.kind == BooksFault::LinesOffDayBook || f.kind == BooksFault::HeldByNoSession)
        found.push_back(f.text);
    EXPECT_EQ(found, expected);

    // The log-on ends with its session, ended and waited for here: a
    // closed connection's server process goes in its own time, and the
    // next case takes the same log-on.
    if (session) {
      const int pid = session->backendpid();
      ASSERT_TRUE(value_of<bool>("select pg_terminate_backend($1, 10000)", pid));
      session.reset();
    }
    pqxx::work tx(system());
    tx.exec_params("delete from " + lines_of + " where vno = $1", vno);
    tx.exec_params("delete from daybok where vno = $1", vno);
    tx.exec_params("delete from outstandings where vno = $1", vno);
    tx.commit();
  }
}

// A held bill's lines and number are held to what a saved bill's are: its
// line's lot in the stock, its number given once in its series and below
// the next the series gives. Its holder is logged on: held as a window
// holds it.
TEST_F(BooksLinesTest, AHeldBillsLinesAndNumberAreCheckedAsASavedBills) {
  const sale::SavedBill a = sale_bill(sale::InvoiceKind::Agent, false, 4, false, 1);
  const sale::SavedBill b = sale_bill(sale::InvoiceKind::Agent, false, 3, false, 2);
  ASSERT_EQ(b.bill_no, a.bill_no + 1);
  auto session = conn_as_logged_on(1);
  exec_params("update bills set unsaved = 2, modify = 1 where vno = $1", b.vno);
  const auto found = [&] {
    std::vector<std::string> out;
    for (const auto& f : posting::check_books(conn()))
      out.push_back(std::string(posting::fault_name(f.kind)) + ": " + f.text);
    return out;
  };
  EXPECT_EQ(found(), std::vector<std::string>{});

  const std::string vnos = std::to_string(a.vno) + ", " + std::to_string(b.vno);
  exec_params("update bills set inv_no_credit = $2 where vno = $1", b.vno, a.bill_no);
  EXPECT_EQ(found(), std::vector<std::string>{"NumberTwice: CREDIT BILL (AGENT) NO. " + std::to_string(a.bill_no) +
                                              " is given to VNO " + vnos + "."});
  exec_params("update bills set inv_no_credit = $2 where vno = $1", b.vno, b.bill_no + 5);
  EXPECT_EQ(found(), std::vector<std::string>{"NextNumberTaken: The next CREDIT BILL (AGENT) number is " +
                                              std::to_string(b.bill_no + 1) + ", but numbers up to " +
                                              std::to_string(b.bill_no + 5) + " are given."});
  exec_params("update bills set inv_no_credit = $2 where vno = $1", b.vno, b.bill_no);

  exec("delete from inventory where code = 2");
  std::vector<std::string> gone;
  for (const sale::SavedBill& s : {a, b}) {
    const long line = value_of<long>("select code from bills where vno = $1", s.vno);
    gone.push_back("LineLotMissing: Line " + std::to_string(line) + " (PARACETAMOL 500, batch CA) of SALE BILL NO. " +
                   std::to_string(s.bill_no) + " (VNO " + std::to_string(s.vno) + ") takes " +
                   (s.vno == a.vno ? "4" : "3") + " + 0 free from lot 2, which is not in the stock.");
  }
  EXPECT_EQ(found(), gone);
}

// Every kind of sale bill, cash and credit, in both books, saved through the
// operations: no finding. Each set apart by hand one way: one finding that
// names it.
TEST_F(BooksLinesTest, SaleBillsOfEveryKindAgreeWithTheirDayBookUntilSetApart) {
  struct Case {
    const char* what;
    sale::InvoiceKind kind;
    bool cash, no_accounts;
    const char* spoil;  // SQL on the bill's VNO ($1)
    const char* finding;  // what the finding says after the bill's name
  } cases[] = {
      {"VAT credit, a line's quantity changed", sale::InvoiceKind::Vat, false, false,
       "update bills set sqty = 12 where vno = $1",
       " posts 100.00 of sales and 105.00 in all, where its lines of 12 units add up to 120.00 of sales and "
       "125.00 in all."},
      {"VAT cash, its rate changed", sale::InvoiceKind::Vat, true, false,
       "update bills set rate = 11 where vno = $1",
       " posts 100.00 of sales and 105.00 in all, where its lines of 10 units add up to 110.00 of sales and "
       "115.00 in all."},
      {"central sales tax credit, its tax changed", sale::InvoiceKind::CentralSalesTax, false, false,
       "update bills set cst = 5 where vno = $1",
       " posts 100.00 of sales and 102.00 in all, where its lines of 10 units add up to 100.00 of sales and "
       "105.00 in all."},
      {"central sales tax cash, a day-book row gone", sale::InvoiceKind::CentralSalesTax, true, false,
       "delete from daybok where vno = $1 and payact = 14",
       " posts 100.00 of sales and 100.00 in all, where its lines of 10 units add up to 100.00 of sales and "
       "102.00 in all."},
      {"agent credit, its lines moved into the other book", sale::InvoiceKind::Agent, false, false,
       "update bills set un_acc = 1 where vno = $1",
       " keeps its lines in the \"No Accounts\" book and its day book in the accounts."},
      {"agent cash \"No Accounts\", its rows moved into the accounts", sale::InvoiceKind::Agent, true, true,
       "update daybok set unact = 0 where vno = $1",
       " keeps its lines in the \"No Accounts\" book and its day book in the accounts."},
      {"VAT credit \"No Accounts\", its lines given to another customer", sale::InvoiceKind::Vat, false, true,
       "update bills set cuscode = 348 where vno = $1",
       " is billed to Lake Chemists (348) on its lines, but 2 of its day-book rows are not his."},
  };
  int instance = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sale::SavedBill s = sale_bill(c.kind, c.cash, 10, c.no_accounts, 1 + instance++ % 6);
    ASSERT_TRUE(s.outcome.ok);
    EXPECT_EQ(all_findings(), "");
    const std::string name = std::string("SALE BILL NO. ") + std::to_string(s.bill_no) + " (VNO " +
                             std::to_string(s.vno) + ")";
    {
      pqxx::work tx(system());
      tx.exec_params(c.spoil, s.vno);
      tx.commit();
    }
    EXPECT_EQ(line_findings(), std::vector<std::string>{name + c.finding});
    // Put back apart from the others: the next case starts from whole books.
    pqxx::work tx(system());
    tx.exec_params("delete from bills where vno = $1", s.vno);
    tx.exec_params("delete from daybok where vno = $1", s.vno);
    tx.exec_params("delete from outstandings where vno = $1", s.vno);
    tx.commit();
  }
}

// A bill's lines with no day book at all, and a sale voucher's day book
// with no lines: the first is found, the second is no bill of lines.
TEST_F(BooksLinesTest, LinesWithoutDayBookAreSeenADayBookWithoutLinesIsNot) {
  const sale::SavedBill s = sale_bill(sale::InvoiceKind::Vat, false, 4);
  exec_params("delete from outstandings where vno = $1", s.vno);
  exec_params("delete from daybok where vno = $1", s.vno);
  EXPECT_EQ(line_findings(), std::vector<std::string>{"SALE BILL (VNO " + std::to_string(s.vno) +
                                                      ") has lines of 4 units (40.00 of sales, 42.00 in all) and "
                                                      "no day-book rows."});
  exec_params("delete from bills where vno = $1", s.vno);
  exec("insert into daybok (vno, v_type, vdate, recact, payact, amount) values (90, 'SR', '2026-05-10', 347, 2, 50)");
  EXPECT_EQ(line_findings(), std::vector<std::string>{});
}

// A sale bill's lines deleted by hand leave its day book as a sale of no
// lines: found for every kind of bill, cash or credit, in either book,
// while the sale vouchers, which post the same rows without lines by
// design, give no finding.
TEST_F(BooksLinesTest, ASaleBillWhoseLinesAreGoneIsSeenASaleVoucherIsNot) {
  namespace sv = vouchers::sale_voucher;
  for (const bool cash : {true, false}) {
    sv::SaleVoucher v;
    v.cash = cash;
    v.customer = kCustomer;
    v.bill_date = v.due_date = kDay;
    v.figures[sv::index_of(sv::Figure::SalesLow)] = "100";
    v.figures[sv::index_of(sv::Figure::VatLow)] = "4";
    v.figures[sv::index_of(sv::Figure::SalesHigh)] = "50";
    v.figures[sv::index_of(sv::Figure::VatHigh)] = "6.25";
    v.figures[sv::index_of(sv::Figure::MrpLow)] = "140";
    v.figures[sv::index_of(sv::Figure::Round)] = "-0.25";
    ASSERT_TRUE(sv::save_sale_voucher(conn(), v, kFyStart, kFyEnd).outcome.ok);
  }
  EXPECT_EQ(all_findings(), "");

  struct Case {
    const char* what;
    sale::InvoiceKind kind;
    bool cash, no_accounts;
    const char* finding;  // after the bill's name
  } cases[] = {
      {"VAT credit", sale::InvoiceKind::Vat, false, false, " posts 100.00 of sales and 105.00 in all, but has no lines."},
      {"VAT cash", sale::InvoiceKind::Vat, true, false, " posts 100.00 of sales and 105.00 in all, but has no lines."},
      {"central sales tax cash", sale::InvoiceKind::CentralSalesTax, true, false,
       " posts 100.00 of sales and 102.00 in all, but has no lines."},
      {"agent cash \"No Accounts\"", sale::InvoiceKind::Agent, true, true,
       " posts 100.00 of sales and 105.00 in all, but has no lines."},
  };
  int instance = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sale::SavedBill s = sale_bill(c.kind, c.cash, 10, c.no_accounts, 1 + instance++ % 6);
    ASSERT_TRUE(s.outcome.ok);
    EXPECT_EQ(all_findings(), "");
    exec_params("delete from bills where vno = $1", s.vno);
    EXPECT_EQ(line_findings(), std::vector<std::string>{std::string("SALE BILL NO. ") + std::to_string(s.bill_no) +
                                                        " (VNO " + std::to_string(s.vno) + ")" + c.finding});
    exec_params("delete from daybok where vno = $1", s.vno);
    exec_params("delete from outstandings where vno = $1", s.vno);
  }
}

// A saved line whose lot is no longer in the stock is found, named by its
// line, its document and the lot; a line still held in a window is the
// clerk's and is left alone.
TEST_F(BooksLinesTest, SavedLinesWhoseLotIsGoneAreSeen) {
  const sale::SavedBill s = sale_bill(sale::InvoiceKind::Vat, false, 4);
  const sale::KindConfig& agent = sale::kind_config(sale::InvoiceKind::Agent);
  sale::NewLine held;
  held.customer = kCustomer;
  held.invoice_date = kDay;
  held.mcode = 7;
  held.lot = kAgentLot;
  held.input.rate = m("10");
  held.input.sqty = 3;
  held.lot_rate = held.input.rate;
  held.tax_rate = *Percent::parse("5");
  held.tax_type = 1;
  ASSERT_TRUE(sale::add_invoice_line(conn(), agent, {1, 2}, held).outcome.ok);
  EXPECT_EQ(all_findings(), "");

  const long line = value_of<long>("select code from bills where vno = $1", s.vno);
  exec("delete from inventory where code in (1, 2)");
  std::vector<std::string> found;
  for (const auto& f : posting::check_books(conn()))
    if (f.kind == BooksFault::LineLotMissing) found.push_back(f.text);
  EXPECT_EQ(found, std::vector<std::string>{"Line " + std::to_string(line) + " (PARACETAMOL 500, batch OWN) of "
                                            "SALE BILL NO. " + std::to_string(s.bill_no) + " (VNO " +
                                            std::to_string(s.vno) + ") takes 4 + 0 free from lot 1, which is not "
                                            "in the stock."});
}

// A credit note's lots against what its day book credits the customer:
// own and agent, a lot with its return tax on the rate and free quantity
// and one with a discount, in both books; then a lot changed by hand.
TEST_F(BooksLinesTest, CreditNotesAgreeWithTheirLotsUntilALotIsChanged) {
  using credit_notes::Trade;
  // 7 x 20.00 less 10 % = 126.00 + 5 % of 126 = 6.30; 3 x 20.00 + 5 % of
  // (3 + 2) x 20.00 = 5.00: 197.30 in all, 197.00 rounded. One unit more
  // on the second lot: 80.00 + 5 % of 6 x 20.00 = 6.00, 218.00 in all.
  const auto own = credit_note(Trade::Own, {note_line(Trade::Own, 7, "5", 1, "10"), note_line(Trade::Own, 3, "5", 2)});
  const auto agent = credit_note(Trade::Agent, {note_line(Trade::Agent, 4)}, true);
  // MRP 30.00 x 5 x 5 % on the sale and free quantity (tax type 4): 7.50.
  const auto mrp = credit_note(Trade::Own, {note_line(Trade::Own, 3, "5", 4)});
  EXPECT_EQ(all_findings(), "");
  EXPECT_EQ(value_of<std::string>("select (sum(case when payact = 347 then amount else 0 end) - "
                                  "sum(case when recact = 347 then amount else 0 end))::text from daybok where vno = $1",
                                  own.vno),
            "197.00");

  exec_params("update inventory set p_sqty = p_sqty + 1 where vno = $1 and p_tax = 5 and disc = 0", own.vno);
  exec_params("update inventory set un_act = 0 where vno = $1", agent.vno);
  exec_params("update daybok set amount = amount + 1 where vno = $1 and recact = 2", mrp.vno);
  EXPECT_EQ(line_findings(),
            (std::vector<std::string>{
                "CREDIT NOTE NO. 1 (VNO " + std::to_string(own.vno) + ") credits 197.00 for its goods, where its lots "
                "of 11 units come to 218.00.",
                "CREDIT NOTE NO. 77 (VNO " + std::to_string(agent.vno) + ") keeps its lots in the accounts and its day "
                "book in the \"No Accounts\" book.",
                "CREDIT NOTE NO. 2 (VNO " + std::to_string(mrp.vno) + ") credits 69.00 for its goods, where its lots "
                "of 3 units come to 68.00."}));
}

// A purchase's heads are the supplier's bill as typed, not its lots; its
// lots and its rows (the returns netted on it too) share the book, the
// trade and the supplier.
TEST_F(BooksLinesTest, PurchasesShareTheirBookTradeAndSupplierWithTheirLots) {
  const auto own = purchase_bill(purchase::PurchaseKind::Own, false, true);
  const auto agent = purchase_bill(purchase::PurchaseKind::Agent, true, true);
  const auto plain = purchase_bill(purchase::PurchaseKind::Own, false, false);
  EXPECT_EQ(all_findings(), "");

  exec_params("update daybok set unact = 1 where vno = $1 and v_type = 'DN'", own.vno);
  exec_params("update inventory set ca_sale = 0 where vno = $1", agent.vno);
  exec_params("update inventory set supcode = 348 where vno = $1", plain.vno);
  EXPECT_EQ(line_findings(),
            (std::vector<std::string>{
                "PURCHASE BILL NO. S1 (VNO " + std::to_string(own.vno) + ") keeps its lots in the accounts and its "
                "day book in both books.",
                "PURCHASE BILL NO. S1 (VNO " + std::to_string(agent.vno) + ") has lots of own stock and a day book of "
                "agent stock.",
                "PURCHASE BILL NO. S1 (VNO " + std::to_string(plain.vno) + ") has its lots from Lake Chemists (348), "
                "but 2 of its day-book rows name another supplier."}));
}

}  // namespace
}  // namespace pelm::books
