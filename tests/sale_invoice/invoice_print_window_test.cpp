// The invoice window's print buttons: disabled until a bill is saved in the
// window, then preview, F12 print, retail print and ITP act on that bill;
// the half-page question; the printer lists change the options in memory;
// the central-sales-tax and agent windows' own buttons and papers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sstream>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "platform/report/text_output.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_print_buttons.h"
#include "sale_invoice/invoice_window.h"

namespace pelm::sale::test {
namespace {

// Drives a real invoice window through its widgets and checks what its print buttons produce. A
// test builds a window with window(), saves a credit bill with save_bill(), clicks buttons or
// sends F12, and reads the results from jobs_, which the sink fills instead of a printer. The
// options and log-on state are shared by the whole process, so the constructor sets them before
// each test and a test changes them only afterwards. The ITP file is the exception to the sink: it
// is written into dir_ and read back from there.
class InvoicePrintWindowTest : public SaleFixture {
 protected:
  InvoicePrintWindowTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.vat_regime = 3;
    // A fresh CustOptions drops what an earlier test left behind, such as ask_paper at 1 or
    // cr_printer changed to COUNTER.
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 1;
    core::cust_opt().bill_format = 3;
    // The two names differ, so a job sent to BILLING shows that the credit setting was used and
    // not the cash one.
    core::cust_opt().cr_printer = "BILLING";
    core::cust_opt().cash_printer = "COUNTER";
    core::cust_opt().cr_paper = "twelve_by_twelve";
    core::cust_opt().ret_typ_inv = 1;
    lot(1, 7, "B12", "2027-06-30", 100, 10, "10.00", "5", "14");
    lot(2, 7, "CA12", "2027-06-30", 100, 10, "10.00", "5", "14", 13);
  }

  std::unique_ptr<InvoiceWindow> window(InvoiceKind kind = InvoiceKind::Vat) {
    auto w = std::make_unique<InvoiceWindow>(conn(), kind_config(kind), 1);
    w->set_today(kBillDate);
    w->findChild<QLineEdit*>("tex")->setText("10/05/26");
    w->show();
    // Focus and shortcuts work only in an active window; without this and the event processing
    // after it, setFocus() and F12 could go nowhere.
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    auto* print = w->findChild<InvoicePrintButtons*>();
    // A fixed list replaces the machine's own printers, so the stored BILLING can be shown and
    // COUNTER chosen on any machine.
    print->set_printers({{"COUNTER", "BILLING"}, "COUNTER"});
    print->set_reports_dir(PELM_REPORTS_DIR);
    print->set_transfer_folder(dir_.path().toStdString());
    // The lambda holds the fixture's address, so a window must end before its fixture does. The
    // report is turned into text here because its data lasts only for the call.
    print->set_sink([this](report::ReportData data, InvoiceOutput output, const QString& printer) {
      jobs_.push_back({output, printer, data.definition.name, data.definition.paper, report::draft_text(data)});
    });
    return w;
  }

  // A credit bill of one line, saved through the window.
  void save_bill(InvoiceWindow& w) {
    auto* c = w.findChild<QComboBox*>("combo_accounts");
    c->setCurrentIndex(c->findData(kCustomer));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so it is
    // emitted by hand for the window to see the customer chosen.
    emit c->activated(c->currentIndex());
    auto* p = w.findChild<QLineEdit*>("txt_product");
    p->setFocus();
    QTest::keyClicks(p, "parac");
    QTest::keyClick(p, Qt::Key_Return);
    QTest::keyClick(p, Qt::Key_Return);
    w.findChild<QLineEdit*>("txt_sqty")->setText("30");
    w.findChild<QLineEdit*>("txt_lrno")->setText("LR-5");
    w.findChild<QLineEdit*>("tex_lrdate")->setText("12/05/26");
    QTest::mouseClick(w.findChild<QPushButton*>("cmd_add"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton*>("cmd_save"), Qt::LeftButton);
    // A fatal assertion leaves only this helper, and needs it to return void; the calling test
    // still goes on to its next line.
    ASSERT_GT(w.saved_vno(), 0);
  }

  // The sink fills this by position. The last three members are all std::string, so a changed
  // order would still compile and mix up layout, paper and text.
  struct Job {
    InvoiceOutput output;
    QString printer;
    std::string layout, paper, text;
  };
  // Jobs stand in the order of the clicks, so tests tell them apart by index.
  std::vector<Job> jobs_;
  QTemporaryDir dir_;
};

TEST_F(InvoicePrintWindowTest, ButtonsActOnTheBillSavedLast) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window();
  const char* buttons[] = {"cmd_print", "cmd_print1", "cmd_r_prt", "Command5"};
  for (const char* b : buttons) EXPECT_FALSE(w->findChild<QPushButton*>(b)->isEnabled()) << b;
  QTest::keyClick(w.get(), Qt::Key_F12);
  EXPECT_TRUE(jobs_.empty());

