// The sales report windows on the offscreen platform over the fixed book of
// sales: reports printed to PDF and read back with pdftotext, each window's
// own checks and messages, the lists they open with, and the two choosers
// that print nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "report_window_fixture.h"
#include "sales_fixture.h"
#include "stock_reports/sales_windows.h"

namespace pelm::stock_reports {
namespace {

// The user leaves the field with Tab.
void leave(QWidget* field) {
  // The event is sent straight to the widget, so the window's leaving check runs even when the
  // field does not hold the real focus. The Tab reason makes it look like a move inside the
  // window.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(field, &out);
  // Lets anything the check has posted run before the caller reads the message label.
  QApplication::processEvents();
}

// Joins the report window helpers to the sales book, so a test can open a window, print it and
// read the PDF on one connection. Tests leave windows open side by side and give them different
// PDF names to keep their output apart.
class SalesWindows : public test::ReportWindowTest<test::SalesTest> {
 protected:
  // These bounds are the year the windows check periods against. The tests rely on 01/04/25 and
  // 01/04/27 both falling outside it.
  SalesWindows() : ReportWindowTest(test::kSalesYearStart, test::kSalesYearEnd) {}

  // Takes day, month and year as bare digits: "010626" is printed in the headings as 01/06/26. A
  // shorter string such as "31" leaves the date incomplete, which is how the tests provoke a date
  // refusal.
  void period(QWidget& w, const char* from, const char* to) {
    type(child<QLineEdit>(w, "tex1"), from);
    type(child<QLineEdit>(w, "tex2"), to);
  }
};

TEST_F(SalesWindows, BatchwiseOwnAndAgent) {
  core::MessageRecorder messages;
  BatchSalesWindow own(conn(), Trade::Own);
  prepare(own, "bat.pdf");
  auto* product = child<QComboBox>(own, "Combo1");
  // Stops the test here if the list is short, since the item texts below are read by position.
  ASSERT_EQ(product->count(), 3);
  EXPECT_EQ(product->itemText(0), "ALPHA TAB > 10S > ACME LABS");
  EXPECT_EQ(child<QLineEdit>(own, "tex1")->text(), "01/04/26");
  EXPECT_FALSE(own.show_report());  // no product chosen
  ASSERT_TRUE(messages.last());
  EXPECT_EQ(messages.last()->title, "Pelm : INVALID DATA");
  EXPECT_EQ(messages.last()->text, "INVALID SELECTION");
  // The product list has no "ALL" row, so index 0 is already a real product and this alone cures
  // the refusal above.
  product->setCurrentIndex(0);
  period(own, "010626", "010427");  // To outside the year: a message box
  EXPECT_FALSE(own.show_report());
  EXPECT_EQ(messages.last()->text, report_window::kOutsideYear);
  // The same window is corrected and shown again, so a refusal must not leave it unable to print.
  period(own, "010626", "300626");
  ASSERT_TRUE(own.show_report());
  const QString text = pdf_text("bat.pdf");
  EXPECT_TRUE(text.contains("PELM TEST TRADERS")) << text.toStdString();
  EXPECT_TRUE(text.contains("Batchwise Stock Output Of ALPHA TAB > 10S > ACME LABS"));
  EXPECT_TRUE(text.contains("Batch A1"));
  EXPECT_TRUE(text.contains("CITY MEDICALS"));
  EXPECT_TRUE(text.contains("194.00"));  // the grand total of A1 and A2

  BatchSalesWindow agent(conn(), Trade::Agent);
  prepare(agent, "batca.pdf");
  auto* list = child<QComboBox>(agent, "Combo1");
  // The agent list names product and packing without the maker, unlike the own list above.
  EXPECT_EQ(list->itemText(2), "GAMMA CAP > 10S");
  // Leaving a field reports in the window's label, while the refusals at SHOW above came as
  // message boxes. No product has been chosen yet, so leaving the list must complain.
  leave(list);
  EXPECT_EQ(child<QLabel>(agent, "err_msg")->text(), "INVALID SELECTION OF PRODUCT");
  // Four digits give 31 June with no year, which cannot be read as a date.
  type(child<QLineEdit>(agent, "tex2"), "3106");
  leave(child<QLineEdit>(agent, "tex2"));
  EXPECT_EQ(child<QLabel>(agent, "err_msg")->text(), "INVALID DATE.");
  // The two failed leaving checks must not block the window: once the product and dates are put
  // right, SHOW prints.
  list->setCurrentIndex(2);
  period(agent, "010626", "300626");
  ASSERT_TRUE(agent.show_report());
  EXPECT_TRUE(pdf_text("batca.pdf").contains("Batchwise Stock Out Of Product GAMMA CAP > 10S"));
}

TEST_F(SalesWindows, DaySalesDetailAndSummary) {
  DaySalesWindow w(conn());
  prepare(w, "day.pdf");
  auto* maker = child<QComboBox>(w, "Combo1");
  // "ALL" takes index 0, so the makers start at index 1.
  EXPECT_EQ(maker->itemText(0), "ALL");
  EXPECT_TRUE(child<QRadioButton>(w, "Optprv")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(w, "optPPB")->isChecked());
  // From is complete here, so the refusal can come from To alone.
  period(w, "010626", "31");
  EXPECT_FALSE(w.show_report());
  EXPECT_EQ(child<QLabel>(w, "err_msg")->text(), report_window::kInvalidDate);
  period(w, "010626", "300626");
  ASSERT_TRUE(w.show_report());
  QString text = pdf_text("day.pdf");
  EXPECT_TRUE(text.contains("Sales Report From 01/06/26 To 30/06/26")) << text.toStdString();
  EXPECT_TRUE(text.contains("BETA SYRUP 100ML"));
  EXPECT_TRUE(text.contains("273.80"));
  // The definition name tells which layout the option buttons picked, which the PDF text alone
  // would not prove.
  EXPECT_EQ(w.last_report()->definition.name, "sal_rpts/day_sal_det.report");

  // This button and the next together move the window from the detail layout to the summary one,
  // so the definition name has to change as well.
  child<QRadioButton>(w, "optMAN")->setChecked(true);
  child<QRadioButton>(w, "Optscr")->setChecked(true);
  maker->setCurrentIndex(2);  // ZETA CARE
  ASSERT_TRUE(w.show_report());
  // The second report goes to the same PDF, so the text must be read again; the earlier string
  // still holds the detail report.
  text = pdf_text("day.pdf");
  EXPECT_EQ(w.last_report()->definition.name, "sal_rpts/day_sales_s_SUM.report");
  EXPECT_TRUE(text.contains("ZETA CARE")) << text.toStdString();
  EXPECT_FALSE(text.contains("ACME LABS"));
}

TEST_F(SalesWindows, ProductsSoldHintsChecksAndDeliveryBoy) {
  ProductsSoldWindow w(conn(), false);
  prepare(w, "itm.pdf");
  EXPECT_TRUE(child<QRadioButton>(w, "Opt1")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(w, "Opt6")->isChecked());
  auto* from = child<QLineEdit>(w, "Text1");
  auto* to = child<QLineEdit>(w, "Text2");
  auto* label = child<QLabel>(w, "err_msg");
  child<QRadioButton>(w, "Opt3")->setChecked(true);
  // Sending the focus event by hand brings up the hint without the window having to be active. The
  // same event serves both boxes.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(from, &in);
  EXPECT_EQ(label->text(), "Enter Credit Bill No.s 'From', 'To'");
  QApplication::sendEvent(to, &in);
  EXPECT_EQ(label->text(), "Enter Delivery Note No.s 'From', 'To'");
  // Zero is a number but not a valid bill number, so it is refused just as text would be.
  from->setText("0");
  leave(from);
  EXPECT_EQ(label->text(), "INVALID 'From' No.");
  to->setText("x");
  leave(to);
  // The comparison is exact, so the blank at the end of this message counts.
  EXPECT_EQ(label->text(), "INVALID 'To' value. ");

  child<QRadioButton>(w, "Opt1")->setChecked(true);
  // Opt5 groups by manufacturer, as the heading checked below says, in place of the Opt6 the
  // window opened with.
  child<QRadioButton>(w, "Opt5")->setChecked(true);
  from->setText("1");
  to->setText("2");
  ASSERT_TRUE(w.show_report());
  QString text = pdf_text("itm.pdf");
  EXPECT_TRUE(text.contains("Cash Bill From B. No. 1 To 2, Grouped By Manufacturer."))
      << text.toStdString();
  EXPECT_TRUE(text.contains("ZETA CARE"));
  EXPECT_TRUE(text.contains("GAMMA CAP"));
  EXPECT_FALSE(text.contains("PELM TEST TRADERS"));  // no firm name on these lists

  // The second argument selects the delivery boy form, which opens with other defaults: Opt2 and
  // Opt5 instead of Opt1 and Opt6.
  ProductsSoldWindow boy(conn(), true);
  prepare(boy, "db.pdf");
  EXPECT_TRUE(child<QRadioButton>(boy, "Opt2")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(boy, "Opt5")->isChecked());
  EXPECT_EQ(child<QRadioButton>(boy, "Optscr")->text(), "Screen / Inkjet / Laser");
  auto* boys = child<QComboBox>(boy, "Combo1");
  ASSERT_EQ(boys->count(), 4);  // ALL, the two boys and the file's UNDEFINED
  EXPECT_EQ(boys->currentText(), "ALL");
  // Looks the boy up by name, so the test does not depend on the order of the list. A missing name
  // would give -1 and clear the choice.
  boys->setCurrentIndex(boys->findText("ANIL"));
  child<QRadioButton>(boy, "Opt1")->setChecked(true);
  child<QLineEdit>(boy, "Text1")->setText("1");
  child<QLineEdit>(boy, "Text2")->setText("3");
  ASSERT_TRUE(boy.show_report());
  text = pdf_text("db.pdf");
  EXPECT_TRUE(text.contains("Del boy - ANIL")) << text.toStdString();
  EXPECT_TRUE(text.contains("BETA SYRUP"));
  // GAMMA CAP was on the list for numbers 1 to 2 above, again with Opt1. Its absence from the
  // wider range 1 to 3 therefore comes from choosing ANIL.
  EXPECT_FALSE(text.contains("GAMMA CAP"));
}

TEST_F(SalesWindows, ProductsSoldRefusesEmptyNumberBoxesAtShow) {
  // SHOW with the boxes never entered printed "From B. No. To ," over an
  // empty list; each box is checked as leaving it checks it.
  for (bool by_boy : {false, true}) {
    ProductsSoldWindow w(conn(), by_boy);
    prepare(w, "empty.pdf");
    // A widget reports focus only inside the active window, so without this the hasFocus() checks
    // below could fail even when the window had set the focus correctly.
    QApplication::setActiveWindow(&w);
    auto* from = child<QLineEdit>(w, "Text1");
    auto* to = child<QLineEdit>(w, "Text2");
    // Each row gives the two box contents, the message expected and the box that must receive the
    // focus. With both empty, From is the one reported, so it is checked first. "3" with an empty
    // To gets past From and stops at To, while "-1" with "4" stops at From although To is good.
    struct Case {
      const char *from, *to, *refusal;
      QLineEdit* focus;
    } cases[] = {{"", "", "INVALID 'From' No.", from}, {"3", "", "INVALID 'To' value. ", to},
                 {"-1", "4", "INVALID 'From' No.", from}, {"2", "x", "INVALID 'To' value. ", to}};
    for (const auto& c : cases) {
      from->setText(c.from);
      to->setText(c.to);
      EXPECT_FALSE(w.show_report()) << c.from << ":" << c.to;
      // Focus changes may be delivered through the event queue, so it is emptied before the focus
      // is checked.
      QApplication::processEvents();
      EXPECT_EQ(child<QLabel>(w, "err_msg")->text().toStdString(), c.refusal);
      EXPECT_TRUE(c.focus->hasFocus()) << c.from << ":" << c.to;
      // A refusal must come before any report is built, so none may be remembered here.
      EXPECT_FALSE(w.last_report());
    }
    // Looked at after the four refusals together: had one of them printed, the file would be
    // there.
    EXPECT_FALSE(QFile::exists(dir_.filePath("empty.pdf")));
  }
}

TEST_F(SalesWindows, AreawiseWindowsTheirDatesAndFormats) {
  core::MessageRecorder messages;
  AreaSalesWindow own(conn(), AreaSource::OwnSales);
  prepare(own, "area.pdf");
  EXPECT_TRUE(child<QRadioButton>(own, "Opt1")->isChecked());
  // findChild gives null for a missing name, so it can test whether a button exists at all. The
  // returns window below uses it to show that one is absent.
  EXPECT_NE(own.findChild<QRadioButton*>("opt8"), nullptr);
  // The own window's two date titles are spelled as they always were.
  period(own, "01", "300626");
  EXPECT_FALSE(own.show_report());
  EXPECT_EQ(messages.last()->title, "Pelm : INVALILD DATA");
  EXPECT_EQ(messages.last()->text, report_window::kInvalidDate);
  // Both dates are complete this time, so the check that fails is the one against the year, and it
  // has a title of its own.
  period(own, "010626", "010427");
  EXPECT_FALSE(own.show_report());
  EXPECT_EQ(messages.last()->title, "Pelm : INAVLID DATA");
  EXPECT_EQ(messages.last()->text, report_window::kOutsideYear);

  period(own, "010626", "300626");
  child<QRadioButton>(own, "opt6")->setChecked(true);
  // The two boxes are ticked together because the heading checked below joins them in one phrase,
  // "Tax and Free Qty."
  child<QCheckBox>(own, "In_tax")->setChecked(true);
  child<QCheckBox>(own, "In_Fre")->setChecked(true);
  ASSERT_TRUE(own.show_report());
  const QString text = pdf_text("area.pdf");
  EXPECT_TRUE(text.contains("Sale Value Includes Tax and Free Qty.")) << text.toStdString();
  EXPECT_TRUE(text.contains("NORTH"));
  EXPECT_TRUE(text.contains("267.00"));
  EXPECT_EQ(own.last_report()->definition.name, "sal_rpts/areawise.report");

  AreaSalesWindow returns(conn(), AreaSource::Returns);
  prepare(returns, "rtn.pdf");
  EXPECT_EQ(returns.findChild<QRadioButton*>("opt6"), nullptr);  // five formats only
  // A complete date exactly one year before the first day of the year, so it passes as a date and
  // fails on the year. On leaving, the message goes to the label.
  type(child<QLineEdit>(returns, "tex1"), "010425");
  leave(child<QLineEdit>(returns, "tex1"));
  EXPECT_EQ(child<QLabel>(returns, "err_msg")->text(), report_window::kOutsideYear);
  period(returns, "010626", "310726");
  child<QRadioButton>(returns, "Opt3")->setChecked(true);
  child<QRadioButton>(returns, "Optscr")->setChecked(true);
  ASSERT_TRUE(returns.show_report());
  EXPECT_EQ(returns.last_report()->definition.name, "sal_rpts/sal_rtn_MA_s.report");
  EXPECT_TRUE(pdf_text("rtn.pdf").contains("ZETA CARE"));  // the agent return too

  AreaSalesWindow agent(conn(), AreaSource::AgentSales);
  prepare(agent, "ca.pdf");
  period(agent, "010626", "300626");
  // No format button is touched, so the layout name checked below is the one for the default
  // format with Optscr.
  child<QRadioButton>(agent, "Optscr")->setChecked(true);
  ASSERT_TRUE(agent.show_report());
  EXPECT_EQ(agent.last_report()->definition.name, "sal_rpts/sal_MACP_s_ca.report");
  EXPECT_TRUE(pdf_text("ca.pdf").contains("GAMMA CAP 10S"));
}

TEST_F(SalesWindows, SalesmanPerformanceAndTheChoosers) {
  SalesmanWindow w(conn());
  prepare(w, "spm.pdf");
  // The field has an input mask: displayText() includes the blanks of the mask, which text() would
  // leave out. An untouched date is therefore recognised by its underscores.
  EXPECT_EQ(child<QLineEdit>(w, "tex1")->displayText(), "__/__/__");
  EXPECT_FALSE(w.show_report());
  EXPECT_EQ(child<QLabel>(w, "err_msg")->text(), report_window::kInvalidDate);
  period(w, "010626", "300626");
  child<QRadioButton>(w, "optSUM")->setChecked(true);
  ASSERT_TRUE(w.show_report());
  const QString text = pdf_text("spm.pdf");
  EXPECT_TRUE(text.contains("Salesman Performance Report From 01/06/26 To 30/06/26")) << text.toStdString();
  EXPECT_TRUE(text.contains("RAVI"));
  EXPECT_TRUE(text.contains("194.00"));
  EXPECT_TRUE(text.contains("SITA"));

  // The chooser prints nothing; each failed check writes over the last.
  SalesChooserWindow chooser(conn(), SalesChooserWindow::Of::Salesman);
  // The window is given a PDF name like the printing ones, so that the missing file at the end
  // proves nothing was printed.
  prepare(chooser, "none.pdf");
  EXPECT_EQ(chooser.pos(), QPoint(0, 0));
  EXPECT_TRUE(child<QRadioButton>(chooser, "Opt2")->isChecked());  // "Areawise"
  EXPECT_EQ(child<QComboBox>(chooser, "Combo1")->count(), 3);  // RAVI, SITA and UNDEFINED
  // Two checks fail now, as no salesman is chosen and To is empty. The date message is the one
  // left in the label, so the date is checked after the selection.
  child<QLineEdit>(chooser, "tex2")->clear();
  EXPECT_FALSE(chooser.show_report());
  EXPECT_EQ(child<QLabel>(chooser, "err_msg")->text(), report_window::kInvalidDate);
  child<QComboBox>(chooser, "Combo1")->setCurrentIndex(child<QComboBox>(chooser, "Combo1")->findText("RAVI"));
  type(child<QLineEdit>(chooser, "tex2"), "300626");
  // True here means that the checks passed, not that something was printed, as the next two lines
  // confirm.
  EXPECT_TRUE(chooser.show_report());
  EXPECT_FALSE(chooser.last_report());
  EXPECT_FALSE(QFile::exists(dir_.filePath("none.pdf")));

  SalesChooserWindow reps(conn(), SalesChooserWindow::Of::Representative);
  prepare(reps, "none.pdf");
  EXPECT_EQ(reps.windowTitle(), "M.R. Sales");
  EXPECT_EQ(child<QComboBox>(reps, "Combo1")->itemText(0), "MOHAN");
  // The dates are left as the window opened with them and pass, so the selection message is not
  // written over this time.
  EXPECT_FALSE(reps.show_report());
  EXPECT_EQ(child<QLabel>(reps, "err_msg")->text(), "INVALID SELECTION");
}

TEST_F(SalesWindows, FramesInTheMainWindowShowTheWholeCaption) {
  QMdiArea area;
  area.resize(1024, 700);
  area.show();
  // Holds functions rather than windows, so each window is built when its turn comes and goes
  // straight into its frame.
  const std::vector<std::function<QWidget*()>> windows = {
      [&] { return new ProductsSoldWindow(conn(), true); },  // the longest caption
      [&] { return new ProductsSoldWindow(conn(), false); },
      [&] { return new NegativeProfitWindow(conn()); },
      [&] { return new BatchSalesWindow(conn(), Trade::Own); },
  };
  for (const auto& make : windows) {
    QMdiSubWindow* frame = core::add_framed(&area, make());
    frame->show();
    // The frame must have its final size before its width is measured.
    QApplication::processEvents();
    const QString caption = frame->windowTitle();
    SCOPED_TRACE(caption.toStdString());
    // The room the frame's style gives the caption between its icon and buttons.
    QStyleOptionTitleBar bar;
    bar.initFrom(frame);
    // The style lays out the title bar inside this rectangle, so it needs the real width of the
    // frame and the style's own bar height.
    bar.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, frame));
    // The window flags decide which buttons the bar carries, and each button takes room from the
    // caption.
    bar.titleBarFlags = frame->windowFlags();
    bar.subControls = QStyle::SC_All;
    bar.text = caption;
    const QRect label = frame->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, frame);
    // Asks for the font set for the title bar's class; Qt falls back to the application font if
    // none is set for it.
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);  // the caption is drawn in bold
    // A caption wider than this space would be cut short. Exactly equal widths still pass.
    EXPECT_GE(label.width(), QFontMetrics(title).horizontalAdvance(caption));
    frame->close();
  }
}

