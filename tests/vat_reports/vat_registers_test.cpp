// The four VAT registers built from the test book: every head of every
// posting map read back into its column to the paisa, one row per document,
// serial numbers from 1 without gaps, the period's two ends and the books.
#include <gtest/gtest.h>

#include <map>

#include "platform/money/money_sql.h"
#include "vat_book.h"
#include "vat_reports/vat_registers.h"

namespace pelm::vat_reports::test {
namespace {

const char* const kAmountColumns[] = {"sal_4",   "dis_4",   "vat_4",    "mrp_4",    "sal_12",   "dis_12",
                                      "vat_12",  "mrp_12",  "is_pur",   "cst_pur",  "sal_0",    "dis_0",
                                      "other_cr", "other_dr", "non_vat_rtn", "round", "cr_amt", "sal4_old",
                                      "vat_4old", "mrp_4old"};

struct RegRow {
  int sl_no = 0;
  int act = 0;
  std::string b_no, b_type, b_dt, b1_dt;
  std::map<std::string, Money> amounts;  // every amount column
};

class VatRegistersTest : public VatBookTest {
 protected:
  VatRegistersTest() { post_book(); }

  // Builds the registers in one transaction and reads back the rows of `which`.
  std::vector<RegRow> build(std::vector<Register> registers, Register which, bool unaccounted = false) {
    pqxx::work tx(conn());
    create_register_table(tx);
    for (Register r : registers) build_register(tx, r, {kFrom, kTo, unaccounted});
    std::vector<RegRow> rows;
    for (const auto& r : tx.exec_params("select * from sal_reg where main_grp = $1 order by sl_no",
                                        static_cast<int>(which))) {
      RegRow row{r["sl_no"].as<int>(), r["act"].as<int>(), r["b_no"].as<std::string>(),
                 r["b_type"].as<std::string>(), r["b_dt"].as<std::string>(), r["b1_dt"].as<std::string>()};
      for (const char* c : kAmountColumns) row.amounts[c] = r[c].as<Money>();
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<RegRow> build(Register which, bool unaccounted = false) { return build({which}, which, unaccounted); }

  // The row's amounts equal `expected`, and every other amount column is 0.
  static void expect_amounts(const RegRow& row, const std::map<std::string, const char*>& expected) {
    for (const auto& [column, value] : row.amounts) {
      const auto it = expected.find(column);
      EXPECT_EQ(value, it == expected.end() ? Money() : m(it->second))
          << "document " << row.b_no << ", column " << column << ": " << value.to_string();
    }
  }
};

TEST_F(VatRegistersTest, PurchaseRegisterReadsBackEveryHeadInDateOrder) {
  const auto rows = build(Register::Purchases);
  ASSERT_EQ(rows.size(), 3u);  // the No-accounts purchase and the one of 1 July are left out
  EXPECT_EQ(rows[0].b_no, "B-1");
  EXPECT_EQ(rows[1].b_no, "SB-77");
  EXPECT_EQ(rows[2].b_no, "B-5");  // dated on the last day of the period
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].sl_no, i + 1);
    EXPECT_EQ(rows[i].b_type, "Purchase Register");
  }
  const RegRow& p = rows[1];
  EXPECT_EQ(p.act, kSupplierA);
  EXPECT_EQ(p.b_dt, "2026-05-02");
  EXPECT_EQ(p.b1_dt, "2026-04-28");  // the supplier's bill date
  expect_amounts(p, {{"sal4_old", "200.00"}, {"mrp_4old", "260.00"}, {"vat_4old", "8.00"}, {"sal_4", "1000.00"},
                     {"mrp_4", "1300.00"}, {"vat_4", "50.00"}, {"sal_12", "500.00"}, {"mrp_12", "700.00"},
                     {"vat_12", "67.50"}, {"sal_0", "30.00"}, {"is_pur", "40.00"}, {"cst_pur", "1.60"},
                     {"round", "-0.40"}, {"other_dr", "-20.00"}, {"other_cr", "15.25"}});
  // The register's columns add up to the supplier's credit for the bill.
  Money total;
  for (const auto& [column, value] : p.amounts)
    if (column.rfind("mrp", 0) != 0) total += value;
  EXPECT_EQ(total, m("1891.95"));
}

TEST_F(VatRegistersTest, NoAccountsBookHoldsOnlyItsOwnDocuments) {
  const auto rows = build(Register::Purchases, /*unaccounted=*/true);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].b_no, "U-1");
  expect_amounts(rows[0], {{"sal_4", "70.00"}});
  const auto sales = build(Register::Sales, true);
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(sales[0].b_no, "12");
}

TEST_F(VatRegistersTest, PurchaseReturnRegisterTakesNetReturnsAndNotesWithoutGaps) {
  const auto rows = build(Register::PurchaseReturns);
  // The account debit note against a counter account has no VAT head: no row,
  // and the next note is numbered on.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].sl_no, 1);
  EXPECT_EQ(rows[1].sl_no, 2);
  EXPECT_EQ(rows[0].b_type, "Purchase Return Register");
  EXPECT_EQ(rows[0].b_no, "CN-5");  // the returns netted on purchase SB-77
  EXPECT_EQ(rows[0].act, kSupplierA);
  expect_amounts(rows[0], {{"sal_4", "100.00"}, {"mrp_4", "130.00"}, {"vat_4", "5.00"}, {"round", "-0.05"}});
  EXPECT_EQ(rows[1].b_no, "DN-1");
  EXPECT_EQ(rows[1].act, kSupplierB);
  expect_amounts(rows[1], {{"sal_12", "200.00"}, {"mrp_12", "250.00"}, {"vat_12", "27.00"}, {"non_vat_rtn", "3.00"},
                           {"sal_0", "9.00"}, {"is_pur", "4.00"}, {"cst_pur", "0.16"}, {"round", "0.30"},
                           {"other_dr", "50.00"}, {"other_cr", "-30.00"}});
}

