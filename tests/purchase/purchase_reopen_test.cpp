// Returns netted on a purchase bill and the reopening of saved bills, on the
// real server: the "DN" rows and the open item, a negative returns total
// refused, PREVIOUS BILLS, the claim of a bill's lots (one holder, the right,
// a locked month only looked at), and a reopened bill changed and saved
// under its own number with its rows rewritten in place.
#include <gtest/gtest.h>

#include "posting/books_whole.h"

#include <atomic>
#include <thread>

#include "document/line_store.h"
#include "platform/db/db_error.h"
#include "posting/ledger_identity.h"
#include "purchase/purchase_reopen.h"
#include "purchase/purchase_saving.h"
#include "support/second_user.h"
#include "vouchers/voucher_editing.h"
#include "vouchers/voucher_posting.h"
#include "support/test_server.h"

namespace pelm::purchase {
namespace {

Money m(const char* t) { return Money::parse(t).value(); }
// These codes equal accounts inserted by the fixture's constructor and must change with them.
constexpr int kSupplier = 150;
constexpr int kFreight = 301;
constexpr int kDiscount = 302;

// Tests save bills through the real operations, reopen them with open_saved_bill() and build the
// changed bill with reopened(). TearDown then checks the books once more, so a test can fail there
// after its own checks have passed.
class PurchaseReopenTest : public test::DataFileTest {
 protected:
  // Whatever a test saved through the operations leaves the books whole;
  // a test that writes documents' rows by hand says so.
  void TearDown() override {
    if (!books_by_hand_) pelm::test::expect_books_whole(conn());
  }
  // Setting this to true skips the check in TearDown.
  bool books_by_hand_ = false;
  // The log-ons of the users whose windows hold a bill at the test's end.
  test::LogOns log_ons_{file};

  const QDate fy_start{2026, 4, 1};
  const QDate fy_end{2027, 3, 31};

