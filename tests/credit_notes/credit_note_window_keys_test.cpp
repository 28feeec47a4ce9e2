// The credit-note windows' keys, captions and focus details: F8 into the
// grid on the last line (the first when the last is out of view) and back,
// Delete in the grid, which fields keep Enter, F8 and F12 to themselves in
// each window, Escape's order, F11 without meaning, the caption clicks, the
// agent window's fields that keep their colour, the own window fitted to the
// screen, the customer's salesman taken into the note, and the customer's
// details shown beside the customer list.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "credit_notes/credit_note_window.h"
#include "credit_note_window_fixture.h"

namespace pelm::credit_notes {
namespace {

class CreditNoteKeysTest : public CreditNoteWindowFixture {
 protected:
  // Presses `key` in the field `name` (its focus first).
  static void press(QWidget& w, const char* name, Qt::Key key) {
    auto* field = w.findChild<QWidget*>(name);
    ASSERT_NE(field, nullptr) << name;
    field->setFocus();
    QTest::keyClick(field, key);
  }
};

// Enter from the L.R. date stopped at PRE NOTES, and the next Enter pressed
// it and went into the list of saved notes, where a third reopened one;
// Enter from SCHEME stopped in the rack list.
TEST_F(CreditNoteKeysTest, EnterGoesFromTheHeadToTheLineAndFromTheLineToAdd) {
  for (const Trade trade : {Trade::Own, Trade::Agent}) {
    SCOPED_TRACE(trade == Trade::Own ? "own" : "agent");
    CreditNoteWindow w(conn(), trade);
    show(w);
    choose_customer(w);
    const struct {
      const char* from;
      const char* to;
    } steps[] = {{"tex_lrdate", "txt_product"}, {"txt_scheme", "cmd_add"}, {"cmd_modify", "combo_man"}};
    for (const auto& s : steps) {
      auto* from = w.findChild<QWidget*>(s.from);
      ASSERT_NE(from, nullptr) << s.from;
      from->setFocus();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(focused(), s.to) << "after " << s.from;
    }
    for (const char* name : {"Combo_bills", "combo_rak", "txt_mrp", "g1"})
      EXPECT_FALSE(w.findChild<QWidget*>(name)->focusPolicy() & Qt::TabFocus) << name;
  }
}

TEST_F(CreditNoteKeysTest, F8TakesTheLastLineOrTheFirstWhenTheLastIsOutOfViewAndTheGridGivesItBack) {
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  auto* g1 = at<QTableWidget>(w, "g1");
  press(w, "txt_batch", Qt::Key_F8);
  EXPECT_EQ(focused(), "txt_batch");  // an empty grid: nothing
  choose_customer(w);
  for (const char* qty : {"1", "2", "3", "4", "5", "6"}) add_line(w, qty);
  ASSERT_EQ(g1->rowCount(), 6) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  // A grid of about two rows, scrolled to the top: the last line is out of view.
  g1->setFixedHeight(g1->horizontalHeader()->height() + 2 * g1->rowHeight(0) + 4);
  QApplication::processEvents();
  g1->scrollToTop();
  press(w, "txt_batch", Qt::Key_F8);
  EXPECT_EQ(focused(), "g1");
  EXPECT_EQ(g1->currentRow(), 0);
  EXPECT_EQ(g1->currentColumn(), 0);
  EXPECT_TRUE(g1->selectionModel()->isRowSelected(0, {}));
  // In the grid F8 goes back to the product box; with the last line in view
  // F8 takes it.
  QTest::keyClick(g1, Qt::Key_F8);
  EXPECT_EQ(focused(), "txt_product");
  g1->scrollToBottom();
  QApplication::processEvents();
  press(w, "txt_p_qty", Qt::Key_F8);
  EXPECT_EQ(g1->currentRow(), 5);
  EXPECT_TRUE(g1->selectionModel()->isRowSelected(5, {}));
  // The product box's own F8 does the same; Delete in the grid deletes the line.
  g1->scrollToTop();
  press(w, "txt_product", Qt::Key_F8);
  EXPECT_EQ(focused(), "g1");
  EXPECT_EQ(g1->currentRow(), 0);
  const long lot = g1->item(0, kInvCode)->text().toLong();
  QTest::keyClick(g1, Qt::Key_Delete);
  EXPECT_EQ(g1->rowCount(), 5);
  EXPECT_EQ(value_of<long>("select count(*) from inventory where code = $1", lot), 0);
}

// Enter moves on as Tab only where the window sees the keys: never from the
// product box's neighbours that keep them (own window: rack, salesman and
// maker lists); the agent window's lists let them through.
TEST_F(CreditNoteKeysTest, TheFieldsThatKeepTheKeysToThemselvesInEachWindow) {
  struct Case {
    Trade trade;
    const char* field;
    bool window_keys;
  };
  const Case cases[] = {
      {Trade::Own, "combo_rak", false},   {Trade::Own, "combo_srep", false}, {Trade::Own, "combo_man", false},
      {Trade::Own, "combo_mrp", true},    {Trade::Own, "txt_batch", true},   {Trade::Agent, "combo_rak", true},
      {Trade::Agent, "combo_srep", true}, {Trade::Agent, "combo_man", true}, {Trade::Agent, "txt_batch", true},
  };
  for (const auto& c : cases) {
    CreditNoteWindow w(conn(), c.trade);
    show(w);
    choose_customer(w);
    const std::string what = std::string(c.trade == Trade::Own ? "own " : "agent ") + c.field;
    press(w, c.field, Qt::Key_Return);
    EXPECT_EQ(focused() != c.field, c.window_keys) << what;
    // F12 presses PRINT(F12) only where the window sees the keys.
    QSignalSpy printed(at<QPushButton>(w, "cmd_print1"), &QPushButton::clicked);
    press(w, c.field, Qt::Key_F12);
    EXPECT_EQ(printed.count() == 1, c.window_keys) << what;
  }
}

TEST_F(CreditNoteKeysTest, EscapeHidesThePickListThenTheHistoryAndNeverClosesF11MeansNothing) {
  for (Trade trade : {Trade::Own, Trade::Agent}) {
    CreditNoteWindow w(conn(), trade);
    show(w);
    auto* g = at<QTableWidget>(w, "g");
    auto* g3 = at<QTableWidget>(w, "g3");
    g->show();
    g3->show();
    press(w, "txt_batch", Qt::Key_Escape);
    EXPECT_FALSE(g->isVisible());
    EXPECT_TRUE(g3->isVisible());
    press(w, "txt_batch", Qt::Key_Escape);
    EXPECT_FALSE(g3->isVisible());
    press(w, "txt_batch", Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    core::MessageRecorder messages;
    press(w, "tex", Qt::Key_F11);
    EXPECT_EQ(focused(), "tex");
    EXPECT_TRUE(messages.seen.empty());
  }
}

TEST_F(CreditNoteKeysTest, ACaptionClickEnablesItsBoxAndPutsTheFocusInIt) {
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  auto* product = at<QLineEdit>(w, "txt_product");
  ASSERT_FALSE(product->isEnabled());  // no customer yet
  QTest::mouseClick(at<QLabel>(w, "Label24"), Qt::LeftButton);
  EXPECT_TRUE(product->isEnabled());
  EXPECT_EQ(focused(), "txt_product");
  QTest::mouseClick(at<QLabel>(w, "Label25"), Qt::LeftButton);
  EXPECT_EQ(focused(), "combo_man");
  at<QComboBox>(w, "combo_accounts")->setEnabled(false);
  QTest::mouseClick(at<QLabel>(w, "Label26"), Qt::LeftButton);
  EXPECT_TRUE(at<QComboBox>(w, "combo_accounts")->isEnabled());
  EXPECT_EQ(focused(), "combo_accounts");
}

TEST_F(CreditNoteKeysTest, TheAgentWindowsLorryBoxAndTypeListsKeepTheirColour) {
  const QColor grey(0xE0, 0xE0, 0xE0);
  for (Trade trade : {Trade::Own, Trade::Agent}) {
    CreditNoteWindow w(conn(), trade);
    show(w);
    // The agent window's frames in their own green, the own window's as the window.
    for (const char* frame : {"Frame1", "Frame2"})
      EXPECT_EQ(at<QWidget>(w, frame)->palette().color(QPalette::Window),
                trade == Trade::Agent ? QColor(0x3A, 0xA5, 0x9D) : w.palette().color(QPalette::Window))
          << frame;
    auto* lrno = at<QLineEdit>(w, "txt_lrno");
    auto* types = at<QComboBox>(w, "combo_inv_type");
    lrno->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(lrno->palette().color(QPalette::Base) == core::kFocusColour, trade == Trade::Own);
    types->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(types->palette().color(QPalette::Button) == core::kFocusColour, trade == Trade::Own);
    at<QLineEdit>(w, "txt_batch")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(types->palette().color(QPalette::Button) == grey, trade == Trade::Own);
    EXPECT_EQ(lrno->palette().color(QPalette::Base), QColor(Qt::white));
  }
}

TEST_F(CreditNoteKeysTest, TheOwnWindowIsFittedToTheScreenTheAgentWindowIsNot) {
  CreditNoteWindow own(conn(), Trade::Own);
  CreditNoteWindow agent(conn(), Trade::Agent);
  const double design = QApplication::font().pointSizeF();
  EXPECT_DOUBLE_EQ(agent.font().pointSizeF(), design);
  const double loaded = own.font().pointSizeF();
  own.fit_to_screen(QSize(1030, 770));  // within the margins: as it stands
  EXPECT_DOUBLE_EQ(own.font().pointSizeF(), loaded);
  EXPECT_EQ(own.pos(), QPoint(0, 0));
  own.fit_to_screen(QSize(2048, 1600));
  EXPECT_DOUBLE_EQ(own.font().pointSizeF(), loaded * 2);
  agent.fit_to_screen(QSize(2048, 1600));
  EXPECT_DOUBLE_EQ(agent.font().pointSizeF(), design);
}

TEST_F(CreditNoteKeysTest, TheOwnWindowTakesTheCustomersSalesman) {
  struct Case {
    Trade trade;
    int customer;
    int before;  // salesman chosen before, -1 none
    int after;
    int after_refresh;  // "Refresh Lists" with another salesman chosen
  };
  const Case cases[] = {
      {Trade::Own, 501, 5, 2, 2},       // the customer's salesman
      {Trade::Own, 502, 5, -1, -1},     // none: the choice cleared
      {Trade::Own, 503, 5, 5, -1},      // one the list lacks: left as it was, until a refresh
      {Trade::Agent, 501, 5, 5, -1},    // the agent window leaves it alone
      {Trade::Agent, 502, -1, -1, -1},
  };
  for (const auto& c : cases) {
    CreditNoteWindow w(conn(), c.trade);
    show(w);
    auto* srep = at<QComboBox>(w, "combo_srep");
    srep->setCurrentIndex(c.before < 0 ? -1 : srep->findData(c.before));
    choose_customer(w, c.customer);
    const auto chosen = [srep] { return srep->currentIndex() < 0 ? -1 : srep->currentData().toInt(); };
    EXPECT_EQ(chosen(), c.after) << (c.trade == Trade::Own ? "own " : "agent ") << c.customer;
    srep->setCurrentIndex(srep->findData(5));
    at<QPushButton>(w, "Command9")->click();
    EXPECT_EQ(chosen(), c.after_refresh) << (c.trade == Trade::Own ? "own " : "agent ") << c.customer << " refreshed";
    EXPECT_EQ(at<QComboBox>(w, "combo_accounts")->currentData().toInt(), c.customer);
  }
}

TEST_F(CreditNoteKeysTest, ChoosingACustomerShowsItsDetailsBesideTheListUntilTheListIsLeft) {
  exec("insert into city (code, name) values (40, 'kochi')");
  exec("update ledger_acts set addr1 = 'main road', addr2 = 'near park', ph = '0484 22', contact = 'jose', "
       "disc = 5, stop_billing = 1, credit_lmt_amt = 5000, opbal = 1234.5, city = 40 where code = 501");
  exec("update ledger_acts set addr1 = 'a', addr2 = 'b', ph = '1', contact = 'c', opbal = 0, city = 40 "
       "where code = 502");
  exec("update ledger_acts set addr1 = 'x', addr2 = 'y', ph = '2', contact = 'd', opbal = -1234.5, "
       "stop_billing = 2, city = 99 where code = 503");
  struct Case {
    Trade trade;
    int customer;
    QStringList lines;
  };
  const Case cases[] = {
      {Trade::Own, 501,
       {"MAIN ROAD", "NEAR PARK", "Phone No : 0484 22", "Contact Name : JOSE", "Discount : 5.00",
        "WARNING : BILLING STOPPED", "Credit Limit : 5000.00 Closing Balance = Dr: 1234.50", "City : KOCHI"}},
      {Trade::Own, 502,
       {"A", "B", "Phone No : 1", "Contact Name : C", "Discount : 0.00",
        "Credit Limit : 0.00 Closing Balance = Cr: 0.00", "City : KOCHI"}},
      // No billing stop but 1; a city the file does not have.
      {Trade::Agent, 503,
       {"X", "Y", "Phone No : 2", "Contact Name : D", "Discount : 0.00",
        "Credit Limit : 0.00 Closing Balance = Cr: -1234.50", "City : "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.customer);
    CreditNoteWindow w(conn(), c.trade);
    show(w);
    w.resize(1024, 768);
    QApplication::processEvents();
    auto* g = at<QTableWidget>(w, "g");
    auto* accounts = at<QComboBox>(w, "combo_accounts");
    accounts->setFocus();
    choose_customer(w, c.customer);
    ASSERT_TRUE(g->isVisible());
    if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
      w.grab().save(dir + QString("/credit_note_customer_%1.png").arg(c.customer));
    EXPECT_EQ(g->columnCount(), 1);
    EXPECT_FALSE(g->horizontalHeader()->isVisible());
    EXPECT_FALSE(g->showGrid());
    QStringList shown;
    for (int r = 0; r < g->rowCount(); ++r) shown << g->item(r, 0)->text();
    EXPECT_EQ(shown, c.lines);
    // Beside the list, in front of the window.
    EXPECT_EQ(g->x(), accounts->mapTo(&w, QPoint(accounts->width(), 0)).x());
    EXPECT_EQ(w.children().last(), g);

    // Escape hides it, and so does leaving the list; the product list after
    // it is a pick list again.
    QTest::keyClick(accounts, Qt::Key_Escape);
    EXPECT_FALSE(g->isVisible());
    choose_customer(w, c.customer);
    ASSERT_TRUE(g->isVisible());
    at<QLineEdit>(w, "txt_product")->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(g->isVisible());
    type(w, "txt_product", "PAR");
    ASSERT_TRUE(g->isVisible());
    EXPECT_EQ(g->columnCount(), 8);
    EXPECT_TRUE(g->horizontalHeader()->isVisible());
    EXPECT_EQ(g->item(0, 0)->text(), "PARACIP");
  }
}

TEST_F(CreditNoteKeysTest, ACustomerWhoseAccountIsGoneShowsNoDetailsAndKeepsTheSalesman) {
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  auto* srep = at<QComboBox>(w, "combo_srep");
  srep->setCurrentIndex(srep->findData(5));
  at<QLabel>(w, "lbl_msg")->setText("AN EARLIER MESSAGE");
  exec("delete from ledger_acts where code = 502");  // after the list was read
  core::MessageRecorder messages;
  choose_customer(w, 502);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "ERROR READING ACCOUNT DETAILS.");
  EXPECT_EQ(messages.last()->title, "Pelm : MISSING DATA INFORMATION");
  EXPECT_FALSE(at<QTableWidget>(w, "g")->isVisible());
  EXPECT_EQ(srep->currentData().toInt(), 5);
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "");
}

TEST_F(CreditNoteKeysTest, ARefreshReadsTheChosenCustomerAgainWithoutShowingTheDetails) {
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  choose_customer(w, 501);
  auto* g = at<QTableWidget>(w, "g");
  ASSERT_TRUE(g->isVisible());
  at<QPushButton>(w, "Command9")->click();
  EXPECT_FALSE(g->isVisible());
  EXPECT_EQ(at<QComboBox>(w, "combo_accounts")->currentData().toInt(), 501);
  EXPECT_EQ(at<QComboBox>(w, "combo_srep")->currentData().toInt(), 2);
}

}  // namespace
}  // namespace pelm::credit_notes
