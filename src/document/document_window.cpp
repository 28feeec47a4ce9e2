// The document window base; see document_window.h.
#include "document/document_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

#include "core/shared/form_keys.h"
#include "core/shared/grids.h"
#include "core/shared/messages.h"

namespace pelm::document {

DocumentWindow::DocumentWindow(const QString& object_name, const QString& caption, int instance, QWidget* parent)
    : QWidget(parent), instance_(instance) {
  setObjectName(object_name);
  setWindowTitle(caption);
  core::pass_read_only_boxes();
  // The window filters its own events, so eventFilter() handles both the window's keys and the
  // focus changes of the watched fields.
  installEventFilter(this);
}

bool DocumentWindow::open(OpenMode mode, int id) {
  if (!open_document(mode, id)) return false;
  // Recorded only after open_document() succeeds: a set_state(New) made inside that call resets
  // both members and would wipe out a Reopen noted earlier. A failed open does not touch them
  // here.
  opened_ = mode;
  changed_ = false;
  return true;
}

void DocumentWindow::set_state(DocumentState state) {
  state_ = state;
  // A new document (after SAVE, or the screen cleared) starts unchanged.
  if (state == DocumentState::New) {
    opened_ = OpenMode::New, changed_ = false;
    clear_message_lines();
  }
  // The state and the resets above are in place before the window, and then the signal's
  // listeners, are told, so both read current values.
  apply_state(state);
  emit state_changed(state);
}

int DocumentWindow::line_count() const { return grid_ ? grid_->rowCount() : 0; }

void DocumentWindow::reopened(int, core::InstanceOpener) {
  // The lines of this instance came back when the window was first shown;
  // a later opening only brings it forward.
}

void DocumentWindow::add_message_lines(std::initializer_list<QLabel*> lines) {
  // Kept as QPointer: a label deleted later turns null and clear_message_lines() passes over it.
  for (QLabel* l : lines) message_lines_.emplace_back(l);
}

void DocumentWindow::clear_message_lines() {
  for (const auto& l : message_lines_)
    if (l) l->clear();
}

void DocumentWindow::add_escape_step(std::function<bool()> step) { escape_steps_.push_back(std::move(step)); }

void DocumentWindow::add_escape_step(QWidget* popup) {
  // The step keeps the plain pointer, so the pop-up has to live as long as Escape can reach this
  // window.
  add_escape_step([popup] {
    if (!popup || !popup->isVisible()) return false;
    popup->hide();
    return true;
  });
}

void DocumentWindow::set_leave_colour(QWidget* field, const QColor& colour) {
  leave_colours_[field] = colour;
  // A field that has the focus now keeps its present colour and takes the new one when it is left.
  if (field != QApplication::focusWidget()) paint(field, colour);
}

void DocumentWindow::keep_focus_colour(QWidget* field) { kept_colour_.insert(field); }

void DocumentWindow::colour_only(const std::vector<QWidget*>& fields) {
  // Read only by watch_fields(): a field already watched goes on being coloured, so this and
  // never_colour() must be called before the field is first watched.
  coloured_ = std::set<QWidget*>(fields.begin(), fields.end());
}

void DocumentWindow::never_colour(QWidget* field) { never_coloured_.insert(field); }

void DocumentWindow::paint(QWidget* field, const QColor& colour) {
  QPalette p = field->palette();
  p.setColor(QPalette::Base, colour);
  p.setColor(QPalette::Button, colour);
  field->setPalette(p);
  // watch_fields() passes over the line edit inside an editable list, so it gets its colour here,
  // together with its list.
  if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) combo->lineEdit()->setPalette(p);
}

void DocumentWindow::watch_fields() {
  for (QWidget* w : findChildren<QWidget*>()) {
    const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
    // The line edit inside an editable list is the list's own.
    if (!field || qobject_cast<QComboBox*>(w->parentWidget()) || watched_.count(w)) continue;
    // A field left out here is not entered in watched_, so a later call looks at it again, while
    // fields already entered are neither filtered twice nor repainted.
    if ((coloured_ && !coloured_->count(w)) || never_coloured_.count(w)) continue;
    watched_[w] = true;
    w->installEventFilter(this);
    const auto it = leave_colours_.find(w);
    paint(w, it == leave_colours_.end() ? QColor(Qt::white) : it->second);
  }
}

