// The report windows of the delivery notes, on the report window frame:
// `Qty_conv_list` "List Of Quantity Convertions" (the converted lots of an
// input period, stk_rpts/conv_qty) and `dnlist` "Delivery Note Listing"
// (sal_rpts/dn_list_*, see dn_list.h).
#pragma once

#include <pqxx/pqxx>

#include "report_window/report_window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace pelm::delivery {

class QtyConvListWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit QtyConvListWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  // "&SHOW": false when refused or failed.
  bool show_report();

 private:
  QLineEdit *tex1_ = nullptr, *tex2_ = nullptr;
  QCheckBox* in_tax_ = nullptr;
};

class NoteListingWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit NoteListingWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_report();

 private:
  QLineEdit *tex1_ = nullptr, *tex2_ = nullptr;
  QRadioButton *all_ = nullptr, *converted_ = nullptr, *pending_ = nullptr;
  QRadioButton *by_customer_ = nullptr, *by_area_ = nullptr, *by_boy_ = nullptr, *by_number_ = nullptr;
  QRadioButton *detail_ = nullptr, *summary_ = nullptr;
  QComboBox *combo1_ = nullptr, *combo2_ = nullptr;
};

}  // namespace pelm::delivery
