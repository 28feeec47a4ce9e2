// The credit-note windows' lines as a clerk meets them: DELETE ROW keeping
// the only line of a reopened note, the VAT classes of regime 3 at ADD and
// MODIFY, the fields that keep the focus until they hold what they must, the
// return tax and the other defaults an earlier lot gives, a line recalled
// as it was written, the column widths under the right clicks, a click on
// the grid, a discontinued product returned, the print buttons before and
// after the first save, every figure of the printed summary on the page,
// and the refresh stopped by a missing master.
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "credit_note_window_fixture.h"
#include "credit_notes/credit_note_window.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"

namespace pelm::credit_notes {
namespace {

class CreditNoteLinesWindowTest : public CreditNoteWindowFixture {
 protected:
  static void close_preview() {
    if (auto* p = report::ReportPreview::current()) p->close();
    QApplication::processEvents();
  }
};

TEST_F(CreditNoteLinesWindowTest, DeleteRowKeepsTheOnlyLineOfAReopenedNote) {
  // DELETE ROW deleted the only line of a reopened note: its lot went, its
  // day-book rows and open item stayed, and SAVE said "NOTHING TO SAVE.".
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  const int vno = save_and_reopen_note(w);
  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1);
  const auto book = [&] {
    return value_of<std::string>(
        "select (select string_agg(code || ':' || p_sqty || ':' || unsaved, ',') from inventory where vno = $1) || '|' "
        "|| (select string_agg(code || ':' || amount, ',' order by code) from daybok where vno = $1) || '|' || "
        "(select string_agg(code || ':' || ori_cr_amt, ',') from outstandings where vno = $1)",
        vno);
  };
  const std::string before = book();
  {
    core::MessageRecorder messages;
    g1->setCurrentCell(0, 0);
    at<QPushButton>(w, "cmd_delete_row")->click();
    ASSERT_NE(messages.last(), nullptr);
    EXPECT_EQ(messages.last()->title, "Pelm : PERMISSION DENIED");
    EXPECT_EQ(messages.last()->text, "LAST ROW IN MODIFICATION NOT PERMITTED.");
    EXPECT_EQ(messages.last()->icon, core::Icon::Critical);
  }
  EXPECT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(book(), before);
  // The note is saved again with its line and its numbers.
  at<QPushButton>(w, "cmd_save")->click();
  EXPECT_NE(at<QLabel>(w, "lbl_msg")->text(), "NOTHING TO SAVE.");
  EXPECT_EQ(g1->rowCount(), 0);
  EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and unsaved = 0 and modify = 0", vno), 1);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", vno), 2);
}

TEST_F(CreditNoteLinesWindowTest, ARegimeThreeFileRefusesAVatClassOutsideZeroFiveAndFourteen) {
  // A file of regime 3 took VAT class 4 at ADD, reset the box to "0" and
  // wrote the lot.
  core::logon_state().vat_regime = 3;
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  choose_customer(w);
  fill_line(w, "PAR", "10", "20", "4");
  at<QPushButton>(w, "cmd_add")->click();
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "INVALID TAX RATE");
  EXPECT_EQ(at<QLineEdit>(w, "txt_tax_rate")->text(), "?");
  EXPECT_EQ(focused(), "txt_tax_rate");
  EXPECT_EQ(value("select count(*) from inventory"), 0);

  type(w, "txt_tax_rate", "5");
  at<QPushButton>(w, "cmd_add")->click();
  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  const long lot = g1->item(0, kInvCode)->text().toLong();
  // MODIFY is held to the same classes.
  g1->setFocus();
  g1->setCurrentCell(0, 0);
  QTest::keyClick(g1, Qt::Key_Return);
  type(w, "txt_tax_rate", "12.5");
  at<QPushButton>(w, "cmd_modify")->click();
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "INVALID TAX RATE");
  EXPECT_EQ(at<QLineEdit>(w, "txt_tax_rate")->text(), "?");
  EXPECT_EQ(value_of<long>("select (tax_rate * 100)::bigint from inventory where code = $1", lot), 500);
  type(w, "txt_tax_rate", "14");
  at<QPushButton>(w, "cmd_modify")->click();
  EXPECT_EQ(value_of<long>("select (tax_rate * 100)::bigint from inventory where code = $1", lot), 1400);
}

