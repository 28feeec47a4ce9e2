// Opening stock batches on the real server: ADD with its code from the
// counter, the accounts by VAT and the rack; MODIFY and DELETE of a batch
// from which stock has left; the recall by kind; the right asked by the
// operation; and that opening stock posts nothing.
#include <gtest/gtest.h>

#include <functional>

#include "opening_stock/opening_batches.h"
#include "platform/money/money_sql.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::opening_stock {
namespace {

// The parsed result is dereferenced unchecked, so the text must be a well-formed figure.
Money m(const char* t) { return *Money::parse(t); }
Percent p(const char* t) { return *Percent::parse(t); }

// Each test starts with two products, 7 and 8, and racks 3 and 4, but no batches. batch() gives a
// line that ADD accepts, add() stores it as user 1, and sell() makes stock leave it; the tests
// change one or two fields and read the inventory row back.
class OpeningBatchesTest : public test::DataFileTest {
 protected:
  OpeningBatchesTest() {
    exec("insert into manufactures (man_code, man_name, shortname) values (1, 'ACME', 'AC')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values (7, 'Paracip', '10 TAB', 1), "
         "(8, 'Zincol', '1 BTL', 1)");
    exec("insert into rak (code, name) values (3, 'R3'), (4, 'R4')");
  }

  // Rack 4 and product 7 are the defaults, which leaves rack 3 and product 8 for the tests that
  // change them.
  static OpeningBatch batch(std::int64_t qty = 100, std::int64_t free = 10) {
    OpeningBatch b;
    b.mcode = 7;
    b.vdate = QDate(2026, 4, 1);
    b.expiry = QDate(2028, 3, 1);
    // The blanks are deliberate: the stored number is expected to be "B12", trimmed.
    b.batch = " B12 ";
    b.qty = qty;
    b.free = free;
    b.p_rate = m("100");
    b.s_rate1 = m("120");
    b.s_rate2 = m("110");
    b.mrp = m("100");
    // The two prices agree with the rate: 112.50 with 12.5 % VAT included is 112.50 / 1.125 = 100
    // without it.
    b.mrp_in = m("112.50");
    b.inclusive = true;
    b.tax_rate = p("12.5");
    b.p_tax = p("5");
    b.tax_type = 1;
    b.stk_status = 1;
    b.rack = 4;
    return b;
  }

  // A refusal is reported with the text of its notice, but the test goes on, and the code returned
  // is then of no use.
  long add(StockKind kind, const OpeningBatch& b) {
    const StoreResult r = add_opening_batch(conn(), kind, b, 1);
    EXPECT_TRUE(r.ok) << (r.notice ? r.notice->text.toStdString() : "");
    return r.code;
  }

  // A stock-out line taking `sqty` + `fqty` from the batch (the server takes the stock).
  void sell(long lot, long code, int sqty, int fqty) {
    exec_params("insert into bills (code, invt_ref, mcode, sqty, fqty, rate, tax_rate) values ($1, $2, 7, $3, $4, 0, 0)",
                code, lot, sqty, fqty);
  }

