// Start-up recovery: the windows and instances that own a user's unsaved
// lines, read from real `bills` and `inventory` rows.
#include <gtest/gtest.h>

#include "core/mainwindow/unsaved_recovery.h"
#include "support/test_server.h"

namespace pelm::core {
namespace {

using Targets = std::vector<ReopenTarget>;

class UnsavedRecoveryTest : public test::DataFileTest {
 protected:
  void SetUp() override {
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, mrp, mrp_in, incl, "
         "tax_rate, tax_act, sale_act, stk_status) values (1, 7, 2, 10000, 0, 'B1', '2027-06-01', 80, 100, 105, 1, "
         "5, 12, 2, 1)");
  }
  // A line in `bills` held by `user`.
  void line(int user, int unsaved, int instance, int ca_sale = 0, int tax_type = 1) {
    pqxx::work tx(conn());
    tx.exec_params(
        "insert into bills (code, invt_ref, sqty, fqty, rate, unsaved, modify, instance, ca_sale, tax_type) "
        "values ($1, 1, 1, 0, 100, $2, $3, $4, $5, $6)",
        ++code_, unsaved, user, instance, ca_sale, tax_type);
    tx.commit();
  }
  // A lot in `inventory` being entered by `user`.
  void lot(int user, int unsaved, int ca_sale) {
    pqxx::work tx(conn());
    tx.exec_params(
        "insert into inventory (code, mcode, op, p_sqty, p_rate, mrp, tax_rate, unsaved, modify, ca_sale) "
        "values ($1, 7, 2, 5, 80, 100, 5, $2, $3, $4)",
        100 + ++code_, unsaved, user, ca_sale);
    tx.commit();
  }
  int code_ = 0;
};

TEST_F(UnsavedRecoveryTest, ReopensExactlyTheOwningInstancesInOrder) {
  line(2, 2, 5);
  line(2, 2, 2);
  line(2, 2, 2);              // two lines of one instance: one window
  line(3, 2, 3);              // another user's lines are never reopened
  line(2, 0, 4);              // saved lines are not unsaved
  EXPECT_EQ(windows_to_reopen(conn(), 2), (Targets{{"Invoice", 2}, {"Invoice", 5}}));
  EXPECT_EQ(windows_to_reopen(conn(), 3), (Targets{{"Invoice", 3}}));
  EXPECT_TRUE(windows_to_reopen(conn(), 4).empty());
}

TEST_F(UnsavedRecoveryTest, EveryKindByItsMarks) {
  line(2, 2, 1, 1, 1);   // agent invoice 1
  line(2, 2, 4, 1, 1);   // agent invoice has three instances: 4 is not one of them
  line(2, 2, 3, 0, 6);   // central-sales-tax invoice 3
  line(2, 2, 5, 0, 6);   // central-sales-tax invoice 5: not reopened at start-up
  line(2, 1, 6);         // delivery note 6
  line(2, 1, 3, 1);      // an agent delivery line: no window owns it
  line(2, 4, 2);         // debit note 2
  line(2, 4, 1, 1);      // agent debit note 1
  lot(2, 2, 0);          // purchase
  lot(2, 3, 1);          // agent credit note
  lot(3, 2, 1);          // another user's agent purchase
  EXPECT_EQ(windows_to_reopen(conn(), 2), (Targets{{"Invoice_CA", 1},
                                                  {"Invoice_cform", 3},
                                                  {"delivery", 6},
                                                  {"debit_note", 2},
                                                  {"debit_note_CA", 1},
                                                  {"purchase", 0},
                                                  {"credit_note_CA", 0}}));
}

TEST(WindowsForMarks, ConditionsOfEachKind) {
  const struct {
    UnsavedMark mark;
    Targets expected;
  } cases[] = {
      {{false, 2, 0, 5, 6}, {{"Invoice", 6}}},
      {{false, 2, 0, 6, 1}, {{"Invoice_cform", 1}}},              // tax type 6 is the central-sales-tax invoice
      {{false, 2, 1, 6, 2}, {{"Invoice_CA", 2}, {"Invoice_cform", 2}}},  // both kinds read such a line
      {{false, 2, 0, 1, 7}, {}},                                  // no instance 7
      {{false, 2, 0, 1, 0}, {}},                                  // nor 0
      {{false, 4, 1, 1, 6}, {{"debit_note_CA", 6}}},
      {{false, 3, 0, 1, 1}, {}},                                  // 3 is a credit note mark: inventory only
      {{true, 2, 1, 0, 0}, {{"purchase_CA", 0}}},
      {{true, 3, 0, 0, 0}, {{"credit_note", 0}}},
      {{true, 1, 0, 0, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mark.from_inventory << " u" << c.mark.unsaved << " ca" << c.mark.ca_sale
                                      << " t" << c.mark.tax_type << " i" << c.mark.instance);
    EXPECT_EQ(windows_for_marks({c.mark}), c.expected);
  }
}

}  // namespace
}  // namespace pelm::core
