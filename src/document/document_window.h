// The base of every stock document window (purchase, opening stock, sale
// invoices, credit, debit and delivery notes). It holds what they share:
//   - the window's instance number, given when the window is made (0 for
//     windows that exist once);
//   - the lines grid `g1` (one row per line, the headers as column titles);
//   - the three document states (new document, saved document open for
//     change, saved document open read-only), told to the window through
//     apply_state();
//   - the keys: Enter moves on as Tab does (a button is pressed), Escape
//     closes the window's pop-ups in the window's order and never the window;
//   - the focus colour: the field with the focus is light cyan, a field left
//     turns white or the colour the window gives it;
//   - closing refused while the grid holds lines (the lines are the user's
//     unsaved rows; they are saved or deleted first);
//   - recovery: the first time the window is shown it asks recover_lines()
//     to put the user's unsaved lines of this window and instance back into
//     the grid, so that the start-up recovery of the main window, which only
//     opens the window, brings the lines back.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "core/mainwindow/instance_window.h"

class QTableWidget;

namespace pelm::document {

enum class DocumentState { New, Modification, ReadOnly };

class DocumentWindow : public QWidget, public core::InstanceWindow {
  Q_OBJECT
 public:
  DocumentWindow(const QString& object_name, const QString& caption, int instance, QWidget* parent = nullptr);

  int instance() const { return instance_; }
  DocumentState state() const { return state_; }
  void set_state(DocumentState state);

  QTableWidget* lines_grid() const { return grid_; }
  int line_count() const;

  // core::InstanceWindow: the registry tells each opening; the instance
  // stays the one the window was made with.
  void reopened(int instance, core::InstanceOpener opener) override;

  // The text shown when the window is closed with lines (e.g. "SAVE PURCHASES").
  void set_close_refusal(const QString& text) { close_refusal_ = text; }

  // Escape runs these in order; the first that closes something ends it.
  // A step returns true when it closed something.
  void add_escape_step(std::function<bool()> step);
  // Shorthand: hides `popup` when it is visible.
  void add_escape_step(QWidget* popup);

  // The colour a field turns when it loses the focus (white unless set).
  void set_leave_colour(QWidget* field, const QColor& colour);
  // Watches the focus of every box and list of the window made so far;
  // called again after more fields are made. Done at the first showing.
  void watch_fields();

 signals:
  void state_changed(pelm::document::DocumentState state);

 protected:
  // Makes `g1` with these column headers and widths (a width of 0 hides the
  // column); the window places it in its layout.
  QTableWidget* make_lines_grid(const QStringList& headers, const std::vector<int>& widths);

  // The window enables and disables its controls for a state.
  virtual void apply_state(DocumentState) {}
  // Puts the user's unsaved lines back into the grid; returns true when it
  // found any. Called once, at the first showing.
  virtual bool recover_lines() { return false; }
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
  std::vector<std::function<bool()>> escape_steps_;
  std::map<QWidget*, QColor> leave_colours_;
  std::map<QWidget*, bool> watched_;
  bool recovered_ = false;
};

}  // namespace pelm::document
