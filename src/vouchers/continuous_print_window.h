// The window `v_print` ("Continious Voucher Printing"): every voucher of one
// kind in which one account is debited or credited, printed one after
// another in one report.
#pragma once

#include <QWidget>
#include <pqxx/pqxx>

class QComboBox;

namespace pelm::vouchers {

class ContinuousPrintWindow : public QWidget {
 public:
  explicit ContinuousPrintWindow(pqxx::connection& conn, QWidget* parent = nullptr);

 private:
  void preview();

  pqxx::connection& conn_;
  QComboBox* combo1_ = nullptr;
  QComboBox* combo2_ = nullptr;
};

}  // namespace pelm::vouchers