  long count(const char* sql) { return value(sql); }
};

TEST_F(OpeningBatchesTest, AddStoresAFinishedBatchWithTheNextCodeAndPostsNothing) {
  // An odd starting value shows that the code is taken from the counter: 41 is the last one used,
  // so the batch must get 42.
  exec("update sequences set inv_code = 41");
  const long code = add(StockKind::Own, batch());
  EXPECT_EQ(code, 42);
  EXPECT_EQ(value("select inv_code from sequences"), 42);
  // A pqxx connection holds one transaction at a time, so this one is opened after the calls that
  // use the connection themselves.
  pqxx::work tx(conn());
  const auto r = tx.exec_params1(
      "select op, vno, ca_sale, unsaved, modify, userid, batch, scheme, exp_dt::text, vdate::text, p_sqty, a_sqty, "
      "a_fqty, tax_act, sale_act, rak_id, incl, tax_type, stk_status from inventory where code = $1",
      code);
  EXPECT_EQ(r[0].as<int>(), 1);
  EXPECT_EQ(r[1].as<int>(), 0);
  EXPECT_EQ(r[2].as<int>(), 0);
  EXPECT_EQ(r[3].as<int>(), 0);
  EXPECT_EQ(r[4].as<int>(), 0);
  EXPECT_EQ(r[5].as<int>(), 1);
  // Stored without the blanks that batch() puts around it.
  EXPECT_EQ(r[6].as<std::string>(), "B12");
  EXPECT_EQ(r[7].as<std::string>(), "");  // ADD keeps an empty scheme empty
  EXPECT_EQ(r[8].as<std::string>(), "2028-03-01");
  EXPECT_EQ(r[9].as<std::string>(), "2026-04-01");
  EXPECT_EQ(r[10].as<int>(), 100);
  // Nothing has left yet, so the available quantities equal the entered ones, 100 and 10.
  EXPECT_EQ(r[11].as<int>(), 100);
  EXPECT_EQ(r[12].as<int>(), 10);
  // The batch's 12.5 % VAT leads to tax account 13 and sale account 3.
  EXPECT_EQ(r[13].as<int>(), 13);
  EXPECT_EQ(r[14].as<int>(), 3);
  EXPECT_EQ(r[15].as<int>(), 4);  // the chosen rack's code
  EXPECT_EQ(r[16].as<int>(), 1);
  EXPECT_EQ(r[17].as<int>(), 1);
  EXPECT_EQ(r[18].as<int>(), 1);
  // The accounts are just noted on the batch: neither a day book entry nor an outstanding may
  // appear.
  EXPECT_EQ(tx.exec1("select count(*) from daybok")[0].as<int>(), 0);
  EXPECT_EQ(tx.exec1("select count(*) from outstandings")[0].as<int>(), 0);
}

TEST_F(OpeningBatchesTest, AccountsFollowTheVatRateAndTheKind) {
  struct Case {
    StockKind kind;
    const char* vat;
    int status;
    int tax_act, sale_act, ca_sale;
  };
  // Accounts that the rate does not give are read back as 0. Own stock at 0 % has a sale account
  // but no tax account, and at 7 % neither. The same 5 % that gives 12 and 2 for own stock gives
  // an agent's batch none. ca_sale is 1 for agent stock and 0 for own.
  const Case cases[] = {
      {StockKind::Own, "5", 1, 12, 2, 0},        {StockKind::Own, "0", 1, 0, 4, 0},
      {StockKind::Own, "7", 1, 0, 0, 0},         {StockKind::Agent, "4", 13, 12, 2, 1},
      {StockKind::Agent, "5", 14, 0, 0, 1},      {StockKind::Agent, "12.5", 13, 13, 3, 1},
  };
  for (const auto& c : cases) {
    OpeningBatch b = batch();
    b.tax_rate = p(c.vat);
    b.stk_status = c.status;
    const long code = add(c.kind, b);
    // Declared inside the loop, so the transaction has ended before the next round's add() needs
    // the connection.
    pqxx::work tx(conn());
    const auto r = tx.exec_params1("select tax_act, sale_act, ca_sale, stk_status from inventory where code = $1", code);
    EXPECT_EQ(r[0].as<int>(), c.tax_act) << c.vat;
    EXPECT_EQ(r[1].as<int>(), c.sale_act) << c.vat;
    EXPECT_EQ(r[2].as<int>(), c.ca_sale) << c.vat;
    EXPECT_EQ(r[3].as<int>(), c.status) << c.vat;
  }
}

TEST_F(OpeningBatchesTest, AddWhoseCounterLagsBehindStopsWithAClearMessage) {
  // Every attempt would take code 5, which a stored batch already has.
  exec("insert into inventory (code, mcode, p_sqty) values (5, 8, 1)");
  exec("update sequences set inv_code = 4");
  // The counter shows the last code in use: the stored batch's.
  const long shown = value("select inv_code from sequences");
  const StoreResult r = add_opening_batch(conn(), StockKind::Own, batch(), 1);
  EXPECT_FALSE(r.ok);
  ASSERT_TRUE(r.notice);
  EXPECT_EQ(r.notice->title, kFailureTitle);
  EXPECT_EQ(r.notice->text, kCounterBehindText);
  // The refused ADD must leave no trace: the counter stands where it did, and the row inserted by
  // hand is still the only one.
  EXPECT_EQ(value("select inv_code from sequences"), shown);
  EXPECT_EQ(count("select count(*) from inventory"), 1);
}

TEST_F(OpeningBatchesTest, ModifyWhileWhatLeftTheBatchStaysCovered) {
  const long code = add(StockKind::Own, batch(100, 10));
  sell(code, 1, 30, 5);  // 30 sale and 5 free units have left
  const char* negative = "YOUR MODIFICATION LEADS TO NEGATIVE STOCK OF THE RECORD, HENCE NOT PERMITTED.";
  struct Case {
    const char* what;
    int mcode;
    std::int64_t qty, free;
    const char* refusal;  // nullptr: written
  };
  // 30 sale and 5 free units are out, and each must be covered by its own column. 20 + 20 = 40
  // exceeds the 35 gone, yet 20 is less than 30 and is refused; so is 4 free against 5. The
  // accepted case stands last because it writes 30, while the refused ones expect to find 100
  // still stored.
  const Case cases[] = {
      {"fewer than sold", 7, 19, 10, negative},
      // The sum still covers what left, but the sale quantity alone does not:
      // the server would refuse the write, so it is refused here with the text.
      {"sale short, sum covered", 7, 20, 20, negative},
      {"free short", 7, 100, 4, negative},
      {"another product", 8, 100, 10,
       "YOU ARE MODIFYING A RECORD WHICH HAS SOLD QUANTITY.  PRODUCT CANNOT BE CHANGED. TO DO SO YOU WILL HAVE TO "
       "MODIFY THE CORRESPONDING BILLS."},
      {"exactly what left", 7, 30, 5, nullptr},
  };
  for (const auto& c : cases) {
    OpeningBatch b = batch(c.qty, c.free);
    b.mcode = c.mcode;
    const StoreResult r = modify_opening_batch(conn(), StockKind::Own, code, b, 1);
    if (!c.refusal) {
      EXPECT_TRUE(r.ok) << c.what;
      continue;
    }
    EXPECT_FALSE(r.ok) << c.what;
    ASSERT_TRUE(r.notice) << c.what;
    EXPECT_EQ(r.notice->title, " Pelm : REGRET") << c.what;
    EXPECT_EQ(r.notice->text, c.refusal) << c.what;
    // The row is read again after each refusal, to show that the refusal came without a partial
    // write.
    EXPECT_EQ(value_of("select p_sqty from inventory where code = $1", code), 100) << c.what;
  }
  pqxx::work tx(conn());
  const auto r = tx.exec_params1("select p_sqty, p_fqty, a_sqty, a_fqty from inventory where code = $1", code);
  EXPECT_EQ(r[0].as<int>(), 30);
  EXPECT_EQ(r[1].as<int>(), 5);
  // What is available follows the new quantities less what has left: 30 - 30 and 5 - 5.
  EXPECT_EQ(r[2].as<int>(), 0);
  EXPECT_EQ(r[3].as<int>(), 0);
}

TEST_F(OpeningBatchesTest, ModifyOfAnUntouchedBatchChangesAnythingAndKeepsAccountsTheRateLeavesOut) {
  OpeningBatch b = batch();
  // Stored at 4 % first, which sets tax account 12 and sale account 2; the change to 0 % below
  // then shows which of the two is replaced.
  b.tax_rate = p("4");
  const long code = add(StockKind::Own, b);
  b.qty = 50;
  b.mcode = 8;
  b.tax_rate = p("0");
  b.rack = 3;
  // Blanks alone count as an empty scheme.
  b.scheme = "  ";
  const StoreResult r = modify_opening_batch(conn(), StockKind::Own, code, b, 1);
  ASSERT_TRUE(r.ok) << r.notice->text.toStdString();
  pqxx::work tx(conn());
  const auto row = tx.exec_params1(
      "select p_sqty, a_sqty, mcode, tax_act, sale_act, rak_id, scheme, vno, ca_sale from inventory where code = $1",
      code);
  EXPECT_EQ(row[0].as<int>(), 50);
  // No stock has left, so the available quantity follows the new one in full, from 100 to 50.
  EXPECT_EQ(row[1].as<int>(), 50);
  EXPECT_EQ(row[2].as<int>(), 8);
  EXPECT_EQ(row[3].as<int>(), 12);  // VAT 0 writes no tax account: the old one stays
  // Unlike the tax account, the sale account does have a value for 0 %, so 2 gives way to 4.
  EXPECT_EQ(row[4].as<int>(), 4);
  EXPECT_EQ(row[5].as<int>(), 3);
  EXPECT_EQ(row[6].as<std::string>(), "-");  // the own window's MODIFY stores an empty scheme as "-"
}

TEST_F(OpeningBatchesTest, DeleteOnlyABatchNothingHasLeftOrThatNoLineNames) {
  const long sold = add(StockKind::Own, batch());
  const long named = add(StockKind::Own, batch());
  const long untouched = add(StockKind::Own, batch());
  sell(sold, 1, 1, 0);
  sell(named, 2, 0, 0);  // a line that names the batch but takes nothing yet

  // Both are refused with the same text, although just one of them has lost stock: being named by
  // a bill line is enough.
  for (long code : {sold, named}) {
    const StoreResult r = delete_opening_batch(conn(), code);
    EXPECT_FALSE(r.ok);
    ASSERT_TRUE(r.notice);
    EXPECT_EQ(r.notice->title, "Pelm : INVALID OPERATION");
    EXPECT_EQ(r.notice->text, "ROW CANNOT BE DELETED AS PRODUCT FROM THIS ENTRY IS SOLD.");
  }
  EXPECT_TRUE(delete_opening_batch(conn(), untouched).ok);
  EXPECT_EQ(count("select count(*) from inventory"), 2);

  // Once the sale is taken off its bill, the batch can go.
  exec("delete from bills where code = 1");
  EXPECT_TRUE(delete_opening_batch(conn(), sold).ok);
  // A batch deleted elsewhere: nothing happens, no message.
  const StoreResult gone = delete_opening_batch(conn(), sold);
  EXPECT_FALSE(gone.ok);
  // `gone` tells a batch that no longer exists from a refusal, which comes with a notice.
  EXPECT_TRUE(gone.gone);
  EXPECT_FALSE(gone.notice);
  // What remains is the batch still named by the second bill.
  EXPECT_EQ(count("select count(*) from inventory"), 1);
}

TEST_F(OpeningBatchesTest, RecallShowsTheProductsOpeningBatchesOfTheWindowsKindOnly) {
  const long first = add(StockKind::Own, batch());
  OpeningBatch agent = batch();
  // An agent's batch needs a stock type of the agent window; the 1 from batch() belongs to own
  // stock.
  agent.stk_status = kAgentSalable;
  add(StockKind::Agent, agent);
  const long second = add(StockKind::Own, batch(40, 0));
  sell(second, 1, 20, 0);
  exec("insert into inventory (code, mcode, op, p_sqty) values (900, 7, 2, 5)");  // a purchase: not opening stock

  pqxx::work tx(conn());
  const auto own = recall_opening_batches(tx, StockKind::Own, 7);
  // Four rows of product 7 are stored; the agent's batch and the row with op 2 are left out.
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].code, first);
  EXPECT_EQ(own[1].code, second);
  // Names come back in capitals, though the product was entered as "Paracip".
  EXPECT_EQ(own[1].product, "PARACIP");
  EXPECT_EQ(own[1].packing, "10 TAB");
  EXPECT_EQ(own[1].batch.qty, 40);
  // The entered quantity stays 40 while the available one is 40 - 20 = 20.
  EXPECT_EQ(own[1].available_qty, 20);
  EXPECT_EQ(own[1].batch.rack, 4);
  EXPECT_TRUE(own[1].batch.inclusive);
  EXPECT_EQ(recall_opening_batches(tx, StockKind::Agent, 7).size(), 1u);
  EXPECT_TRUE(recall_opening_batches(tx, StockKind::Own, 8).empty());
  const auto products = recall_products(tx);
  // Product 8 is listed too, although it has no opening batch.
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].text, "PARACIP > 10 TAB");
  EXPECT_EQ(products[0].mcode, 7);
}