  save_bill(*w);
  for (const char* b : buttons) EXPECT_TRUE(w->findChild<QPushButton*>(b)->isEnabled()) << b;

  QTest::mouseClick(w->findChild<QPushButton*>("cmd_print"), Qt::LeftButton);
  // F12 is sent to a combo box, not to the window, to show that it works while another control has
  // the focus.
  QTest::keyClick(w->findChild<QComboBox*>("combo_accounts"), Qt::Key_F12);
  QTest::mouseClick(w->findChild<QPushButton*>("cmd_r_prt"), Qt::LeftButton);
  // Stops the test before the indexes below could run past the end, and shows the last message as
  // the likely reason.
  ASSERT_EQ(jobs_.size(), 3u) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(jobs_[0].output, InvoiceOutput::Preview);
  EXPECT_EQ(jobs_[0].layout, "invoices/invoice3.report");
  EXPECT_EQ(jobs_[0].paper, "twelve_by_twelve");
  EXPECT_EQ(jobs_[1].output, InvoiceOutput::Printer);
  EXPECT_EQ(jobs_[1].printer, "BILLING");
  EXPECT_EQ(jobs_[2].layout, "invoices/retail.report");
  EXPECT_EQ(jobs_[2].paper, "eight_by_four");
  // The amount comes from the saved open item, so the prints are compared with the books. The
  // query needs no condition, as this test saves a single bill.
  const std::string net = value_of<std::string>("select dr_amt::text from outstandings");
  for (const Job& j : jobs_) {
    EXPECT_NE(j.text.find("PARACETAMOL 500"), std::string::npos) << j.text;
    EXPECT_NE(j.text.find(net), std::string::npos) << j.text;
    EXPECT_NE(j.text.find("LR-5"), std::string::npos) << j.text;
  }
  // The list was not cleared after save_bill(), so this covers the saving as well as the three
  // prints.
  EXPECT_TRUE(messages.seen.empty());

  QTest::mouseClick(w->findChild<QPushButton*>("Command5"), Qt::LeftButton);
  // Binary mode keeps each "\r\n" as written; text mode would turn it into "\n" on Windows and the
  // search below would fail.
  std::ifstream itp(dir_.filePath("ITP.txt").toStdString(), std::ios::binary);
  std::stringstream text;
  text << itp.rdbuf();
  EXPECT_NE(text.str().find("\r\nPARACETAMOL 500,10X10,7,B12\r\n"), std::string::npos) << text.str();
  EXPECT_NE(w->findChild<QLabel*>("lbl_msg")->text().indexOf("ITP.txt"), -1);
}

TEST_F(InvoicePrintWindowTest, HalfPageQuestionPrinterListsAndAMissingLayout) {
  core::MessageRecorder messages(core::Answer::No);
  auto w = window();
  save_bill(*w);
  // Messages from saving are dropped, so the counts below are of printing alone.
  messages.seen.clear();

  // The question, Yes by default; No puts both papers at ten by twelve.
  core::cust_opt().ask_paper = 1;
  QTest::mouseClick(w->findChild<QPushButton*>("cmd_print"), Qt::LeftButton);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "HALF PAGE PRINTING?");
  EXPECT_TRUE(messages.seen[0].yes_default);
  // The bill is a credit bill, yet the cash paper changes too: the answer is written to the
  // options, not just to this job.
  EXPECT_EQ(core::cust_opt().cash_paper, "ten_by_twelve");
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(jobs_[0].paper, "ten_by_twelve");
  // Retail print asks nothing.
  QTest::mouseClick(w->findChild<QPushButton*>("cmd_r_prt"), Qt::LeftButton);
  EXPECT_EQ(messages.seen.size(), 1u);
  core::cust_opt().ask_paper = 0;

  // The list of credit-bill printers shows the stored one; a choice changes the options in memory.
  auto* credit = w->findChild<QComboBox*>("combo_printer_credit");
  ASSERT_NE(credit, nullptr);
  EXPECT_EQ(credit->currentText(), "BILLING");
  ASSERT_NE(w->findChild<QComboBox*>("combo_printer_cash"), nullptr);
  credit->setCurrentIndex(credit->findText("COUNTER"));
  emit credit->activated(credit->currentIndex());
  EXPECT_EQ(core::cust_opt().cr_printer, "COUNTER");