  // Account 151 is a second supplier, needed by the tests that keep two bills apart or move a bill
  // to another supplier.
  PurchaseReopenTest() {
    exec("insert into ledger_grps (code, name, parent, p_type) values (900, 'CREDITORS', 23, 'LIABILITY'), "
         "(901, 'INDIRECT', 0, 'EXPENSE')");
    exec("insert into ledger_acts (code, name, type) values (150, 'Apex Traders', 900), (151, 'Bora', 900), "
         "(301, 'Freight', 901), (302, 'Discount', 901)");
  }
  // Enters a line of 10 at rate 10 and returns its lot code. The kind decides which window the lot
  // belongs to, and an agent lot also needs the stock status set below.
  long new_lot(int user = 1, PurchaseKind kind = PurchaseKind::Own) {
    PurchaseLine l;
    l.mcode = 1;
    l.batch = "B1";
    l.expiry = QDate(2028, 1, 1);
    l.qty = 10;
    l.rate = m("10");
    l.s_rate1 = m("12");
    l.mrp = m("15");
    l.mrp_in = m("15");
    if (kind == PurchaseKind::Agent) l.stock_status = 13;
    return add_purchase_line(conn(), kind, user, {kSupplier, "", QDate(2026, 6, 1), QDate(2026, 6, 2), 0}, l);
  }
  // Totals 2100: purchases of 2000 and VAT of 100. The expected open items in this file start from
  // that figure. The L.R. date is given without an L.R. number, which the returns test relies on.
  PurchaseBill bill(std::vector<long> lots) {
    PurchaseBill b;
    b.user = 1;
    b.supplier = kSupplier;
    b.bill_no = "INV-7";
    b.bill_date = QDate(2026, 6, 1);
    b.ip_date = QDate(2026, 6, 2);
    b.due_date = QDate(2026, 7, 1);
    b.lr_date = QDate(2026, 6, 3);
    b.lots = std::move(lots);
    b.heads[Head::Pur4] = m("2000");
    b.heads[Head::Vat4] = m("100");
    return b;
  }
  // The bill as the window holds it after reopening: its lots and the row
  // codes the loaders found.
  PurchaseBill reopened(int vno, int user = 1) {
    pqxx::read_transaction tx(conn());
    // Starts from the standard header and takes the lots, heads and returns from the data file.
    // Supplier, bill number and dates are therefore the fixture's and not read back, so this suits
    // bills saved with those values.
    PurchaseBill b = bill({});
    b.vno = vno;
    b.user = user;
    for (const auto& l : bill_lots(tx, PurchaseKind::Own, vno)) b.lots.push_back(l.lot["code"].as<long>());
    const BillPostings p = bill_postings(tx, PurchaseKind::Own, vno, kSupplier);
    b.heads = p.heads;
    // Carrying the row codes along lets the save rewrite the existing rows; the reopening test
    // checks that the codes stay the same.
    b.head_codes = p.head_codes;
    b.returns = p.returns;
    return b;
  }
  // One text for all rows of a type, each as code:recact>payact=amount in code order, so a single
  // comparison catches a changed code, side or amount. With no rows it is an empty string, not
  // null.
  std::string rows(const char* v_type) {
    return value_of<std::string>(
        "select coalesce(string_agg(code || ':' || recact || '>' || payact || '=' || amount, ' ' order by code), '') "
        "from daybok where v_type = $1",
        std::string(v_type));
  }
  void expect_books_agree() {
    // Each disagreement becomes a failure of its own, so all of them are seen in one run.
    for (const auto& f : test::ledger_identity_faults(conn())) ADD_FAILURE() << f;
  }
};

// Returns come to 1000 + 40 - 0.40 + 50 - 20 = 1069.60, and the open item drops from 2100 to
// 1030.40.
TEST_F(PurchaseReopenTest, ReturnsPostTheirRowsAndLowerTheOpenItem) {
  PurchaseBill b = bill({new_lot()});
  auto& r = b.returns;
  r[ReturnHead::Prtn4] = m("1000");
  r[ReturnHead::Vrtn4] = m("40");
  r.mrp_tot_4 = m("1500");
  r[ReturnHead::RtnRound] = m("-0.4");
  r[ReturnHead::Additions] = m("50");
  r.additions_act = kFreight;
  r[ReturnHead::Deductions] = m("20");
  r.deductions_act = kDiscount;
  r.note_no = "CN-4";
  b.no_accounts = false;
  EXPECT_EQ(returns_total(r).to_string(2), "1069.60");
  const SavedPurchase saved = save_purchase(conn(), b, fy_start, fy_end);
  // The transaction is a temporary that ends with this statement, which frees the connection for
  // the later queries; the result keeps its rows.
  auto dn = pqxx::read_transaction(conn()).exec(
      "select recact, payact, amount::text, mrp_tot_4::text, dn_act, pur_bill_no, vno, lr_date::text from daybok "
      "where v_type = 'DN' order by code");
  // The supplier stands in recact where a row raises the returns and in payact where it lowers
  // them. The round-off of -0.4 is therefore posted as a positive 0.40 with its sides exchanged,
  // like the deduction.
  const std::vector<std::tuple<int, int, std::string>> expected = {{kSupplier, 16, "1000.00"},
                                                                   {kSupplier, 20, "40.00"},
                                                                   {23, kSupplier, "0.40"},
                                                                   {kSupplier, kFreight, "50.00"},
                                                                   {kDiscount, kSupplier, "20.00"}};
  // Must hold before the loop, which uses the same index for both lists.
  ASSERT_EQ(dn.size(), expected.size());
  for (std::size_t i = 0; i < dn.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dn[i][0].as<int>(), std::get<0>(expected[i]));
    EXPECT_EQ(dn[i][1].as<int>(), std::get<1>(expected[i]));
    EXPECT_EQ(dn[i][2].as<std::string>(), std::get<2>(expected[i]));
    // Each row repeats the supplier, the note number and the bill's own number, so that the
    // returns can be found again from the bill.
    EXPECT_EQ(dn[i][4].as<int>(), kSupplier);
    EXPECT_EQ(dn[i][5].as<std::string>(), "CN-4");
    EXPECT_EQ(dn[i][6].as<int>(), saved.vno);
    EXPECT_EQ(dn[i][7].as<std::string>(), "2026-06-03");  // with no L.R. number too
  }
  // The M.R.P. total rides on the row of its purchase-return head; the VAT row has 0.00.
  EXPECT_EQ(dn[0][3].as<std::string>(), "1500.00");
  EXPECT_EQ(dn[1][3].as<std::string>(), "0.00");
  // TOTAL 2100 less returns 1069.60.
  EXPECT_EQ(value<std::string>("select cr_amt::text from outstandings where v_type = 'PR'"), "1030.40");
  // The supplier's balance in the day book must equal the open item above.
  EXPECT_EQ(value<std::string>("select (sum(case when payact = 150 then amount else 0 end) - "
                               "sum(case when recact = 150 then amount else 0 end))::text from daybok"),
            "1030.40");
  // A head with no amount gets no row, which code 0 shows.
  EXPECT_EQ(saved.return_codes[static_cast<int>(ReturnHead::Prtn12)], 0);
  expect_books_agree();
}

// A returns total below zero is refused twice over: refused_bill() names the control and the text
// for the window, and save_purchase() throws if it is called all the same.
TEST_F(PurchaseReopenTest, ANegativeReturnsTotalIsRefusedAndWritesNothing) {
  // One lot serves every case, since a refused save must leave it as it was.
  const long lot = new_lot();
  struct Case {
    const char* what;
    std::function<void(PurchaseReturns&)> set;
    const char* control;
    const char* text;
  };
  // In the second case 10 - 10.01 leaves -0.01, just under zero. A total that falls below zero is
  // reported at txt_prtn_4, whereas a single bad head is reported at its own control.
  const Case cases[] = {
      {"a lone negative round-off", [](PurchaseReturns& r) { r[ReturnHead::RtnRound] = m("-0.30"); }, "txt_prtn_4",
       "INVALID DATA"},
      {"deductions above the heads",
       [](PurchaseReturns& r) {
         r[ReturnHead::Rtn0] = m("10");
         r[ReturnHead::Deductions] = m("10.01");
         r.deductions_act = kDiscount;
       },
       "txt_prtn_4", "INVALID DATA"},
      {"a negative head", [](PurchaseReturns& r) { r[ReturnHead::Vrtn12] = m("-1"); }, "txt_vrtn_12", "INVALID DATA"},
      {"additions without account", [](PurchaseReturns& r) { r[ReturnHead::Additions] = m("5"); }, "combo_rtn_debit",
       "SELECT ACCOUNT FOR ADDITIONS."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PurchaseBill b = bill({lot});
    c.set(b.returns);
    const auto refusal = refused_bill(b, fy_start, fy_end);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->control, c.control);
    EXPECT_EQ(refusal->text, c.text);
    EXPECT_THROW(save_purchase(conn(), b, fy_start, fy_end), db::DbError);
    EXPECT_EQ(value("select count(*) from daybok"), 0);
    // The counter still stands at 1, so a refused bill uses up no number.
    EXPECT_EQ(value("select vno from sequences"), 1);
  }
}

// The list must leave out unsaved lines, bills of the other kind and bills open in a window.
TEST_F(PurchaseReopenTest, PreviousBillsListsSavedBillsNobodyHolds) {
  log_ons_.take({2});
  std::vector<int> vnos;
  for (int i = 0; i < 3; ++i) {
    PurchaseBill b = bill({new_lot()});
    b.bill_no = "B" + std::to_string(i);
    vnos.push_back(save_purchase(conn(), b, fy_start, fy_end).vno);
  }
  new_lot();  // an unsaved line of a new bill
  PurchaseBill agent = bill({new_lot(1, PurchaseKind::Agent)});
  agent.kind = PurchaseKind::Agent;
  save_purchase(conn(), agent, fy_start, fy_end);
  // Each call opens and closes its own transaction, so the list reflects the claim made between
  // calls.
  const auto listed = [&](PurchaseKind kind) {
    pqxx::read_transaction tx(conn());
    std::string out;
    for (const auto& b : previous_bills(tx, kind, kSupplier)) out += b.bill_no + "/" + std::to_string(b.vno) + " ";
    return out;
  };
  // The newest bill comes first. Own and agent bills draw on one counter, so the agent bill saved
  // after three own ones is number 4.
  EXPECT_EQ(listed(PurchaseKind::Own), "B2/3 B1/2 B0/1 ");
  EXPECT_EQ(listed(PurchaseKind::Agent), "INV-7/4 ");
  // User 2 opens the middle bill, B1, which then disappears from the list while the others keep
  // their order.
  open_saved_bill(conn(), PurchaseKind::Own, 2, vnos[1]);
  EXPECT_EQ(listed(PurchaseKind::Own), "B2/3 B0/1 ");
}

// The claim is made on the lots themselves: opening marks them all, and a second opening finds the
// marks and is refused.
TEST_F(PurchaseReopenTest, OpeningClaimsTheLotsAndASecondOpenerIsTold) {
  log_ons_.take({1});
  PurchaseBill b = bill({new_lot(), new_lot()});
  const int vno = save_purchase(conn(), b, fy_start, fy_end).vno;
  EXPECT_EQ(open_saved_bill(conn(), PurchaseKind::Own, 1, vno), OpenMode::Modify);
  EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 2 and modify = 1", vno), 2);
  // Another user, and the same user at another workstation, are both told.
  for (int user : {2, 1}) {
    // User 1 already holds the bill but is refused too, because a second workstation may be logged
    // on under the same name.
    SCOPED_TRACE(user);
    try {
      open_saved_bill(conn(), PurchaseKind::Own, user, vno);
      ADD_FAILURE() << "opened twice";
    } catch (const document::LineRefused& e) {
      EXPECT_EQ(e.text(), document::kHeldElsewhereText);
    }
    // A refusal must not disturb the marks of the first opener.
    EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 2 and modify = 1", vno), 2);
  }
  // A bill whose lots have gone is said, not opened.
  try {
    // User 1 still holds the other bill here, yet the answer is that this one is gone, so that
    // finding comes ahead of the rule of one bill to a window.
    open_saved_bill(conn(), PurchaseKind::Own, 1, 999);
    ADD_FAILURE() << "opened a bill that is not there";
  } catch (const document::LineRefused& e) {
    EXPECT_EQ(e.text(), kBillGoneText);
  }
}

TEST_F(PurchaseReopenTest, AWindowHoldsOneBillAndSaveStampsOnlyItsLots) {
  // A window still holding one bill's lots (its answer lost) took a second
  // bill too; after the restart both came back as one bill and SAVE
  // stamped them all with its number and supplier.
  log_ons_.take({1});
  const int x = save_purchase(conn(), bill({new_lot(), new_lot()}), fy_start, fy_end).vno;
  PurchaseBill other = bill({new_lot()});
  other.supplier = 151;
  other.bill_no = "INV-8";
  const int y = save_purchase(conn(), other, fy_start, fy_end).vno;
  // Takes number, supplier, bill number and both marks of each lot, so a stamp on any lot shows as
  // a difference.
  const auto lots = [&] {
    return value_of<std::string>(
        "select string_agg(code || ':' || vno || ':' || supcode || ':' || pur_bill_no || ':' || unsaved || ':' || "
        "modify, ' ' order by code) from inventory");
  };
  // The first bill stays open for the rest of the test; each later step is tried while its lots
  // are held.
  ASSERT_EQ(open_saved_bill(conn(), PurchaseKind::Own, 1, x), OpenMode::Modify);
  std::string before = lots();
  try {
    open_saved_bill(conn(), PurchaseKind::Own, 1, y);
    ADD_FAILURE() << "a second bill opened in the window";
  } catch (const document::LineRefused& e) {
    // The refusal asks for the present entry to be completed, which differs from the text for a
    // bill held elsewhere.
    EXPECT_EQ(e.text(), kCompleteEntryText);
  }
  EXPECT_EQ(lots(), before);
  // The agent window is another window.
  PurchaseBill agent = bill({new_lot(1, PurchaseKind::Agent)});
  agent.kind = PurchaseKind::Agent;
  const int z = save_purchase(conn(), agent, fy_start, fy_end).vno;
  // The same user may hold an agent bill beside an own one, since the limit is counted for each
  // kind.
  EXPECT_EQ(open_saved_bill(conn(), PurchaseKind::Agent, 1, z), OpenMode::Modify);

  // Both own bills held, as the claim used to leave them: SAVE stamps
  // neither bill's lots as the other's, nor as a new bill's.
  exec_params("update inventory set unsaved = 2, modify = 1 where vno = $1", y);
  before = lots();
  const std::string day_book = rows("PR");
  PurchaseBill both = reopened(x);
  // The second bill has a single lot, so the query gives exactly one code.
  both.lots.push_back(value_of<long>("select code from inventory where vno = $1", y));
  PurchaseBill as_new = bill(both.lots);
  // The lots now carry two numbers between them. The save must refuse them under the first bill's
  // number and as a new bill with number 0, leaving both lots and day book as they were.
  for (const PurchaseBill& b : {both, as_new}) {
    SCOPED_TRACE(b.vno ? "as the first bill" : "as a new bill");
    EXPECT_THROW(save_purchase(conn(), b, fy_start, fy_end), db::DbError);
    EXPECT_EQ(lots(), before);
    EXPECT_EQ(rows("PR"), day_book);
  }
}

// Two users race for a bill of three lots; one must get all of them and the other none.
TEST_F(PurchaseReopenTest, TwoWorkstationsOpeningAtOnceOneIsRefused) {
  log_ons_.take({1, 2});
  const int vno = save_purchase(conn(), bill({new_lot(), new_lot(), new_lot()}), fy_start, fy_end).vno;
  // Atomic because both threads count into them.
  std::atomic<int> opened{0}, refused{0};
  std::vector<std::thread> threads;
  for (int user : {1, 2})
    threads.emplace_back([&, user] {
      // Each thread needs a connection of its own, as a pqxx connection must not be used from two
      // threads at once.
      auto c = file.connect();
      try {
        open_saved_bill(*c, PurchaseKind::Own, user, vno);
        ++opened;
      } catch (const document::LineRefused&) {
        ++refused;
      }
    });
  // The counts and the lots are settled once both threads have finished.
  for (auto& t : threads) t.join();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(refused, 1);
  // One value over all three lots shows that the claim was not split between the users.
  EXPECT_EQ(value_of("select count(distinct modify) from inventory where vno = $1", vno), 1);
}

// The bill's dates are in June, the month locked here. It opens for viewing, and its lots are left
// unmarked, so nobody holds it.
TEST_F(PurchaseReopenTest, ALockedMonthOpensForViewingOnly) {
  const int vno = save_purchase(conn(), bill({new_lot()}), fy_start, fy_end).vno;
  exec("insert into datalock (month) values (6)");
  EXPECT_EQ(open_saved_bill(conn(), PurchaseKind::Own, 1, vno), OpenMode::View);
  EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 0 and modify = 0", vno), 1);
}

// Opening a bill calls for the modification right even when the user may use the window.
TEST_F(PurchaseReopenTest, OpeningNeedsTheModificationRight) {
  const int vno = save_purchase(conn(), bill({new_lot()}), fy_start, fy_end).vno;
  pelm::test::SecondUser clerk_user(conn(), file);
  const int id = clerk_user.id();
  // The clerk still holds the bill when the test ends, so the check of the books must find that
  // user logged on.
  log_ons_.take({id});
  {
    auto clerk = clerk_user.connect();
    clerk_user.allow({"mnu_pur", "mnu_sec_op", "mnu_sale_mod"});  // the purchase window, not its modification
    try {
      open_saved_bill(*clerk, PurchaseKind::Own, id, vno);
      ADD_FAILURE() << "opened without the right";
    } catch (const document::LineRefused& e) {
      EXPECT_EQ(e.title(), kDeniedTitle);
    }
    // The refusal comes before any mark is set on the lots.
    EXPECT_EQ(value_of("select modify from inventory where vno = $1", vno), 0);
    clerk_user.allow({"mnu_pur_mod"});
    // The right takes effect on the connection already open, without a new log-on.
    EXPECT_EQ(open_saved_bill(*clerk, PurchaseKind::Own, id, vno), OpenMode::Modify);
  }
}

// A clerk holding a purchase window's rights meets the month lock as the
// administrator does: the agent window tests none, so its bill of a locked
// month opens, changes and saves; the own window shows such a bill with
// its lines fixed, and its DELETE and SAVE still write it.
TEST_F(PurchaseReopenTest, AClerkWithTheWindowsRightsMeetsTheMonthLockAsTheAdministratorDoes) {
  struct Case {
    PurchaseKind kind;
    std::initializer_list<std::string_view> rights;
    OpenMode opens;
  };
  const Case cases[] = {
      {PurchaseKind::Agent, {"mnu_ca", "mnu_ca_stkin", "mnu_purCA", "mnu_sec_op", "mnu_CA_pur_mod"}, OpenMode::Modify},
      {PurchaseKind::Own, {"mmpur", "stkinmm", "mnu_pur", "mnu_sec_op", "mnu_pur_mod"}, OpenMode::View},
  };
  pelm::test::SecondUser clerk_user(conn(), file);
  const int id = clerk_user.id();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind == PurchaseKind::Agent ? "agent" : "own");
    // Removes the lock of the previous case, so that the new June bill is saved in an open month
    // and locked afterwards.
    exec("delete from datalock");
    // Two lots are needed: one stays in the bill and the other is deleted.
    PurchaseBill b = bill({new_lot(1, c.kind), new_lot(1, c.kind)});
    b.kind = c.kind;
    const int vno = save_purchase(conn(), b, fy_start, fy_end).vno;
    exec("insert into datalock (month) values (6)");
    {
      auto clerk = clerk_user.connect();
      // Clears the rights given in the previous case; otherwise the second case would also run
      // with the agent window's rights.
      clerk_user.forbid_all();
      clerk_user.allow(c.rights);
      ASSERT_EQ(open_saved_bill(*clerk, c.kind, id, vno), c.opens);
      PurchaseBill again = b;
      again.vno = vno;
      again.user = id;
      // Moving the due date by a month gives the save something to write that can be checked in
      // the open item.
      again.due_date = QDate(2026, 8, 1);
      std::vector<BillLot> lots;
      {
        // Closed before the changes start, so that the loaders' transaction is not left open
        // across the clerk's writes.
        pqxx::read_transaction tx(conn());
        lots = bill_lots(tx, c.kind, vno);
        const BillPostings posted = bill_postings(tx, c.kind, vno, kSupplier);
        again.heads = posted.heads;
        again.head_codes = posted.head_codes;
        again.returns = posted.returns;
      }
      ASSERT_EQ(lots.size(), 2u);
      // Only the agent bill was claimed for change; its first lot goes from 10 to 11. The own
      // bill's lines stay fixed and its quantity remains 10.
      if (c.opens == OpenMode::Modify) {
        PurchaseLine changed = lots.front().line;
        changed.qty += 1;
        modify_purchase_line(*clerk, c.kind, id, lots.front().code, changed);
      }
      // DELETE of a line: the own window's is of a lot left saved.
      delete_purchase_line(*clerk, lots.back().code);
      // The bill must now list the one lot that is left, since the other has just been deleted.
      again.lots = {lots.front().code};
      const SavedPurchase saved = save_purchase(*clerk, again, fy_start, fy_end);
      EXPECT_EQ(saved.vno, vno);
    }
    // One lot remains under the number and both marks are back at 0, so the save has released the
    // bill.
    EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 0 and modify = 0", vno), 1);
    EXPECT_EQ(value_of<std::string>("select due_dt::text from outstandings where vno = $1", vno), "2026-08-01");
    EXPECT_EQ(value_of("select p_sqty from inventory where vno = $1", vno), c.opens == OpenMode::Modify ? 11 : 10);
  }
}