TEST_F(SalesWindows, SalesmanAndRepresentativeSalesOpenAtTheTopLeft) {
  QMdiArea area;
  area.resize(1600, 1100);
  area.show();
  // A second window is needed to take the activation away from the chooser further down.
  QMdiSubWindow* other = core::add_framed(&area, new QWidget);
  other->show();
  for (const auto of : {SalesChooserWindow::Of::Salesman, SalesChooserWindow::Of::Representative}) {
    QMdiSubWindow* frame = core::add_framed(&area, new SalesChooserWindow(conn(), of));
    // Moved away before it is shown, so that finding it at the corner proves opening placed it
    // there and not the area's own arrangement.
    frame->move(300, 200);
    frame->show();
    QApplication::processEvents();
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    // Only when it opens: moved by the user, it stays when it is active again.
    frame->move(300, 200);
    // Going to the other window and back activates the frame again without reopening it, which
    // must not trigger the placement.
    area.setActiveSubWindow(other);
    area.setActiveSubWindow(frame);
    QApplication::processEvents();
    EXPECT_EQ(frame->pos(), QPoint(300, 200));
    frame->close();
  }
}

TEST_F(SalesWindows, ProfitWindowsAndNegativeProfits) {
  // The flag chooses between the two forms: false lists customer accounts in combo_accounts, true
  // lists products in combo1.
  ProfitWindow bills(conn(), false);
  prepare(bills, "pro.pdf");
  auto* accounts = child<QComboBox>(bills, "combo_accounts");
  ASSERT_EQ(accounts->count(), 4);  // ALL and the three customers, not the supplier
  EXPECT_EQ(accounts->itemText(1), "CITY MEDICALS");
  EXPECT_TRUE(child<QRadioButton>(bills, "Option2")->isChecked());
  period(bills, "010626", "300626");
  ASSERT_TRUE(bills.show_report());
  QString text = pdf_text("pro.pdf");
  EXPECT_TRUE(text.contains("Billwise Summary, From 01/06/26 To 30/06/26.")) << text.toStdString();
  EXPECT_TRUE(text.contains("-8.33"));
  EXPECT_TRUE(text.contains("73.80"));  // the profit of the month

  ProfitWindow products(conn(), true);
  prepare(products, "prod.pdf");
  auto* list = child<QComboBox>(products, "combo1");
  EXPECT_EQ(list->itemText(1), "ALPHA TAB >> 10S");
  // Index 0 is "ALL" and index 1 ALPHA TAB, so this narrows the report to one product; the missing
  // ALPHA TAB below confirms it.
  list->setCurrentIndex(2);  // BETA SYRUP
  child<QRadioButton>(products, "Option4")->setChecked(true);
  // The period runs over two months so that the monthly summary has a month to name, printed as
  // 06/2026.
  period(products, "010626", "310726");
  ASSERT_TRUE(products.show_report());
  EXPECT_EQ(products.last_report()->definition.name, "sal_rpts/PROfit_prod_mon_sum.report");
  text = pdf_text("prod.pdf");
  EXPECT_TRUE(text.contains("06/2026")) << text.toStdString();
  EXPECT_FALSE(text.contains("ALPHA TAB"));

  core::MessageRecorder messages;
  NegativeProfitWindow neg(conn());
  prepare(neg, "neg.pdf");
  child<QLineEdit>(neg, "Text1")->setText("abc");
  EXPECT_FALSE(neg.show_report());
  EXPECT_EQ(messages.last()->text, "INVALID DATA");
  EXPECT_EQ(messages.last()->title, "Pelm");
  // A key that the field does not use is passed up to its parents, so the window gets the chance
  // to react to Escape.
  QTest::keyClick(child<QLineEdit>(neg, "Text1"), Qt::Key_Escape);
  // A close that was only queued would take effect here, before visibility is checked.
  QApplication::processEvents();
  EXPECT_TRUE(neg.isVisible());  // Escape does nothing here
  child<QLineEdit>(neg, "Text1")->setText("-50");
  child<QLineEdit>(neg, "Text2")->setText("0");
  ASSERT_TRUE(neg.show_report());
  text = pdf_text("neg.pdf");
  EXPECT_TRUE(text.contains("REPORT FOR PROFIT % BETWEEN -50%")) << text.toStdString();
  // The formula is compared exactly, with its two blanks before AND. The PDF text is checked only
  // up to the first figure, since extraction need not keep the spacing.
  EXPECT_EQ(neg.last_report()->formulas.at("hd1").text, "REPORT FOR PROFIT % BETWEEN -50%  AND 0%");
  EXPECT_TRUE(text.contains("RIVER PHARMA"));
}