class OpeningRightsTest : public OpeningBatchesTest {
 protected:
  void allow(const char* item) { clerk_user_.allow({item}); }
  // Members are initialised in the order they are declared: the id and the clerk's connection are
  // both taken from this user, so it must come first.
  pelm::test::SecondUser clerk_user_{conn(), file};
  const int id_ = clerk_user_.id();
  std::unique_ptr<pqxx::connection> clerk_ = clerk_user_.connect();
};

TEST_F(OpeningRightsTest, TheOperationsAskForSaleInvoiceModification) {
  const long code = add(StockKind::Own, batch());
  // Noted before the refused calls, to show afterwards that the refused ADD used up no code.
  const long counter = value("select inv_code from sequences");
  // "Opening Stock Modification" is not the right that opens opening stock.
  allow("mnu_openeing");  // the window
  allow("mnu_sec_op");
  allow("mnu_op_mod");
  // All three calls run, left to right, while the list is built, before the loop looks at the
  // first result. The rows are therefore checked after the loop.
  for (const StoreResult& r : {add_opening_batch(*clerk_, StockKind::Own, batch(), id_),
                               modify_opening_batch(*clerk_, StockKind::Own, code, batch(5, 0), id_),
                               delete_opening_batch(*clerk_, code)}) {
    EXPECT_FALSE(r.ok);
    ASSERT_TRUE(r.notice);
    EXPECT_EQ(r.notice->title, "Pelm : PERMISSION DENIED.");
  }
  EXPECT_EQ(value("select inv_code from sequences"), counter);
  EXPECT_EQ(value("select count(*) from inventory"), 1);
  EXPECT_EQ(value_of("select p_sqty from inventory where code = $1", code), 100);

  allow("mnu_sale_mod");
  EXPECT_TRUE(modify_opening_batch(*clerk_, StockKind::Own, code, batch(5, 0), id_).ok);
  // A change puts the user who made it in the row, in place of user 1 who added it.
  EXPECT_EQ(value_of("select userid from inventory where code = $1", code), id_);
  EXPECT_TRUE(add_opening_batch(*clerk_, StockKind::Own, batch(), id_).ok);
  EXPECT_TRUE(delete_opening_batch(*clerk_, code).ok);
}

