// The product windows: `prod` and `prod_homeo` add, `Prod_mod` modifies and
// deletes, `prod_list` prints the lists, `rate_change` changes rates and tax
// rates of the lots, `QuickView` shows a product's salable lots.
#pragma once

#include <QDate>
#include <functional>
#include <map>
#include <optional>

#include "masters/master_window.h"
#include "masters/products/product_lists.h"
#include "masters/products/product_rows.h"
#include "masters/products/quick_view.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::masters {

// What the product add and modify windows share: the product's boxes, read
// into a Product, the box a refusal focuses, and the option groups.
class ProductWindow : public MasterWindow {
  Q_OBJECT
 protected:
  using MasterWindow::MasterWindow;

  Product read() const;
  virtual QWidget* focus_of(ProductField f);
  void refuse(const ProductRefusal& r);
  // A group of two options, "Applicable" (checked) and "Not Applicable".
  QGroupBox* applicable_options(const QString& title, const char* yes_name, const char* no_name, QRadioButton*& yes,
                                QRadioButton*& no);
  // The common code, min and max stock boxes (Text3 to Text5); stock in
  // whole numbers.
  void add_code_and_stock_boxes(const std::function<void(const QString&, QWidget*)>& put);

  QLineEdit *name_ = nullptr, *box_ = nullptr, *com_ = nullptr, *min_ = nullptr, *max_ = nullptr;
  QComboBox *packing_ = nullptr, *maker_ = nullptr, *category_ = nullptr, *rack_ = nullptr;
  QRadioButton *disc_yes_ = nullptr, *disc_no_ = nullptr, *exp_yes_ = nullptr, *exp_no_ = nullptr;
};

class ProductAddWindow : public ProductWindow {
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
  bool homeo_;
  ProductPickIndex index_;
  QPushButton* save_;
  QTableWidget* similar_;
  QTableWidget* makers_ = nullptr;  // g2
};

class ProductModifyWindow : public ProductWindow {
  Q_OBJECT
 public:
  explicit ProductModifyWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void save();
  void remove();
  void load(int index);

 protected:
  void activated() override;
  QWidget* focus_of(ProductField f) override;

 private:
  QComboBox* select_;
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
