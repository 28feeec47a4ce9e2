// The delivery note window's saved notes, line keys and print, and the
// windows of the check list, the lot conversion, the listing, the list of
// conversions and the continuous print, as a user drives them on the
// offscreen platform against the real server.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/check_print_windows.h"
#include "delivery_notes/delivery_window.h"
#include "delivery_notes/dn_check.h"
#include "delivery_notes/note_reopen.h"
#include "delivery_notes/qty_convert.h"
#include "delivery_notes/qty_convert_window.h"
#include "delivery_notes/report_windows.h"
#include "note_window_fixture.h"
#include "platform/report/text_output.h"

namespace pelm::delivery::test {
namespace {

// Runs the pdftotext program on the file: "-" sends the text to standard output, and -layout keeps
// the words of a printed line together, so a heading can be searched for as one phrase. If the
// program cannot be started the result is empty and the searches fail.
std::string pdf_text(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  p.waitForFinished();
  return p.readAllStandardOutput().toStdString();
}

// With PELM_SCREENSHOTS set, the window at 1024x768 is saved there as <name>.png.
void snap(QWidget& w, const QString& name) {
  if (const char* dir = std::getenv("PELM_SCREENSHOTS")) {
    w.resize(1024, 768);
    QApplication::processEvents();
    w.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
  }
}

class NoteToolsWindowTest : public NoteWindowFixture {
 protected:
  // Activates the window as well as showing it: setFocus() gives the keyboard focus only inside
  // the active window, and the key steps of the tests rely on it.
  static void show(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
  // Picks the entry whose data is `code`, as a user would. QComboBox emits activated for a user's
  // choice but not for setCurrentIndex(), so it is emitted by hand. A code not in the list gives
  // index -1, which clears the selection and is still signalled.
  void choose(QComboBox* c, int code) {
    c->setCurrentIndex(c->findData(code));
    emit c->activated(c->currentIndex());
  }
};

// Carries one note through reopening, changing and deleting, while an older note of the same
// customer must stay as it is. The recorder answers Yes to both questions, so the deletions go
// through at once.
TEST_F(NoteToolsWindowTest, ASavedNoteIsReopenedChangedByKeysAndDeleted) {
  core::MessageRecorder messages(core::Answer::Yes);
  const SavedNote older = note({line(1, 1, "10.00", "5")});
  const SavedNote s = note({line(1, 10, "10.00", "5"), line(3, 2, "3.33", "0")});
  // Instance 3, while note() saves as user 4 in instance 6: the lines can carry user 1 and
  // instance 3 below only if this window claimed them.
  DeliveryWindow w(conn(), 3);
  w.set_today(kBillDate);
  show(w);
  auto* g1 = child<QTableWidget>(w, "g1");
  // Pre. DC without a party, then with one: the newest note first.
  QTest::mouseClick(child<QPushButton>(w, "cmd_bills"), Qt::LeftButton);
  EXPECT_EQ(child<QLabel>(w, "lbl_msg")->text(), "INVALID SELECTION");
  choose(child<QComboBox>(w, "combo_accounts"), kCustomer);
  QTest::mouseClick(child<QPushButton>(w, "cmd_bills"), Qt::LeftButton);
  auto* bills = child<QComboBox>(w, "combo_bills");
  ASSERT_EQ(bills->count(), 2);
  EXPECT_EQ(bills->itemText(0), QString::number(s.dn_no));
  EXPECT_EQ(bills->itemText(1), QString::number(older.dn_no));
  bills->setCurrentIndex(0);
  QTest::keyClick(bills, Qt::Key_Return);
  ASSERT_EQ(g1->rowCount(), 2) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(child<QLineEdit>(w, "txt_bill_no")->text(), QString::number(s.dn_no));
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and modify = 1 and instance = 3", s.vno), 2);
  // F11 and F12 on the first line; the value follows: 11 x 10.00 + 5 % VAT + 6.66 = 122.16 -> 122.00.
  g1->setFocus();
  g1->setCurrentCell(0, 0);
  QTest::keyClick(g1, Qt::Key_F11);
  g1->setFocus();
  g1->setCurrentCell(0, 0);
  QTest::keyClick(g1, Qt::Key_F12);
  EXPECT_EQ(g1->item(0, kColQty)->text(), "11");
  EXPECT_EQ(g1->item(0, kColFreeQty)->text(), "1");
  // Reads both quantities as one number: 11 sold and 1 free give 11 * 100 + 1 = 1101. The batch
  // narrows it to the first line, as the note also has a line of lot 3.
  EXPECT_EQ(value_of<long>("select sqty * 100 + fqty from bills where vno = $1 and batch = 'L5'", s.vno), 1101);
  EXPECT_EQ(child<QLabel>(w, "inv_value")->text(), "122.00");
  snap(w, "delivery_reopened");
  // Delete asks, and removes the row.
  g1->setFocus();
  g1->setCurrentCell(1, 0);
  QTest::keyClick(g1, Qt::Key_Delete);
  EXPECT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(messages.last()->text, "DELETE THIS ENTRY?");
  // DELETE removes the note.
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  EXPECT_EQ(messages.last()->text, kDeleteNoteQuestion);
  EXPECT_EQ(g1->rowCount(), 0);
  // Zero covers both lines: the one taken out with the Delete key must be gone from the server
  // too, not just from the grid.
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), 0);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", older.vno), 1);
}

// Saves a note through the controls and prints it twice: cmd_print gives a preview, F12 prints
// directly. On the lines grid F12 adds a free unit instead, so the key is sent to the window
// itself here.
TEST_F(NoteToolsWindowTest, F12PrintsTheNoteSavedLastOnTheNotePrinterWithItsCopies) {
  core::MessageRecorder messages(core::Answer::Yes);
  // Set after the fixture's constructor, which puts the options back to new for each test, so
  // these values do not reach the next test of this fixture.
  core::cust_opt().dc_format = 4;
  core::cust_opt().dc_copies = 2;
  DeliveryWindow w(conn(), 2);
  w.set_today(kBillDate);
  std::vector<std::string> sent;
  // Takes the place of the printer. The report becomes draft text behind a word for the mode, so
  // one string shows both how and what was printed.
  w.set_print_sink([&](report::ReportData data, bool preview, const QString&, int copies) {
    EXPECT_EQ(copies, 2);
    sent.push_back(std::string(preview ? "preview " : "print ") + report::draft_text(data));
  });
  show(w);
  EXPECT_FALSE(w.print_last_note(true));  // nothing saved yet
  choose(child<QComboBox>(w, "combo_accounts"), kCustomer);
  auto* p = child<QLineEdit>(w, "txt_product");
  p->setFocus();
  QTest::keyClicks(p, "parac");
  QTest::keyClick(p, Qt::Key_Return);  // the lots
  QTest::keyClick(p, Qt::Key_Return);  // the first lot
  child<QLineEdit>(w, "txt_sqty")->setText("3");
  QTest::mouseClick(child<QPushButton>(w, "cmd_add"), Qt::LeftButton);
  choose(child<QComboBox>(w, "combo_del_boy"), 0);
  QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
  ASSERT_GT(w.last_saved_vno(), 0) << (messages.last() ? messages.last()->text.toStdString() : "");
  QTest::mouseClick(child<QPushButton>(w, "cmd_print"), Qt::LeftButton);
  ASSERT_EQ(sent.size(), 1u);
  // rfind with position 0 looks at the start alone, so this is a starts-with test.
  EXPECT_EQ(sent[0].rfind("preview", 0), 0u);
  EXPECT_NE(sent[0].find("D.C. VALUE"), std::string::npos) << sent[0];
  EXPECT_NE(sent[0].find("28.00"), std::string::npos) << sent[0];  // 30.00 less 10 %, + 1.35 VAT, rounded
  QTest::keyClick(&w, Qt::Key_F12);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].rfind("print", 0), 0u);
}