// The opening stock windows test no month lock: with April locked, where
// every batch is dated, a clerk holding the window's right changes the
// opening stock of either trade as the administrator does.
TEST_F(OpeningRightsTest, ALockedAprilStopsNoChangeOfTheOpeningStock) {
  struct Case {
    StockKind kind;
    const char* window;
    const char* menu;
  };
  for (const Case& c : {Case{StockKind::Own, "mnu_openeing", "stkinmm"}, Case{StockKind::Agent, "mnu_opstk_CA", "mnu_ca_stkin"}}) {
    SCOPED_TRACE(c.window);
    OpeningBatch b = batch();
    // Agent stock is stored with one of its own types; batch() gives the own window's.
    if (c.kind == StockKind::Agent) b.stk_status = 13;
    const long code = add(c.kind, b);
    // Month 4 is April, and the batch is dated 1 April. The lock goes in after the administrator's
    // add(), so it bears on the clerk's three operations.
    exec("insert into datalock (month) values (4)");
    clerk_user_.allow({c.menu, c.window, "mnu_sec_op", "mnu_sale_mod"});
    const StoreResult modified = modify_opening_batch(*clerk_, c.kind, code, batch(5, 0), id_);
    EXPECT_TRUE(modified.ok) << (modified.notice ? modified.notice->text.toStdString() : "");
    EXPECT_EQ(value_of("select p_sqty from inventory where code = $1", code), 5);
    const StoreResult added = add_opening_batch(*clerk_, c.kind, b, id_);
    EXPECT_TRUE(added.ok) << (added.notice ? added.notice->text.toStdString() : "");
    // Both batches go, the one added before the lock and the clerk's own, which leaves the
    // inventory empty for the next kind.
    for (const long gone : {code, added.code}) {
      const StoreResult deleted = delete_opening_batch(*clerk_, gone);
      EXPECT_TRUE(deleted.ok) << (deleted.notice ? deleted.notice->text.toStdString() : "");
    }
    EXPECT_EQ(value("select count(*) from inventory"), 0);
    // Lifted again, so that the next round's add() starts without a lock and its insert meets no
    // row for April.
    exec("delete from datalock");
  }
}

