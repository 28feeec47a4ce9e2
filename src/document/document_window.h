// The base of every stock document window (purchase, opening stock, sale
// invoices, credit, debit and delivery notes). It holds what they share:
//   - the window's instance number, given when the window is made (0 for
//     windows that exist once);
//   - the lines grid `g1` (one row per line, the headers as column titles);
//   - one way in, open(mode, id), for every document: a new one, the user's
//     unsaved lines of this window brought back, a saved one reopened for
//     change, or one shown only; the window does the work in
//     open_document();
//   - the three document states (new document, saved document open for
//     change, saved document open read-only), told to the window through
//     apply_state();
//   - the keys: Enter moves on as Tab does (a button is pressed), Escape
//     closes the window's pop-ups in the window's order and never the window;
//   - the focus colour: the field with the focus is light cyan, a field left
//     turns white or the colour the window gives it;
//   - closing refused while the grid holds lines (the lines are the user's
//     unsaved rows; they are saved or deleted first), except a reopened
//     document nothing was changed in, which release_document() gives back
//     without writing it;
//   - recovery: the first time the window is shown it opens with
//     OpenMode::Recover, so that the start-up recovery of the main window,
//     which only opens the window, brings the lines back.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/mainwindow/instance_window.h"
#include "core/shared/messages.h"

class QLabel;
class QTableWidget;

namespace pelm::document {

enum class DocumentState { New, Modification, ReadOnly };

// How a document comes into its window.
enum class OpenMode {
  New,      // a new document
  Recover,  // the user's unsaved lines of this window and instance
  Reopen,   // a saved document, claimed for change (or shown only where it may not change)
  View,     // a saved document shown only
};

class DocumentWindow : public QWidget, public core::InstanceWindow {
  Q_OBJECT
 public:
  DocumentWindow(const QString& object_name, const QString& caption, int instance, QWidget* parent = nullptr);

  int instance() const { return instance_; }

  // The one way in. `id` names the saved document (its VNO) for Reopen and
  // View. Returns true when the window now holds the document.
  bool open(OpenMode mode, int id = 0);
  OpenMode opened_as() const { return opened_; }
  // The window tells every change of the document it holds (a line added,
  // changed or deleted, a head or the header typed). A reopened document
  // without one closes without SAVE. SAVE and a new document start unchanged.
  void mark_changed() { changed_ = true; }
  bool changed() const { return changed_; }
  DocumentState state() const { return state_; }
  void set_state(DocumentState state);

  QTableWidget* lines_grid() const { return grid_; }
  int line_count() const;

  // core::InstanceWindow: the registry tells each opening; the instance
  // stays the one the window was made with.
  void reopened(int instance, core::InstanceOpener opener) override;

  // The message shown when the window is closed with lines: "SAVE BEFORE
  // CLOSING." with the error icon, or the window's own ("SAVE PURCHASES").
  void set_close_refusal(const QString& text, core::Icon icon = core::Icon::Critical) {
    close_refusal_ = text;
    close_refusal_icon_ = icon;
  }

  // Escape runs these in order; the first that closes something ends it.
  // A step returns true when it closed something.
  void add_escape_step(std::function<bool()> step);
  // Shorthand: hides `popup` when it is visible.
  void add_escape_step(QWidget* popup);

  // The window's message lines: a new document (after SAVE or DELETE, or
  // the screen cleared) starts with them empty.
  void add_message_lines(std::initializer_list<QLabel*> lines);
  void clear_message_lines();

  // The colour a field turns when it loses the focus (white unless set).
  void set_leave_colour(QWidget* field, const QColor& colour);
  // A field that keeps the focus colour when it loses the focus.
  void keep_focus_colour(QWidget* field);
  // Only these fields take the focus colour (by default every box and
  // list does); an empty list: the window colours no field.
  void colour_only(const std::vector<QWidget*>& fields);
  // A field that never takes the focus colour, whatever else is coloured.
  void never_colour(QWidget* field);
  // Watches the focus of every box and list of the window made so far;
  // called again after more fields are made. Done at the first showing.
  void watch_fields();

 signals:
  void state_changed(pelm::document::DocumentState state);

 protected:
  // Makes `g1` with these column headers and widths (a width of 0 hides the
  // column); the window places it in its layout.
  QTableWidget* make_lines_grid(const QStringList& headers, const std::vector<int>& widths);
  // The grid's current cell is drawn in bold.
  void bold_current_cell(QTableWidget* grid);
  // F8 into the lines: the last line when it is in view, else the first,
  // the whole row chosen; false when there is none.
  bool enter_lines_grid();

  // The window enables and disables its controls for a state.
  virtual void apply_state(DocumentState) {}
  // The window's part of open(): clears the screen for New, brings back the
  // unsaved lines for Recover (true when it found any; called once, at the
  // first showing), claims and loads a saved document for Reopen, loads it
  // read-only for View. Returns true when the window holds the document.
  virtual bool open_document(OpenMode, int) { return false; }
  // Gives back a reopened document nothing was changed in, without writing
  // it, and clears the lines; false when it could not (the window stays).
  virtual bool release_document() { return false; }
  // Called when the window is asked to close, before the lines are looked
  // at (closing the window's pop-ups).
  virtual void before_close() {}

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool run_escape();
  void paint(QWidget* field, const QColor& colour);

  int instance_ = 0;
  DocumentState state_ = DocumentState::New;
  QTableWidget* grid_ = nullptr;
  QString close_refusal_;
  core::Icon close_refusal_icon_ = core::Icon::Critical;
  std::vector<std::function<bool()>> escape_steps_;
  std::vector<QPointer<QLabel>> message_lines_;
  std::map<QWidget*, QColor> leave_colours_;
  std::map<QWidget*, bool> watched_;
  std::set<QWidget*> kept_colour_;
  std::optional<std::set<QWidget*>> coloured_;  // unset: every field
  std::set<QWidget*> never_coloured_;
  bool recovered_ = false;
  OpenMode opened_ = OpenMode::New;
  bool changed_ = false;
};

}  // namespace pelm::document