TEST_F(NoteToolsWindowTest, TheCheckListTogglesANoteAndShowsItsLines) {
  core::MessageRecorder messages;
  exec_params("insert into deliveryboy (code, name) values (3, 'Ravi')");
  const SavedNote s = note({line(1, 1, "10.00", "5"), line(3, 1, "3.33", "0")});
  // note() saves with delivery boy 0, so the lines are moved to boy 3 here for the choice below to
  // find them.
  exec_params("update bills set del_boy = 3 where vno = $1", s.vno);
  CheckListWindow w(conn());
  int previews = 0;
  w.set_preview_sink([&](report::ReportData data, const QString&, int) {
    ++previews;
    EXPECT_EQ(data.rows.size(), 2u);
  });
  show(w);
  auto* boys = child<QComboBox>(w, "combo_del_boy");
  EXPECT_EQ(boys->itemText(0), "ALL");
  ASSERT_GE(boys->findData(3), 1);
  choose(boys, 3);
  // The boxes take day/month/year. The note is dated 10 May 2026, so May finds it and the June
  // range further down does not.
  child<QLineEdit>(w, "tex")->setText("01/05/26");
  child<QLineEdit>(w, "tex1")->setText("31/05/26");
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  auto* g1 = child<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(g1->item(0, 1)->text(), "NO");
  w.toggle(0);
  EXPECT_EQ(g1->item(0, 1)->text(), "YES");
  // The minimum is read so that a line left at 0 would show; after the second toggle the maximum
  // would show a line left at 1.
  EXPECT_EQ(value_of<long>("select min(checked) from bills where vno = $1", s.vno), 1);
  w.toggle(0);
  EXPECT_EQ(g1->item(0, 1)->text(), "NO");
  EXPECT_EQ(value_of<long>("select max(checked) from bills where vno = $1", s.vno), 0);
  w.show_lines(0);
  EXPECT_EQ(child<QTableWidget>(w, "g2")->rowCount(), 2);
  EXPECT_TRUE(child<QLabel>(w, "Label5")->text().startsWith("D.No: "));
  snap(w, "dn_check");
  w.preview(0);
  EXPECT_EQ(previews, 1);
  // Another day: nothing.
  child<QLineEdit>(w, "tex")->setText("01/06/26");
  child<QLineEdit>(w, "tex1")->setText("30/06/26");
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  EXPECT_EQ(messages.last()->text, kNoRecordsText);
}