TEST_F(OpeningBatchesTest, FiguresTooLargeOrADateOutsideTheYearAreRefusedWithNothingStored) {
  // The faults: the batch was stored, then its costing threw MoneyOverflow
  // in the window's event loop; a date outside the year was stored when the
  // window's check was got round.
  struct Case {
    const char* what;
    std::function<void(OpeningBatch&)> change;
    const char* text;
    const char* box;
  };
  // The first quantity still fits 64 bits, whose limit ends in 775'807, so it reaches the check
  // intact. The rate parses as well; it is 5 x 9e14 = 4.5e15 that is refused. 2'147'483'648 is one
  // more than a 32-bit column holds. The two dates lie one day outside a year from 1 April 2026 to
  // 31 March 2027.
  const std::vector<Case> cases = {
      {"a quantity near the 64-bit limit", [](OpeningBatch& b) { b.qty = 9'223'372'036'854'775'000; },
       "INVALID DATA", "txt_p_qty"},
      {"a rate of 9e14 times 5", [](OpeningBatch& b) { b.qty = 5, b.p_rate = m("900000000000000"); }, "INVALID DATA",
       "txt_p_rate"},
      {"a free quantity the row cannot hold", [](OpeningBatch& b) { b.free = 2'147'483'648; }, "INVALID DATA",
       "txt_p_fqty"},
      {"a day before the year", [](OpeningBatch& b) { b.vdate = QDate(2026, 3, 31); }, "INVALID DATE", "tex"},
      {"a day after the year", [](OpeningBatch& b) { b.vdate = QDate(2027, 4, 1); }, "INVALID DATE", "tex"},
  };
  const long stored = add(StockKind::Own, batch());
  // Joins the number of batches and the counter into one text, so a single comparison covers both.
  // With an empty inventory the grouping would give no row, so a batch has to be stored first.
  const std::string before = value<std::string>("select count(*) || '/' || inv_code from inventory, sequences group by inv_code");
  for (const auto& c : cases) {
    OpeningBatch b = batch();
    c.change(b);
    // ADD and MODIFY must refuse alike, with the same text and the same box to return to.
    for (bool adding : {true, false}) {
      const StoreResult r = adding ? add_opening_batch(conn(), StockKind::Own, b, 1)
                                   : modify_opening_batch(conn(), StockKind::Own, stored, b, 1);
      ASSERT_FALSE(r.ok) << c.what;
      ASSERT_TRUE(r.notice) << c.what;
      EXPECT_EQ(r.notice->text, c.text) << c.what;
      EXPECT_EQ(r.notice->focus, c.box) << c.what;
    }
  }
  EXPECT_EQ(value<std::string>("select count(*) || '/' || inv_code from inventory, sequences group by inv_code"), before);
  EXPECT_EQ(value_of<long>("select p_sqty from inventory where code = $1", stored), 100);
}

}  // namespace
}  // namespace pelm::opening_stock
