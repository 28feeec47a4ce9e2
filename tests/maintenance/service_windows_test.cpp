// The service tools window and the service-call and enquiry windows, found
// by their names: the access code unlocks the tools exactly as typed, a
// repair lists and mends (asking first where the tool asks), the maker's
// discount is read whole before it is applied, the free statement shows
// the server's error; the rate repair asks for the password of an older
// file the user's own does not open; the
// register's required cells take the focus and a save stores one row and
// empties the entry.
#include "support/screen_1024x768.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/settings/users.h"
#include "core/shared/date_box.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "maintenance/ser_calls_window.h"
#include "maintenance/service_stock.h"
#include "maintenance/service_window.h"
#include "support/window_test.h"

namespace pelm::maintenance {
namespace {

// Fixture for the tools window. The tests work it through its child widgets, looked up by object
// name, and read the outcome back from the data file with SQL. Renaming a widget therefore breaks
// a test even where the behaviour is unchanged.
class ServiceWindowTest : public test::WindowTest {
 protected:
  // Call this before the window is built. With no row in manufactures the constructor itself
  // raises a message, and acme_chosen finds no ACME to select.
  void a_maker() { exec("insert into manufactures (man_code, man_name) values (1, 'ACME')"); }
  // Goes through the text box and a click on Command1 instead of calling the window, so the
  // button's wiring is tested too. setText passes the text on unchanged, with its case and its
  // spaces.
  void type_code(ServiceWindow& w, const QString& code) {
    auto* box = child<QLineEdit>(w, "Text1");
    box->setText(code);
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  }
};

TEST_F(ServiceWindowTest, TheCodeUnlocksTheToolsOnlyAsTyped) {
  // Inserted out of order and in small letters. The list must still give ACME first, in capitals,
  // and code 3 second, so a list in insertion order fails here.
  exec("insert into manufactures (man_code, man_name) values (3, 'zeta labs'), (2, 'Acme')");
  ServiceWindow w(conn(), {});
  show(w);
  EXPECT_EQ(w.windowTitle(), "SERVICE TOOLS");
  auto* makers = child<QComboBox>(w, "combo_man");
  ASSERT_EQ(makers->count(), 2);
  EXPECT_EQ(makers->itemText(0), "ACME");
  EXPECT_EQ(makers->itemData(1).toInt(), 3);
  EXPECT_EQ(child<QLineEdit>(w, "Text1")->echoMode(), QLineEdit::Password);
  for (const char* name : {"Command2", "Command13", "Command26", "Command27", "Command32", "Command33"})
    EXPECT_FALSE(child<QPushButton>(w, name)->isEnabled()) << name;
  // Command31 is outside the lock: it is enabled before a code has been typed.
  EXPECT_TRUE(child<QPushButton>(w, "Command31")->isEnabled());

  // The near misses differ from the code only in case, by a trailing space and by a leading space,
  // so a comparison that trims or ignores case fails. The empty text covers a click with nothing
  // typed.
  for (const char* wrong : {"POBELUX", "pobelux ", " pobelux", ""}) {
    type_code(w, wrong);
    EXPECT_FALSE(child<QPushButton>(w, "Command2")->isEnabled()) << wrong;
  }
  type_code(w, "pobelux");
  EXPECT_TRUE(w.unlocked());
  for (const char* name : {"Command2", "Command4", "Command13", "Command26", "Command30", "Command32", "Command33"})
    EXPECT_TRUE(child<QPushButton>(w, name)->isEnabled()) << name;
  type_code(w, "wrong");
  EXPECT_TRUE(child<QPushButton>(w, "Command2")->isEnabled()) << "a wrong code after the right one locks nothing";
  snapshot(w, "service");

  // The serial number is followed directly by the hour and the minute, two digits each: 77 at 9:05
  // gives 77, 09, 05. A negative serial keeps its sign in front, as the next line shows.
  EXPECT_EQ(ServiceWindow::volume_line(77, QTime(9, 5)), "VOLUME SERIAL NUMBER :  770905");
  EXPECT_EQ(ServiceWindow::volume_line(-77, QTime(23, 59)), "VOLUME SERIAL NUMBER :  -772359");
}

TEST_F(ServiceWindowTest, StockVariationsAreListedAndRepairedInOneClick) {
  exec("insert into inventory (code, mcode, p_sqty, p_fqty) values (1, 7, 10, 0)");
  exec("insert into bills (code, invt_ref, sqty, rate) values (1, 1, 4, 10)");
  // The user triggers are switched off for one update, so that a stored quantity of 9 can stand
  // against a batch of 10 with 4 billed, where 6 is right. They are switched on again before the
  // window opens, so the repair runs under the file's ordinary rules.
  exec("alter table inventory disable trigger user");
  exec("update inventory set a_sqty = 9 where code = 1");
  exec("alter table inventory enable trigger user");
  a_maker();
  ServiceWindow w(conn(), {});
  show(w);
  type_code(w, "pobelux");

  {
    // The recorder answers No, so a repair that waited for a Yes would leave the quantity at 9 and
    // the last check of this part would fail.
    core::MessageRecorder no(core::Answer::No);
    QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
    ASSERT_EQ(no.seen.size(), 3u);  // the two counts and what was repaired: no question
    EXPECT_EQ(no.seen[0].text, "1");
    EXPECT_EQ(no.seen[1].text, "0");
    EXPECT_EQ(no.seen[2].text, "1 BATCHES CORRECTED.");
    for (const auto& m : no.seen) EXPECT_EQ(m.buttons, core::Buttons::Ok);
  }
  auto* grid = child<QTableWidget>(w, "g1");
  // Row 0 is the line saying the converted quantities agree, and row 1 is the faulty batch. Column
  // 5 must still read 9 while the table already holds 6, so the grid has to show what was read
  // before the repair.
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(0, 7)->text(), "NO Variation were found in converted qty.");
  EXPECT_EQ(grid->item(1, 0)->text(), "1");
  EXPECT_EQ(grid->item(1, 5)->text(), "9") << "listed as it was before the repair";
  EXPECT_EQ(grid->item(1, 7)->text(), "Variation in billed S. qty.");
  EXPECT_EQ(value<int>("select a_sqty from inventory where code = 1"), 6);

