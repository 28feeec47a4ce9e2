// The journal voucher listing window `jv_list` (caption "Voucher Listings"):
// an account or "  All  ", a date range, SHOW into the print preview.
#pragma once

#include <QWidget>
#include <pqxx/pqxx>

#include "vouchers/journal/voucher_form.h"

class QComboBox;
class QTableWidget;

namespace pelm::vouchers::journal {

class JvListWindow : public QWidget {
 public:
  explicit JvListWindow(pqxx::connection& conn, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void account_chosen();
  void show_listing();

  pqxx::connection& conn_;
  QComboBox* combo1_;
  forms::DateBox* tex1_;
  forms::DateBox* tex2_;
  QTableWidget* g_;
};

}  // namespace pelm::vouchers::journal