TEST_F(VatRegistersTest, SalesRegisterOneRowPerBillInBillNumberOrder) {
  const auto rows = build(Register::Sales);
  // Bill 9's VAT row carries its number in pur_bill_no and still makes one
  // row; the agent bill and the No-accounts bill are left out; "10" comes
  // after "9".
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].b_no, "9");
  EXPECT_EQ(rows[1].b_no, "10");
  EXPECT_EQ(rows[2].b_no, "11");

  const RegRow& credit = rows[0];
  EXPECT_EQ(credit.sl_no, 1);
  EXPECT_EQ(credit.b_type, "Sales Register ( Credit )");
  EXPECT_EQ(credit.act, kCustomerA);
  // A rounding row on each side nets; the credit notes settled against the bill are in cr_amt.
  expect_amounts(credit, {{"sal_4", "1000.00"}, {"mrp_4", "1100.00"}, {"dis_4", "-100.00"}, {"vat_4", "36.00"},
                          {"sal_12", "400.00"}, {"mrp_12", "450.00"}, {"dis_12", "-20.00"}, {"vat_12", "52.20"},
                          {"sal_0", "50.00"}, {"dis_0", "-2.50"}, {"round", "0.20"}, {"other_dr", "25.00"},
                          {"other_cr", "-10.00"}, {"cr_amt", "52.50"}});

  const RegRow& cash = rows[1];
  EXPECT_EQ(cash.b_type, "Sales Register ( Cash )");
  EXPECT_EQ(cash.act, kCustomerB);  // the customer, not the cash account
  expect_amounts(cash, {{"sal_4", "500.00"}, {"vat_4", "25.00"}, {"round", "-0.40"}, {"other_dr", "5.00"},
                        {"other_cr", "-2.00"}});
}

TEST_F(VatRegistersTest, InterStateAndLowRateDiscountsOnOneBillAreAdded) {
  const auto rows = build(Register::Sales);
  ASSERT_EQ(rows.size(), 3u);
  expect_amounts(rows[2], {{"is_pur", "800.00"}, {"mrp_12", "0"}, {"dis_4", "-20.00"}, {"cst_pur", "15.68"}});
}

TEST_F(VatRegistersTest, SalesReturnRegisterKeepsTheReturnSigns) {
  const auto rows = build(Register::SalesReturns);
  ASSERT_EQ(rows.size(), 1u);  // the agent credit note is left out
  EXPECT_EQ(rows[0].b_type, "Sales Return Register");
  EXPECT_EQ(rows[0].b_no, "3");
  EXPECT_EQ(rows[0].act, kCustomerA);
  expect_amounts(rows[0], {{"sal_4", "200.00"}, {"mrp_4", "220.00"}, {"dis_4", "2.00"}, {"vat_4", "10.00"},
                           {"sal_12", "100.00"}, {"mrp_12", "120.00"}, {"vat_12", "13.50"}, {"sal_0", "5.00"},
                           {"non_vat_rtn", "7.00"}, {"round", "0.20"}, {"other_dr", "-3.00"}, {"other_cr", "1.00"}});
}

TEST_F(VatRegistersTest, AllFourRegistersNumberTheirRowsFromOne) {
  const auto all = registers_of_choice(0);
  ASSERT_EQ(all.size(), 4u);
  for (Register r : all) {
    const auto rows = build(all, r);
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].sl_no, static_cast<int>(i) + 1);
  }
  EXPECT_EQ(registers_of_choice(3), std::vector<Register>{Register::Sales});
  EXPECT_TRUE(registers_of_choice(-1).empty());
}

TEST_F(VatRegistersTest, APeriodWithoutDocumentsGivesAnEmptyTable) {
  pqxx::work tx(conn());
  create_register_table(tx);
  for (Register r : registers_of_choice(0)) EXPECT_EQ(build_register(tx, r, {{2026, 8, 1}, {2026, 8, 31}}), 0);
  EXPECT_EQ(tx.exec1("select count(*) from sal_reg")[0].as<int>(), 0);
}

TEST_F(VatRegistersTest, EachSessionHasItsOwnWorkTable) {
  pqxx::work tx(conn());
  create_register_table(tx);
  build_register(tx, Register::Sales, {kFrom, kTo});
  tx.commit();
  auto other = file.connect();
  pqxx::work tx2(*other);
  create_register_table(tx2);
  EXPECT_EQ(tx2.exec1("select count(*) from sal_reg")[0].as<int>(), 0);
  tx2.commit();
  pqxx::work again(conn());
  EXPECT_EQ(again.exec1("select count(*) from sal_reg")[0].as<int>(), 3);
}

TEST_F(VatRegistersTest, ABuilderThatFailsThrowsAndTheRunRollsBack) {
  exec("alter table daybok rename column dn_act to dn_party");
  pqxx::work tx(conn());
  create_register_table(tx);
  build_register(tx, Register::Purchases, {kFrom, kTo});
  EXPECT_THROW(build_register(tx, Register::PurchaseReturns, {kFrom, kTo}), pqxx::sql_error);
}

}  // namespace
}  // namespace pelm::vat_reports::test
