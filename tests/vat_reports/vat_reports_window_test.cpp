// The VAT reports window on the test book: the prompt about purchases
// awaiting accounts, the choice of registers and formats, the summary, the
// annexure, and a register run whose builder fails.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "report_window/report_period.h"
#include "vat_book.h"
#include "vat_reports/vat_reports_window.h"

namespace pelm::vat_reports::test {
namespace {

// Operates the VAT reports window through its widgets and checks what it asked, what it printed
// and what it left undone. The fixture fills the global logon state, posts the book, and only then
// builds the window, with a temporary PDF as its target. Tests find widgets by object name, click
// a command button, and read the outcome from last_report(), the recorded messages or the PDF's
// text. The logon state outlives a test, so the constructor sets it afresh each time; one test
// changes the regime to 2.
class VatReportsWindowTest : public VatBookTest {
 protected:
  VatReportsWindowTest() {
    auto& s = core::logon_state();
    s.fy_start = {2026, 4, 1};
    s.fy_end = {2027, 3, 31};
    s.vat_regime = 1;
    s.firm_name = "SUNRISE PHARMA";
    post_book();
    window = std::make_unique<VatReportsWindow>(conn());
    window->set_reports_dir(PELM_REPORTS_DIR);
    window->set_pdf_target(QString::fromStdString(pdf_path));
    // Counts the requests instead of opening a list, so a test can tell whether Yes led there.
    window->set_pending_list_opener([this] { ++pending_lists_opened; });
    window->show();
    // The box starts on today's date, which would make the row counts depend on the day of the
    // run.
    child<QLineEdit>("tex2")->setText("30/06/26");
  }
  ~VatReportsWindowTest() override { std::filesystem::remove(pdf_path); }

