// Six workstations adding lines and saving cash and credit invoices at the
// same moment: every series numbered without gap or duplicate, every line
// code given once, and, after the run, every account's balance equal to
// what the day book holds and every open item to what settles it.
#include <gtest/gtest.h>

#include "posting/books_whole.h"

#include <atomic>
#include <thread>

#include "posting/ledger_identity.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_saving.h"

namespace pelm::sale::test {
namespace {

class InvoiceConcurrencyTest : public SaleFixture {
 protected:
  // Whatever a test saved through the operations leaves the books whole;
  // a test that writes documents' rows by hand says so.
  void TearDown() override {
    if (!books_by_hand_) pelm::test::expect_books_whole(conn());
  }
  bool books_by_hand_ = false;

  InvoiceConcurrencyTest() {
    lot(1, 7, "L5", "2027-06-30", 5000, 100, "10.00", "5", "14");
    lot(2, 8, "H14", "2027-06-30", 5000, 0, "20.00", "14");
    lot(3, 9, "E0", "2027-06-30", 5000, 0, "3.33", "0");
  }
  // Numbers of `col` among the saved lines: how many bills, and whether
  // they run 1, 2, 3 ... without a gap.
  void expect_gap_free(const std::string& col, long bills) {
    SCOPED_TRACE(col);
    const auto r = exec("select count(distinct " + col + "), coalesce(min(" + col + "), 0), coalesce(max(" + col +
                        "), 0) from bills where " + col + " > 0")[0];
    EXPECT_EQ(r[0].as<long>(), bills);
    EXPECT_EQ(r[1].as<long>(), 1);
    EXPECT_EQ(r[2].as<long>(), bills);
  }
};

TEST_F(InvoiceConcurrencyTest, SixStationsTwoSeriesGapFreeAndBalanced) {
  constexpr int kStations = 6, kBills = 8, kLines = 3;
  const NewLine lines[] = {line(1, 2, "10.00", "5", 1), line(2, 1, "20.00", "14"), line(3, 3, "3.33", "0")};
  std::atomic<int> failures{0};
  std::vector<std::thread> stations;
  for (int s = 0; s < kStations; ++s)
    stations.emplace_back([&, s] {
      auto c = file.connect();
      for (int i = 0; i < kBills; ++i) {
        for (int k = 0; k < kLines; ++k)
          if (!add_invoice_line(*c, kind_config(InvoiceKind::Vat), {10 + s, 1}, lines[(i + k) % 3]).outcome.ok)
            ++failures;
        SaleBill b;
        b.cash = (s + i) % 2 == 0;
        b.customer = kCustomer;
        b.invoice_date = kBillDate;
        b.due_date = kBillDate.addDays(30);
        if (!save_sale_invoice(*c, kind_config(InvoiceKind::Vat), {10 + s, 1}, b).outcome.ok) ++failures;
      }
    });
  for (auto& t : stations) t.join();
  ASSERT_EQ(failures, 0);

  const long bills = kStations * kBills;
  expect_gap_free("vno", bills);
  expect_gap_free("inv_no_cash", bills / 2);
  expect_gap_free("inv_no_credit", bills / 2);
  EXPECT_EQ(value<long>("select count(distinct code) from bills"), bills * kLines);
  EXPECT_EQ(value<long>("select count(*) from bills where unsaved <> 0 or vno = 0"), 0);
  // Each bill's lines, day-book rows and open item carry one VNO and number.
  EXPECT_EQ(value<long>("select count(*) from (select vno from bills group by vno "
                        "having count(distinct inv_no_cash + inv_no_credit) <> 1 or count(*) <> 3) x"),
            0);
  EXPECT_EQ(value<long>("select count(*) from daybok d where not exists (select 1 from bills b where b.vno = d.vno "
                        "and (b.inv_no_cash + b.inv_no_credit)::text = d.bill_no)"),
            0);
  EXPECT_EQ(value<long>("select count(*) from outstandings o join bills b on b.vno = o.vno and b.inv_no_credit > 0 "
                        "and b.inv_no_credit::text = o.bill_no where o.adj_no = 0"),
            bills / 2 * kLines);
  EXPECT_EQ(pelm::test::ledger_identity_faults(conn()), std::vector<std::string>{});
}

}  // namespace
}  // namespace pelm::sale::test