// Saves a bill, reopens and saves it unchanged, then reopens it with changes. Rows that persist
// keep their codes, a dropped head loses its row and a new head gets a new one.
TEST_F(PurchaseReopenTest, ReopenedChangedAndSavedKeepsItsNumberAndRewritesRowsInPlace) {
  PurchaseBill b = bill({new_lot(), new_lot()});
  b.heads[Head::Round] = m("0.30");
  b.heads[Head::Debit] = m("15");
  b.heads.debit_act = kDiscount;
  b.returns[ReturnHead::Prtn4] = m("100");
  b.returns[ReturnHead::Vrtn4] = m("5");
  b.returns[ReturnHead::RtnRound] = m("0.30");
  b.returns.note_no = "CN-1";
  const SavedPurchase first = save_purchase(conn(), b, fy_start, fy_end);
  // Remembered to show later that saving a reopened bill takes no fresh number.
  const long counter = value("select vno from sequences");
  const std::string pr_before = rows("PR"), dn_before = rows("DN");

  // Opened and saved unchanged: the same rows under the same codes.
  open_saved_bill(conn(), PurchaseKind::Own, 1, first.vno);
  PurchaseBill again = reopened(first.vno);
  EXPECT_EQ(again.heads[Head::Round].to_string(2), "0.30");
  EXPECT_EQ(again.heads.debit_act, kDiscount);
  EXPECT_EQ(again.returns.note_no, "CN-1");
  EXPECT_EQ(again.lots.size(), 2u);
  save_purchase(conn(), again, fy_start, fy_end);
  // The text includes the codes, so rows deleted and written again under new codes would fail here
  // even with equal amounts.
  EXPECT_EQ(rows("PR"), pr_before);
  EXPECT_EQ(rows("DN"), dn_before);

  // Opened and changed: a return dropped, one added, the round-off turned.
  open_saved_bill(conn(), PurchaseKind::Own, 1, first.vno);
  PurchaseBill changed = reopened(first.vno);
  // A line entered after reopening joins the bill through its lot code, beside the two lots
  // already there.
  changed.lots.push_back(new_lot());
  changed.heads[Head::Pur4] = m("2500");
  // A zero amount drops the head, so its row has to go.
  changed.returns[ReturnHead::Vrtn4] = Money();
  changed.returns[ReturnHead::RtnCst] = m("2");
  // The round-off turns from 0.30 to -0.20: the row stays, but its sides change places and the
  // amount is stored without a sign.
  changed.returns[ReturnHead::RtnRound] = m("-0.20");
  const SavedPurchase second = save_purchase(conn(), changed, fy_start, fy_end);
  EXPECT_EQ(second.vno, first.vno);
  EXPECT_EQ(value("select vno from sequences"), counter);
  const auto code = [](const SavedPurchase& s, ReturnHead h) { return s.return_codes[static_cast<int>(h)]; };
  EXPECT_EQ(code(second, ReturnHead::Prtn4), code(first, ReturnHead::Prtn4));
  EXPECT_EQ(code(second, ReturnHead::RtnRound), code(first, ReturnHead::RtnRound));
  EXPECT_EQ(code(second, ReturnHead::Vrtn4), 0);
  // The new head's row comes after those of the first save, as its higher code shows.
  EXPECT_GT(code(second, ReturnHead::RtnCst), code(first, ReturnHead::RtnRound));
  EXPECT_EQ(value_of<std::string>("select recact || '>' || payact || '=' || amount from daybok where code = $1",
                                  code(second, ReturnHead::RtnRound)),
            "23>150=0.20");
  EXPECT_EQ(second.head_codes, first.head_codes);
  // The purchase return, the C.S.T. and the round-off remain; the row for VAT is gone.
  EXPECT_EQ(value("select count(*) from daybok where v_type = 'DN'"), 3);
  EXPECT_EQ(value("select count(*) from outstandings"), 1);
  // TOTAL 2500 + 100 + 0.30 - 15 = 2585.30; returns 101.80.
  EXPECT_EQ(value<std::string>("select cr_amt::text from outstandings"), "2483.50");
  EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 0 and modify = 0", first.vno), 3);
  expect_books_agree();
}