TEST_F(NoteToolsWindowTest, TheConversionWindowMovesUnitsAndItsListShowsTheLot) {
  core::MessageRecorder messages;
  QtyConvertWindow w(conn());
  show(w);
  // This combo lists products, whatever its name says: 7 is the product of lots 1 and 4, and the 1
  // chosen next is a lot.
  choose(child<QComboBox>(w, "combo_accounts"), 7);
  auto* lots = child<QComboBox>(w, "combo_batch");
  ASSERT_GE(lots->count(), 1);
  choose(lots, 1);
  EXPECT_EQ(child<QLineEdit>(w, "txt_sqty")->text(), "1000");
  EXPECT_EQ(child<QLineEdit>(w, "txt_fqty")->text(), "100");
  // A conversion moves units between sold and free stock and must keep their sum. Lot 1 has 1000 +
  // 100 = 1100, so 990 + 111 = 1101 is refused and 990 + 110 = 1100 is taken.
  child<QLineEdit>(w, "Text1")->setText("990");
  child<QLineEdit>(w, "Text2")->setText("111");
  EXPECT_FALSE(w.convert());
  EXPECT_EQ(messages.last()->text, kInvalidQuantityText);
  child<QLineEdit>(w, "Text2")->setText("110");
  snap(w, "qty_convert");
  EXPECT_TRUE(w.convert());
  EXPECT_EQ(value_of<long>("select t_sqty * 1000 + t_fqty from inventory where code = 1"), 990110);

  QtyConvListWindow list(conn());
  QTemporaryDir dir;
  // Sends the report to a file that pdf_text() can read. The folder goes when the test ends, so a
  // copy to keep is made below.
  list.set_pdf_target(dir.filePath("conv.pdf"));
  show(list);
  child<QLineEdit>(list, "tex1")->setText("01/04/26");
  child<QLineEdit>(list, "tex2")->setText("31/05/26");
  snap(list, "Qty_conv_list");
  ASSERT_TRUE(list.show_report()) << (messages.last() ? messages.last()->text.toStdString() : "");
  if (const char* out = std::getenv("PELM_SCREENSHOTS")) QFile::copy(dir.filePath("conv.pdf"), QString(out) + "/conv_qty.pdf");
  const std::string text = pdf_text(dir.filePath("conv.pdf"));
  EXPECT_NE(text.find("L5"), std::string::npos) << text;
  EXPECT_NE(text.find("Excludes Tax Amount."), std::string::npos) << text;
  EXPECT_EQ(list.last_report()->rows.size(), 1u);
}