  // A layout that is not there is told, and nothing prints.
  core::cust_opt().bill_format = 7;
  // Drops the jobs of the earlier clicks, so an empty list proves that this click printed nothing.
  jobs_.clear();
  QTest::mouseClick(w->findChild<QPushButton*>("cmd_print1"), Qt::LeftButton);
  EXPECT_TRUE(jobs_.empty());
  ASSERT_TRUE(messages.last());
  EXPECT_EQ(messages.last()->title, "Pelm : ERROR");
  EXPECT_NE(messages.last()->text.indexOf("invoices/invoice7.report is missing"), -1) << messages.last()->text.toStdString();
}

// The central-sales-tax window has its own retail print and the agent
// window none; neither has ITP. Their buttons are there before any bill is
// saved (doing nothing then), ask no paper question, and print on the
// paper of the options (central sales tax) or always ten by twelve (agent).
TEST_F(InvoicePrintWindowTest, TheOtherKindsPrintWithoutAskingOnTheirOwnPaper) {
  // The question is switched on so that its absence below comes from the kind of window and not
  // from the options.
  core::cust_opt().ask_paper = 1;
  core::cust_opt().ret_typ_inv = 0;
  struct Case {
    InvoiceKind kind;
    const char* retail;  // the retail button's name, or none
    const char* layout;
    const char* paper;
  };
  // bill_format is still 3 from the constructor, yet neither row expects invoice3.report: these
  // kinds have layouts of their own.
  const Case cases[] = {
      {InvoiceKind::CentralSalesTax, "mmd_r_print", "invoices/invoice_cst.report", "twelve_by_twelve"},
      {InvoiceKind::Agent, nullptr, "invoices/invoice4_CA.report", "ten_by_twelve"},
  };
  for (const Case& c : cases) {
    // Made anew for each kind and before the window, so it outlives the window and carries no
    // messages over from the kind before.
    core::MessageRecorder messages(core::Answer::Yes);
    jobs_.clear();
    auto w = window(c.kind);
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_EQ(w->findChild<QPushButton*>("cmd_r_prt"), nullptr);
    EXPECT_EQ(w->findChild<QPushButton*>("Command5"), nullptr);
    auto* retail = c.retail ? w->findChild<QPushButton*>(c.retail) : nullptr;
    if (c.retail) {
      ASSERT_NE(retail, nullptr);
      EXPECT_EQ(retail->text(), "Ret&ial Print");
    }
    const std::pair<const char*, const char*> captions[] = {
        {"cmd_save", "&SAVE"}, {"cmd_print", "&PRINT Preview"}, {"cmd_print1", "PRINT (F12)"}, {"Command1", "DELETE"}};
    // text() returns the caption with its "&" shortcut mark, so the mark is part of the
    // comparison.
    for (const auto& [name, caption] : captions) EXPECT_EQ(w->findChild<QPushButton*>(name)->text(), caption);
    for (const char* b : {"cmd_print", "cmd_print1"}) {
      EXPECT_TRUE(w->findChild<QPushButton*>(b)->isEnabled()) << b;
      QTest::mouseClick(w->findChild<QPushButton*>(b), Qt::LeftButton);
    }
    if (retail) QTest::mouseClick(retail, Qt::LeftButton);
    QTest::keyClick(w->findChild<QWidget*>("txt_product"), Qt::Key_F12);
    EXPECT_TRUE(jobs_.empty());
    EXPECT_TRUE(messages.seen.empty());

    save_bill(*w);
    messages.seen.clear();
    QTest::mouseClick(w->findChild<QPushButton*>("cmd_print"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>("cmd_print1"), Qt::LeftButton);
    if (retail) QTest::mouseClick(retail, Qt::LeftButton);
    // The streamed part runs only when the check fails, so seen[0] is not reached on an empty
    // list.
    EXPECT_TRUE(messages.seen.empty()) << messages.seen[0].text.toStdString();
    ASSERT_EQ(jobs_.size(), retail ? 3u : 2u);
    // Jobs 0 and 1 are the preview and the direct print, which share layout and paper; the retail
    // job, if there is one, is checked below.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(jobs_[i].layout, c.layout);
      EXPECT_EQ(jobs_[i].paper, c.paper);
    }
    EXPECT_EQ(jobs_[1].printer, "BILLING");
    if (retail) {
      EXPECT_EQ(jobs_[2].layout, "invoices/retail.report");
      EXPECT_EQ(jobs_[2].paper, "eight_by_four");
    }
    EXPECT_EQ(core::cust_opt().cr_paper, "twelve_by_twelve");  // no answer replaced it
  }
}

}  // namespace
}  // namespace pelm::sale::test