// A purchase bill of 2100 for supplier 150, settled 500 by 150's payment,
// saved for supplier 151 left 151's open item at 1600 settled by 150's
// payment.
TEST_F(PurchaseReopenTest, APaymentOfTheOldSupplierKeepsHim) {
  const SavedPurchase first = save_purchase(conn(), bill({new_lot()}), fy_start, fy_end);
  vouchers::VoucherLine payment;
  payment.kind = vouchers::VoucherKind::Payment;
  payment.vdate = QDate(2026, 6, 10);
  payment.party = kSupplier;
  payment.counter = 1;
  payment.ref = vouchers::RefKind::AgainstRef;
  // Ties the payment to this bill's open item, so the settlement lowers that item: 2100 - 500 =
  // 1600.
  payment.bill_code = first.open_item;
  payment.reference = "INV-7";
  payment.amount = m("500");
  const auto added = vouchers::add_line(conn(), payment);
  ASSERT_TRUE(std::holds_alternative<vouchers::AddedLine>(added));
  const int payment_no = std::get<vouchers::AddedLine>(added).vno;
  const auto open_item = [&] {
    // The condition adj_no = 0 picks the bill's own item.
    return value_of<std::string>("select party_act || ' ' || cr_amt from outstandings where vno = $1 and adj_no = 0",
                                 first.vno);
  };
  ASSERT_EQ(open_item(), "150 1600.00");

  open_saved_bill(conn(), PurchaseKind::Own, 1, first.vno);
  PurchaseBill moved = reopened(first.vno);
  moved.supplier = 151;
  // Joins lots, day book and open items into one text, so a refused save can be checked for
  // partial writes in any of the three.
  const auto books = [&] {
    return value<std::string>("select string_agg(code || ':' || supcode || ':' || unsaved, ' ' order by code) "
                              "from inventory") +
           " | " +
           value<std::string>("select string_agg(code || ':' || recact || '>' || payact || '=' || amount, ' ' "
                              "order by code) from daybok") +
           " | " +
           value<std::string>("select string_agg(code || ':' || party_act || ':' || adj_no || ':' || cr_amt, ' ' "
                              "order by code) from outstandings");
  };
  // Taken after the bill was opened, so the claim on its lots is part of what must stay unchanged.
  const std::string before = books();
  try {
    save_purchase(conn(), moved, fy_start, fy_end);
    ADD_FAILURE() << "saved for another supplier";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.user_text(), "SUPPLIER CAN NOT BE CHANGED. THIS BILL IS SETTLED BY PAYMENT NO. " +
                                 std::to_string(payment_no) +
                                 ". SELECT THE OLD SUPPLIER AGAIN, OR DELETE THE SETTLEMENT FIRST.");
  }
  EXPECT_EQ(books(), before) << "nothing written; the lots stay the window's";

  // Saved for its own supplier, the payment still settles it.
  moved.supplier = kSupplier;
  // No reopening is needed, because the refused save left the lots claimed for this window.
  save_purchase(conn(), moved, fy_start, fy_end);
  EXPECT_EQ(open_item(), "150 1600.00");

  // The payment's line deleted, 151 takes the bill whole, with the returns
  // netted on it.
  ASSERT_TRUE(std::holds_alternative<vouchers::DeletedLine>(
      vouchers::delete_line(conn(), vouchers::VoucherKind::Payment, payment_no, 1)));
  open_saved_bill(conn(), PurchaseKind::Own, 1, first.vno);
  moved = reopened(first.vno);
  moved.supplier = 151;
  moved.returns[ReturnHead::Prtn4] = m("100");
  save_purchase(conn(), moved, fy_start, fy_end);
  // With the payment gone, 151 owes nothing to the old settlement: 2100 less returns of 100 leaves
  // the full 2000.
  EXPECT_EQ(open_item(), "151 2000.00");
  // The supplier has to be replaced on both sides of the bill's rows, including those of the
  // returns.
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and 150 in (recact, payact)", first.vno), 0);
  EXPECT_EQ(value_of<long>("select count(*) from outstandings where party_act = 150"), 0);
  expect_books_agree();
}

