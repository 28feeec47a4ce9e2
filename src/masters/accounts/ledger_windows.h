// The chart-of-accounts windows: `led_grps_add` / `led_grps_mod` (ledger
// groups), `led_act` / `led_act_mod` (ledger accounts) and the list windows
// `led_list` and `opbal_list`.
#pragma once

#include <map>

#include "masters/accounts/ledger_rows.h"
#include "masters/master_window.h"

// Declares the entry windows for ledger groups and ledger accounts, and a window that lists
// accounts. Each entry window is one class for two forms: the Mode given to the constructor
// decides between adding and modifying, and remove() belongs to the second form alone. Both derive
// from MasterWindow and override field_widget, which turns the Field named in a refusal into a
// control of the window. The list window stands apart as a plain QWidget that holds its own
// reference to the connection.
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pelm::masters::accounts {

class LedgerGroupWindow : public MasterWindow {
  Q_OBJECT
 public:
  enum class Mode { Add, Modify };
  LedgerGroupWindow(pqxx::connection& conn, Mode mode, QWidget* parent = nullptr);
  void save();
  void remove();  // Modify only

 protected:
  QWidget* field_widget(Field f) override;
  void activated() override;

 private:
  void fill();
  void choose_under(int index);
  void load(int index);
  void clear();

  Mode mode_;
  bool filled_ = false;
  QComboBox* select_ = nullptr;  // Combo2 (modify)
  QLineEdit* name_ = nullptr;    // Text1
  QComboBox* under_ = nullptr;   // Combo1
  QCheckBox* gross_ = nullptr;   // Check1
  QLabel* desc1_ = nullptr;      // Label3
  QLabel* desc2_ = nullptr;      // Label4
};

class LedgerAccountWindow : public MasterWindow {
  Q_OBJECT
 public:
  enum class Mode { Add, Modify };
  LedgerAccountWindow(pqxx::connection& conn, Mode mode, QWidget* parent = nullptr);
  void save();
  void remove();  // Modify only

 protected:
  QWidget* field_widget(Field f) override;
  void activated() override;
  // The stop-billing box is left teal, not white.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void fill();
  void choose_group();
  void load(int index);
  Account read() const;
  void clear_after_save();
  // at() throws std::out_of_range for a name that has no box; operator[] would not compile in a
  // const method and would add a null pointer.
  QLineEdit* box(const char* name) const { return boxes_.at(name); }
  QLineEdit* make_box(const char* name, int max_length, const QString& help);

  Mode mode_;
  bool filled_ = false;
  // Empty means that no group is held, which is distinct from a LedgerGroup whose code is 0.
  std::optional<LedgerGroup> group_;
  QComboBox* select_ = nullptr;  // Combo4 (modify)
  QComboBox* group_list_ = nullptr;
  QComboBox* side_ = nullptr;     // Combo2
  QComboBox* un_side_ = nullptr;  // Combo6
  QComboBox* city_ = nullptr;
  QComboBox* state_ = nullptr;
  QComboBox* area_ = nullptr;
  QComboBox* del_boy_ = nullptr;
  QCheckBox* stop_ = nullptr;  // Check2 (modify)
  QLabel* description_ = nullptr;  // Label15
  QLabel* tin_caption_ = nullptr;
  QTableWidget* live_ = nullptr;   // g1
  // The keys are std::string, so box() finds an entry by its text and not by the address of the
  // literal passed in.
  std::map<std::string, QLineEdit*> boxes_;
  std::map<QWidget*, QLabel*> captions_;
  QPushButton* save_ = nullptr;
  QPushButton* delete_ = nullptr;
};

class AccountListWindow : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Ledger, OpeningBalance };  // led_list, opbal_list
  explicit AccountListWindow(pqxx::connection& conn, Kind kind, QWidget* parent = nullptr);
  void show_list();  // SHOW

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // A reference, not a copy: the connection has to outlive the window.
  pqxx::connection& conn_;
  Kind kind_;
  QButtonGroup* format_ = nullptr;
  QButtonGroup* selection_ = nullptr;
  QButtonGroup* display_ = nullptr;
  QLabel* help_ = nullptr;
};

}  // namespace pelm::masters::accounts
