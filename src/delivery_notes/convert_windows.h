// The two windows that turn pending delivery notes into invoices:
// `convert_dnotes` ("CONVERTION OF PENDING DELIVERY NOTES", F9) bills every
// pending note of the chosen parties (accounts or groups) in a period, one
// invoice per party, lists the invoices made and previews one on a right
// click; `convert_single` ("Convertion Of Selected Party, Delivery
// Notewise") bills chosen notes of one party as one invoice, in that party's
// name or another customer's. Both hold no SQL: the work is in
// note_conversion.h.
#pragma once

#include <QWidget>
#include <pqxx/pqxx>
#include <vector>

#include "delivery_notes/note_conversion.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace pelm::core {
class DateBox;
}

namespace pelm::delivery {

class ConvertNotesWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ConvertNotesWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  void use_accounts();
  void use_groups();
  void convert();
  // A right click on a row of `g1` previews that invoice.
  void preview(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void add_invoice_row(const PartyResult& r);

  pqxx::connection& conn_;
  bool groups_ = false;
  QListWidget* list1_ = nullptr;
  QComboBox* combo1_ = nullptr;
  core::DateBox *tex1_ = nullptr, *tex2_ = nullptr, *tex_ = nullptr;
  QTableWidget* g1_ = nullptr;
};

class ConvertSingleWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ConvertSingleWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  void refresh();
  void get_notes();
  void show_note_lines(int item);
  void new_selection();
  void convert();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void write_total();

  pqxx::connection& conn_;
  std::vector<PendingNote> notes_;
  QComboBox *combo1_ = nullptr, *combo2_ = nullptr, *combo3_ = nullptr;
  core::DateBox *tex1_ = nullptr, *tex2_ = nullptr, *tex_ = nullptr;
  QListWidget* list1_ = nullptr;
  QTableWidget* g1_ = nullptr;
  QLabel* l1_ = nullptr;
  QLineEdit* txt_dis1_ = nullptr;
  QCheckBox* c1_ = nullptr;
};

}  // namespace pelm::delivery
