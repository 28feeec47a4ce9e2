// Products, the rate and tax change and the quick view against the server.
#include <gtest/gtest.h>

#include "masters/products/product_rows.h"
#include "masters/products/quick_view.h"
#include "masters/products/rate_change.h"
#include "platform/db/db_error.h"
#include "support/test_server.h"

namespace pelm::masters {
namespace {

// Drives the product operations, the bulk rate and tax change and the quick view on a real data
// file, and checks returned outcomes, counts and stored columns. Refusals that a user can put
// right come back in the outcome, while other database errors are thrown as DbError.
// RateChangeTest builds on the same rows and adds lots: original values are saved first, then
// changed, then restored, and restoring reaches only lots that were there at the save.
class ProductTest : public test::DataFileTest {
 protected:
  // The codes here are those the product helper uses, so its products pass the checks of maker,
  // category and rack unless a test changes them.
  void SetUp() override {
    exec("insert into manufactures (man_code, man_name) values (1, 'ACME'), (2, 'ZENITH')");
    exec("insert into prod_cat (prod_cat_code, prod_cat_name) values (1, 'TABLETS'), (2, 'SYRUPS')");
    exec("insert into rak (code, name) values (1, 'A1'), (2, 'B2')");
    exec("insert into packing (code, packing) values (1, '10 TAB'), (2, '100 ML')");
  }
  // Gives a product that can be added as it stands. The packing is in small letters on purpose, as
  // the add stores it in capitals.
  static Product product(const QString& name, int maker = 1, const QString& packing = "10 tab") {
    Product p;
    p.name = name;
    p.packing = packing;
    p.manufacturer = maker;
    p.category = 1;
    p.rack = 1;
    return p;
  }
};

TEST_F(ProductTest, AddChecksListsInOrderAndStoresColumns) {
  // packing_blank is a flag, and -1 stands for a list with nothing chosen. Each case breaks one
  // field only, so the focus must point to that field.
  struct Case { int packing_blank, maker, category, rack; ProductField focus; };
  for (const Case c : {Case{1, 1, 1, 1, ProductField::Packing}, Case{0, -1, 1, 1, ProductField::Manufacturer},
                       Case{0, 1, -1, 1, ProductField::Category}, Case{0, 1, 1, -1, ProductField::Rack}}) {
    Product p = product("x");
    if (c.packing_blank) p.packing = "";
    p.manufacturer = c.maker;
    p.category = c.category;
    p.rack = c.rack;
    auto out = add_product(conn(), p);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.refusal->focus, c.focus);
    EXPECT_EQ(out.refusal->refusal.text, "INVALID DATA");
    EXPECT_EQ(out.refusal->refusal.title, "Pelm : INVALID DATA");
  }
  // The add cleans what was typed: the name is trimmed and put in capitals, a minimum stock of -3
  // becomes 0, a maximum of 12.7 loses its decimals and becomes 12, and the empty company code is
  // stored as "-".
  Product p = product("  paracip 500 ");
  p.box = "0";
  p.min_stk = "-3";
  p.max_stk = "12.7";
  auto out = add_product(conn(), p);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out.code, 1);
  // Joining with || gives null as soon as one part is null, so this also shows that none of these
  // columns was left null.
  EXPECT_EQ(value<std::string>("select mname || '|' || packing || '|' || com_code || '|' || min_stk || '|' || max_stk "
                               "|| '|' || box || '|' || discontinue || '|' || (item_cre = current_date) from medicines"),
            "PARACIP 500|10 TAB|-|0|12|0|0|true");
}

TEST_F(ProductTest, UniqueByNameManufacturerAndPacking) {
  ASSERT_TRUE(add_product(conn(), product("Paracip")).ok());
  // Differs from the first only in capitals and a blank at the end, which the add evens out, so
  // the two are the same product.
  auto dup = add_product(conn(), product("PARACIP "));
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.refusal->refusal.text, kProductExists);
  EXPECT_EQ(dup.refusal->refusal.title, "Pelm : DUPLICATE DATA");
  EXPECT_TRUE(add_product(conn(), product("Paracip", 1, "100 ml")).ok());  // other packing
  EXPECT_TRUE(add_product(conn(), product("Paracip", 2)).ok());            // other maker
  // The server's key refuses a second row even when written past the test.
  EXPECT_THROW(exec("insert into medicines (mcode, mname, manufacturer, packing) values (99, 'PARACIP', 1, '10 TAB')"),
               pqxx::unique_violation);

  // Homeo: the same maker twice adds once and reports the second.
  auto outs = add_product_for_each(conn(), product("arnica"), {1, 1, 2});
  // There is one outcome for each maker given, in the same order; the refused second does not stop
  // the third.
  ASSERT_EQ(outs.size(), 3u);
  EXPECT_TRUE(outs[0].ok());
  EXPECT_EQ(outs[1].refusal->refusal.text, kProductExistsHomeo);
  EXPECT_TRUE(outs[2].ok());
  // One row for maker 1 and one for maker 2.
  EXPECT_EQ(value<long>("select count(*) from medicines where mname = 'ARNICA'"), 2);
}