  // A second click finds nothing left to repair.
  core::MessageRecorder again;
  QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
  // Two messages now instead of three: the counts are said each time, the line on corrected
  // batches only when there was something to correct.
  ASSERT_EQ(again.seen.size(), 2u);
  EXPECT_EQ(again.seen[0].text, "0");
  EXPECT_EQ(value<int>("select a_sqty from inventory where code = 1"), 6);
  snapshot(w, "service_stock");
}

TEST_F(ServiceWindowTest, TheBooksCheckListsWhereTheBooksDisagreeAndChangesNothing) {
  a_maker();
  ServiceWindow w(conn(), {});
  show(w);
  type_code(w, "pobelux");
  auto* grid = child<QTableWidget>(w, "g1");
  {
    core::MessageRecorder messages;
    QTest::mouseClick(child<QPushButton>(w, "cmd_books"), Qt::LeftButton);
    // On books that agree the message is the only sign, because the grid stays empty. With
    // findings it is the other way round: rows in the grid and no message.
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, "THE BOOKS AGREE.");
    EXPECT_EQ(grid->rowCount(), 0);
  }
  // A balance moved past its day book, behind the rules' back.
  exec("alter table ledger_acts disable trigger user");
  // Moves one closing balance by 50 with no day book entry to account for it, which is the
  // disagreement the check has to find.
  exec("update ledger_acts set clos_bal = clos_bal + 50 where code = 1");
  exec("alter table ledger_acts enable trigger user");
  // All balances go into one string as code:balance pairs in code order. Comparing it after the
  // check shows a change to any account, not just to the one moved above.
  const auto balances = value<std::string>("select string_agg(code || ':' || clos_bal, ' ' order by code) from ledger_acts");
  core::MessageRecorder messages;
  QTest::mouseClick(child<QPushButton>(w, "cmd_books"), Qt::LeftButton);
  EXPECT_TRUE(messages.seen.empty()) << "findings are listed, no question asked";
  // At least one row is asked for, not an exact number. Only the kind of the first finding is
  // fixed by this test.
  ASSERT_GE(grid->rowCount(), 1);
  EXPECT_EQ(grid->item(0, 0)->text(), "BalanceOffDayBook");
  EXPECT_FALSE(grid->item(0, 1)->text().isEmpty());
  EXPECT_EQ(value<std::string>("select string_agg(code || ':' || clos_bal, ' ' order by code) from ledger_acts"),
            balances)
      << "the check repairs nothing";
}

