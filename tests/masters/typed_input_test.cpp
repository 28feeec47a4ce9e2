// Bad input at the master operations: control characters in texts, numbers
// that are not finite or do not fit their column (before any conversion,
// and once rounded to the column's scale). Each refusal is INVALID DATA at
// the operation and leaves nothing written. A box of 1e20 used to become a
// negative number through an undefined cast, and a NaN opening balance was
// stored; a value that rounds past its column was reported as
// "DATA CAN NOT BE SAVED. RETRY.".
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "masters/accounts/ledger_rows.h"
#include "masters/master_rows.h"
#include "masters/products/product_rows.h"
#include "masters/salesforce/salesforce_rows.h"
#include "masters/simple_masters.h"
#include "masters/typed_values.h"
#include "platform/money/money.h"
#include "support/test_server.h"

namespace pelm::masters {
namespace {

const QString kNul = QString(QChar(0));

TEST(TypedValues, TextsWithControlCharactersDoNotFit) {
  struct Case {
    QString text;
    bool fits;
  } cases[] = {
      {"PARACIP 500", true},       {QString::fromUtf8("Café Ñ"), true}, {"", true},
      {"AB" + kNul + "CD", false}, {"A\tB", false},                      {"A\nB", false},
      {"A\rB", false},             {"A\x1b[2J", false},                  {QString("A") + QChar(0x7f), false},
      {QString("A") + QChar(0x85), false},  // a C1 control
      {QString(51, 'x'), false},   {QString(50, 'x'), true},
  };
  for (const auto& c : cases) EXPECT_EQ(fits(c.text, 50), c.fits) << c.text.toStdString();
}

TEST(TypedValues, NumbersAreReadBeforeAnyConversionAndWholeNumbersTestedAgainstTheirColumn) {
  const QString huge = QString(400, '9');  // past the largest double
  struct Case {
    QString typed;
    std::optional<double> number;
  } cases[] = {
      {"12 tabs", 12.0}, {"  -3.5", -3.5}, {"abc", 0.0}, {"", 0.0}, {".5", 0.5}, {"1e20", 1.0},
      {"100000000000000000000", 1e20}, {huge, std::nullopt}, {"nan", 0.0}, {"inf", 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(typed_number(c.typed), c.number) << c.typed.toStdString();

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double v : {0.0, -7.9, 2147483647.0, -2147483648.0}) EXPECT_TRUE(fits_integer(v)) << v;
  for (const double v : {2147483648.0, -2147483649.0, 1e20, nan, inf}) EXPECT_FALSE(fits_integer(v)) << v;
}

// The operations, one table: each bad value is refused as INVALID DATA and
// nothing is written.
class TypedInputTest : public test::DataFileTest {
 protected:
  void SetUp() override {
    exec("insert into manufactures (man_code, man_name) values (1, 'ACME')");
    exec("insert into prod_cat (prod_cat_code, prod_cat_name) values (1, 'TABLETS')");
    exec("insert into rak (code, name) values (1, 'A1')");
  }
  static Product product() {
    Product p;
    p.name = "Paracip";
    p.packing = "10 TAB";
    p.manufacturer = 1;
    p.category = 1;
    p.rack = 1;
    return p;
  }
  static accounts::Account account() {
    accounts::Account a;
    a.name = "Sharma Medicals";
    a.group = 24;
    a.area_text = "ANY";
    return a;
  }
  long rows() {
    return value("select (select count(*) from medicines) + (select count(*) from ledger_acts where code > 100)"
                 " + (select count(*) from salesman) + (select count(*) from rak)");
  }
};

TEST_F(TypedInputTest, BadValuesAreRefusedAsInvalidDataAndWriteNothing) {
  using Refused = std::function<std::optional<QString>()>;  // the refusal's text, nullopt when saved
  auto product_with = [&](auto change) -> Refused {
    return [this, change] {
      Product p = product();
      change(p);
      auto out = add_product(conn(), p);
      return out.ok() ? std::nullopt : std::optional<QString>(out.refusal->refusal.text);
    };
  };
  auto account_with = [&](auto change) -> Refused {
    return [this, change] {
      accounts::Account a = account();
      change(a);
      auto out = accounts::add_account(conn(), a);
      return out.ok() ? std::nullopt : std::optional<QString>(out.refusal->text);
    };
  };
  auto salesman_with = [&](auto change) -> Refused {
    return [this, change] {
      salesforce::SalesmanInput in;
      in.name = "Ravi";
      change(in);
      auto out = salesforce::add_salesman(conn(), in);
      return out.ok() ? std::nullopt : std::optional<QString>(out.refusal->text);
    };
  };
  struct Case {
    const char* what;
    Refused run;
  } cases[] = {
      {"box of 1e20", product_with([](Product& p) { p.box = "100000000000000000000"; })},
      {"box past integer", product_with([](Product& p) { p.box = "3000000000"; })},
      {"box of 400 digits", product_with([](Product& p) { p.box = QString(400, '9'); })},
      {"minimum stock past integer", product_with([](Product& p) { p.min_stk = "99999999999"; })},
      {"NUL in a product name", product_with([](Product& p) { p.name = "Para" + kNul + "cip"; })},
      {"escape in a product name", product_with([](Product& p) { p.name = "Para\x1b[31mcip"; })},
      {"company code too long", product_with([](Product& p) { p.com_code = QString(21, 'C'); })},
      // Amounts are held in the money type, so a NaN or infinite balance cannot
      // reach the operation; what is left to refuse is a value past its column.
      {"balance that rounds past numeric(15,2)",
       account_with([](accounts::Account& a) { a.opbal = *Money::parse("9999999999999.996"); })},
      {"opening past the largest balance the books keep",
       account_with([](accounts::Account& a) { a.opbal = *Money::parse("-1000000000000.00"); })},
      {"credit limit past numeric(15,2)",
       account_with([](accounts::Account& a) { a.credit_amount = *Money::parse("-10000000000000"); })},
      {"discount past numeric(7,3)", account_with([](accounts::Account& a) { a.disc = *Percent::parse("9999.9996"); })},
      {"negative discount", account_with([](accounts::Account& a) { a.disc = *Percent::parse("-1"); })},
      {"NUL in an account name", account_with([](accounts::Account& a) { a.name = "Sharma" + kNul; })},
      {"line feed in an address", account_with([](accounts::Account& a) { a.addr1 = "12 Main Rd\nDelhi"; })},
      {"commission that rounds past numeric(7,3)",
       salesman_with([](salesforce::SalesmanInput& in) { in.commission = "9999.9995"; })},
      {"target that rounds past numeric(15,2)",
       salesman_with([](salesforce::SalesmanInput& in) { in.targets[3] = "9999999999999.995"; })},
      {"target of 400 digits", salesman_with([](salesforce::SalesmanInput& in) { in.targets[0] = QString(400, '9'); })},
      {"tab in a salesman name", salesman_with([](salesforce::SalesmanInput& in) { in.name = "Ra\tvi"; })},
      {"control character in a rack name",
       [this]() -> std::optional<QString> {
         auto out = add_row(conn(), rack_master(), {"B" + QString(QChar(0x07)), "", ""});
         return out.ok() ? std::nullopt : std::optional<QString>(out.refusal->text);
       }},
  };
  const long before = rows();
  for (const auto& c : cases) {
    const auto refused = c.run();
    ASSERT_TRUE(refused.has_value()) << c.what << " was saved";
    EXPECT_EQ(*refused, "INVALID DATA") << c.what;
    EXPECT_EQ(rows(), before) << c.what;
  }

  // The same masters take sound values at the edges of their columns.
  Product p = product();
  p.box = "2147483647";
  EXPECT_TRUE(add_product(conn(), p).ok());
  accounts::Account a = account();
  a.opbal = *Money::parse("-999999999999.99");
  ASSERT_TRUE(accounts::add_account(conn(), a).ok());
  EXPECT_EQ(value<std::string>("select opbal::text from ledger_acts where name = 'Sharma Medicals'"),
            "-999999999999.99");
  salesforce::SalesmanInput in;
  in.name = "Ravi";
  in.commission = "9999.999";
  ASSERT_TRUE(salesforce::add_salesman(conn(), in).ok());
  EXPECT_EQ(value<std::string>("select commission::text from salesman where name = 'Ravi'"), "9999.999");
}

}  // namespace
}  // namespace pelm::masters
