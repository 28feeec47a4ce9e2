// The add and modify windows of the small masters (racks, cities, areas,
// packings, product categories): one add window and one modify window,
// each configured by its master's declaration of controls, texts and the
// points where that master departs from the common pattern.
#pragma once

#include <QStringList>
#include <optional>
#include <vector>

#include "masters/master_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pelm::masters {

struct AddWindowConfig {
  QString object_name, caption;
  const SimpleMaster* master = nullptr;
  QString help_line = "Labhlp";
  QString initial_help;  // shown until a field first takes the focus
  KeyFilter window_filter = KeyFilter::None;
  BoxConfig name, extra, notes;  // tab order: name, extra, notes
  QString save_help = "Press 'Enter' / 'Space Bar' to SAVE";
  bool hold_empty_name = false;    // the name box keeps the focus while empty
  bool proper_case_notes = false;
  bool keep_extra_after_save = false;  // city: the STD code stays for the next city
  bool focus_save_after_save = false;  // product category: the focus stays on SAVE
  QString list_name = "g1", list_title;
  QStringList list_headings;
  std::vector<int> list_widths;  // twips
  bool list_sorts_on_click = false;
};

enum class DeleteOrder { ReferencesFirst, QuestionFirst };

struct ModifyWindowConfig {
  QString object_name, caption;
  const SimpleMaster* master = nullptr;
  QString help_line = "Labhlp";
  QString initial_help;
  KeyFilter window_filter = KeyFilter::None;
  QString list_name = "Combo1", list_label = "Select  ( &5 )", list_help;
  QString list_hold_text;  // the list keeps the focus while unchosen, with this help text
  bool list_keeps_help = false;
  BoxConfig name, notes, extra;  // tab order: list, name, notes, SAVE, DELETE, extra
  bool hold_empty_name_exactly = false;  // name box keeps the focus while exactly empty
  QString name_hold_text;
  QString save_help = " Press Enter / Space Bar to Save.", save_name = "Command1";
  bool save_keeps_help = false;
  QString delete_name = "Command2", delete_caption = "&DELETE", delete_help;

  bool refill_on_activate = true;  // else only when opened
  bool choose_first_on_fill = false;
  QString nothing_text = "NOTHING TO MODIFY.", nothing_title = "Pelm : DATA NOT TRACED";
  QString not_traced_text, not_traced_title = "Pelm : DATA NOT TRACED";
  std::optional<Refusal> save_without_choice;  // else SAVE does nothing without a choice
  bool refill_after_save = true;
  bool clear_extra_after_save = true;

  DeleteOrder delete_order = DeleteOrder::ReferencesFirst;
  QString question, question_title = "Pelm : CONFIRMATION REQUIRED.";
  bool question_icon = true;
  bool refill_after_no = false;
  bool refill_after_delete = false;  // else the entry is removed from the list
  bool clear_extra_after_delete = false;
};

class SimpleAddWindow : public MasterWindow {
  Q_OBJECT
 public:
  SimpleAddWindow(pqxx::connection& conn, AddWindowConfig config, QWidget* parent = nullptr);
  void save();

 protected:
  QWidget* field_widget(Field f) override;

 private:
  void refresh_live_list(const QString& typed);

  AddWindowConfig cfg_;
  QLineEdit* name_ = nullptr;
  QLineEdit* extra_ = nullptr;
  QLineEdit* notes_ = nullptr;
  QPushButton* save_ = nullptr;
  QTableWidget* list_ = nullptr;
};

class SimpleModifyWindow : public MasterWindow {
  Q_OBJECT
 public:
  SimpleModifyWindow(pqxx::connection& conn, ModifyWindowConfig config, QWidget* parent = nullptr);
  void save();
  void remove();
  void fill();

 protected:
  QWidget* field_widget(Field f) override;
  void activated() override;

 private:
  void load(int index);
  void clear_boxes(bool extra_too);

  ModifyWindowConfig cfg_;
  bool filled_ = false;
  QComboBox* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* notes_ = nullptr;
  QLineEdit* extra_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* delete_ = nullptr;
};

// The configurations of the small masters' windows.
AddWindowConfig rak_config();
ModifyWindowConfig rak_mod_config();
AddWindowConfig city_config();
ModifyWindowConfig city_mod_config();
AddWindowConfig area_config();
ModifyWindowConfig area_mod_config();
AddWindowConfig cre_pack_config();
ModifyWindowConfig mod_pak_config();
AddWindowConfig cat_config();
ModifyWindowConfig cat_mod_config();

}  // namespace pelm::masters
