// The sales-force windows, driven by clicks on controls found by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/shared/messages.h"
#include "masters/salesforce/salesforce_windows.h"
#include "support/window_test.h"

namespace pelm::masters::salesforce {
namespace {

// Opens sales-force windows on a test data file and works them as a user would: rows are put in by
// SQL, boxes are filled, buttons are clicked, and the result is read back from the tables, the
// controls and the recorded messages. Controls are found by object name, so those names are part
// of what is tested. The recorder is made before the windows and collects the messages of every
// window in its test, hence the clears before steps that count them.
class SalesForceWindowTest : public test::WindowTest {
 protected:
  static void click(QWidget& w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
  // Picks an entry as a user does. Setting the index from code does not make Qt emit activated, so
  // the signal is sent by hand for windows that load a row on it. A text that is not in the list
  // gives index -1, which leaves nothing selected.
  static void choose(QComboBox* c, const QString& text) {
    c->setCurrentIndex(c->findText(text));
    emit c->activated(c->currentIndex());
  }
};

TEST_F(SalesForceWindowTest, SalesmanAddAndModifyKeepThePlaceholder) {
  core::MessageRecorder messages(core::Answer::Yes);
  SalesmanWindow add(conn(), Mode::Add);
  show(add);
  EXPECT_EQ(add.windowTitle(), "Salesman - Add New");
  QTest::keyClicks(child<QLineEdit>(add, "Text1"), "ravi");
  child<QLineEdit>(add, "Text17")->setText("1500");
  // Trailing letters are dropped, so 900abc counts as 900 and the two targets add up to 1500 + 900
  // = 2400. Testing the sum leaves open which box feeds which month.
  child<QLineEdit>(add, "Text12")->setText("900abc");
  click(add, "Command1");
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(value<double>("select tar_apr + tar_mar from salesman where name = 'ravi'"), 2400);
  EXPECT_EQ(child<QLineEdit>(add, "Text17")->text(), "0.00");
  // The save has emptied the name box, so this types the whole second name. It differs from the
  // stored one by a leading blank and by case, and is still a duplicate.
  QTest::keyClicks(child<QLineEdit>(add, "Text1"), " RAVI");
  click(add, "Command1");
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "THIS SALESMAN NAME ALREADY EXISTS.");
  EXPECT_EQ(messages.last()->title, "Pelm : DUPLICATE DATA");

  messages.seen.clear();
  SalesmanWindow mod(conn(), Mode::Modify);
  show(mod);
  auto* list = child<QComboBox>(mod, "Combo1");
  ASSERT_EQ(list->count(), 2);
  choose(list, "UNDEFINED");
  click(mod, "Command2");
  // Here the question comes first: the recorder answers Yes, and only then is the row with code 0
  // refused.
  ASSERT_EQ(messages.seen.size(), 2u);
  EXPECT_EQ(messages.seen[0].text, "THIS SALESMAN WILL BE PERMANENTLY DELETED. PROCEED ?");
  EXPECT_EQ(messages.seen[1].text, placeholder_refusal().text);
  EXPECT_EQ(value("select count(*) from salesman where code = 0"), 1);

