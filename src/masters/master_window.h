// What every master window shares: the focused field turns light cyan and
// the help line shows its help text; Enter moves to the next field (and
// presses a focused button), Escape closes the window, F4 opens and closes a
// list; key filters that keep quote characters out of boxes; proper case
// while typing; boxes and lists that keep the focus while empty; refusals
// shown through the one message function; a refill when the window becomes
// active again.
#pragma once


#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QGridLayout;
#include <map>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/form_keys.h"
#include "masters/master_rows.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace pelm::masters {

// Key filters: Add drops ' * # and turns " : ; into a backquote; Modify
// turns ' " : ; into a backquote; Field drops ' " : ;. ApostropheToBackquote
// is the name box of the product category windows.
enum class KeyFilter { None, Add, Modify, Field, ApostropheToBackquote };

using core::kFocusColour;  // light cyan, as in every window

// A labelled text box of a master window.
struct BoxConfig {
  QString object_name;  // empty: the window has no such box
  QString label;
  QString help;
  int max_length = 0;
  KeyFilter filter = KeyFilter::None;
};

// Runs database work for a window; a failure is shown (the user's text and the
// server's details) and false returned, so the window keeps what was typed.
bool guarded(QWidget* parent, const std::function<void()>& work);

class MasterWindow : public QWidget {
  Q_OBJECT
 public:
  MasterWindow(pqxx::connection& conn, const QString& object_name, const QString& caption, QWidget* parent = nullptr);

  // Closes the window (its frame inside the main window too).
  void close_window();

 protected:
  pqxx::connection& conn() { return conn_; }

  void set_help_line(QLabel* label);
  QLabel* help_line() const { return help_; }
  // Makes the sunken help line `name`, showing `initial` until a field
  // takes the focus, as the window's help line.
  QLabel* add_help_line(const QString& name, const QString& initial = {});
  void set_window_filter(KeyFilter f) { window_filter_ = f; }

  // Registers a field: focus colour, help text, Enter/Escape/F4, filters.
  // keep_help: the help line is not emptied when the field is left.
  void watch(QWidget* field, const QString& help, KeyFilter field_filter = KeyFilter::None, bool keep_help = false);
  // Adds the box `b` with its label as the next row of `grid` (nullptr when
  // the window has no such box).
  QLineEdit* add_box(QGridLayout* grid, int& row, const BoxConfig& b);
  // The box refuses to give up the focus while its text is empty (trimmed
  // when `trimmed`), showing `text` in the help line.
  void hold_while_empty(QLineEdit* box, const QString& text, bool trimmed = false);
  // The list refuses to give up the focus while no entry is chosen.
  void hold_while_unchosen(QComboBox* list, const QString& text);
  // The field refuses to give up the focus while `invalid` says so.
  void hold_while(QWidget* field, std::function<bool()> invalid, const QString& text);
  // Every change of the box rewrites it in proper case, keeping the caret.
  void proper_case_while_typing(QLineEdit* box);

  // Shows a refusal (message box or help line) and focuses its field.
  void show_refusal(const Refusal& refusal);
  virtual QWidget* field_widget(Field) { return nullptr; }
  void inform_box(const QString& title, const QString& text, Severity severity);
  bool ask_yes_no(const QString& title, const QString& text, bool question_icon = true);
  // Runs database work; a failure of the server is shown, never swallowed.
  bool guarded(const std::function<void()>& work);

  // Called on the first show and whenever the window becomes active again.
  virtual void activated() {}

  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  struct Watched {
    QString help;
    KeyFilter filter = KeyFilter::None;
    bool keep_help = false;
    std::function<bool()> invalid;  // the field holds the focus while true
    QString hold_text;
  };
  bool filter_key(QWidget* field, const Watched& w, QKeyEvent* key);
  void focus_in(QWidget* field, const Watched& w);
  void focus_out(QWidget* field, const Watched& w, Qt::FocusReason reason);
  Watched* watched_of(QObject* o, QWidget** field);

  pqxx::connection& conn_;
  QLabel* help_ = nullptr;
  KeyFilter window_filter_ = KeyFilter::None;
  std::map<QWidget*, Watched> fields_;
  bool shown_once_ = false;
  bool deactivated_to_modal_ = false;
  bool restoring_ = false;
};

// Helpers for lists.
void fill_selection(QComboBox* combo, const std::vector<Entry>& entries);  // sorted, code as item data, none chosen
std::optional<int> chosen_code(const QComboBox* combo);
QTableWidget* make_live_list(QWidget* parent, const QString& name, const QStringList& headings,
                             const std::vector<int>& widths_twips);
// Shows a live-list result; nullopt keeps what the list shows. Returns the row count.
int show_live_list(QTableWidget* list, const std::optional<std::vector<ListRow>>& rows);

}  // namespace pelm::masters