TEST_F(CreditNoteLinesWindowTest, AFieldKeepsTheFocusUntilItHoldsWhatItMust) {
  struct Case {
    Trade trade;
    const char* field;
    const char* text;
    bool kept;
    const char* message;  // in lbl_msg after leaving
    const char* after;    // the field's text after leaving, when it leaves
  };
  const Case cases[] = {
      // D. RATE below 0 is refused with a word; no number at all silently.
      {Trade::Own, "txt_s_rate2", "-1", true, "INVALID DATA", ""},
      {Trade::Own, "txt_s_rate2", "abc", true, "", ""},
      {Trade::Own, "txt_s_rate2", "", true, "", ""},
      {Trade::Own, "txt_s_rate2", "7.5", false, "", "7.5"},
      {Trade::Own, "txt_p_qty", "x", true, "", ""},
      {Trade::Own, "txt_p_fqty", "", true, "", ""},
      {Trade::Own, "txt_disc", "5%", true, "", ""},
      {Trade::Own, "txt_mrp_in", "30", false, "", "30"},
      {Trade::Own, "txt_p_tax", "y", true, "", ""},
      // RATE and RTN.TAX % are written with two decimals once left.
      {Trade::Own, "txt_p_rate", "12.5", false, "", "12.50"},
      {Trade::Own, "txt_p_tax", "5", false, "", "5.00"},
      // The own window's VAT box takes any number; the agent's 0, 4 or 12.5.
      {Trade::Own, "txt_tax_rate", "5", false, "", "5"},
      {Trade::Agent, "txt_tax_rate", "5", true, "HIT ' + ' KEY ON NUM PAD TO CHANGE VAT % FOR SALE", ""},
      {Trade::Agent, "txt_tax_rate", "12.5", false, "", "12.5"},
      // Only the I/P date is held to the financial year.
      {Trade::Own, "tex", "01/01/28", true, "INVALID DATE", ""},
      {Trade::Own, "tex1", "01/01/28", false, "", "01/01/28"},
      {Trade::Own, "tex_due", "31/02/27", true, "INVALID DATE", ""},
  };
  for (Trade trade : {Trade::Own, Trade::Agent}) {
    CreditNoteWindow w(conn(), trade);
    show(w);
    auto* msg = at<QLabel>(w, "lbl_msg");
    for (const auto& c : cases) {
      if (c.trade != trade) continue;
      SCOPED_TRACE(testing::Message() << c.field << " typed as " << c.text);
      auto* box = at<QLineEdit>(w, c.field);
      box->setFocus();
      box->setText(c.text);
      msg->clear();
      at<QLineEdit>(w, "txt_batch")->setFocus();
      QApplication::processEvents();
      EXPECT_EQ(focused() == c.field, c.kept);
      EXPECT_EQ(msg->text(), c.message);
      if (!c.kept) EXPECT_EQ(box->text(), c.after);
      // Put right, so that the next case leaves it freely.
      box->setText(QString(c.field).startsWith("tex") ? QDate::currentDate().toString("dd/MM/yy") : "0");
    }
  }
  // The rack list is left only with a rack chosen.
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  auto* rack = at<QComboBox>(w, "combo_rak");
  rack->setFocus();
  rack->setCurrentIndex(-1);
  at<QLineEdit>(w, "txt_batch")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(focused(), "combo_rak");
  rack->setCurrentIndex(0);
  at<QLineEdit>(w, "txt_batch")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(focused(), "txt_batch");
}

