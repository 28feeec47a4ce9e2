// The line store of the sale invoice on the real server: ADD writes the
// user's unsaved row of the instance and the lot gives its stock; a lot
// without enough is refused at once; two workstations on the last units;
// delete, recovery per instance and the bill discount.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sale_fixture.h"

namespace pelm::sale::test {
namespace {

const KindConfig& vat() { return kind_config(InvoiceKind::Vat); }

class InvoiceLinesTest : public SaleFixture {
 protected:
  InvoiceLinesTest() {
    lot(1, 7, "B12", "2027-06-30", 100, 10, "10.00", "5");
    lot(2, 8, "S7", "2027-01-31", 5, 0, "20.00", "14");
    lot(3, 9, "BD1", "2027-01-31", 50, 0, "3.33", "0");
    lot(4, 9, "OLD", "2027-01-31", 50, 0, "3.33", "12");  // a rate no class takes
  }
};

TEST_F(InvoiceLinesTest, AddWritesTheUsersUnsavedLineOfTheInstanceAndTakesStock) {
  const AddResult r = add_invoice_line(conn(), vat(), {4, 3}, line(1, 30, "10.00", "5", 5, "10"));
  ASSERT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(value<long>("select bills_code from sequences"), 1);
  auto row = exec_params(
      "select modify, userid, instance, unsaved, vno, op, cuscode, sqty, fqty, disc1, disc_4, vat4_amt, tax_col_on, "
      "batch, inv_date, dn_date from bills where code = $1",
      r.code)[0];
  EXPECT_EQ(row[0].as<int>(), 4);
  EXPECT_EQ(row[1].as<int>(), 4);
  EXPECT_EQ(row[2].as<int>(), 3);
  EXPECT_EQ(row[3].as<int>(), 2);
  EXPECT_EQ(row[4].as<int>(), 0);
  EXPECT_EQ(row[5].as<int>(), 0);
  EXPECT_EQ(row[6].as<int>(), kCustomer);
  EXPECT_EQ(row[7].as<int>(), 30);
  EXPECT_EQ(row[8].as<int>(), 5);
  EXPECT_EQ(row[9].as<std::string>(), "10.000");
  EXPECT_EQ(row[10].as<std::string>(), "30.00");
  EXPECT_EQ(row[11].as<std::string>(), "13.50");
  EXPECT_EQ(row[12].as<std::string>(), "270.00");
  EXPECT_EQ(row[13].as<std::string>(), "B12");
  EXPECT_EQ(row[14].as<std::string>(), "2026-05-10");
  EXPECT_EQ(row[15].as<std::string>(), "2026-05-10");
  EXPECT_EQ(left(1), 70);
  EXPECT_EQ(left_free(1), 5);
}

// A lot that has not enough left is refused at the first attempt, with what
// is left, and nothing moves: not the counter, not the stock.
TEST_F(InvoiceLinesTest, ALotWithoutEnoughIsRefusedAtOnce) {
  const auto before = std::chrono::steady_clock::now();
  const AddResult r = add_invoice_line(conn(), vat(), {4, 1}, line(2, 6, "20.00", "14"));
  const auto took = std::chrono::steady_clock::now() - before;
  ASSERT_FALSE(r.outcome.ok);
  EXPECT_TRUE(r.outcome.notice->text.startsWith(kAddFailedText));
  EXPECT_TRUE(r.outcome.notice->text.contains("NOT ENOUGH STOCK IN BATCH S7: 5 SALE AND 0 FREE QTY LEFT."))
      << r.outcome.notice->text.toStdString();
  EXPECT_EQ(r.outcome.notice->focus, "txt_product");
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(value<long>("select bills_code from sequences"), 0);
  EXPECT_EQ(value<long>("select count(*) from bills"), 0);
  EXPECT_EQ(left(2), 5);
}

// A rate outside every class would take stock and vanish from the totals:
// it is refused instead.
TEST_F(InvoiceLinesTest, ARateWithoutClassIsRefusedBeforeTakingStock) {
  const AddResult r = add_invoice_line(conn(), vat(), {4, 1}, line(4, 1, "3.33", "12"));
  ASSERT_FALSE(r.outcome.ok);
  EXPECT_EQ(left(4), 50);
  EXPECT_EQ(value<long>("select count(*) from bills"), 0);
}

TEST_F(InvoiceLinesTest, RefusesALotOfAnotherProductOrNoQuantity) {
  NewLine l = line(1, 1, "10.00", "5");
  l.mcode = 8;
  EXPECT_EQ(add_invoice_line(conn(), vat(), {4, 1}, l).outcome.notice->text, "Invalid selection of 'PRODUCT'.");
  EXPECT_EQ(add_invoice_line(conn(), vat(), {4, 1}, line(1, 0, "10.00", "5")).outcome.notice->text,
            "Invalid S Q or F Q.");
  EXPECT_EQ(value<long>("select count(*) from bills"), 0);
  EXPECT_EQ(value<long>("select bills_code from sequences"), 0);
  EXPECT_EQ(left(1), 100);
}

// Two workstations take the last units of one lot at the same moment: one
// line is written, the other is told, and the lot ends at 0, never below.
TEST_F(InvoiceLinesTest, TwoWorkstationsOnTheLastUnits) {
  for (int round = 0; round < 5; ++round) {
    exec("delete from bills");
    ASSERT_EQ(left(2), 5);
    std::atomic<int> ok{0}, refused{0};
    std::atomic<bool> go{false};
    auto sell = [&](int user) {
      auto c = file.connect();
      while (!go) std::this_thread::yield();
      const AddResult r = add_invoice_line(*c, vat(), {user, 1}, line(2, 4, "20.00", "14"));
      if (r.outcome.ok) ++ok;
      else if (r.outcome.notice->text.contains("NOT ENOUGH STOCK")) ++refused;
    };
    std::thread a(sell, 4), b(sell, 5);
    go = true;
    a.join();
    b.join();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(left(2), 1);
  }
}

TEST_F(InvoiceLinesTest, DeleteGivesTheStockBackAndOnlyForItsOwner) {
  const int code = add_invoice_line(conn(), vat(), {4, 2}, line(1, 30, "10.00", "5")).code;
  EXPECT_FALSE(delete_invoice_line(conn(), code, {5, 2}).ok);  // another user's line
  EXPECT_FALSE(delete_invoice_line(conn(), code, {4, 3}).ok);  // another instance's
  EXPECT_EQ(left(1), 70);
  EXPECT_TRUE(delete_invoice_line(conn(), code, {4, 2}).ok);
  EXPECT_EQ(left(1), 100);
  EXPECT_EQ(value<long>("select count(*) from bills"), 0);
  EXPECT_FALSE(delete_invoice_line(conn(), code, {4, 2}).ok);
}

// Six instances with unsaved lines: each comes back into its own instance,
// with its own lines in entry order, never another user's.
TEST_F(InvoiceLinesTest, UnsavedLinesComeBackIntoTheirOwnInstance) {
  for (int instance = 1; instance <= 6; ++instance) {
    ASSERT_TRUE(add_invoice_line(conn(), vat(), {4, instance}, line(1, instance, "10.00", "5")).outcome.ok);
    ASSERT_TRUE(add_invoice_line(conn(), vat(), {4, instance}, line(3, 1, "3.33", "0")).outcome.ok);
  }
  ASSERT_TRUE(add_invoice_line(conn(), vat(), {5, 2}, line(1, 9, "10.00", "5")).outcome.ok);
  EXPECT_FALSE(load_unsaved_bill(conn(), vat(), {6, 1}).has_value());
  for (int instance = 1; instance <= 6; ++instance) {
    auto bill = load_unsaved_bill(conn(), vat(), {4, instance});
    ASSERT_TRUE(bill.has_value()) << instance;
    ASSERT_EQ(bill->lines.size(), 2u);
    EXPECT_EQ(bill->lines[0].input.sqty, instance);
    EXPECT_EQ(bill->lines[0].product, "PARACETAMOL 500");
    EXPECT_EQ(bill->lines[0].batch, "B12");
    EXPECT_EQ(bill->lines[1].figures.vat_class, VatClass::Exempt);
    EXPECT_LT(bill->lines[0].code, bill->lines[1].code);
    EXPECT_EQ(bill->customer, kCustomer);
    EXPECT_EQ(bill->invoice_date, kBillDate);
    EXPECT_EQ(bill->vno, 0);
    EXPECT_FALSE(bill->numbered);
  }
  EXPECT_EQ(load_unsaved_bill(conn(), kind_config(InvoiceKind::Agent), {4, 1}), std::nullopt);
}

TEST_F(InvoiceLinesTest, BillDiscountRewritesTheLinesThatTakeDiscounts) {
  add_invoice_line(conn(), vat(), {4, 1}, line(1, 10, "10.00", "5", 0, "0", "2"));
  add_invoice_line(conn(), vat(), {4, 1}, line(3, 10, "3.33", "0"));  // BANDAGE takes no discount
  auto bill = load_unsaved_bill(conn(), vat(), {4, 1});
  auto lines = apply_bill_discount(conn(), bill->lines, *Percent::parse("10"), [](std::size_t) { return true; });
  EXPECT_EQ(lines[0].input.disc1, Percent::whole(10));
  EXPECT_EQ(lines[0].figures.net, *Money::parse("88.00"));  // 10 + 2 %
  EXPECT_EQ(lines[1].input.disc1, Percent{});
  auto again = load_unsaved_bill(conn(), vat(), {4, 1});
  EXPECT_EQ(again->lines[0].figures.net, lines[0].figures.net);
  EXPECT_EQ(value_of<std::string>("select disc_4 from bills where code = $1", lines[0].code), "12.00");
  EXPECT_EQ(value_of<std::string>("select vat4_amt from bills where code = $1", lines[0].code), "4.40");
}

}  // namespace
}  // namespace pelm::sale::test
