// The agent trade's VAT reports window `sal_reg_CA` "VAT Reports For
// Commission Agents": the agent sales and sales-return registers (or both)
// in the four formats, plain or in the VAT format, and the covering summary.
// Reports always open in the preview; the paper follows the VAT-format box.
#pragma once

#include "report_window/report_window.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace pelm::vat_reports {

class AgentVatWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit AgentVatWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_reports();  // SHOW

 private:
  bool print_registers(const report_window::Period& period);
  bool print_summary(const report_window::Period& period);
  bool in_preview(const report_window::ReportRequest& request);

  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QComboBox* registers_ = nullptr;
  QCheckBox* unaccounted_ = nullptr;  // Check2
  QCheckBox* vat_format_ = nullptr;   // Check1
  QRadioButton* formats_[4] = {};
  QRadioButton* summary_ = nullptr;   // opt5
};

}  // namespace pelm::vat_reports
