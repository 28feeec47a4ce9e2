// The master windows, driven by keys and clicks on controls found by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/shared/messages.h"
#include "masters/manufacturer_windows.h"
#include "masters/simple_master_windows.h"
#include "masters/tax_category_window.h"
#include "support/window_test.h"

namespace pelm::masters {
namespace {

// Opens each master window on the test's data file, types and clicks as a user would, and then
// checks both the controls and the rows in the database. Controls are found by object name, so
// those names are part of what the tests hold fixed. A MessageRecorder is created before each
// window; it keeps the messages and gives the set answer to questions, so no dialog waits for a
// user. It has to exist before the window is shown, as a window may speak on opening.
class MasterWindowTest : public test::WindowTest {
 protected:
  // Gives the first column from top to bottom, so a comparison tests the order as well as the
  // matches. Each row needs an item there, as QTableWidget returns null for a cell without one.
  static QStringList column0(QTableWidget* t) {
    QStringList out;
    for (int i = 0; i < t->rowCount(); ++i) out << t->item(i, 0)->text();
    return out;
  }
};

TEST_F(MasterWindowTest, RackAddFiltersAsTheUserTypesSavesAndClosesOnEscape) {
  exec("insert into rak (code, name) values (1, 'SHELF A'), (2, 'SHELF B'), (3, 'COLD ROOM')");
  core::MessageRecorder messages;
  SimpleAddWindow w(conn(), rak_config());
  EXPECT_EQ(w.objectName(), "rak");
  EXPECT_EQ(w.windowTitle(), "Rack - Addnew");
  show(w);
  auto* name = child<QLineEdit>(w, "Text1");
  auto* notes = child<QLineEdit>(w, "Text2");
  auto* list = child<QTableWidget>(w, "g1");
  auto* help = child<QLabel>(w, "Labhlp");
  name->setFocus();
  // Lets the focus change be handled before the help text and the colour are read.
  QApplication::processEvents();
  EXPECT_EQ(help->text(), "Type Rack ID. Max Len - 50");
  EXPECT_EQ(name->palette().color(QPalette::Base), QColor(128, 255, 255));
  EXPECT_EQ(name->maxLength(), 50);

  QTest::keyClicks(name, "shelf");
  EXPECT_EQ(column0(list), (QStringList{"SHELF A", "SHELF B"}));
  // The box now holds "shelf b", so the list is narrowed by the whole text and not by the last
  // keys.
  QTest::keyClicks(name, " b");
  EXPECT_EQ(column0(list), QStringList{"SHELF B"});
  name->clear();
  EXPECT_EQ(column0(list), QStringList{"SHELF B"}) << "an emptied box keeps the last matches";

  // Enter moves on; SAVE writes the row in capitals with the next code.
  QTest::keyClicks(name, "top shelf");
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_TRUE(notes->hasFocus());
  // The colour of the focused box goes back to white when Enter moves the focus on.
  EXPECT_EQ(name->palette().color(QPalette::Base), QColor(Qt::white));
  QTest::keyClicks(notes, "near door");
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  EXPECT_TRUE(messages.seen.empty());
  // Codes 1 to 3 are taken, so the new rack gets 4. Only the name is put in capitals; the note
  // stays as typed.
  EXPECT_EQ(value<std::string>("select name || '/' || tag from rak where code = 4"), "TOP SHELF/near door");
  // The box is emptied after a save and is ready for the next rack.
  EXPECT_TRUE(name->text().isEmpty());

  // A duplicate is refused with the rack's message.
  QTest::keyClicks(name, "cold room ");
  // In capitals and without the blank at its end, the typed name equals the stored COLD ROOM.
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "THIS RACK ID ALREADY EXIST.");
  EXPECT_EQ(messages.last()->title, "Pelm : DUPLICATE DATA");
  EXPECT_EQ(messages.last()->icon, core::Icon::Critical);
  // Three racks from the start and TOP SHELF; the refused one is not among them.
  EXPECT_EQ(value("select count(*) from rak"), 4);

  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MasterWindowTest, RackModifyLoadsSavesAndDeletesOnlyAfterYes) {
  exec("insert into rak (code, name, tag) values (1, 'SHELF A', 'x'), (2, 'SHELF B', '-')");
  // Rack 2 is named by a product and rack 1 is not, so one delete must be refused and the other
  // must go through.
  exec("insert into medicines (mcode, mname, rack_id) values (1, 'P', 2)");
  // Questions are answered No until the test changes the answer below.
  core::MessageRecorder messages(core::Answer::No);
  SimpleModifyWindow w(conn(), rak_mod_config());
  show(w);
  auto* list = child<QComboBox>(w, "Combo1");
  auto* name = child<QLineEdit>(w, "Text1");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentIndex(), -1);

  list->setCurrentIndex(0);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends it by hand to make the window load the row.
  emit list->activated(0);
  EXPECT_EQ(name->text(), "SHELF A");
  EXPECT_EQ(child<QLineEdit>(w, "Text2")->text(), "x");