// On a 1024x768 screen the books' findings ran past the grid's right edge,
// their ends out of sight. Each stands whole inside the grid: the words
// column ends at its edge and a long finding wraps in a row as high as it.
TEST_F(ServiceWindowTest, TheBooksFindingsStandWholeInsideTheGrid) {
  a_maker();
  // A party of a long name whose openings in both books have no open items.
  exec("insert into ledger_acts (code, name, type, opbal, un_opbal) values "
       "(501, 'SRI LAKSHMI NARASIMHA MEDICAL AND SURGICAL AGENCY', 24, 1234567.89, 7654321.09)");
  ServiceWindow w(conn(), {});
  show(w);
  type_code(w, "pobelux");
  core::MessageRecorder messages;
  QTest::mouseClick(child<QPushButton>(w, "cmd_books"), Qt::LeftButton);
  // Lets pending layout and resize events run first; geometry read straight after the click could
  // still be that of the old contents.
  QApplication::processEvents();
  auto* grid = child<QTableWidget>(w, "g1");
  ASSERT_GE(grid->rowCount(), 2);
  // A grid that fits its window proves little if the window itself hangs over the screen's edge,
  // so this is settled first. The rectangle is the window without its frame.
  ASSERT_TRUE(QRect(QPoint(0, 0), w.screen()->size()).contains(QRect(w.mapToGlobal(QPoint(0, 0)), w.size())));
  // Run once for each window width, so it measures everything afresh and keeps nothing between the
  // calls.
  auto stand_whole = [&] {
    QApplication::processEvents();
    // A scroll bar whose maximum is 0 has nowhere to go, which means the columns together fit the
    // viewport.
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the findings scroll sideways";
    // The words of a finding stand in the last column.
    const int words = grid->columnCount() - 1;
    for (int r = 0; r < grid->rowCount(); ++r) {
      const QString text = grid->item(r, words)->text();
      SCOPED_TRACE(text.toStdString());
      // visualRect answers in viewport coordinates, so it can be compared directly with the
      // viewport's width below.
      const QRect cell = grid->visualRect(grid->model()->index(r, words));
      EXPECT_LE(cell.right(), grid->viewport()->width()) << "past the grid's right edge";
      // Its words wrapped within the cell (less the cell's margins) fit its height.
      const QRect needed =
          grid->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 6, 10000), Qt::TextWordWrap, text);
      // A single word too long to wrap makes the bounding rectangle wider than the width it was
      // given, so the width is checked as well as the height. The height of 10000 in the
      // measurement leaves the text free to grow downwards: a cell 300 wide is measured at 294 and
      // as tall as the wrapped text needs.
      EXPECT_LE(needed.width(), cell.width());
      EXPECT_LE(needed.height(), cell.height());
    }
  };
  stand_whole();
  snapshot(w, "service_books");
  // The window made narrower: the rows wrap again.
  const int wide = grid->viewport()->width();
  w.resize(700, w.height());
  QApplication::processEvents();
  // Guards the second round. If a minimum size kept the grid as wide as before, stand_whole would
  // repeat the first measurement and say nothing about wrapping again.
  ASSERT_LT(grid->viewport()->width(), wide);
  stand_whole();
}

TEST_F(ServiceWindowTest, StockVariationsOfAFileWithoutBatchesSaySo) {
  a_maker();
  ServiceWindow w(conn(), {});
  show(w);
  type_code(w, "pobelux");
  core::MessageRecorder messages;
  QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
  // One message takes the place of the two counts, and the grid stays empty: without batches the
  // tool stops before it lists anything.
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "NO RECORD FOUND IN INVENTORY.");
  EXPECT_EQ(messages.seen[0].title, "Pelm : INFORMATION");
  EXPECT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 0);
}

TEST_F(ServiceWindowTest, TheFreeStatementAsksAndShowsTheServersError) {
  exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO', 24)");
  a_maker();
  ServiceWindow w(conn(), {});
  show(w);
  type_code(w, "pobelux");
  // Account 501 was inserted without an opening balance, which reads back as 0.00. Refusing must
  // leave that value and accepting must turn it into 7.00, so the two runs cannot be confused.
  child<QLineEdit>(w, "Text3")->setText("update ledger_acts set opbal = 7 where code = 501");
  {
    core::MessageRecorder no(core::Answer::No);
    QTest::mouseClick(child<QPushButton>(w, "Command26"), Qt::LeftButton);
    ASSERT_EQ(no.seen.size(), 1u);
  }
  EXPECT_EQ(value<std::string>("select opbal::text from ledger_acts where code = 501"), "0.00");
  core::MessageRecorder yes(core::Answer::Yes);
  QTest::mouseClick(child<QPushButton>(w, "Command26"), Qt::LeftButton);
  // This recorder also serves the failing statement below, so last() is used each time to look at
  // the newest message only.
  EXPECT_EQ(yes.last()->text, "EXECUTED");
  EXPECT_EQ(value<std::string>("select opbal::text from ledger_acts where code = 501"), "7.00");

  // The server itself refuses this one, because the column does not exist. The message text stays
  // a bare ERROR and the server's own words go into the details, which is where the column's name
  // is looked for.
  child<QLineEdit>(w, "Text3")->setText("update ledger_acts set no_such_column = 1");
  QTest::mouseClick(child<QPushButton>(w, "Command26"), Qt::LeftButton);
  EXPECT_EQ(yes.last()->text, "ERROR");
  EXPECT_TRUE(yes.last()->details.contains("no_such_column")) << yes.last()->details.toStdString();
}