  choose(list, "ravi");
  EXPECT_EQ(child<QLineEdit>(mod, "Text17")->text(), "1500.00");
  click(mod, "Command2");
  EXPECT_EQ(value("select count(*) from salesman"), 1);
  EXPECT_EQ(list->count(), 1);
}

// The delivery boys' modify window is the small masters' one: a boy is
// renamed and deleted, the placeholder row is refused before the question.
TEST_F(SalesForceWindowTest, DeliveryBoyModifyKeepsThePlaceholder) {
  // The placeholder may already be in the file, so a conflict on its code is passed over.
  exec("insert into deliveryboy (code, name, tag) values (0, 'UNDEFINED', '-') on conflict (code) do nothing");
  exec("insert into deliveryboy (code, name, tag) values (1, 'RAJU', 'bike')");
  core::MessageRecorder messages(core::Answer::Yes);
  SimpleModifyWindow mod(conn(), del_boy_mod_config());
  show(mod);
  EXPECT_EQ(mod.objectName(), "del_boy_mod");
  auto* list = child<QComboBox>(mod, "Combo1");
  ASSERT_EQ(list->count(), 2);

  choose(list, "UNDEFINED");
  click(mod, "Command2");
  ASSERT_EQ(messages.seen.size(), 1u) << "refused before the question";
  EXPECT_EQ(messages.last()->text, placeholder_refusal().text);
  EXPECT_EQ(value("select count(*) from deliveryboy where code = 0"), 1);

  messages.seen.clear();
  choose(list, "RAJU");
  EXPECT_EQ(child<QLineEdit>(mod, "Text2")->text(), "bike");
  child<QLineEdit>(mod, "Text1")->setText("raju k");
  click(mod, "Command1");
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(value<std::string>("select name from deliveryboy where code = 1"), "RAJU K");
  // The new name can be picked only because the list was filled again after the rename; otherwise
  // findText would give -1.
  choose(list, "RAJU K");
  click(mod, "Command2");
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.last()->text, "THIS DELIVERY BOY DETAILS WILL BE PERMANENTLY DELETED. PROCEED  ?");
  EXPECT_EQ(value("select count(*) from deliveryboy where code = 1"), 0);
  EXPECT_EQ(list->count(), 1);
}

TEST_F(SalesForceWindowTest, RepAddShowsAGeneratedPasswordOnceAndModifyNeverLoadsIt) {
  exec("insert into manufactures (man_code, man_name, shortname) values (1, 'ACME', 'ACM')");
  core::MessageRecorder messages;
  RepWindow add(conn(), Mode::Add);
  show(add);
  QTest::keyClicks(child<QLineEdit>(add, "Text1"), "Kumar");
  choose(child<QComboBox>(add, "Combo1"), "ACME");
  QTest::keyClicks(child<QLineEdit>(add, "Text3"), "kumar");
  click(add, "Command1");
  ASSERT_EQ(messages.seen.size(), 1u);
  const QString shown = messages.seen[0].text;
  // Cuts the password out of the message: what follows the first "IS  ", up to the end of that
  // line. A text ending in "IS  abcd1234" and a line feed gives abcd1234.
  const QString password = shown.section("IS  ", 1).section('\n', 0, 0);
  EXPECT_EQ(password.size(), 8);
  EXPECT_TRUE(rep_password_matches(system(), "kumar", password));
  EXPECT_TRUE(child<QLineEdit>(add, "ps_wd")->text().isEmpty());

  RepWindow mod(conn(), Mode::Modify);
  show(mod);
  choose(child<QComboBox>(mod, "Combo3"), "Kumar");
  EXPECT_EQ(child<QLineEdit>(mod, "Text3")->text(), "kumar");
  EXPECT_TRUE(child<QLineEdit>(mod, "ps_wd")->text().isEmpty());
  EXPECT_EQ(child<QComboBox>(mod, "Combo1")->currentText(), "ACME");
  child<QLineEdit>(mod, "Text2")->clear();
  click(mod, "Command1");  // the phone is required here
  EXPECT_EQ(messages.last()->text, "INVALID DATA");
  EXPECT_TRUE(child<QLineEdit>(mod, "Text2")->hasFocus());
}

TEST_F(SalesForceWindowTest, AllotmentAddMovesTheAreaBetweenTheLists) {
  exec("insert into salesman (code, name) values (1, 'ARUN'), (2, 'BALA')");
  exec("insert into area (code, name) values (10, 'NORTH')");
  // The area belongs to a salesman through the accounts in it: this account in area 10 carries
  // salesman 2, so NORTH starts on BALA's side.
  exec("insert into ledger_acts (code, name, type, area, sales_man) values (1001, 'X', 24, 10, 2)");
  core::MessageRecorder messages;
  AllotmentWindow w(conn(), Force::Salesmen);
  show(w);
  EXPECT_EQ(w.objectName(), "det_get");
  EXPECT_EQ(child<QLabel>(w, "Label3")->text(), "Salesman - Area Allotment");
  auto* left = child<QComboBox>(w, "Combo1");
  auto* right = child<QComboBox>(w, "Combo2");
  EXPECT_EQ(right->itemText(0), "UNALLOTED AREA");

  click(w, "Command3");
  EXPECT_EQ(messages.last()->text, "OPERATION NOT IN SEQUENCE. SELECT SALES REP TO WHOM THE AREA SHOULD BE ALLOTED");
  left->setCurrentIndex(left->findText("BALA"));
  right->setCurrentIndex(right->findText("BALA"));
  click(w, "Command1");
  click(w, "Command2");
  EXPECT_EQ(messages.last()->text, "SELECTION OF SAME SALESMAN IS NOT PERMITTED.");
  click(w, "Command5");
  left->setCurrentIndex(left->findText("ARUN"));
  right->setCurrentIndex(right->findText("BALA"));
  // Command1 fills the left list and Command2 the right one; ARUN has no area yet, which is
  // reported.
  click(w, "Command1");
  EXPECT_EQ(messages.last()->text, "NO ALLOTED AREA FOUND.");
  click(w, "Command2");
  auto* right_areas = child<QListWidget>(w, "List2");
  ASSERT_EQ(right_areas->count(), 1);
  click(w, "Command3");
  EXPECT_EQ(messages.last()->text, "NOTHING TO ADD.");
  // An area must be the current row before it can be moved; with none, the click above was
  // refused.
  right_areas->setCurrentRow(0);
  click(w, "Command3");
  EXPECT_EQ(value("select sales_man from ledger_acts where code = 1001"), 1);
  EXPECT_EQ(child<QListWidget>(w, "List1")->count(), 1);
  EXPECT_EQ(right_areas->count(), 0);
}

}  // namespace
}  // namespace pelm::masters::salesforce
