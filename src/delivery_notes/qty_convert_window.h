// The quantity conversion window `qty_convert` "QUANTITY CONVERTION  -  Sale
// Qty To  Free Qty,    Free Qty To Sale Qty": a product, one of its salable
// lots with its available sale and free quantities, the new split typed and
// "&CONVERT". See qty_convert.h.
#pragma once

#include <pqxx/pqxx>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pelm::delivery {

class QtyConvertWindow : public QWidget {
  Q_OBJECT
 public:
  explicit QtyConvertWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  // "&CONVERT"; true when the conversion was made.
  bool convert();

 private:
  void product_left();
  void lot_chosen();

  pqxx::connection& conn_;
  QComboBox *combo_accounts_ = nullptr, *combo_batch_ = nullptr;
  QLineEdit *txt_sqty_ = nullptr, *txt_fqty_ = nullptr, *text1_ = nullptr, *text2_ = nullptr;
  QPushButton* cmd_save_ = nullptr;
};

}  // namespace pelm::delivery
