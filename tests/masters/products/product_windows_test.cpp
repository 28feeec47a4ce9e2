// The product windows, driven through controls found by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "core/shared/messages.h"
#include "masters/products/product_windows.h"
#include "support/window_test.h"

namespace pelm::masters {
namespace {

// Each test starts with two rows in each lookup table, so index 0 can always be chosen and codes 1
// and 2 can be told apart. Tests add their own medicines and lots, drive a window through its
// named controls, and check both the controls and the stored row. MessageRecorder collects what
// the window would tell the user, so an empty list stands for a save without complaint.
class ProductWindowTest : public test::WindowTest {
 protected:
  void SetUp() override {
    exec("insert into manufactures (man_code, man_name) values (1, 'ACME'), (2, 'ZENITH')");
    exec("insert into prod_cat (prod_cat_code, prod_cat_name) values (1, 'TABLETS'), (2, 'SYRUPS')");
    exec("insert into rak (code, name) values (1, 'A1'), (2, 'B2')");
    exec("insert into packing (code, packing) values (1, '10 TAB'), (2, '100 ML')");
  }
};

TEST_F(ProductWindowTest, AddSavesThenRefusesTheDuplicateWithItsMessage) {
  core::MessageRecorder messages;
  ProductAddWindow w(conn(), false);
  show(w);
  child<QLineEdit>(w, "Text1")->setText("paracip");
  child<QComboBox>(w, "Combo1")->setCurrentIndex(0);
  child<QComboBox>(w, "Combo2")->setCurrentIndex(0);
  child<QComboBox>(w, "Combo3")->setCurrentIndex(0);
  w.save();
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(value<std::string>("select mname from medicines"), "PARACIP");
  // A successful save clears the choices, so the second attempt has to pick every box again.
  EXPECT_EQ(child<QComboBox>(w, "Combo2")->currentIndex(), -1);
  child<QLineEdit>(w, "Text1")->setText("PARACIP");
  child<QComboBox>(w, "Combo1")->setCurrentIndex(0);
  w.save();
  // The pointer is null when nothing was reported; the assert stops the test before the next line
  // reads through it.
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "INVALID DATA");  // no manufacturer
  // With every box chosen the save gets past the selection check, and only then can the duplicate
  // name be what refuses it.
  for (const char* c : {"Combo2", "Combo3", "Combo4"}) child<QComboBox>(w, c)->setCurrentIndex(0);
  w.save();
  EXPECT_EQ(messages.last()->text, kProductExists);
  EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), "PARACIP");
  // The similar list filters as the user types, from two letters.
  child<QLineEdit>(w, "Text1")->clear();
  // keyClicks sends real key events, as a user would. The lower-case "pa" still finds the stored
  // PARACIP, hence one row.
  QTest::keyClicks(child<QLineEdit>(w, "Text1"), "pa");
  EXPECT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 1);
}

TEST_F(ProductWindowTest, LoadingAProductNeverKeepsThePreviousOnesChoices) {
  // ONE points at existing lookup rows, while TWO has a packing and codes 99 that match none, so
  // no box has an entry to show for it.
  exec("insert into medicines (mcode, mname, packing, manufacturer, category, rack_id) values "
       "(1, 'ONE', '10 TAB', 2, 2, 2), (2, 'TWO', 'GONE', 99, 99, 99)");
  core::MessageRecorder messages;
  ProductModifyWindow w(conn());
  show(w);
  auto* select = child<QComboBox>(w, "Combo1");
  // The entry is found by product code rather than by position, so the order of the list does not
  // matter.
  select->setCurrentIndex(select->findData(1));
  w.load(select->currentIndex());
  // Shows that loading ONE really filled a box; without this the -1 checks below could pass on
  // boxes that were never set.
  EXPECT_EQ(child<QComboBox>(w, "Combo3")->currentData().toInt(), 2);
  select->setCurrentIndex(select->findData(2));
  w.load(select->currentIndex());
  for (const char* c : {"Combo2", "Combo3", "Combo4", "Combo5"}) EXPECT_EQ(child<QComboBox>(w, c)->currentIndex(), -1) << c;
  w.save();  // refused: nothing of ONE carries over into TWO
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "INVALID SELECTION");
  EXPECT_EQ(value<std::string>("select packing || manufacturer || category || rack_id from medicines where mcode = 2"),
            "GONE999999");
}

TEST_F(ProductWindowTest, LoadThenSaveTwoProductsKeepsEachOnesValues) {
  exec("insert into medicines (mcode, mname, packing, manufacturer, category, rack_id, com_code) values "
       "(1, 'ONE', '10 TAB', 1, 1, 1, 'C1'), (2, 'TWO', '100 ML', 2, 2, 2, 'C2')");
  core::MessageRecorder messages;
  ProductModifyWindow w(conn());
  show(w);
  auto* select = child<QComboBox>(w, "Combo1");
  // Both products pass through the same window in turn, so a value left over from ONE would be
  // written into TWO.
  for (int code : {1, 2}) {
    select->setCurrentIndex(select->findData(code));
    w.load(select->currentIndex());
    w.save();
  }
  EXPECT_TRUE(messages.seen.empty());
  // Joined in code order, TWO gives "TWO", "100 ML", 2, 2, 2 and "C2". A column turned null would
  // make its whole row vanish from the text.
  EXPECT_EQ(value<std::string>("select string_agg(mname || packing || manufacturer || category || rack_id || com_code, ',' "
                               "order by mcode) from medicines"),
            "ONE10 TAB111C1,TWO100 ML222C2");
}

// The creation date of the list "WRT Product's Creation Date" is left only
// as a date (a wrong one was found only at SHOW).
TEST_F(ProductWindowTest, TheListsCreationDateIsLeftOnlyAsADate) {
  core::MessageRecorder messages;
  ProductListWindow w(conn());
  show(w);
  child<QRadioButton>(w, "Option5")->click();
  auto* date = child<QLineEdit>(w, "tex1");
  ASSERT_TRUE(date->isEnabled());
  // February 2026 has 28 days: the 31st holds the focus in the box, the 28th lets it go.
  EXPECT_TRUE(test::keeps_focus_on_tab(date, "31/02/2026"));
  EXPECT_FALSE(test::keeps_focus_on_tab(date, "28/02/2026"));
}

TEST_F(ProductWindowTest, QuickViewShowsTheLotsFigures) {
  exec("insert into medicines (mcode, mname, packing) values (1, 'ONE', '10 TAB')");
  exec("insert into inventory (code, mcode, batch, p_sqty, op, p_rate, s_rate1, mrp, mrp_in, exp_dt) values "
       "(1, 1, 'B1', 10, 1, 80, 100, 120, 126, '2026-05-01')");
  core::MessageRecorder messages;
  QuickViewWindow w(conn());
  show(w);
  // The order matters: the product is chosen first, get_details then lists its lots in Combo2, and
  // show_lot takes an index into that list.
  child<QComboBox>(w, "Combo1")->setCurrentIndex(0);
  w.get_details();
  ASSERT_EQ(child<QComboBox>(w, "Combo2")->count(), 1);
  w.show_lot(0);
  EXPECT_EQ(child<QLineEdit>(w, "Text9")->text(), "80.00");
  EXPECT_EQ(child<QLineEdit>(w, "med1")->text(), "05/2026");
  // A sale rate of 100 over a purchase rate of 80 is a gain of 20, which is 25 percent of 80.
  EXPECT_EQ(child<QLineEdit>(w, "Text3")->text(), "25.00");
  EXPECT_EQ(child<QLineEdit>(w, "Text2")->text(), "20.00");
}

}  // namespace
}  // namespace pelm::masters