TEST_F(ServiceWindowTest, AFileWithoutManufacturersSaysSoAndStillOpens) {
  core::MessageRecorder messages;
  // The recorder has to exist before this line, because the message is raised while the window is
  // being constructed. It is never shown here, and the empty list of makers must not stop it from
  // being built.
  ServiceWindow w(conn(), {});
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->title, "Pelm : MISSING DATA INFORMATION");
  EXPECT_EQ(messages.last()->text, "NO MANUFACTURERS FOUND. UNABLE TO INITIALISE INVOICE.");
  EXPECT_EQ(child<QComboBox>(w, "combo_man")->count(), 0);
}

// Every tool that repairs follows one order: on a file with nothing to
// repair it lists, says its closing word and asks nothing; on a broken file
// it lists in g1 and asks, No changes nothing, Yes repairs in one go and
// says its closing word (if it has one).
struct ToolCase {
  // Object name of the tool's button. It also names the generated test, so it must differ between
  // the cases and hold only characters allowed in a test name.
  const char* button;
  std::vector<std::string> broken;  // statements that break the file
  // A query for one value, compared with `before` and `after` as text. The digits count: 0.000 and
  // 0 are different answers.
  const char* watched;              // a value the repair changes
  const char* before;
  const char* after;
  // Rows expected after the repairing click.
  int listed;                       // rows in g1; -1: the tool lists nothing there
  const char* done;                 // said after the repair; nullptr: nothing
  const char* clean;                // said on a file without the fault; nullptr: nothing
  // Runs once, after unlocking and before the first click, when the file holds the maker but none
  // of the `broken` statements. It may therefore rely on ACME and on nothing else the case adds.
  void (*prepare)(ServiceWindow&);  // choices in the window before the click
  bool asks = true;                 // false: the click repairs without a question
};

// A free function, so that it fits the plain function pointer in ToolCase. The 12.5% typed here is
// where the 12.500 expected of Command22 comes from.
void acme_chosen(ServiceWindow& w) {
  auto* makers = w.findChild<QComboBox*>("combo_man");
  makers->setCurrentIndex(makers->findText("ACME"));
  w.findChild<QLineEdit*>("Text2")->setText("12.5%");
}

// One product of maker 1 and one batch of it. The maker is not inserted here, so a_maker has to
// run first. The doubled quote is SQL's way of writing 10's; the case for Command23 expects it
// listed as a packing with a backquote instead.
const std::vector<std::string> kAcmeStock{
    "insert into medicines (mcode, mname, packing, manufacturer) values (7, 'P7', '10''s', 1)",
    "insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, p_rate, mrp, mrp_in, tax_rate, stk_status) "
    "values (1, 7, 2, 20, 5, 'B1', 80, 100, 105, 5, 7)"};