TEST_F(ProductTest, ModifyReportsOnlyTheKeyClashAsDuplicate) {
  const int a = add_product(conn(), product("ALPHA")).code;
  const int b = add_product(conn(), product("BETA")).code;
  Product renamed = *load_product(conn(), b);
  // Maker and packing are the same for both products, so taking over the name alone completes the
  // clash.
  renamed.name = "ALPHA";
  auto out = modify_product(conn(), b, renamed);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.refusal->refusal.text, kProductRefused);
  EXPECT_EQ(out.refusal->refusal.title, "DUPLICATE DATA");
  // Another failure (a category column refusing a value) is not a duplicate.
  exec("alter table medicines add constraint test_cat check (category < 50)");
  Product bad = *load_product(conn(), a);
  bad.category = 77;
  try {
    modify_product(conn(), a, bad);
    FAIL() << "no error";
  } catch (const db::DbError& e) {
    // 23514 is PostgreSQL's code for a broken check constraint; a duplicate key would be 23505.
    EXPECT_EQ(e.sqlstate(), "23514");
    EXPECT_NE(e.user_text(), kProductRefused);
  }
  // Modify keeps the name as typed and writes every column.
  Product p = *load_product(conn(), a);
  p.name = "alpha forte";
  p.discontinue = true;
  p.com_code = "";
  ASSERT_TRUE(modify_product(conn(), a, p).ok());
  // The three columns run together: the name still in small letters, unlike after an add, then 1
  // for discontinue and "-" for the empty company code.
  EXPECT_EQ(value<std::string>("select mname || discontinue || com_code from medicines where mcode = " + std::to_string(a)),
            "alpha forte1-");
  // A code without a row is refused with a message; an update that touches no row must not count
  // as saved.
  EXPECT_EQ(modify_product(conn(), 999, p).refusal->refusal.text, "DETAILS OF THIS PRODUCT CANNOT BE TRACED.");
}

TEST_F(ProductTest, DeleteRefusedWhileALotNamesTheProduct) {
  const int a = add_product(conn(), product("ALPHA")).code;
  // The lot needs no quantity to block the delete; naming the product is enough.
  exec("insert into inventory (code, mcode) values (1, " + std::to_string(a) + ")");
  EXPECT_TRUE(product_reference(conn(), a).has_value());
  EXPECT_FALSE(delete_product(conn(), a).ok());
  exec("delete from inventory");
  EXPECT_TRUE(delete_product(conn(), a).ok());
  EXPECT_EQ(value<long>("select count(*) from medicines"), 0);
}

TEST_F(ProductTest, PickIndexMatchesPrefixFromTwoCharacters) {
  for (const char* n : {"PARACIP", "PANTOP", "PARAFIN", "ASPIRIN"}) ASSERT_TRUE(add_product(conn(), product(n)).ok());
  ProductPickIndex idx;
  idx.load(conn());
  // Too short a text gives no result at all, which differs from the empty list that "zz" gets
  // below for finding nothing.
  EXPECT_FALSE(idx.matching("p").has_value());
  auto m = idx.matching("pa");
  ASSERT_TRUE(m);
  // PARACIP, PANTOP and PARAFIN begin with PA; small letters in the search make no difference.
  EXPECT_EQ(m->size(), 3u);
  m = idx.matching("PAR");
  ASSERT_EQ(m->size(), 2u);
  EXPECT_EQ((*m)[0].name, "PARACIP");
  EXPECT_EQ((*m)[0].manufacturer, "ACME");
  EXPECT_TRUE(idx.matching("zz")->empty());
}

