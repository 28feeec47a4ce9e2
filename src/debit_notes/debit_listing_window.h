// The debit note listing window `dblist` "Debit Note Listing" on the report
// window: period, supplier or " ALL ", detail or summary, display mode and
// "&SHOW". See debit_listing.h for what it lists.
#pragma once

#include <pqxx/pqxx>

#include "report_window/report_window.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace pelm::debit {

class DebitListingWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit DebitListingWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  // "&SHOW": checks the inputs and makes the report; false when refused or failed.
  bool show_report();

 private:
  QLineEdit *from_ = nullptr, *to_ = nullptr;
  QComboBox* combo1_ = nullptr;
  QRadioButton *option4_ = nullptr, *detail_ = nullptr, *summary_ = nullptr;
};

}  // namespace pelm::debit