TEST_F(CreditNoteLinesWindowTest, TheMrpForTaxFollowsTheClassesTheWindowKnows) {
  // The agent window divided an inclusive MRP by a VAT class it does not know.
  struct Case {
    Trade trade;
    int regime;
    const char* vat;
    const char* mrp_in;
    const char* mrp;  // after MRP IN is typed over "50.00"
  };
  const Case cases[] = {
      {Trade::Own, 2, "5", "105", "100.00"},    {Trade::Own, 2, "4", "104", "50.00"},
      {Trade::Own, 1, "13.5", "113.5", "100.00"}, {Trade::Own, 3, "14", "114", "100.00"},
      {Trade::Agent, 1, "4", "104", "100.00"},  {Trade::Agent, 1, "12.5", "112.5", "100.00"},
      {Trade::Agent, 1, "5", "105", "50.00"},   {Trade::Agent, 2, "0", "105", "105.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.trade == Trade::Agent ? "agent" : "own") + " regime " + std::to_string(c.regime) +
                 " VAT " + c.vat);
    core::logon_state().vat_regime = c.regime;
    CreditNoteWindow w(conn(), c.trade);
    show(w);
    at<QLineEdit>(w, "txt_tax_rate")->setText(c.vat);
    at<QLineEdit>(w, "txt_mrp")->setText("50.00");
    at<QLineEdit>(w, "txt_mrp_in")->setText(c.mrp_in);
    EXPECT_EQ(at<QLineEdit>(w, "txt_mrp")->text(), c.mrp);
    at<QRadioButton>(w, "opt_exclusive")->setChecked(true);
    EXPECT_EQ(at<QLineEdit>(w, "txt_mrp")->text(), core::money_text(*core::money_in(c.mrp_in)));
  }
}

TEST_F(CreditNoteLinesWindowTest, AnEarlierLotGivesItsReturnTaxAndTheOtherDefaults) {
  // Choosing an earlier lot ended with RTN.TAX % at "0.00", so a return was
  // credited without its VAT unless the clerk typed the rate again.
  exec("insert into inventory (code, mcode, p_sqty, op, ca_sale, vdate, mrp, mrp_in, incl, s_rate1, s_rate2, p_tax, "
       "tax_rate, disc, scheme, tax_type, stk_status) values "
       "(9001, 7, 10, 2, 0, '2026-05-01', 30, 30, 0, 20, 18, 4, 4, 2, 'SCH', 1, 1), "
       "(9002, 7, 10, 2, 0, '2026-06-01', 40, 42, 1, 25, 24, 4, 5, 0, '', 5, 8)");
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  choose_customer(w);
  type(w, "txt_product", "PAR");
  QTest::keyClick(at<QLineEdit>(w, "txt_product"), Qt::Key_Return);
  auto* mrps = at<QComboBox>(w, "combo_mrp");
  ASSERT_EQ(mrps->count(), 2);
  EXPECT_EQ(focused(), "combo_mrp");
  auto text = [&](const char* box) { return at<QLineEdit>(w, box)->text(); };
  // The newer lot first: reduced on the MRP and expired.
  mrps->setCurrentIndex(0);
  emit mrps->activated(0);
  {  // the lot reads whole, its MRP IN too ("MRP: 20.95 MRP IN" once)
    QStyleOptionComboBox opt;
    opt.initFrom(mrps);
    opt.currentText = mrps->currentText();
    const QRect field = mrps->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, mrps);
    EXPECT_LE(mrps->fontMetrics().horizontalAdvance(mrps->currentText()), field.width())
        << mrps->currentText().toStdString() << " cut at " << field.width() << " px";
  }
  EXPECT_EQ(text("txt_p_rate"), text("txt_mrp"));  // the MRP without its VAT
  EXPECT_EQ(text("txt_p_rate"), "40.00");
  EXPECT_EQ(text("txt_p_tax"), "4.00");
  EXPECT_EQ(text("txt_s_rate1"), "0");
  EXPECT_EQ(text("txt_s_rate2"), "0");
  EXPECT_FALSE(at<QLineEdit>(w, "txt_s_rate1")->isEnabled());
  EXPECT_EQ(at<QComboBox>(w, "combo_stock_type")->currentIndex(), 7);
  // The older: sold on the trade price at 4 %, exclusive.
  mrps->setCurrentIndex(1);
  emit mrps->activated(1);
  EXPECT_EQ(text("txt_p_rate"), "20.00");
  EXPECT_EQ(text("txt_p_tax"), "4.00");
  EXPECT_EQ(text("txt_s_rate1"), "20.00");
  EXPECT_EQ(text("txt_s_rate2"), "18.00");
  EXPECT_EQ(text("txt_tax_rate"), "4.00");
  EXPECT_EQ(text("txt_mrp"), "30.00");
  EXPECT_TRUE(at<QRadioButton>(w, "opt_exclusive")->isChecked());
  EXPECT_EQ(at<QComboBox>(w, "combo_inv_type")->currentIndex(), 0);
  EXPECT_EQ(at<QComboBox>(w, "combo_stock_type")->currentIndex(), 0);
  type(w, "txt_batch", "B1");
  type(w, "tex_exp", "0328");
  type(w, "txt_p_qty", "10");
  at<QComboBox>(w, "combo_rak")->setCurrentIndex(0);
  at<QPushButton>(w, "cmd_add")->click();
  ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  // 10 x 20 less 2 %, with its 4 % VAT credited.
  EXPECT_EQ(text("txt_pur_4"), "196");
  EXPECT_EQ(text("txt_vat_4"), "7.84");
  EXPECT_EQ(text("txt_tot"), "204.00");
}