QTableWidget* DocumentWindow::make_lines_grid(const QStringList& headers, const std::vector<int>& widths) {
  grid_ = new QTableWidget(0, static_cast<int>(headers.size()), this);
  grid_->setObjectName("g1");
  grid_->setHorizontalHeaderLabels(headers);
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab then leaves the grid for the next control instead of walking through its cells.
  grid_->setTabKeyNavigation(false);
  // The widths are given in the design's twips: 15 to a pixel.
  for (int c = 0; c < static_cast<int>(widths.size()) && c < grid_->columnCount(); ++c) {
    // A width of 1200 gives 80 pixels; 450 gives 30, which is raised to 40. Columns without a
    // width keep the grid's default, and surplus widths are ignored.
    if (widths[c] == 0) grid_->setColumnHidden(c, true);
    else grid_->setColumnWidth(c, std::max(40, widths[c] / 15));
  }
  core::widen_to_headings(grid_);
  return grid_;
}

void DocumentWindow::bold_current_cell(QTableWidget* grid) {
  connect(grid, &QTableWidget::currentItemChanged, this, [](QTableWidgetItem* now, QTableWidgetItem* before) {
    // The old cell is set back before the new one turns bold. Either pointer can be null, for
    // instance `before` when no cell was current yet.
    for (auto [item, bold] : {std::pair{before, false}, std::pair{now, true}})
      if (item) {
        QFont f = item->font();
        f.setBold(bold);
        item->setFont(f);
      }
  });
}

bool DocumentWindow::enter_lines_grid() {
  if (!grid_ || grid_->rowCount() == 0) return false;
  int row = grid_->rowCount() - 1;
  // Looked at before the grid scrolls to its current cell.
  const QRect cell = grid_->visualRect(grid_->model()->index(row, 0));
  // A last line that shows only in part still counts as in view. The test has to come before
  // setCurrentCell(), which would scroll that line into view.
  if (!grid_->viewport()->rect().intersects(cell)) row = 0;
  grid_->setFocus();
  grid_->setCurrentCell(row, 0);
  grid_->selectRow(row);
  return true;
}

void DocumentWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs at every showing, not just the first, so fields made since the last one are picked up.
  watch_fields();
  if (recovered_) return;
  // Set before open(), so that a second show event during the recovery does not start it again.
  recovered_ = true;
  // The result is not needed: finding no unsaved lines is an ordinary start. When lines are found,
  // opened_ becomes Recover, so closeEvent() does not take them for an untouched reopened
  // document.
  open(OpenMode::Recover);
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
  before_close();
  // A document reopened only to look at it goes back as it was.
  if (line_count() > 0 && opened_ == OpenMode::Reopen && !changed_ && state_ == DocumentState::Modification &&
      release_document())
    set_state(DocumentState::New);
  // Counted again, because a successful release_document() has emptied the grid. If it failed, the
  // lines are still there and the close is refused like any other.
  if (line_count() > 0) {
    // The lines are the user's unsaved rows: the document is saved, or its
    // lines deleted, before the window goes.
    core::show_message({"Pelm", close_refusal_, close_refusal_icon_, core::Buttons::Ok, {}}, this);
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

bool DocumentWindow::run_escape() {
  for (auto& step : escape_steps_)
    if (step()) return true;
  return false;
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    auto* field = qobject_cast<QWidget*>(watched);
    if (field && watched_.count(field)) {
      const auto it = leave_colours_.find(field);
      // Looked up at each focus change, so a colour set after the field was watched takes effect
      // without watching it again.
      const QColor left = it == leave_colours_.end() ? QColor(Qt::white) : it->second;
      if (event->type() == QEvent::FocusIn) paint(field, core::kFocusColour);
      else if (!kept_colour_.count(field)) paint(field, left);
    }
    // Focus events are only observed: the base filter returns false and the field still receives
    // them.
    return QWidget::eventFilter(watched, event);
  }
  // The window sees a key only when the field that had it let it pass.
  if (watched != this || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Shift is not tested, so Shift+Enter moves on just as Enter does.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  QWidget* focus = QApplication::focusWidget();
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!focus || !isAncestorOf(focus)) return false;
      // An Enter that a grid or a multi-line text let pass is not turned into a move to the next
      // field.
      if (qobject_cast<QAbstractItemView*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
          qobject_cast<QTextEdit*>(focus))
        return false;
      core::enter_moves_on(focus);
      return true;
    case Qt::Key_Escape:
      // Escape closes the pop-ups in order and never the document window.
      run_escape();
      // Reported as handled even when no step closed anything, so the key does not travel on to a
      // parent that might close the window.
      return true;
    default: return false;
  }
}

}  // namespace pelm::document