// Adds lots to the products of the base class. Each lot starts with an mrp of 1, so any
// recalculated value stands out.
class RateChangeTest : public ProductTest {
 protected:
  // A lot whose mrp_in is given was entered inclusive of tax.
  void lot(int code, int mcode, const char* rate, const char* tax, const char* mrp_in = "0") {
    exec("insert into inventory (code, mcode, s_rate1, tax_rate, mrp_in, mrp, incl) values (" + std::to_string(code) +
         ", " + std::to_string(mcode) + ", " + rate + ", " + tax + ", " + mrp_in + ", 1, " +
         (std::string(mrp_in) == "0" ? "0" : "1") + ")");
  }
  // All lots as one text in the order of their codes, each as code:rate/tax/mrp, so one comparison
  // also catches a change to a lot that should have been left alone.
  std::string lots() {
    return value<std::string>(
        "select string_agg(code || ':' || s_rate1 || '/' || tax_rate::numeric(7,2) || '/' || mrp, ' ' order by code) from inventory");
  }
};

TEST_F(RateChangeTest, RatesChangeAndRestoreOnlyLotsWithSavedValues) {
  add_product(conn(), product("A", 1));
  add_product(conn(), product("B", 2));
  lot(1, 1, "100", "4", "105");
  lot(2, 2, "100", "4", "105");
  lot(3, 1, "100", "12.5", "112.5");
  lot(4, 1, "0", "4");
  EXPECT_TRUE(save_original_values(conn()));
  EXPECT_FALSE(save_original_values(conn()));  // once per data file
  // The rate is divided by 1 plus the percentage: 100 / 1.00968 = 99.04. Two lots count, as lot 3
  // has another tax rate and lot 4 has no rate to divide.
  EXPECT_EQ(change_rates(conn(), std::nullopt, "4", "0.968"), 2);
  EXPECT_EQ(lots(), "1:99.04/4.00/1.00 2:99.04/4.00/1.00 3:100.00/12.50/1.00 4:0.00/4.00/1.00");
  change_rates(conn(), 1, "4", "0.968");  // one maker only, twice divided
  // The second change starts from the already changed rate: 99.04 / 1.00968 = 98.09.
  EXPECT_EQ(value<std::string>("select s_rate1::text from inventory where code = 1"), "98.09");
  lot(5, 1, "50", "4");  // received after the first opening: no saved values
  // The restore goes back to the saved 100 in one step, however many changes lay between. Lot 5
  // came after the save and keeps its 50.
  EXPECT_EQ(restore_rates(conn(), std::nullopt), 3);
  EXPECT_EQ(lots(), "1:100.00/4.00/1.00 2:100.00/4.00/1.00 3:100.00/12.50/1.00 4:0.00/4.00/1.00 5:50.00/4.00/1.00");

  EXPECT_EQ(change_tax(conn(), std::nullopt, "4", "5"), 3);  // lots 1, 2, 5
  // The mrp is worked out from mrp_in, which holds the tax: 105 / 1.05 = 100.00.
  EXPECT_EQ(value<std::string>("select tax_rate::numeric(7,2) || '/' || mrp from inventory where code = 1"), "5.00/100.00");
  EXPECT_EQ(restore_tax(conn()), 2);  // lot 5 has no saved tax rate
  // The restore works the mrp out again at the old tax rate, 105 / 1.04 = 100.96, and does not
  // return to the 1 the lot started with.
  EXPECT_EQ(value<std::string>("select tax_rate::numeric(7,2) || '/' || mrp from inventory where code = 1"), "4.00/100.96");
  // Lot 5 keeps the changed tax rate, and its mrp was never recalculated because it was entered
  // exclusive of tax.
  EXPECT_EQ(value<std::string>("select tax_rate::numeric(7,2) || '/' || mrp from inventory where code = 5"), "5.00/1.00");
  EXPECT_EQ(value<std::string>("select mrp::text from inventory where code = 3"), "1.00");  // untouched
}

// The fault: a lot entered exclusive (its mrp_in holds no tax) got its MRP
// before tax divided by the new rate, 100 becoming 95.24, and the restore
// gave 96.15 instead of the 100 that was there.
TEST_F(RateChangeTest, AnExclusiveLotKeepsItsMrpThroughTheTaxChangeAndTheRestore) {
  add_product(conn(), product("A", 1));
  exec("insert into inventory (code, mcode, s_rate1, tax_rate, mrp_in, mrp, incl) values "
       "(1, 1, 80, 4, 100, 100, 0), "   // exclusive
       "(2, 1, 80, 4, 104, 100, 1)");  // inclusive: 104 holds 4 %
  const auto mrps = [this] {
    return value<std::string>(
        "select string_agg(tax_rate::numeric(7,2) || '/' || mrp, ' ' order by code) from inventory");
  };
  // Has to come before the change, as the restore takes the old tax rate from what is saved here.
  ASSERT_TRUE(save_original_values(conn()));
  EXPECT_EQ(change_tax(conn(), std::nullopt, "4", "5"), 2);
  // Only the inclusive lot is recalculated: 104 / 1.05 = 99.05. The exclusive one takes the new
  // tax rate and keeps its 100.
  EXPECT_EQ(mrps(), "5.00/100.00 5.00/99.05");
  EXPECT_EQ(restore_tax(conn()), 2);
  EXPECT_EQ(mrps(), "4.00/100.00 4.00/100.00");
}