TEST_F(CreditNoteLinesWindowTest, AReductionOnTheMrpCountsTheTaxOnce) {
  // A strip of MRP 22.00 with its 5 % VAT inside, reduced on the MRP: the
  // choice of the type took MRP IN as the rate and the VAT was added on top,
  // so 10 strips were credited 230.00, more than the 220.00 they sell for.
  // However the clerk comes to the type, the rate is the MRP without its VAT.
  struct Case {
    const char* how;
    bool type_first;  // the type chosen before MRP IN is typed, or after
  };
  for (const Case c : {Case{"type chosen after MRP IN", false}, Case{"type chosen before MRP IN", true}}) {
    SCOPED_TRACE(c.how);
    core::logon_state().vat_regime = 1;  // 5 % and 13.5 %
    CreditNoteWindow w(conn(), Trade::Own);
    show(w);
    choose_customer(w);
    fill_line(w, "PAR", "10", "20", "5");
    at<QRadioButton>(w, "opt_inclusive")->setChecked(true);
    auto* kind = at<QComboBox>(w, "combo_inv_type");
    if (c.type_first) kind->setCurrentIndex(4);
    at<QLineEdit>(w, "txt_mrp_in")->clear();
    type(w, "txt_mrp_in", "22");
    if (!c.type_first) kind->setCurrentIndex(4);
    auto text = [&](const char* box) { return at<QLineEdit>(w, box)->text(); };
    EXPECT_EQ(text("txt_mrp"), "20.95");
    EXPECT_EQ(text("txt_p_rate"), "20.95");
    at<QPushButton>(w, "cmd_add")->click();
    ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1) << at<QLabel>(w, "lbl_msg")->text().toStdString();
    // 10 x 20.95 with 5 % on the MRP for tax: 209.50 + 10.48, rounded.
    EXPECT_EQ(text("txt_pur_4"), "209.5");
    EXPECT_EQ(text("txt_vat_4"), "10.48");
    EXPECT_EQ(text("txt_tot"), "220.00");
    at<QPushButton>(w, "cmd_save")->click();
    const int vno = w.last_saved_vno();
    ASSERT_GT(vno, 0) << at<QLabel>(w, "lbl_msg")->text().toStdString();
    EXPECT_EQ(value_of<std::string>("select ori_cr_amt::numeric(12,2)::text from outstandings where vno = $1", vno),
              "220.00");
  }
}

