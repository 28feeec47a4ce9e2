// The import window as a user works it: choosing the fixture file, lines
// mapped by a learned code and by the drop-down, the checks of Import in
// their order, the import itself, and a file that breaks the quoting rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "purchase/aiocd_import_window.h"
#include "support/window_test.h"

namespace pelm::purchase {
namespace {

// Drives the import window through its real widgets: a file is picked from a folder list, its
// lines are mapped to products, and the resulting bill is read back from the data file. Widgets
// are found by object name, and the messages shown are captured by a recorder, so a step is judged
// by the last message, the focus, the grid and the tables. The first test is one long session
// whose steps build on each other and must keep their order. The second needs a good file loaded
// before the broken one.
const QString kFixtures = PELM_AIOCD_FIXTURES;

class AiocdImportWindowTest : public test::WindowTest {
 protected:
  // Product 1 starts with a company code, while 2 and 3 hold "-". That split is what makes the
  // first line map itself when the file is shown and leaves the other two open. The financial year
  // covers the dates used later, 15 and 20 June 2026.
  AiocdImportWindowTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.vat_regime = 3;
    exec("insert into ledger_grps (code, name, parent, p_type) values (900, 'CREDITORS', 23, 'LIABILITY')");
    exec("insert into ledger_acts (code, name, type) values (150, 'Apex Traders', 900)");
    exec("insert into medicines (mcode, mname, packing, com_code) values (1, 'Paracin 500', '10 tab', '890001'), "
         "(2, 'Tonic', '200 ml', '-'), (3, 'Gel', '1 tube', '-')");
  }
  // Returns void because ASSERT_EQ needs it. A failed assertion leaves this helper alone and the
  // calling test runs on, which is why callers check the grid afterwards.
  static void choose_file(AiocdImportWindow& w, const QString& folder, const QString& name) {
    w.show_folder(folder);
    auto* files = child<QListWidget>(w, "File1");
    const auto found = files->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    files->setCurrentItem(found[0]);
    child<QPushButton>(w, "Command1")->click();
  }
  // A missing item reads as an empty string, so an expected "" holds both for a blank cell and for
  // one that was not created.
  static QString cell(AiocdImportWindow& w, int row, int col) {
    auto* item = child<QTableWidget>(w, "fg1")->item(row, col);
    return item ? item->text() : QString();
  }
};

TEST_F(AiocdImportWindowTest, AFileIsShownMappedAndImportedAsOneBill) {
  core::MessageRecorder messages(core::Answer::Yes);
  AiocdImportWindow w(conn());
  show(w);
  EXPECT_EQ(w.windowTitle(), "AIOCD Import Module");
  child<QPushButton>(w, "Command1")->click();
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.last()->text, "Select File");