// The extra statements go after the stock rows because they refer to batch 1, which must exist by
// then. The shared list is copied, so one case cannot change another's.
std::vector<std::string> with_stock(std::vector<std::string> more) {
  std::vector<std::string> all = kAcmeStock;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// GoogleTest finds this by argument type when it prints a parameter, so it must stay in ToolCase's
// namespace. Without it a failure shows the struct as raw bytes.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.button; }

// Joins the window fixture with the parameter interface, so that one test body can use a_maker and
// type_code and still read its ToolCase.
class ServiceToolOrder : public ServiceWindowTest, public ::testing::WithParamInterface<ToolCase> {
 protected:
  std::string watched() { return value<std::string>(GetParam().watched); }
  int listed(ServiceWindow& w) { return child<QTableWidget>(w, "g1")->rowCount(); }
};

TEST_P(ServiceToolOrder, ListsThenRepairsAfterYesWhereItAsks) {
  const ToolCase& c = GetParam();
  a_maker();
  ServiceWindow w(conn(), {});
  show(w);
  type_code(w, "pobelux");
  if (c.prepare) c.prepare(w);
  // This pass comes before the fault is planted. A case without a closing word for an unbroken
  // file skips it, so such a tool is first clicked on the broken file.
  if (c.clean) {
    core::MessageRecorder clean(core::Answer::Yes);
    QTest::mouseClick(child<QPushButton>(w, c.button), Qt::LeftButton);
    ASSERT_NE(clean.last(), nullptr);
    EXPECT_EQ(clean.last()->text, c.clean);
    for (const auto& m : clean.seen) EXPECT_NE(m.buttons, core::Buttons::YesNo) << "asked on a clean file";
  }

  for (const auto& sql : c.broken) exec(sql);
  // Shows that the planted fault took hold. Otherwise a repair that did nothing could not be told
  // from a fault that was never there.
  ASSERT_EQ(watched(), c.before);
  // A tool that repairs without asking skips this pass, because its first click would already mend
  // the file and leave nothing for the pass below.
  if (c.asks) {
    core::MessageRecorder no(core::Answer::No);
    QTest::mouseClick(child<QPushButton>(w, c.button), Qt::LeftButton);
    ASSERT_NE(no.last(), nullptr);
    EXPECT_EQ(no.last()->buttons, core::Buttons::YesNo) << no.last()->text.toStdString();
    EXPECT_EQ(watched(), c.before) << "No changes nothing";
  }

  core::MessageRecorder yes(core::Answer::Yes);
  QTest::mouseClick(child<QPushButton>(w, c.button), Qt::LeftButton);
  EXPECT_EQ(watched(), c.after);
  // A value of -1 does not switch the check off: the grid must then be empty.
  if (c.listed >= 0) EXPECT_EQ(listed(w), c.listed);
  else EXPECT_EQ(listed(w), 0) << "this tool lists nothing in g1";
  if (!c.asks)
    for (const auto& m : yes.seen) EXPECT_NE(m.buttons, core::Buttons::YesNo) << m.text.toStdString();
  ASSERT_NE(yes.last(), nullptr);
  // With no closing word the last message must still be the question. A case with `asks` false
  // therefore needs a `done` text, since the loop above forbids it any question.
  if (c.done) EXPECT_EQ(yes.last()->text, c.done);
  else EXPECT_EQ(yes.last()->buttons, core::Buttons::YesNo) << "nothing said after the question";
}

// The expected values follow from the planted rows. Command9 finds 4 too few in a batch of 20 and
// raises the 20 to 24. Command10 gives the bill its batch's status, 7 in place of 1. Command18
// takes the 10 in the day book's adj1 as adj_no of item 60. Command3 deletes the one open item
// that has no day book entry. Command20 puts back the six accounts 28 to 33. Command15 brings the
// opening balance of 300 to 0.
INSTANTIATE_TEST_SUITE_P(
    Tools, ServiceToolOrder,
    ::testing::Values(
        ToolCase{"Command8", with_stock({"insert into bills (code, invt_ref, sqty, fqty, rate, op, unsaved, modify, "
                                         "instance) values (1, 1, 1, 0, 100, 1, 0, 5, 1)"}),
                 "select modify::text from bills where code = 1", "5", "0", -1, "OVER", nullptr, nullptr, false},
        ToolCase{"Command9",
                 with_stock({"alter table inventory drop constraint inventory_a_sqty_check",
                             "alter table inventory disable trigger user", "update inventory set a_sqty = -4",
                             "alter table inventory enable trigger user"}),
                 "select p_sqty::text from inventory where code = 1", "20", "24", 1, "OVER", "OVER", nullptr, false},
        ToolCase{"Command10",
                 with_stock({"insert into bills (code, invt_ref, sqty, fqty, rate, op, instance) "
                             "values (1, 1, 1, 0, 100, 4, 1)",
                             "update bills set stk_status = 1"}),
                 "select stk_status::text from bills where code = 1", "1", "7", 1, "END", "END", nullptr, false},
        // A second maker, so that the list read again after the deletion is not empty.
        ToolCase{"Command13", with_stock({"insert into manufactures (man_code, man_name) values (2, 'BETA')"}),
                 "select count(*)::text from manufactures where man_code = 1", "1", "0", 1,
                 nullptr, nullptr, acme_chosen},
        ToolCase{"Command23", kAcmeStock, "select coalesce(string_agg(packing, ',' order by code), '') from packing", "",
                 "10`s", 1, "PACKING FILLED", "NO PRODUCTS FOUND.", nullptr, false},
        ToolCase{"Command22", kAcmeStock, "select disc::text from inventory where code = 1", "0.000", "12.500", -1,
                 "DISCOUNT APLLIED", nullptr, acme_chosen, false},
        ToolCase{"Command3",
                 {"insert into ledger_acts (code, name, type) values (501, 'MEDICO', 24)",
                  "insert into outstandings (vno, sl_no, bill_no, party_act, v_type, ori_dr_amt) "
                  "values (10, 1, '7', 501, 'SR', 100)"},
                 "select count(*)::text from outstandings", "1", "0", 1,
                 "EXCESS OF  1 RECORDS  FOUND IN OUTSTANDINGS ( NOT IN DAYBOOK ) WERE DELETED. ",
                 "EXCESS OF  0 RECORDS  FOUND IN OUTSTANDINGS ( NOT IN DAYBOOK ) WERE DELETED. ", nullptr},
        ToolCase{"Command15", {"insert into ledger_acts (code, name, type, opbal) values (502, 'RENT', 29, 300)"},
                 "select opbal::text from ledger_acts where code = 502", "300.00", "0.00", 1, "DONE", "DONE", nullptr},
        ToolCase{"Command18",
                 {"insert into ledger_acts (code, name, type) values (501, 'MEDICO', 24)",
                  "insert into outstandings (vno, sl_no, party_act, v_type, ori_dr_amt) values (10, 1, 501, 'SR', 100)",
                  "insert into outstandings (vno, sl_no, party_act, v_type, ori_cr_amt, adj_no) "
                  "values (60, 1, 501, 'RV', 40, 0)",
                  "insert into daybok (vno, sl_no, recact, payact, amount, v_type, adj1) "
                  "values (60, 1, 1, 501, 40, 'RV', 10)"},
                 "select adj_no::text from outstandings where vno = 60", "0", "10", 1, nullptr, nullptr, nullptr},
        ToolCase{"Command20", {"delete from ledger_acts where code between 28 and 33"},
                 "select count(*)::text from ledger_acts where code between 28 and 33", "0", "6", -1, nullptr,
                 "CAN NOT PROCEED.", nullptr},
        ToolCase{"Command24", {"insert into ledger_acts (code, name, type) values (0, 'ZETA', 24)"},
                 "select count(*)::text from ledger_acts where code = 0 and name <> 'UNDEFINED'", "1", "0", 1, "OVER",
                 "OVER", nullptr}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.button); });