TEST_F(CreditNoteLinesWindowTest, ALineIsRecalledAsItWasWritten) {
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  choose_customer(w);
  fill_line(w, "PAR", "10", "20", "4");
  at<QRadioButton>(w, "opt_exclusive")->setChecked(true);
  type(w, "txt_tag", "DAMAGED");
  at<QCheckBox>(w, "chk1")->setChecked(true);
  at<QPushButton>(w, "cmd_add")->click();
  // A second line, inclusive and reduced on its MRP; the list stays on that type.
  at<QLineEdit>(w, "txt_tag")->clear();
  at<QCheckBox>(w, "chk1")->setChecked(false);
  fill_line(w, "ZIN", "2", "10", "12.5");
  at<QRadioButton>(w, "opt_inclusive")->setChecked(true);
  at<QComboBox>(w, "combo_inv_type")->setCurrentIndex(4);
  type(w, "txt_mrp_in", "31");
  at<QPushButton>(w, "cmd_add")->click();
  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 2) << at<QLabel>(w, "lbl_msg")->text().toStdString();

  g1->setFocus();
  g1->setCurrentCell(0, 0);
  QTest::keyClick(g1, Qt::Key_Return);
  auto text = [&](const char* box) { return at<QLineEdit>(w, box)->text(); };
  EXPECT_EQ(text("txt_product"), "PARACIP");
  EXPECT_EQ(text("txt_p_rate"), "20.00");  // not the MRP of the list's type before
  EXPECT_EQ(text("tex_exp"), "03/28");
  EXPECT_TRUE(at<QRadioButton>(w, "opt_exclusive")->isChecked());
  EXPECT_EQ(text("txt_mrp"), "30.00");
  EXPECT_EQ(text("txt_tag"), "DAMAGED");
  EXPECT_TRUE(at<QCheckBox>(w, "chk1")->isChecked());
  EXPECT_EQ(at<QComboBox>(w, "combo_inv_type")->currentIndex(), 0);
  EXPECT_EQ(at<QComboBox>(w, "combo_rak")->currentData().toInt(), 4);
  EXPECT_EQ(focused(), "txt_product");

  g1->setFocus();
  g1->setCurrentCell(1, 0);
  QTest::keyClick(g1, Qt::Key_Return);
  EXPECT_EQ(text("txt_p_rate"), "27.56");  // the rate of a reduction on the MRP is MRP Tax, as written
  EXPECT_TRUE(at<QRadioButton>(w, "opt_inclusive")->isChecked());
  EXPECT_FALSE(at<QCheckBox>(w, "chk1")->isChecked());
}

TEST_F(CreditNoteLinesWindowTest, TheColumnWidthsAfterEachRightClick) {
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  w.resize(3000, 800);
  QApplication::processEvents();
  auto* g1 = at<QTableWidget>(w, "g1");
  auto* header = g1->horizontalHeader();
  auto right_click = [&](int column, bool in_cells = false) {
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    if (in_cells) QTest::mouseClick(g1->viewport(), Qt::RightButton, {}, QPoint(x, 5));
    else QTest::mouseClick(header->viewport(), Qt::RightButton, {}, QPoint(x, header->height() / 2));
  };
  auto widths = [&] {
    std::vector<int> out;
    for (int c = 1; c <= 9; ++c) out.push_back(g1->columnWidth(c) * 15);
    return out;
  };
  // Twips of the load, each width as the grid keeps it in whole pixels.
  EXPECT_EQ(widths(), (std::vector<int>{1395, 990, 840, 870, 840, 1140, 795, 795, 1500}));
  right_click(2);
  EXPECT_EQ(g1->columnWidth(2) * 15, 240);  // narrowed to 250
  right_click(2);
  EXPECT_EQ(g1->columnWidth(2) * 15, 990);  // wide again: 1000
  right_click(3, true);
  EXPECT_EQ(g1->columnWidth(3) * 15, 240);
  right_click(3, true);
  EXPECT_EQ(g1->columnWidth(3) * 15, 795);  // 800, narrower than its load width
  right_click(9);
  right_click(1);
  right_click(12);  // beyond column 9: nothing
  EXPECT_EQ(g1->columnWidth(12) * 15, 1500);
  right_click(0);
  EXPECT_EQ(widths(), (std::vector<int>{1395, 990, 795, 795, 795, 1095, 795, 795, 1500}));
}

