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
#include <functional>
#include <pqxx/pqxx>
#include <vector>

#include "delivery_notes/note_conversion.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QKeyEvent;
class QTableWidget;

namespace pelm::core {
class DateBox;
}

namespace pelm::delivery {

// What the two windows share: the period and the invoice date, Escape
// closing and Enter moving on, and the run of a conversion after its checks
// and the question.
class ConvertWindow : public QWidget {
  Q_OBJECT
 protected:
  ConvertWindow(pqxx::connection& conn, QWidget* parent);

  // The period from the year's first day (today when there is none) to
  // today, and today's invoice date.
  void set_dates();
  // False, with the focus on the first of the three boxes without a date.
  bool hold_dates();
  // Checks the right `right_item` and the invoice date on the server, asks
  // the irreversible question (titled `title`), then runs `conversion`,
  // showing what refused it or failed. True when it ran.
  bool run_conversion(const char* right_item, bool cash, const QString& title, const std::function<void()>& conversion);

  void keyPressEvent(QKeyEvent* event) override;

  pqxx::connection& conn_;
  core::DateBox *tex1_ = nullptr, *tex2_ = nullptr, *tex_ = nullptr;
};

class ConvertNotesWindow : public ConvertWindow {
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

 private:
  void add_invoice_row(const PartyResult& r);
  void check_date_left(core::DateBox* box);

  bool groups_ = false;
  QListWidget* list1_ = nullptr;
  QComboBox* combo1_ = nullptr;
  QTableWidget* g1_ = nullptr;
};

class ConvertSingleWindow : public ConvertWindow {
  Q_OBJECT
 public:
  explicit ConvertSingleWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  void refresh();
  void get_notes();
  void show_note_lines(int item);
  void new_selection();
  void convert();

 private:
  void write_total();

  std::vector<PendingNote> notes_;
  QComboBox *combo1_ = nullptr, *combo2_ = nullptr, *combo3_ = nullptr;
  QListWidget* list1_ = nullptr;
  QTableWidget* g1_ = nullptr;
  QLabel* l1_ = nullptr;
  QLineEdit* txt_dis1_ = nullptr;
  QCheckBox* c1_ = nullptr;
};

}  // namespace pelm::delivery