  // No deletes nothing.
  QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "THIS RACK ID WILL BE PERMANENTLY DELETED. PROCEED  ?");
  EXPECT_EQ(messages.last()->title, "Pelm : CONFIRMATION REQUIRED.");
  EXPECT_EQ(value("select count(*) from rak"), 2);

  // The question comes first; a rack named by a product is then refused.
  messages.answer = core::Answer::Yes;
  list->setCurrentIndex(1);
  emit list->activated(1);
  QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
  // The last message is the refusal, which came after the question was answered Yes.
  EXPECT_EQ(messages.last()->text, "REFERENCE TO THIS RACK ID EXISTS. HENCE CANNOT BE DELETED.");
  EXPECT_EQ(value("select count(*) from rak"), 2);

  // Rename and save, then delete the unused rack.
  list->setCurrentIndex(0);
  emit list->activated(0);
  name->setText("shelf c");
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  EXPECT_EQ(value<std::string>("select name from rak where code = 1"), "SHELF C");
  // A save leaves no rack chosen, so the delete below has to choose one again.
  EXPECT_EQ(list->currentIndex(), -1);
  // Looked up by its new name, because the renamed rack need not keep its place in the list.
  const int at = list->findText("SHELF C");
  ASSERT_GE(at, 0);
  list->setCurrentIndex(at);
  emit list->activated(at);
  QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
  EXPECT_EQ(value("select count(*) from rak"), 1);
  // The delete takes the rack out of the list as well as out of the table.
  EXPECT_EQ(list->findText("SHELF C"), -1);
}

TEST_F(MasterWindowTest, KeyFiltersOfThePackingWindows) {
  core::MessageRecorder messages;
  SimpleAddWindow add(conn(), cre_pack_config());
  show(add);
  auto* box = child<QLineEdit>(add, "Text1");
  box->setFocus();
  // The keys go through one at a time, so the filter sees each character. Text put in with setText
  // would not pass through key presses at all.
  QTest::keyClicks(box, "a'b*c#d\"e:f;g");
  EXPECT_EQ(box->text(), "abcd`e`f`g") << "' * # dropped; \" : ; arrive as backquotes";
  add.close();

  exec("insert into packing (code, packing) values (1, 'STRIP')");
  SimpleModifyWindow mod(conn(), mod_pak_config());
  show(mod);
  auto* name = child<QLineEdit>(mod, "Text1(0)");
  EXPECT_EQ(name->text(), "STRIP") << "the first packing is chosen and loaded";
  name->clear();
  name->setFocus();
  QTest::keyClicks(name, "x'y");
  // The modify window turns the apostrophe into a backquote, where the add window above drops it.
  EXPECT_EQ(name->text(), "x`y");
  EXPECT_NE(mod.findChild<QPushButton*>("Command4"), nullptr);
}

TEST_F(MasterWindowTest, ModifyWindowsOnAnEmptyTableSayNothingToModify) {
  core::MessageRecorder messages;
  SimpleModifyWindow w(conn(), cat_mod_config());
  EXPECT_EQ(w.objectName(), "cat_mod");
  show(w);
  // Showing the window is enough to bring the message; nothing has been clicked yet.
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "NOTHING TO MODIFY.");
  EXPECT_EQ(messages.last()->title, "Pelm : DATA NOT TRACED");
  EXPECT_EQ(child<QComboBox>(w, "Combo1")->count(), 0);
}

TEST_F(MasterWindowTest, ManufacturerAddSavesWithTheChosenCity) {
  exec("insert into city (name) values ('CHENNAI')");
  core::MessageRecorder messages;
  ManufacturerWindow w(conn(), ManufacturerWindow::Mode::Add);
  EXPECT_EQ(w.objectName(), "manf");
  show(w);
  child<QLineEdit>(w, "Text2")->setText("Alpha Labs");
  auto* city = child<QComboBox>(w, "Combo2");
  city->setCurrentIndex(city->findText("CHENNAI"));
  // The short name is still empty, so this first save is refused.
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "INVALID DATA");
  EXPECT_EQ(messages.last()->title, "Pelm : INVALID DATA");
  EXPECT_EQ(child<QLineEdit>(w, "Text1(11)")->maxLength(), 4);
  // Name and city are entered again, so the second save does not depend on what the window keeps
  // after a refusal.
  child<QLineEdit>(w, "Text2")->setText("Alpha Labs");
  city->setCurrentIndex(city->findText("CHENNAI"));
  child<QLineEdit>(w, "Text1(11)")->setText("ALP");
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  // The join finds the row only if the stored man_city is the code of the chosen city, not its
  // place in the list.
  EXPECT_EQ(value("select count(*) from manufactures m join city c on c.code = m.man_city where c.name = 'CHENNAI'"), 1);
}

TEST_F(MasterWindowTest, TaxRateIsShownWithTwoDecimalsOnLeavingTheBox) {
  exec("insert into tax_category (tax_cat_code, tax_cat_name, tax_rate) values (1, 'Vat 4', 4)");
  core::MessageRecorder messages;
  TaxCategoryWindow w(conn());
  EXPECT_EQ(w.objectName(), "mod_cat");
  show(w);
  auto* list = child<QComboBox>(w, "Combo1");
  list->setCurrentIndex(0);
  emit list->activated(0);
  auto* rate = child<QLineEdit>(w, "Text1(2)");
  rate->setFocus();
  rate->setText("5");
  // Moving the focus to another box is what sets off the formatting; setText alone leaves "5" as
  // it is.
  child<QLineEdit>(w, "Text1(3)")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(rate->text(), "5.00");
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  // The two decimals belong to the box; the column itself keeps three.
  EXPECT_EQ(value<std::string>("select tax_rate::text from tax_category"), "5.000");
}

}  // namespace
}  // namespace pelm::masters