TEST_F(CreditNoteLinesWindowTest, AClickOnTheGridEmptiesTheProductBox) {
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  choose_customer(w);
  add_line(w, "3");
  auto* g1 = at<QTableWidget>(w, "g1");
  auto* product = at<QLineEdit>(w, "txt_product");
  const auto click_grid = [&] {
    QTest::mouseClick(g1->viewport(), Qt::LeftButton, {}, g1->visualItemRect(g1->item(0, 1)).center());
  };
  // After a pick the product stays chosen: only its name goes.
  type(w, "txt_product", "ZIN");
  QTest::keyClick(product, Qt::Key_Return);
  click_grid();
  EXPECT_TRUE(product->text().isEmpty());
  EXPECT_EQ(at<QLineEdit>(w, "txt_pack")->text(), "1 BTL");
  // While the lookup is armed the pick list and the pack go too.
  type(w, "txt_product", "PAR");
  ASSERT_TRUE(at<QTableWidget>(w, "g")->isVisible());
  click_grid();
  EXPECT_TRUE(product->text().isEmpty());
  EXPECT_FALSE(at<QTableWidget>(w, "g")->isVisible());
  EXPECT_TRUE(at<QLineEdit>(w, "txt_pack")->text().isEmpty());
}

TEST_F(CreditNoteLinesWindowTest, ADiscontinuedProductIsPickedAndReturned) {
  // Discontinued products were missing from the pick list, so goods of a
  // product no longer sold could not be taken back.
  exec("insert into medicines (mcode, mname, packing, manufacturer, discontinue) "
       "values (9, 'Parazole', '4 TAB', 1, 1)");
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  choose_customer(w);
  fill_line(w, "PARAZ", "1", "1234.5", "4");
  type(w, "txt_p_tax", "0");
  at<QPushButton>(w, "cmd_add")->click();
  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(g1->item(0, kProduct)->text(), "PARAZOLE");
  EXPECT_EQ(value_of<long>("select mcode from inventory where code = $1", g1->item(0, kInvCode)->text().toLong()), 9);
  EXPECT_EQ(at<QLineEdit>(w, "txt_pur_4")->text(), "1234.5");  // a plain number
  EXPECT_EQ(at<QLineEdit>(w, "txt_round")->text(), "0.50");
}

TEST_F(CreditNoteLinesWindowTest, ThePrintButtonsSayNothingBeforeTheFirstSaveAndThePreviewNeedsNoPrinter) {
  close_preview();
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  core::MessageRecorder messages;
  at<QPushButton>(w, "cmd_print")->click();
  at<QPushButton>(w, "cmd_print1")->click();
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(report::ReportPreview::current(), nullptr);

  choose_customer(w);
  add_line(w, "10");
  at<QPushButton>(w, "cmd_save")->click();
  ASSERT_GT(w.last_saved_vno(), 0);
  at<QPushButton>(w, "cmd_print")->click();
  EXPECT_TRUE(messages.seen.empty());
  ASSERT_NE(report::ReportPreview::current(), nullptr);
  EXPECT_EQ(report::ReportPreview::current()->report_name(), "invoices/credit_note.report");
  close_preview();
  // Printing without a printer is told so and prints nothing.
  if (print::default_printer_name().isEmpty()) {
    at<QPushButton>(w, "cmd_print1")->click();
    ASSERT_NE(messages.last(), nullptr);
    EXPECT_EQ(messages.last()->text, print::kNoPrinterText);
  }
}

