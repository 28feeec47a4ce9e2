// The agent VAT reports window on the offscreen platform: the registers of
// the agent trade printed to PDF under the firm's agent line, "Draft Print"
// still previewing, the summary, and the unaccounted box unticking the VAT
// format.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "core/startup/logon_state.h"
#include "vat_book.h"
#include "vat_reports/agent_vat_window.h"

namespace pelm::vat_reports::test {
namespace {

// Drives the agent VAT window as a clerk would and reads the printed PDF back as text. The
// constructor sets the shared logon state and posts one agent bill and one own bill, and the
// destructor resets that state so later tests do not inherit the firm or year. The test prints a
// register first and the summary second, both to the same PDF.
class AgentVatWindowTest : public VatBookTest {
 protected:
  AgentVatWindowTest() {
    auto& s = core::logon_state();
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.firm_name = "PELM TEST TRADERS";
    s.cur_user_id = 1;
    Doc bill{700, "SR", {2026, 5, 5}, 0, kCustomerA, 0, 0, 0, "41"};
    bill.ca_sale = 1;
    row(bill, kCustomerA, 28, "800.00", "900.00");
    row(bill, kCustomerA, 12, "40.00");
    // With ca_sale left at 0 this bill belongs to the own trade. Its date lies inside the printed
    // period, so only the trade can keep its 123.00 out of the register.
    Doc own{701, "SR", {2026, 5, 6}, 0, kCustomerB, 0, 0, 0, "42"};
    row(own, kCustomerB, 2, "123.00");
  }
  ~AgentVatWindowTest() override { core::logon_state() = core::LogOnState{}; }
  QString pdf_text() {
    QProcess p;
    // The final "-" sends the text to standard output; if the tool cannot run, the result is empty
    // and the checks for expected text fail.
    p.start("pdftotext", {"-layout", dir_.filePath("agent.pdf"), "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  QTemporaryDir dir_;
};

TEST_F(AgentVatWindowTest, RegistersAndSummaryOfTheAgentTrade) {
  AgentVatWindow w(conn());
  // The window lives on the stack, so Qt must not delete it on close.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.set_reports_dir(PELM_REPORTS_DIR);
  w.set_pdf_target(dir_.filePath("agent.pdf"));
  w.show();
  QApplication::processEvents();
  w.findChild<QLineEdit*>("tex1")->setText("01/04/26");
  w.findChild<QLineEdit*>("tex2")->setText("30/06/26");
  EXPECT_FALSE(w.show_reports());  // no register kind chosen
  w.findChild<QComboBox*>("Combo1")->setCurrentIndex(0);
  w.findChild<QRadioButton*>("Optprt")->setChecked(true);
  ASSERT_TRUE(w.show_reports());
  QString text = pdf_text();
  EXPECT_TRUE(text.contains("PELM TEST TRADERS (C A)")) << text.toStdString();
  EXPECT_TRUE(text.contains("800.00"));
  EXPECT_FALSE(text.contains("123.00"));

  auto* vat = w.findChild<QCheckBox*>("Check1");
  vat->setChecked(true);
  w.findChild<QCheckBox*>("Check2")->setChecked(true);
  EXPECT_FALSE(vat->isChecked());
  EXPECT_FALSE(vat->isEnabled());
  // The box is cleared again before the summary is printed.
  w.findChild<QCheckBox*>("Check2")->setChecked(false);
  w.findChild<QRadioButton*>("opt5")->setChecked(true);
  ASSERT_TRUE(w.show_reports());
  // The second print reuses the path, so the file must be read again.
  text = pdf_text();
  EXPECT_TRUE(text.contains("VAT SUMMARY FROM 01/04/26 TO 30/06/26")) << text.toStdString();
  EXPECT_TRUE(text.contains("800.00"));
}

}  // namespace
}  // namespace pelm::vat_reports::test