TEST_F(RateChangeTest, BulkChangeIsOneTransaction) {
  add_product(conn(), product("A", 1));
  lot(1, 1, "100", "4");
  lot(2, 1, "100", "4");
  // The change would bring both lots to 99.04. The constraint lets lot 1 have that but refuses it
  // for lot 2, so the operation fails on one lot of two.
  exec("alter table inventory add constraint test_rate check (code <> 2 or s_rate1 > 99.5)");
  EXPECT_THROW(change_rates(conn(), std::nullopt, "4", "0.968"), db::DbError);
  // Lot 1 is back at 100 as well, whichever of the two was written first.
  EXPECT_EQ(value<std::string>("select string_agg(s_rate1::text, ',' order by code) from inventory"), "100.00,100.00");
}

TEST_F(RateChangeTest, VatRegimeSwitchTestsTheTin) {
  // Ten digits here and eleven below: the shorter number is turned down before anything is
  // changed.
  exec("update super set kst = '2912345678'");
  EXPECT_EQ(switch_vat_regime(conn(), 11).left(11), "CHANGE YOUR");
  exec("update super set kst = '29123456789'");
  // The same number is refused for 111 and accepted for 11, so the answer depends on the regime
  // asked for as well as on the number.
  EXPECT_EQ(switch_vat_regime(conn(), 111), "THIS IS FOR MAHARASHTRA STATE. CHANGES NOT POSSIBLE");
  EXPECT_EQ(switch_vat_regime(conn(), 11), "CHANGES DONE");
  // The accepted regime is stored as the number that was passed in.
  EXPECT_EQ(value<int>("select package1 from super"), 11);
}

TEST_F(ProductTest, QuickViewListsSalableLotsAndProfitsOnTheirOwnDivisors) {
  const int a = add_product(conn(), product("A")).code;
  const std::string m = std::to_string(a);
  // Lots 3, 4 and 5 each miss one condition: op is 3, stk_status is 6, and the quantity is 0. The
  // other three must be listed.
  exec("insert into inventory (code, mcode, batch, p_sqty, op, stk_status, exp_dt, p_rate, s_rate1, mrp) values "
       "(1, " + m + ", 'B1', 10, 1, 1, '2026-05-01', 80, 100, 120), (2, " + m + ", 'B1', 5, 2, 1, '2025-01-01', 0, 100, 120),"
       "(3, " + m + ", 'R', 5, 3, 1, '2025-01-01', 1, 1, 1), (4, " + m + ", 'X', 5, 1, 6, '2025-01-01', 1, 1, 1),"
       "(5, " + m + ", 'Z', 0, 1, 1, '2025-01-01', 1, 1, 1), (6, " + m + ", 'S0', 1, 1, 1, '2027-01-01', 10, 0, 5)");
  auto lots = salable_lots(conn(), a);
  ASSERT_EQ(lots.size(), 3u);
  // The order 2, 1, 6 follows the expiry dates 2025, 2026 and 2027, not the codes.
  EXPECT_EQ(lots[0].code, 2);
  EXPECT_EQ(lots[1].code, 1);
  EXPECT_EQ(lots[2].code, 6);
  auto f = *lot_figures(conn(), 1);
  EXPECT_EQ(f.a_sqty, 10);
  auto p = profits_of(f);
  // The seller's profit is taken on the cost, (100 - 80) / 80 = 25 %, and the retailer's on the
  // sale price, (120 - 100) / 100 = 20 %.
  EXPECT_EQ(p.seller, "25.00");
  EXPECT_EQ(p.retailer, "20.00");
  p = profits_of(*lot_figures(conn(), 2));  // cost 0: only the seller's divisor
  EXPECT_EQ(p.seller, "ERR");
  EXPECT_EQ(p.retailer, "20.00");
  p = profits_of(*lot_figures(conn(), 6));  // sale price 0
  // The retailer's divisor is now 0 and gives ERR, while the seller's still works: (0 - 10) / 10 =
  // -100 %.
  EXPECT_EQ(p.retailer, "ERR");
  EXPECT_EQ(p.seller, "-100.00");
}

}  // namespace
}  // namespace pelm::masters