// The maker's discount reads the typed text whole: a text it cannot read
// is refused on its box and changes no batch; a rate it reads is stored.
TEST_F(ServiceWindowTest, TheMakersDiscountIsReadWholeBeforeItIsApplied) {
  a_maker();
  for (const auto& sql : kAcmeStock) exec(sql);
  ServiceWindow w(conn(), {});
  show(w);
  type_code(w, "pobelux");
  acme_chosen(w);
  auto* typed = child<QLineEdit>(w, "Text2");
  // A reader that stopped at the comma would take this as 1 and apply it, so the refusal must come
  // before a batch is touched.
  typed->setText("1,2");
  {
    core::MessageRecorder refused(core::Answer::Yes);
    QTest::mouseClick(child<QPushButton>(w, "Command22"), Qt::LeftButton);
    ASSERT_EQ(refused.seen.size(), 1u);
    EXPECT_EQ(refused.last()->text, kInvalidDiscountText);
    EXPECT_EQ(refused.last()->icon, core::Icon::Critical);
  }
  // The focus goes back to the box with the refused text, ready to be corrected.
  EXPECT_EQ(QApplication::focusWidget(), typed);
  EXPECT_EQ(value<std::string>("select disc::text from inventory where code = 1"), "0.000") << "refused, nothing moved";

  typed->setText("12.5%");
  // Answering No shows that no question stands before the change: if one did, the rate would stay
  // at 0.000. The percent sign is accepted and dropped, so 12.5% is stored as 12.500.
  core::MessageRecorder applied(core::Answer::No);
  QTest::mouseClick(child<QPushButton>(w, "Command22"), Qt::LeftButton);
  ASSERT_EQ(applied.seen.size(), 1u);
  EXPECT_EQ(applied.last()->text, "DISCOUNT APLLIED");
  EXPECT_EQ(value<std::string>("select disc::text from inventory where code = 1"), "12.500");
}

