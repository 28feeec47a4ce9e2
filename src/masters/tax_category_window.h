// `mod_cat`: changes the name, rate and notes of a tax category. Tax
// categories come with the data file and are never added or deleted.
#pragma once

#include "masters/master_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pelm::masters {

class TaxCategoryWindow : public MasterWindow {
  Q_OBJECT
 public:
  explicit TaxCategoryWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void save();
  void fill();

 protected:
  QWidget* field_widget(Field f) override;
  void activated() override { fill(); }
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void load(int index);

  QComboBox* list_;
  QLineEdit* name_;
  QLineEdit* rate_;
  QLineEdit* notes_;
  QPushButton* save_;
};

}  // namespace pelm::masters