  choose_file(w, kFixtures, "aiocd_bill.csv");
  auto* grid = child<QTableWidget>(w, "fg1");
  // The expected number ends in a blank, so trimming it on the way to the box would fail here.
  EXPECT_EQ(child<QLineEdit>(w, "txt_bill_no")->text(), "INV-77 ");
  EXPECT_EQ(child<QLineEdit>(w, "tex1")->text(), "15/06/26");
  EXPECT_EQ(child<QLineEdit>(w, "txt_lrno")->text(), "LR-5521");
  EXPECT_EQ(child<QLineEdit>(w, "tex_lrdate")->text(), "16/06/26");
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->horizontalHeaderItem(9)->text(), "Productname (Company)");
  EXPECT_TRUE(grid->isColumnHidden(2));
  EXPECT_EQ(cell(w, 0, 9), "PARACIN 500, 10 TAB");
  EXPECT_EQ(cell(w, 1, 9), "TONIC \"EXTRA\" 200ML");
  EXPECT_EQ(cell(w, 0, 13), "06/2028");
  EXPECT_EQ(cell(w, 1, 30), "f27");  // field 27 of a line longer than the layout
  // The learned code maps the first line; the others wait for the user.
  EXPECT_EQ(cell(w, 0, 1), "PARACIN 500 > 10 TAB");
  // Hidden column 2 carries the mapped product's mcode, while column 1 shows its name and packing.
  EXPECT_EQ(cell(w, 0, 2), "1");
  EXPECT_EQ(cell(w, 1, 2), "");

  // Rows 1 and 2 are both unmapped; the refusal stops at the first of them and makes it the
  // current row.
  child<QPushButton>(w, "Command2")->click();
  EXPECT_EQ(messages.last()->text, "Product not selected.");
  EXPECT_EQ(grid->currentRow(), 1);

  // Picking in the drop-down of the row's product cell.
  grid->setFocus();
  grid->setCurrentCell(1, 1);
  // The drop-down is looked up as the cell's editor, so editing has to begin before the search for
  // it.
  grid->editItem(grid->item(1, 1));
  auto* list = grid->findChild<QComboBox*>("product_list");
  ASSERT_NE(list, nullptr);
  list->setCurrentIndex(list->findData(2));
  // Qt emits activated for a user's choice but not for setCurrentIndex, so the test sends it by
  // hand.
  emit list->activated(list->currentIndex());
  QApplication::processEvents();
  EXPECT_EQ(cell(w, 1, 1), "TONIC > 200 ML");
  EXPECT_EQ(cell(w, 1, 2), "2");
  // Maps the third line to product 3 directly, without the drop-down. With no line left open, the
  // next Import reaches the supplier check.
  w.map_line(2, 3);

  // No supplier: the focus goes to the list, without a message.
  const std::size_t seen = messages.seen.size();
  child<QPushButton>(w, "Command2")->click();
  EXPECT_EQ(messages.seen.size(), seen);
  EXPECT_EQ(QApplication::focusWidget(), child<QComboBox>(w, "combo_accounts"));

  child<QComboBox>(w, "combo_accounts")->setCurrentIndex(0);
  child<QPushButton>(w, "Command2")->click();
  EXPECT_EQ(messages.last()->text, "INVALID DATE");
  EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "tex"));
  // The refused date leaves no lots behind, yet the codes for products 2 and 3 are already stored,
  // so learning does not wait for a successful import.
  EXPECT_EQ(value("select count(*) from inventory"), 0);
  // The mappings made are learned all the same.
  EXPECT_EQ(value<std::string>("select string_agg(com_code, ' ' order by mcode) from medicines"),
            "890001 890002 890003");

  if (const char* dir = std::getenv("PELM_SCREENSHOTS")) w.grab().save(QString(dir) + "/aiocd_imp.png");

  auto* ip = child<QLineEdit>(w, "tex");
  ip->setFocus();
  ip->selectAll();
  // Selecting all first makes the typed digits replace the box's content; 200626 is read as 20
  // June 2026, the vdate queried below.
  QTest::keyClicks(ip, "200626");
  child<QPushButton>(w, "Command2")->click();
  EXPECT_EQ(messages.last()->text, "Proceed with Importing bill?");
  EXPECT_EQ(grid->rowCount(), 0);
  // Three file lines give three lots, each with a bill number above 0.
  EXPECT_EQ(value("select count(*) from inventory where vno > 0 and supcode = 150 and vdate = '2026-06-20'"), 3);
  EXPECT_EQ(value<std::string>("select com_code from medicines where mcode = 2"), "890002");

  child<QPushButton>(w, "Command2")->click();
  EXPECT_EQ(messages.last()->text, "Nothing to SAVE");
  // The same bill shown again is refused as a second import.
  child<QPushButton>(w, "Command1")->click();
  EXPECT_EQ(cell(w, 1, 1), "TONIC > 200 ML");  // learned at the import
  child<QPushButton>(w, "Command2")->click();
  EXPECT_EQ(messages.last()->text, "THIS BILL EXIST IN PURCAHSES. SECOND IMPORT IS NOT ALLOWED");
  EXPECT_EQ(value("select count(*) from inventory"), 3);
}

TEST_F(AiocdImportWindowTest, AFileThatBreaksTheQuotingIsNamedByItsLineAndShowsNothing) {
  core::MessageRecorder messages;
  QTemporaryDir dir;
  QFile bad(dir.filePath("broken.csv"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("H,C1,B-1,15062026\r\nT,1,\"Maker\r\nT,2\r\n");
  // Closing flushes the bytes to disk before the window reads the file.
  bad.close();
  AiocdImportWindow w(conn());
  // Three rows are loaded first, so the final count of 0 proves the grid was emptied and not
  // merely left unfilled.
  choose_file(w, kFixtures, "aiocd_bill.csv");
  ASSERT_EQ(child<QTableWidget>(w, "fg1")->rowCount(), 3);
  choose_file(w, dir.path(), "broken.csv");
  ASSERT_FALSE(messages.seen.empty());
  EXPECT_EQ(messages.last()->text, "ERROR IN FILE AT LINE 2: A QUOTED FIELD IS NOT CLOSED. UNABLE TO CONTINUE.");
  EXPECT_EQ(child<QTableWidget>(w, "fg1")->rowCount(), 0);
}

}  // namespace
}  // namespace pelm::purchase
