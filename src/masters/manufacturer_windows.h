// The manufacturer windows: `manf` adds (live list of names that begin with
// the typed text), `manf_mod` modifies and deletes; and `man_grp`, which
// joins manufacturers into groups.
#pragma once

#include <map>

#include "masters/manufacturer_rows.h"
#include "masters/master_window.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace pelm::masters {

class ManufacturerWindow : public MasterWindow {
  Q_OBJECT
 public:
  enum class Mode { Add, Modify };
  ManufacturerWindow(pqxx::connection& conn, Mode mode, QWidget* parent = nullptr);
  void save();
  void remove();  // Modify only
  void fill();    // the lists, as on opening

 protected:
  QWidget* field_widget(Field f) override;
  void activated() override;

 private:
  void load(int index);
  Manufacturer read() const;
  void clear_boxes();

  Mode mode_;
  bool filled_ = false;
  QComboBox* select_ = nullptr;  // Modify: Combo2
  QLineEdit* name_ = nullptr;
  std::map<int, QLineEdit*> text1_;  // the Text1 group by index
  QComboBox* city_ = nullptr;
  QComboBox* state_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* delete_ = nullptr;
  QTableWidget* list_ = nullptr;
};

class ManufacturerGroupWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ManufacturerGroupWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void choose_head();
  void add_member();
  void remove_member();
  int current_group() const { return group_; }

 private:
  bool guarded(const std::function<void()>& work);
  pqxx::connection& conn_;
  QListWidget* heads_;
  QListWidget* members_;
  QListWidget* all_;
  int group_ = 0;
};

}  // namespace pelm::masters