// The rate repair reads an older file as the administrator of the same
// name there, who set another password in it: the window names that file
// and asks for his password of it (the box `file_password`). One given
// wrong is refused, naming the file and him; his password there lets the
// tool read it.
TEST_F(ServiceWindowTest, TheRateRepairAsksForThePasswordOfAnOlderFileHisOwnDoesNotOpen) {
  test::DataFile older;
  {
    auto c = older.connect();
    // Only the older file gets the new password. The same user now opens the two files with
    // different ones, and that is what brings up the password box.
    ASSERT_TRUE(core::settings::change_password(*c, 1, 1, test::kAdminPassword, "older-pw").ok);
  }
  // logon_state() gives a reference, so the assignments below change the state itself and not a
  // copy. The earlier contents are kept in `kept` and put back at the end of the test.
  auto& s = core::logon_state();
  const core::LogOnState kept = s;
  s.server = {.host = test::TestServer::get().socket_dir(), .port = test::TestServer::get().port()};
  s.data_file = QString::fromStdString(file.name());
  s.data_files = {s.data_file, QString::fromStdString(older.name())};
  s.cur_user_id = 1;
  s.cur_user_role = QString::fromStdString(file.admin_role());
  s.cur_user_password = test::kAdminPassword;
  // Takes the place of choosing the file by hand. Two files are known, but only the older one may
  // be offered: the file now open is not a source for its own repair.
  set_old_file_chooser([&older](const QStringList& files) -> std::optional<QString> {
    EXPECT_EQ(files, QStringList{QString::fromStdString(older.name())});
    return files.value(0);
  });
  a_maker();
  ServiceWindow w(conn(), s.data_files);
  show(w);
  type_code(w, "pobelux");
  // The answers in the order they are typed. `asked` is both the index of the next answer and the
  // count of boxes answered so far.
  std::vector<QString> typed = {"not-his-pw", "older-pw"};
  std::size_t asked = 0;
  QTimer box_watch;
  // The password box is modal, so the click that opens it does not return until the box is closed.
  // The timer fires inside the box's own event loop and fills it in from there. The name check
  // leaves other modal windows alone, and the size check stops it reading past the last answer.
  QObject::connect(&box_watch, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box->objectName() != "file_password" || asked >= typed.size()) return;
    auto* password = box->findChild<QLineEdit*>("txt_file_password");
    ASSERT_NE(password, nullptr);
    password->setText(typed[asked++]);
    QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  box_watch.start(20);
  core::MessageRecorder seen(core::Answer::No);
  QTest::mouseClick(child<QPushButton>(w, "Command27"), Qt::LeftButton);
  // One box only: a refused password ends the run instead of asking again at once.
  EXPECT_EQ(asked, 1u);
  ASSERT_FALSE(seen.seen.empty());
  EXPECT_EQ(seen.last()->text.toStdString(),
            "DATA FILE " + older.name() + " REFUSED THE PASSWORD GIVEN FOR USER admin. NOTHING WAS CHANGED.");
  // Emptied so that the last message after the next click must come from that click.
  seen.seen.clear();
  QTest::mouseClick(child<QPushButton>(w, "Command27"), Qt::LeftButton);
  // The second click asks again, so the refused password was not remembered as his.
  EXPECT_EQ(asked, 2u);
  ASSERT_FALSE(seen.seen.empty());
  EXPECT_EQ(seen.last()->text.toStdString(), "END");
  // The chooser's lambda holds a reference to `older`, which ends with this test, so the chooser
  // must not stay in place after it.
  set_old_file_chooser({});
  s = kept;
}

// Fixture for the register window in both its kinds. It seeds two cities and one customer with
// city, phone and contact, so that choosing the customer has something to fill in.
class RegisterWindowTest : public test::WindowTest {
 protected:
  RegisterWindowTest() {
    exec("insert into city (code, name) values (41, 'KOCHI'), (42, 'ALUVA')");
    exec("insert into ledger_acts (code, name, type, city, ph, contact) values "
         "(101, 'ABCD MEDICALS', 24, 41, '0484-22', 'RAVI')");
  }
  // A cell's widget is named after its grid row, g1_r5 for row 5, so these numbers are also those
  // of the labels in the grid. `list` does the same for the cells with a drop-down.
  static QLineEdit* text(QWidget& w, int row) { return child<QLineEdit>(w, QString("g1_r%1").arg(row).toLatin1()); }
  static ListCell* list(QWidget& w, int row) { return child<ListCell>(w, QString("g1_r%1").arg(row).toLatin1()); }
  // Setting the index from code does not emit `activated`, which Qt keeps for a choice by the
  // user. It is emitted by hand so that the window takes the entry as chosen and not merely shown.
  static void pick(ListCell* cell, const QString& text) {
    const int i = cell->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    cell->setCurrentIndex(i);
    emit cell->activated(i);
  }
  QWidget* focused_cell() { return QApplication::focusWidget(); }
  long entries() { return value<long>("select count(*) from enquiry"); }
};