// Windows opened on a data file without products, makers or customers.
class EmptyFileWindows : public test::ReportWindowTest<pelm::test::DataFileTest> {
 protected:
  // Uses the same year as the sales tests but starts from the plain data file instead of the sales
  // book, so the period bounds are not what makes these windows complain.
  EmptyFileWindows() : ReportWindowTest(test::kSalesYearStart, test::kSalesYearEnd) {
    // Must happen before a window is opened, because the lists are filled on construction. A
    // remaining UNDEFINED row would count as an entry and the "not found" messages would not
    // appear.
    this->exec("delete from deliveryboy; delete from salesman");  // the file's UNDEFINED rows too
  }
};

TEST_F(EmptyFileWindows, ListsThatCannotBeFilledAreTold) {
  // Must exist before the first window, since the messages under test are raised by the
  // constructors and SHOW is not called.
  core::MessageRecorder messages;
  {
    BatchSalesWindow w(conn(), Trade::Own);
    ASSERT_TRUE(messages.last());
    EXPECT_EQ(messages.last()->title, "Pelm : MISSING DATA INFORMATION");
    EXPECT_EQ(messages.last()->text, "NO PRODUCT FOUND. UNABLE TO INITIALISE PRODUCT LIST.");
    // On the sales book this field opened with 01/04/26; with no products the window stops before
    // filling in its dates.
    EXPECT_EQ(child<QLineEdit>(w, "tex1")->displayText(), "__/__/__");  // the dates stay empty
  }
  // Pairs a function that opens a window with the message that opening must raise. The salesman
  // chooser's message has an empty title.
  const struct {
    std::function<QWidget*()> open;
    const char* title;
    const char* text;
  } cases[] = {
      {[&] { return new DaySalesWindow(conn()); }, "Pelm : DATA NOT FOUND", "NO MANUFACTURERS CREATED."},
      {[&] { return new ProductsSoldWindow(conn(), true); }, "Pelm : DATA NOT TRACED", "NOTHING TO MODIFY."},
      {[&] { return new ProfitWindow(conn(), false); }, "Pelm : MISSING DATA INFORMATION",
       "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE."},
      {[&] { return new SalesChooserWindow(conn(), SalesChooserWindow::Of::Salesman); }, "",
       "NO SALESMAN RECORD FOUND"},
  };
  for (const auto& c : cases) {
    // Clears the previous window's message, so that a window which says nothing cannot pass on an
    // old one.
    messages.seen.clear();
    // Owns the window for one turn of the loop, so it is destroyed before the next one opens.
    std::unique_ptr<QWidget> w(c.open());
    ASSERT_TRUE(messages.last()) << c.text;
    EXPECT_EQ(messages.last()->title, c.title);
    EXPECT_EQ(messages.last()->text, c.text);
  }
  // Without products the product-wise profit list holds only "ALL".
  messages.seen.clear();
  ProfitWindow products(conn(), true);
  // Unlike the account form in the table above, the product form stays silent when its list has
  // nothing to add.
  EXPECT_FALSE(messages.last());
  EXPECT_EQ(child<QComboBox>(products, "combo1")->count(), 1);
}

}  // namespace
}  // namespace pelm::stock_reports