// The value of a reopened bill may fall to what has been settled but no further. The test tries
// 1030.40 against 1500 paid, then exactly 1500.
TEST_F(PurchaseReopenTest, ABillCutBelowWhatIsPaidIsRefusedNamingThePayment) {
  // 2000 + VAT 100 = 2100 paid 1500, reopened and cut by the returns netted
  // on it (1000 + 40, additions 29.60) to 1030.40: saved, its open item
  // stood at -469.60 and the supplier's ledger at +469.60, while the lists
  // of open items skip a negative one.
  const SavedPurchase first = save_purchase(conn(), bill({new_lot()}), fy_start, fy_end);
  vouchers::VoucherLine payment;
  payment.kind = vouchers::VoucherKind::Payment;
  payment.vdate = QDate(2026, 6, 10);
  payment.party = kSupplier;
  payment.counter = 1;
  payment.ref = vouchers::RefKind::AgainstRef;
  payment.bill_code = first.open_item;
  payment.reference = "INV-7";
  payment.amount = m("1500");
  const auto added = vouchers::add_line(conn(), payment);
  ASSERT_TRUE(std::holds_alternative<vouchers::AddedLine>(added));
  const int payment_no = std::get<vouchers::AddedLine>(added).vno;
  // Includes the marks on the lots, so a refused save that let go of the claim would show.
  const auto books = [&] {
    return value<std::string>("select string_agg(code || ':' || unsaved || ':' || modify, ' ' order by code) "
                              "from inventory") +
           " | " +
           value<std::string>("select coalesce(string_agg(code || ':' || recact || '>' || payact || '=' || amount, ' ' "
                              "order by code), '') from daybok") +
           " | " +
           value<std::string>("select string_agg(code || ':' || adj_no || ':' || ori_cr_amt || ':' || cr_amt, ' ' "
                              "order by code) from outstandings");
  };

  open_saved_bill(conn(), PurchaseKind::Own, 1, first.vno);
  PurchaseBill cut = reopened(first.vno);
  // Returns of 1000 + 40 + 29.60 = 1069.60 bring 2100 down to 1030.40, the value the message must
  // quote.
  cut.returns[ReturnHead::Prtn4] = m("1000");
  cut.returns[ReturnHead::Vrtn4] = m("40");
  cut.returns[ReturnHead::Additions] = m("29.60");
  cut.returns.additions_act = kFreight;
  cut.returns.note_no = "CN-4";
  const std::string before = books();
  try {
    save_purchase(conn(), cut, fy_start, fy_end);
    ADD_FAILURE() << "saved below what is paid";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.user_text(), "BILL VALUE 1030.40 IS LESS THAN THE 1500.00 ALREADY SETTLED BY PAYMENT NO. " +
                                 std::to_string(payment_no) + ". DELETE OR REDUCE THE SETTLEMENT FIRST.");
  }
  EXPECT_EQ(books(), before) << "nothing written; the lots stay the window's";

  // Cut to exactly what is paid, it saves and is settled.
  cut.returns[ReturnHead::Additions] = Money();
  cut.returns.additions_act = 0;
  cut.returns[ReturnHead::Prtn4] = m("560");
  save_purchase(conn(), cut, fy_start, fy_end);
  // A bill equal to its payment is accepted and leaves an open item of exactly zero.
  EXPECT_EQ(value_of<std::string>("select cr_amt from outstandings where vno = $1 and adj_no = 0", first.vno), "0.00");
  expect_books_agree();
}