TEST_F(RegisterWindowTest, RequiredCellsTakeTheFocusAndASaveEmptiesTheEntry) {
  RegisterWindow w(conn(), RegisterWindow::Kind::ServiceCalls);
  show(w);
  EXPECT_EQ(w.objectName(), "ser_calls");
  EXPECT_EQ(w.windowTitle(), "Service Calls");
  auto* date = child<core::DateBox>(w, "g1_r1");
  EXPECT_EQ(date->date(), QDate::currentDate());
  auto* grid = child<QTableWidget>(w, "g1");
  EXPECT_EQ(grid->rowCount(), 17);
  EXPECT_EQ(grid->item(13, 1)->text(), "Service Date *");
  EXPECT_EQ(grid->item(16, 1)->text(), "Traing");

  date->blank();
  EXPECT_FALSE(w.save());
  EXPECT_EQ(focused_cell(), date);
  date->set_date(QDate(2026, 6, 3));

  // The customer: searched above three letters, then chosen.
  auto* customer = list(w, 2);
  // Three letters search nothing. Four do, and small letters find a name in capitals. The entry's
  // text is the name and the city run together with no space before "City".
  customer->setEditText("ABC");
  w.fill_list(2);
  EXPECT_EQ(customer->count(), 0);
  customer->setEditText("abcd");
  w.fill_list(2);
  ASSERT_EQ(customer->count(), 1);
  EXPECT_EQ(customer->itemText(0), "ABCD MEDICALSCity :KOCHI");
  pick(customer, "ABCD MEDICALSCity :KOCHI");
  EXPECT_EQ(customer->code(), 101);
  // Choosing the customer fills in the phone, the city's name and the contact.
  EXPECT_EQ(text(w, 5)->text(), "0484-22");
  EXPECT_EQ(list(w, 7)->currentText(), "KOCHI");
  EXPECT_EQ(text(w, 8)->text(), "RAVI");

  EXPECT_FALSE(w.save());
  EXPECT_EQ(focused_cell(), list(w, 7)) << "a city filled in from the customer is not a city chosen";
  w.fill_list(7);
  // Picking the same name from the list gives the cell its code, and the next save moves on to the
  // following required cell.
  pick(list(w, 7), "KOCHI");
  EXPECT_FALSE(w.save());
  EXPECT_EQ(focused_cell(), list(w, 9));
  list(w, 9)->setEditText("PELM");
  EXPECT_FALSE(w.save());
  EXPECT_EQ(focused_cell(), list(w, 9)) << "a type that does not start with a number";
  w.fill_list(9);
  EXPECT_EQ(list(w, 9)->count(), 9);
  // Index 4 is the fifth entry, and the saved row below holds type 5.
  pick(list(w, 9), list(w, 9)->itemText(4));
  EXPECT_FALSE(w.save());
  EXPECT_EQ(focused_cell(), list(w, 12));
  w.fill_list(12);
  pick(list(w, 12), list(w, 12)->itemText(0));
  EXPECT_FALSE(w.save());
  EXPECT_EQ(focused_cell(), child<core::DateBox>(w, "g1_r13"));
  // None of the refused saves above may have written a row.
  EXPECT_EQ(entries(), 0);

  child<core::DateBox>(w, "g1_r13")->set_date(QDate(2026, 6, 10));
  child<QCheckBox>(w, "g1_r14")->setChecked(true);
  w.fill_list(15);
  pick(list(w, 15), "15000.00");
  snapshot(w, "ser_calls");
  ASSERT_TRUE(w.save());
  // Joined into one text so that a single comparison covers the row: city 41 and type 5 are stored
  // as numbers, and t_price, never typed, as 0.00. concat_ws leaves out nulls, so a null column
  // would shorten the text and fail the test.
  EXPECT_EQ(value_of<std::string>("select concat_ws($1, shop_name, city, type, user1, call_type, price, t_price, "
                                  "vdate, fdate, phone) from enquiry",
                                  std::string("/")),
            "ABCD MEDICALSCity :KOCHI/41/5/AK/1/15000.00/0.00/2026-06-03/2026-06-10/0484-22");
  EXPECT_EQ(date->date(), QDate(2026, 6, 3)) << "the date stays for the next call";
  EXPECT_EQ(list(w, 2)->currentText(), "");
  // The code must go along with the text. One left behind would let the next entry be saved with
  // the last customer's city.
  EXPECT_EQ(list(w, 7)->code(), 0);
  EXPECT_FALSE(child<QCheckBox>(w, "g1_r14")->isChecked());
  EXPECT_EQ(text(w, 5)->text(), "");
}

TEST_F(RegisterWindowTest, TheEnquiryFormTakesTheShopAsText) {
  RegisterWindow w(conn(), RegisterWindow::Kind::Enquiries);
  show(w);
  EXPECT_EQ(w.objectName(), "enq");
  EXPECT_EQ(w.windowTitle(), "Enquiry Form");
  EXPECT_EQ(child<QTableWidget>(w, "g1")->item(2, 1)->text(), "Shop *");
  // Row 2 is a plain text box in this kind of window, where the service calls have a list to
  // search. The spaces around the name must be gone from the stored row.
  text(w, 2)->setText("  NEW SHOP ");
  w.fill_list(7);
  pick(list(w, 7), "ALUVA");
  w.fill_list(9);
  EXPECT_EQ(list(w, 9)->count(), 8);
  pick(list(w, 9), list(w, 9)->itemText(1));
  // Typed and not picked from the list: unlike the city, this cell is accepted as plain text.
  list(w, 12)->setEditText("JV");
  child<core::DateBox>(w, "g1_r13")->set_date(QDate(2026, 7, 1));
  snapshot(w, "enq");
  ASSERT_TRUE(w.save());
  // ALUVA is stored as 42 and the second type as 2. The contact was left empty and is stored as a
  // dash.
  EXPECT_EQ(value_of<std::string>("select concat_ws($1, shop_name, city, type, contact) from enquiry", std::string("/")),
            "NEW SHOP/42/2/-");
}

}  // namespace
}  // namespace pelm::maintenance