  template <typename T>
  T* child(const char* name) {
    auto* c = window->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void click(const char* name) { child<QPushButton>(name)->click(); }
  // Needs a printed report, so callers assert last_report() first. at() throws for a formula that
  // the window did not set, which fails the test instead of comparing an empty text.
  std::string formula(const char* name) { return window->last_report()->formulas.at(name).text; }
  // Needs the pdftotext program on the path. The final "-" sends the text to standard output, and
  // -layout keeps the columns in place. If the program cannot start, the result is empty and the
  // contains() checks fail.
  QString pdf_text() {
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(pdf_path), "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // The base fixture is built before this member, so its file name is available here and keeps the
  // PDF apart from that of a test on another file.
  std::string pdf_path = (std::filesystem::temp_directory_path() / ("vat_reports_" + file.name() + ".pdf")).string();
  std::unique_ptr<VatReportsWindow> window;
  int pending_lists_opened = 0;
};

TEST_F(VatReportsWindowTest, OpensOnTheYearWithBillwisePreviewAndNoRegisterChosen) {
  // A new window is needed because the fixture has already changed the end date of its own.
  auto fresh = std::make_unique<VatReportsWindow>(conn());
  EXPECT_EQ(fresh->objectName(), "sal_reg");
  EXPECT_EQ(fresh->windowTitle(), "VAT Reports");
  EXPECT_EQ(fresh->findChild<QLineEdit*>("tex1")->text(), "01/04/26");
  EXPECT_EQ(fresh->findChild<QLineEdit*>("tex2")->text(), report_window::box_text(QDate::currentDate()));
  EXPECT_EQ(fresh->findChild<QComboBox*>("Combo1")->currentIndex(), -1);
  EXPECT_EQ(fresh->findChild<QComboBox*>("Combo1")->count(), 5);
  EXPECT_TRUE(fresh->findChild<QRadioButton*>("Opt1")->isChecked());
  EXPECT_TRUE(fresh->findChild<QRadioButton*>("Optprv")->isChecked());
  // "Unaccounted Invoices" takes away the VAT format, and gives it back.
  auto* vat = fresh->findChild<QCheckBox*>("Check1");
  // Ticked first, so that the next step shows the box being cleared as well as disabled. Unticking
  // Check2 is only expected to enable it again.
  vat->setChecked(true);
  fresh->findChild<QCheckBox*>("Check2")->setChecked(true);
  EXPECT_FALSE(vat->isChecked());
  EXPECT_FALSE(vat->isEnabled());
  fresh->findChild<QCheckBox*>("Check2")->setChecked(false);
  EXPECT_TRUE(vat->isEnabled());
}

TEST_F(VatReportsWindowTest, PurchasesAwaitingAccountsAreOfferedFirst) {
  // A lot from a supplier under number 88, with no purchase voucher of that number in the day
  // book, is what makes the window ask.
  exec_params("insert into inventory (code, mcode, op, vno, supcode) values (1, 1, 2, 88, $1)", kSupplierA);
  child<QComboBox>("Combo1")->setCurrentIndex(0);
  {
    core::MessageRecorder yes(core::Answer::Yes);
    click("Command1");
    ASSERT_EQ(yes.seen.size(), 1u);
    EXPECT_EQ(yes.seen[0].title, "Pelm ");
    EXPECT_EQ(yes.seen[0].text, "UNACCOUNTED PURCHASES FOUND. DISPLAY LIST?");
    EXPECT_TRUE(yes.seen[0].yes_default);
  }
  EXPECT_EQ(pending_lists_opened, 1);
  EXPECT_FALSE(window->last_report().has_value());  // Yes prints nothing
  // The lot is still pending, so the question comes again. No goes on to print, and the count of
  // opened lists stays at 1.
  core::MessageRecorder no(core::Answer::No);
  click("Command1");
  EXPECT_EQ(pending_lists_opened, 1);
  EXPECT_TRUE(window->last_report().has_value());
}

TEST_F(VatReportsWindowTest, ARegisterFormatWithoutARegisterOnlyMovesTheFocus) {
  core::MessageRecorder none;
  // hasFocus() is true only in the active window, so without this the focus check below could fail
  // although the window had moved the focus.
  QApplication::setActiveWindow(window.get());
  click("Command1");
  EXPECT_TRUE(none.seen.empty());
  EXPECT_FALSE(window->last_report().has_value());
  EXPECT_TRUE(child<QComboBox>("Combo1")->hasFocus());
}

TEST_F(VatReportsWindowTest, AllRegistersInTheVatFormatCarryTheRegimeTitles) {
  core::MessageRecorder none;
  child<QComboBox>("Combo1")->setCurrentIndex(0);
  child<QCheckBox>("Check1")->setChecked(true);
  // Opt3 picks the par_det layout and Check1 adds the VAT_ prefix and the wide paper.
  child<QRadioButton>("Opt3")->setChecked(true);
  click("Command1");
  ASSERT_TRUE(window->last_report().has_value()) << (none.last() ? none.last()->details.toStdString() : "");
  const auto& data = *window->last_report();
  EXPECT_EQ(data.definition.name, "acc_rpts/VAT_reg_par_det.report");
  EXPECT_EQ(data.definition.paper, "fourteen_by_twelve");
  EXPECT_EQ(data.rows.size(), 9u);  // 3 purchases, 2 returns, 3 sales, 1 credit note
  // One title per register, split by bars, in the order purchases, purchase returns, sales, sales
  // returns. The 13.5% comes from regime 1, set in the fixture.
  EXPECT_EQ(formula("sal_12"), "Pur 13.5%|Pur R 13.5%|Sale 13.5%|Sale R 13.5%");
  EXPECT_EQ(formula("d1"), "01/04/26");
  EXPECT_EQ(formula("d2"), "30/06/26");
  EXPECT_EQ(formula("co_name"), "SUNRISE PHARMA");
  EXPECT_TRUE(std::filesystem::exists(pdf_path));
}

// An agent purchase of 2000 + 100 with 300 + 15 returned on it (its rows
// marked as the agent trade's) is printed in the purchase and the
// purchase-return registers beside the own trade's purchases.
TEST_F(VatReportsWindowTest, ThePurchaseRegistersPrintTheAgentTradesPurchasesToo) {
  Doc agent{30, "PR", {2026, 6, 5}, 0, 0, kSupplierA, 0, 0, "-", "AG-1", {2026, 6, 4}};
  agent.ca_sale = 1;
  row(agent, 16, kSupplierA, "2000.00");
  row(agent, 20, kSupplierA, "100.00");
  // Has the same number 30 as the purchase but type DN, and its rows name the two accounts the
  // other way round, so the amounts run back from the supplier.
  Doc returns{30, "DN", {2026, 6, 5}, 0, 0, 0, kSupplierA, 0, "-", "AG-R1"};
  returns.ca_sale = 1;
  row(returns, kSupplierA, 16, "300.00");
  row(returns, kSupplierA, 20, "15.00");
  core::MessageRecorder none;
  child<QComboBox>("Combo1")->setCurrentIndex(1);
  click("Command1");
  ASSERT_TRUE(window->last_report().has_value());
  EXPECT_EQ(window->last_report()->rows.size(), 4u);  // SB-77, B-1, B-5 and the agent's AG-1
  // Both runs write to the same PDF path, so the purchase text has to be read before the second
  // click replaces it.
  QString text = pdf_text();
  EXPECT_TRUE(text.contains("AG-1")) << text.toStdString();
  EXPECT_TRUE(text.contains("2000.00")) << text.toStdString();
  EXPECT_TRUE(text.contains("SB-77")) << text.toStdString();
  child<QComboBox>("Combo1")->setCurrentIndex(2);
  click("Command1");
  ASSERT_TRUE(window->last_report().has_value());
  EXPECT_EQ(window->last_report()->rows.size(), 3u);  // CN-5, DN-1 and the agent's AG-R1
  text = pdf_text();
  EXPECT_TRUE(text.contains("AG-R1")) << text.toStdString();
  EXPECT_TRUE(text.contains("300.00")) << text.toStdString();
}

TEST_F(VatReportsWindowTest, OneRegisterOnTheLaserLayoutFromTheNoAccountsBook) {
  core::MessageRecorder none;
  child<QComboBox>("Combo1")->setCurrentIndex(1);
  child<QCheckBox>("Check2")->setChecked(true);
  // Optscr selects the laser variant, seen in the _s suffix and the eight_by_thirteen paper. The
  // format is left on Billwise, hence reg_dat_det.
  child<QRadioButton>("Optscr")->setChecked(true);
  click("Command1");
  ASSERT_TRUE(window->last_report().has_value());
  EXPECT_EQ(window->last_report()->definition.name, "acc_rpts/reg_dat_det_s.report");
  EXPECT_EQ(window->last_report()->definition.paper, "eight_by_thirteen");
  EXPECT_EQ(window->last_report()->rows.size(), 1u);  // purchase U-1
}

TEST_F(VatReportsWindowTest, ABuilderThatFailsIsShownAndNothingPrinted) {
  // Breaks the builders' SQL after the window has opened. Choice 0 runs all the registers, and one
  // failure must stop the whole run: no report is kept and no PDF is written, even for registers
  // that could be built.
  exec("alter table daybok rename column cn_act to cn_party");
  core::MessageRecorder told;
  child<QComboBox>("Combo1")->setCurrentIndex(0);
  click("Command1");
  ASSERT_EQ(told.seen.size(), 1u);
  EXPECT_EQ(told.seen[0].text, report_window::kReportFailed);
  EXPECT_FALSE(told.seen[0].details.isEmpty());
  EXPECT_FALSE(window->last_report().has_value());
  EXPECT_FALSE(std::filesystem::exists(pdf_path));
}

TEST_F(VatReportsWindowTest, SummaryIgnoresTheRegisterChoiceAndSetsEveryFigure) {
  core::MessageRecorder none;
  // No register is chosen in Combo1, which would stop a register format but must not stop the
  // summary.
  child<QRadioButton>("opt5")->setChecked(true);
  child<QCheckBox>("Check2")->setChecked(true);
  click("Command1");
  ASSERT_TRUE(window->last_report().has_value());
  EXPECT_EQ(window->last_report()->definition.name, "acc_rpts/vat_summary.report");
  EXPECT_EQ(formula("hd1"), "VAT SUMMARY FROM 01/04/26 TO 30/06/26");
  // 1210.00 of the accounts book plus 70.00 from purchase U-1 of the No-accounts book.
  EXPECT_EQ(formula("pur_4"), "1280.00");     // both books
  EXPECT_EQ(formula("iss_credit"), "800.00");  // set in the summary with unaccounted too
  EXPECT_EQ(formula("cr_end_no"), "12");
}

TEST_F(VatReportsWindowTest, AnnexureByTheAnswersAndNotForRegimeTwo) {
  std::vector<core::Answer> answers = {core::Answer::Yes, core::Answer::Yes};
  std::vector<std::pair<QString, bool>> asked;  // each question with whether Yes is its default
  // Gives the answers in order and removes each one used, so the list must hold one for every
  // question the window asks.
  core::set_answerer([&answers, &asked](const core::Message& m) {
    asked.emplace_back(m.text, m.yes_default);
    const core::Answer a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  click("Command2");
  // The answerer refers to local variables of this test, so it is taken out before they go away
  // and before the recorder below is used.
  core::set_answerer({});
  EXPECT_EQ(asked, (std::vector<std::pair<QString, bool>>{{"PRINT SUMMARY?", true}, {"PRINT MONTHWISE?", false}}));
  ASSERT_TRUE(window->last_report().has_value());
  EXPECT_EQ(window->last_report()->definition.name, "acc_rpts/vat45_sum_mon.report");
  EXPECT_EQ(formula("hd"), "Break up of 4 & 5 VAT Class from 01/04/26 to 30/06/26");

  // Changed while the window is open, which shows that the regime is read at the click. The
  // refusal is the only message, so neither question is asked first.
  core::logon_state().vat_regime = 2;
  core::MessageRecorder told;
  click("Command2");
  ASSERT_EQ(told.seen.size(), 1u);
  EXPECT_EQ(told.seen[0].text, "THIS IS NOT FOR THIS DATA FILE");
  EXPECT_EQ(told.seen[0].title, "Pelm");
}

}  // namespace
}  // namespace pelm::vat_reports::test