TEST_F(NoteToolsWindowTest, TheListingPrintsEveryArrangement) {
  core::MessageRecorder messages;
  exec("insert into area (code, name) values (2, 'North')");
  exec_params("update ledger_acts set area = 2 where code = $1", kCustomer);
  note({line(1, 2, "10.00", "5")});
  note({line(3, 1, "3.33", "0")}, kSecondCustomer);
  NoteListingWindow w(conn());
  QTemporaryDir dir;
  show(w);
  snap(w, "dnlist");
  child<QLineEdit>(w, "tex1")->setText("01/04/26");
  child<QLineEdit>(w, "tex2")->setText("31/05/26");
  // Customer with no entry chosen.
  EXPECT_FALSE(w.show_report());
  EXPECT_EQ(messages.last()->text, "INVALID SELECTION");
  // `code` is a customer for Option4 and an area for Option5; the other arrangements do not use
  // it. `heading` is searched for inside the text, so the beginning of a heading is enough.
  struct Case {
    const char* arrangement;
    const char* format;
    int code;
    long rows;
    const char* heading;
  };
  // There are two notes of one line each, and only the first customer is in area 2: a listing over
  // all notes expects 2 rows, one limited to that customer or area expects 1.
  for (const Case& c : {Case{"Option4", "Option8", 0, 2, "Grouped By Customers."},
                        Case{"Option4", "Option7", kCustomer, 1, "Of City Medicals."},
                        Case{"Option5", "Option7", 2, 1, "Customers Of Area North."},
                        Case{"Option6", "Option7", 0, 2, "Grouped By Deliver"},
                        Case{"Option9", "Option8", 0, 2, "Ordered By DC No."}}) {
    // click() emits clicked as a user's press does; setChecked() would not.
    child<QRadioButton>(w, c.arrangement)->click();
    child<QRadioButton>(w, c.format)->setChecked(true);
    if (std::string(c.arrangement) == "Option4") choose(child<QComboBox>(w, "Combo1"), c.code);
    if (std::string(c.arrangement) == "Option5") choose(child<QComboBox>(w, "Combo2"), c.code);
    const QString pdf = dir.filePath(QString(c.arrangement) + c.format + ".pdf");
    w.set_pdf_target(pdf);
    ASSERT_TRUE(w.show_report()) << c.arrangement << (messages.last() ? messages.last()->text.toStdString() : "");
    EXPECT_EQ(static_cast<long>(w.last_report()->rows.size()), c.rows) << c.arrangement;
    const std::string text = pdf_text(pdf);
    EXPECT_NE(text.find(c.heading), std::string::npos) << c.arrangement << text;
    if (const char* out = std::getenv("PELM_SCREENSHOTS"))
      QFile::copy(pdf, QString(out) + "/dnlist_" + c.arrangement + c.format + ".pdf");
  }
}

// print_range() returns 0 in two ways: silently while the boxes are empty, and after a message
// when the range holds nothing. The number does not tell them apart, so the recorder is checked
// after each call.
TEST_F(NoteToolsWindowTest, TheContinuousPrintAsksForARangeAndSaysWhenNothingIsFound) {
  core::MessageRecorder messages;
  ContinuousPrintWindow w(conn());
  int sent = 0;
  w.set_sink([&](report::ReportData, const QString&, int) { ++sent; });
  show(w);
  EXPECT_EQ(child<QComboBox>(w, "Combo1")->count(), 6);
  EXPECT_EQ(w.print_range(), 0);
  EXPECT_TRUE(messages.seen.empty());
  child<QLineEdit>(w, "Text1")->setText("1");
  child<QLineEdit>(w, "Text2")->setText("5");
  EXPECT_EQ(w.print_range(), 0);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "No Credit Invoices were found in the specified range.");
  snap(w, "Inv_prt_cont");
  EXPECT_EQ(sent, 0);
}

}  // namespace
}  // namespace pelm::delivery::test
