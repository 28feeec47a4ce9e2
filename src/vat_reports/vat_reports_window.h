// The VAT reports window `sal_reg` ("VAT Reports"): the purchase, purchase
// return, sales and sales return registers of a period in four formats,
// plain or in the VAT format, from the accounts book or the No-accounts
// book; the VAT summary (covering sheet); and the annexure of the 4 and 5 %
// break-up. Every SHOW first offers the list of purchases whose accounts are
// pending. Reports always open in the preview.
#pragma once

#include <functional>

#include "report_window/report_window.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace pelm::vat_reports {

class VatReportsWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit VatReportsWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  // How the list of purchases awaiting accounts is shown (the main window's
  // `pur_unacc` unless set).
  void set_pending_list_opener(std::function<void()> open) { open_pending_list_ = std::move(open); }

  void show_vat_reports();   // SHOW
  void print_vat_annexure(); // "Annexture for 4+5 Breakup (Sales)"

 private:
  bool offer_pending_purchases();
  void print_summary(const report_window::Period& period);
  void print_registers(const report_window::Period& period);
  // Sends the report to the preview whatever the output choice.
  void run_in_preview(const report_window::ReportRequest& request);
  std::optional<report_window::Period> box_period();

  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QComboBox* registers_ = nullptr;
  QRadioButton* formats_[4] = {};
  QRadioButton* summary_ = nullptr;
  QCheckBox* vat_format_ = nullptr;
  QCheckBox* unaccounted_ = nullptr;
  std::function<void()> open_pending_list_;
};

}  // namespace pelm::vat_reports
