// The product windows: `prod` and `prod_homeo` add, `Prod_mod` modifies and
// deletes, `prod_list` prints the lists, `rate_change` changes rates and tax
// rates of the lots, `QuickView` shows a product's salable lots.
#pragma once

#include <QDate>
#include <map>
#include <optional>

#include "masters/master_window.h"
#include "masters/products/product_lists.h"
#include "masters/products/product_rows.h"
#include "masters/products/quick_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::masters {

class ProductAddWindow : public MasterWindow {
  Q_OBJECT
 public:
  ProductAddWindow(pqxx::connection& conn, bool homeo, QWidget* parent = nullptr);
  void save();
  void add_manufacturer_to_list();  // prod_homeo: F12 in the manufacturer list
  const ProductPickIndex& pick_index() const { return index_; }
  void show_similar(const QString& typed);  // the live list for a typed name

 protected:
  void activated() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  Product read() const;
  QWidget* focus_of(ProductField f);
  void refuse(const ProductRefusal& r);

  bool homeo_;
  ProductPickIndex index_;
  QLineEdit *name_, *box_, *com_ = nullptr, *min_ = nullptr, *max_ = nullptr;
  QComboBox *packing_, *maker_, *category_, *rack_;
  QRadioButton *disc_yes_, *disc_no_, *exp_yes_ = nullptr, *exp_no_ = nullptr;
  QPushButton* save_;
  QTableWidget* similar_;
  QTableWidget* makers_ = nullptr;  // g2
};

class ProductModifyWindow : public MasterWindow {
  Q_OBJECT
 public:
  explicit ProductModifyWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void save();
  void remove();
  void load(int index);

 protected:
  void activated() override;

 private:
  Product read() const;
  QWidget* focus_of(ProductField f);
  void refuse(const ProductRefusal& r);

  QComboBox *select_, *packing_, *maker_, *category_, *rack_;
  QLineEdit *name_, *box_, *com_, *min_, *max_;
  QRadioButton *disc_yes_, *disc_no_, *exp_yes_, *exp_no_;
  QCheckBox* discontinue_;
  QPushButton *save_, *delete_;
};

class ProductListWindow : public MasterWindow {
  Q_OBJECT
 public:
  explicit ProductListWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void show_list();
  ProductListFormat format() const;
  // Where the output went last ("preview", "printer"), for tests.
  QString last_output() const { return last_output_; }

 private:
  QComboBox* paper_;
  std::map<ProductListFormat, QRadioButton*> formats_;
  QLineEdit* date_;
  QRadioButton *screen_, *preview_, *print_;
  QString last_output_;
};

class RateChangeWindow : public MasterWindow {
  Q_OBJECT
 public:
  explicit RateChangeWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void change_rates();
  void restore_rates();
  void change_tax();
  void restore_tax();
  void switch_regime(int regime);

 private:
  std::optional<std::optional<int>> chosen_maker() const;  // none chosen / ALL (nullopt) / a code
  QComboBox *maker_, *vat_class_, *old_tax_, *new_tax_;
  QLineEdit* percent_;
  QLabel* warning_;
};

class QuickViewWindow : public MasterWindow {
  Q_OBJECT
 public:
  explicit QuickViewWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void get_details();
  void show_lot(int index);

 protected:
  void activated() override;

 private:
  QComboBox *product_, *batch_;
  std::map<QString, QLineEdit*> boxes_;
};

}  // namespace pelm::masters