// What a save posts must come back the same through bill_postings(), because a reopened bill is
// saved again from those values. The bill mixes a negative round-off, chosen accounts, M.R.P.
// totals and returns.
TEST_F(PurchaseReopenTest, TheLoadersReadEveryHeadBack) {
  PurchaseBill b = bill({new_lot()});
  b.heads[Head::Round] = m("-0.45");
  b.heads[Head::Credit] = m("12");
  b.heads.credit_act = kFreight;
  b.heads.mrp_tot_4 = m("3000");
  b.narration = "by road";
  b.lr_no = "LR-2";
  b.no_accounts = true;
  b.returns[ReturnHead::Prtn12] = m("60");
  b.returns.mrp_tot_12 = m("90");
  b.returns[ReturnHead::Deductions] = m("6");
  b.returns.deductions_act = kDiscount;
  const SavedPurchase saved = save_purchase(conn(), b, fy_start, fy_end);
  pqxx::read_transaction tx(conn());
  const BillPostings p = bill_postings(tx, PurchaseKind::Own, saved.vno, kSupplier);
  // The codes matter as much as the amounts: a lost code would leave the next save without the row
  // it has to rewrite.
  EXPECT_EQ(p.head_codes, saved.head_codes);
  EXPECT_EQ(p.returns.codes, saved.return_codes);
  EXPECT_EQ(p.heads[Head::Round].to_string(2), "-0.45");
  EXPECT_EQ(p.heads[Head::Credit].to_string(2), "12.00");
  EXPECT_EQ(p.heads.credit_act, kFreight);
  EXPECT_EQ(p.heads.mrp_tot_4.to_string(2), "3000.00");
  EXPECT_EQ(p.returns.mrp_tot_12.to_string(2), "90.00");
  EXPECT_EQ(p.returns.deductions_act, kDiscount);
  // The deduction comes off the return: 60 - 6 = 54.
  EXPECT_EQ(returns_total(p.returns).to_string(2), "54.00");
  EXPECT_EQ(p.narration, "by road");
  EXPECT_EQ(p.lr_no, "LR-2");
  EXPECT_TRUE(p.no_accounts);
  EXPECT_EQ(p.due_date, QDate(2026, 7, 1));
  // The two accounts chosen in this bill, for the credit head and the returns' deductions, come
  // back with their names, the bill's own first.
  ASSERT_EQ(p.accounts.size(), 2u);
  EXPECT_EQ(p.accounts[0].name, "FREIGHT");
}

}  // namespace
}  // namespace pelm::purchase