// The printed note's summary ran past the page's right edge: a note of 5 x
// 24.00 at 14 % showed its line and "CREDITED 137.00", but not the return of
// 120.00, its VAT of 16.80 or the round-off of 0.20. Every figure of the
// summary stands on the page of the preview's PDF, each after its label.
TEST_F(CreditNoteLinesWindowTest, ThePrintedSummaryShowsEveryFigureOnThePage) {
  close_preview();
  core::logon_state().vat_regime = 3;  // as the file's: 5 % and 14 %
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  choose_customer(w);
  fill_line(w, "PAR", "5", "24", "14");
  at<QPushButton>(w, "cmd_add")->click();
  ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  at<QPushButton>(w, "cmd_save")->click();
  ASSERT_GT(w.last_saved_vno(), 0);
  at<QPushButton>(w, "cmd_print")->click();
  auto* preview = report::ReportPreview::current();
  ASSERT_NE(preview, nullptr);
  QTemporaryDir dir;
  const QString pdf = dir.filePath("credit_note.pdf");
  ASSERT_TRUE(preview->export_pdf(pdf));
  close_preview();
  if (const QByteArray keep = qgetenv("PELM_PDF_DIR"); !keep.isEmpty())
    QFile::copy(pdf, QString::fromLocal8Bit(keep) + "/credit_note.pdf");
  QProcess reader;
  reader.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(reader.waitForFinished(30000));
  const std::string text = reader.readAllStandardOutput().toStdString();
  const auto figure_after = [&text](const std::string& label) {
    const auto at = text.find(label);
    if (at == std::string::npos) return "no \"" + label + "\"";
    std::istringstream after(text.substr(at + label.size()));
    std::string figure;
    after >> figure;
    return figure;
  };
  const std::pair<std::string, std::string> expected[] = {
      {"Returns 14%", "120.00"}, {"VAT 14%", "16.80"},   {"R/O", "0.20"},      {"CREDITED", "137.00"},
      {"Returns 5%", "0.00"},    {"VAT 5%", "0.00"},     {"Tax-free", "0.00"}, {"Inter-state", "0.00"},
      {"C.S.T.", "0.00"},        {"Additions", "0.00"},  {"Less", "0.00"},     {"Tax on MRP 14%", "120.00"},
  };
  for (const auto& [label, figure] : expected) EXPECT_EQ(figure_after(label), figure) << label;
  EXPECT_NE(text.find("Paracip"), std::string::npos) << text;
}

TEST_F(CreditNoteLinesWindowTest, AMissingMasterStopsTheRefreshWhereItIsMissing) {
  {
    core::MessageRecorder messages;
    CreditNoteWindow w(conn(), Trade::Own);
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_EQ(at<QComboBox>(w, "combo_debit")->count(), 1);
    EXPECT_EQ(at<QComboBox>(w, "combo_rak")->count(), 2);
  }
  // Each master taken away in turn (the one before given back): the lists
  // before it are filled, those from it on stay empty. The refresh once
  // went on without income or expense accounts, and a note could be entered
  // whose panel offered no account at all.
  struct Case {
    const char* change;
    const char* text;
    std::map<std::string, int> counts;
  };
  const std::vector<Case> cases = {
      {"delete from rak",
       "NO RACK IDS FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.",
       {{"combo_accounts", 3}, {"combo_debit", 1}, {"combo_man", 2}, {"combo_srep", 3}, {"combo_rak", 0}}},
      {"insert into rak (code, name) values (3, 'R3'); delete from ledger_acts where code = 301",
       "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.",
       {{"combo_accounts", 3}, {"combo_debit", 0}, {"combo_credit", 0}, {"combo_man", 0}, {"combo_srep", 0},
        {"combo_rak", 0}}},
      {"delete from ledger_acts where code in (501, 502, 503)",
       "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.",
       {{"combo_accounts", 0}, {"combo_debit", 0}, {"combo_man", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    exec(c.change);
    core::MessageRecorder messages;
    CreditNoteWindow w(conn(), Trade::Own);
    ASSERT_NE(messages.last(), nullptr);
    EXPECT_EQ(messages.last()->title, "Pelm : MISSING DATA INFORMATION");
    EXPECT_EQ(messages.last()->text, c.text);
    for (const auto& [list, count] : c.counts) EXPECT_EQ(at<QComboBox>(w, list.c_str())->count(), count) << list;
  }
}

}  // namespace
}  // namespace pelm::credit_notes
