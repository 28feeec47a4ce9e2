// The shared behaviour of the master windows; see master_window.h.
#include "masters/master_window.h"
#include "core/shared/window_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

#include "core/shared/db_failure.h"
#include "core/shared/form_keys.h"
#include "core/shared/grids.h"
#include "core/shared/messages.h"
#include "core/shared/text_helpers.h"
#include "platform/db/db_error.h"

namespace pelm::masters {
namespace {

// What a filter does with a typed character: keep it, drop it, or replace it.
std::optional<QString> filtered(KeyFilter f, const QString& typed) {
  // The rules below judge one character at a time, so text of any other length is handed back
  // whole.
  if (typed.size() != 1) return typed;
  const QChar c = typed[0];
  const QString backquote = QString(QChar(96));
  switch (f) {
    case KeyFilter::None: return typed;
    case KeyFilter::Add:
      // An empty optional swallows the key, while a returned string takes its place: under Add,
      // typing 5" puts 5 and a backquote into the box, and typing 5* leaves just 5.
      if (c == '\'' || c == '*' || c == '#') return std::nullopt;
      if (c == '"' || c == ':' || c == ';') return backquote;
      return typed;
    case KeyFilter::Modify:
      if (c == '\'' || c == '"' || c == ':' || c == ';') return backquote;
      return typed;
    case KeyFilter::Field:
      if (c == '\'' || c == '"' || c == ':' || c == ';') return std::nullopt;
      return typed;
    case KeyFilter::ApostropheToBackquote: return c == '\'' ? backquote : typed;
  }
  // Each filter returns inside the switch, so this line only serves a value outside the
  // enumeration.
  return typed;
}

QLineEdit* line_edit_of(QWidget* field) {
  if (auto* box = qobject_cast<QLineEdit*>(field)) return box;
  // A combo box that is not editable has no line edit, so the result is null here too and
  // filter_key leaves its keys alone.
  if (auto* combo = qobject_cast<QComboBox*>(field)) return combo->lineEdit();
  return nullptr;
}


}  // namespace

MasterWindow::MasterWindow(pqxx::connection& conn, const QString& object_name, const QString& caption, QWidget* parent)
    : QWidget(parent), conn_(conn) {
  setObjectName(object_name);
  setWindowTitle(caption);
  // Enter and Escape in the fields that are not watched.
  new core::FormKeys(this);
}

void MasterWindow::set_help_line(QLabel* label) {
  help_ = label;
  help_->setWordWrap(true);  // a long help text wraps instead of being cut off
}

QLabel* MasterWindow::add_help_line(const QString& name, const QString& initial) {
  auto* help = new QLabel(initial, this);
  help->setObjectName(name);
  help->setFrameShape(QFrame::Panel);
  help->setFrameShadow(QFrame::Sunken);
  help->setMinimumHeight(22);
  // The label only becomes the target of the help texts here; the caller still has to place it in
  // a layout.
  set_help_line(help);
  return help;
}

void MasterWindow::close_window() {
  core::close_window(this);
}

void MasterWindow::watch(QWidget* field, const QString& help, KeyFilter field_filter, bool keep_help) {
  // The entry is created on first use, and only help, filter and keep_help are overwritten, so a
  // hold condition set before this call survives. A hold without a watch has no effect, because
  // the event filter is installed here.
  auto& w = fields_[field];
  w.help = help;
  w.filter = field_filter;
  w.keep_help = keep_help;
  field->installEventFilter(this);
  // Key presses sent straight to the inner line edit must be filtered as well; watched_of leads
  // them back to the combo's entry.
  if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
  // Boxes are wide enough to show what they may hold (up to 40 characters).
  const int chars = field->property("maxLength").isValid() ? std::clamp(field->property("maxLength").toInt(), 8, 40) : 24;
  // A box limited to 50 characters is sized for 40, one limited to 5 for 8, and a field without a
  // maxLength property for 24, each with 12 pixels added.
  field->setMinimumWidth(field->fontMetrics().averageCharWidth() * chars + 12);
  core::paint_focus(field, false);
}

void MasterWindow::hold_while_empty(QLineEdit* box, const QString& text, bool trimmed) {
  // The condition reads the box anew each time the focus leaves it, so it follows the current text
  // and not the text at registration.
  hold_while(box, [box, trimmed] { return trimmed ? box->text().trimmed().isEmpty() : box->text().isEmpty(); }, text);
}

void MasterWindow::hold_while_unchosen(QComboBox* list, const QString& text) {
  hold_while(list, [list] { return list->currentIndex() < 0; }, text);
}

void MasterWindow::hold_while(QWidget* field, std::function<bool()> invalid, const QString& text) {
  auto& w = fields_[field];
  // A field has one condition at most: a second call replaces the first together with its text.
  w.invalid = std::move(invalid);
  w.hold_text = text;
}

void MasterWindow::proper_case_while_typing(QLineEdit* box) {
  connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
    const QString cased = core::proper_case(text, " ", ".", text);
    // The setText below emits textChanged again; the nested call ends here once the text equals
    // its cased form.
    if (cased == text) return;
    // setText moves the caret to the end, so without this a letter typed in the middle of a word
    // would throw the user out of place.
    const int caret = box->cursorPosition();
    box->setText(cased);
    box->setCursorPosition(caret);
  });
}

MasterWindow::Watched* MasterWindow::watched_of(QObject* o, QWidget** field) {
  auto* widget = qobject_cast<QWidget*>(o);
  if (!widget) return nullptr;
  if (auto it = fields_.find(widget); it != fields_.end()) {
    *field = widget;
    // The pointer stays valid while further fields are registered, since std::map does not move
    // its entries.
    return &it->second;
  }
  // The line edit inside an editable combo box.
  if (auto* combo = qobject_cast<QComboBox*>(widget->parentWidget()); combo && combo->lineEdit() == widget) {
    if (auto it = fields_.find(combo); it != fields_.end()) {
      *field = combo;
      return &it->second;
    }
  }
  return nullptr;
}

bool MasterWindow::eventFilter(QObject* watched, QEvent* e) {
  QWidget* field = nullptr;
  Watched* w = watched_of(watched, &field);
  if (!w) return QWidget::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::KeyPress:
      if (filter_key(field, *w, static_cast<QKeyEvent*>(e))) return true;
      break;
    case QEvent::FocusIn:
      // Only the field's own focus events count. The line edit inside a combo box is filtered too,
      // and its events must not be handled as a second move.
      if (watched == field) focus_in(field, *w);
      break;
    case QEvent::FocusOut:
      if (watched == field) focus_out(field, *w, static_cast<QFocusEvent*>(e)->reason());
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, e);
}

bool MasterWindow::filter_key(QWidget* field, const Watched& w, QKeyEvent* key) {
  // Combinations with Ctrl or Alt, such as Ctrl+C, go to the field untouched, even ahead of the
  // Enter and Escape handling.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      core::enter_moves_on(field);
      return true;
    case Qt::Key_Escape:
      close_window();
      return true;
    default: break;
  }
  // Selection lists are not filtered.
  QLineEdit* box = line_edit_of(field);
  // Keys without text, such as the arrows, have nothing to filter and keep their normal effect.
  if (!box || key->text().isEmpty()) return false;
  std::optional<QString> typed = key->text();
  // The window's filter acts first; the field's filter sees its result.
  typed = filtered(window_filter_, *typed);
  // A key dropped by the window's filter never gets this far. With Add on the window and Field on
  // the box, a double quote first becomes a backquote, which Field keeps, although Field alone
  // would have dropped the quote.
  if (typed) typed = filtered(w.filter, *typed);
  // An unchanged character is left to the box's own key handling, which also keeps Backspace
  // working.
  if (typed == key->text()) return false;
  // insert() replaces a selection and respects the maximum length, just as typing does. A dropped
  // key inserts nothing but is still consumed by the return below.
  if (typed) box->insert(*typed);
  return true;
}

void MasterWindow::focus_in(QWidget* field, const Watched& w) {
  core::paint_focus(field, true);
  // Selecting is put off to the next turn of the event loop, because the mouse press that gave the
  // focus would otherwise set the caret afterwards and undo the selection.
  if (auto* box = qobject_cast<QLineEdit*>(field)) QTimer::singleShot(0, box, [box] { box->selectAll(); });
  // While restoring_ is set, the code moving the focus writes its own text to the help line, so
  // the field's help must stay out.
  if (restoring_) return;
  if (help_) help_->setText(w.help);
}

void MasterWindow::focus_out(QWidget* field, const Watched& w, Qt::FocusReason reason) {
  core::paint_focus(field, false);
  // Focus lost to a popup or to a change of the active window has a reason not listed here, so
  // opening a combo box's own list is not treated as leaving it.
  if (w.invalid && w.invalid() && isVisible() &&
      (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
       reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason)) {
    // The move is cancelled: the focus goes back once the move has happened.
    // Only a move inside this window is cancelled: the user may always go to
    // another window (to add the missing entry there) and come back.
    QTimer::singleShot(0, field, [this, field, text = w.hold_text] {
      // The window may have been closed between the focus change and this delayed call.
      if (!isVisible()) return;
      QWidget* now = QApplication::focusWidget();
      if (!now || !isAncestorOf(now)) return;
      restoring_ = true;
      field->setFocus(Qt::OtherFocusReason);
      restoring_ = false;
      if (help_) help_->setText(text);
    });
    // Leaving here skips the clearing below; the delayed call writes the hold text once the focus
    // is back.
    return;
  }
  if (help_ && !w.keep_help) help_->clear();
}

void MasterWindow::show_refusal(const Refusal& r) {
  if (r.icon == Severity::HelpLine) {
    if (QWidget* f = field_widget(r.focus)) {
      restoring_ = true;
      f->setFocus(Qt::OtherFocusReason);
      restoring_ = false;
    }
    // Moving the focus runs focus_out of the field being left, which may clear the help line, so
    // the text has to be written after the move.
    if (help_) help_->setText(r.text);
    return;
  }
  inform_box(r.title, r.text, r.icon);
  // The focus moves only once the message has been answered. restoring_ is not set this time, so
  // the field shows its normal help text.
  if (QWidget* f = field_widget(r.focus)) f->setFocus(Qt::OtherFocusReason);
}

void MasterWindow::inform_box(const QString& title, const QString& text, Severity severity) {
  // Every severity other than Critical gets the information icon.
  core::show_message({title, text, severity == Severity::Critical ? core::Icon::Critical : core::Icon::Information,
                      core::Buttons::Ok, {}},
                     this);
}

bool MasterWindow::ask_yes_no(const QString& title, const QString& text, bool question_icon) {
  return core::show_message({title, text, question_icon ? core::Icon::Question : core::Icon::None,
                             core::Buttons::YesNo, {}},
                            this) == core::Answer::Yes;
}

bool guarded(QWidget* parent, const std::function<void()>& work) {
  try {
    // A pqxx::work opened inside `work` and not committed is rolled back as the exception unwinds,
    // before the message appears.
    work();
    return true;
  } catch (const std::exception& e) {
    core::show_db_failure(e, "THE DATABASE SERVER COULD NOT DO THIS.", parent);
  }
  return false;
}

QLineEdit* MasterWindow::add_box(QGridLayout* grid, int& row, const BoxConfig& b) {
  // `row` is not advanced, so the next box takes this place and no gap appears in the grid.
  if (b.object_name.isEmpty()) return nullptr;
  auto* box = new QLineEdit(this);
  box->setObjectName(b.object_name);
  if (b.max_length > 0) box->setMaxLength(b.max_length);
  grid->addWidget(new QLabel(b.label, this), row, 0);
  grid->addWidget(box, row++, 1);
  // This must follow setMaxLength, because watch derives the width from the limit.
  watch(box, b.help, b.filter);
  return box;
}

bool MasterWindow::guarded(const std::function<void()>& work) { return masters::guarded(this, work); }

bool MasterWindow::event(QEvent* e) {
  // A message box of this window takes the activation away and gives it
  // back; that is no return to the window and refills nothing.
  if (e->type() == QEvent::WindowDeactivate) deactivated_to_modal_ = QApplication::activeModalWidget() != nullptr;
  // Windows inside an MDI frame are refilled through the connection made in showEvent; handling
  // them here as well would refill them twice. Before the first show nothing is due, since
  // showEvent does the first fill.
  if (e->type() == QEvent::WindowActivate && shown_once_ && !core::mdi_frame(this)) {
    if (!deactivated_to_modal_) activated();
    deactivated_to_modal_ = false;
  }
  return QWidget::event(e);
}

void MasterWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Later shows, for example after hiding, stop here, so the connection is made just once.
  if (shown_once_) return;
  shown_once_ = true;
  if (auto* sub = core::mdi_frame(this)) {
    // Inside the main window: each change of the active sub-window.
    connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
      // aboutToActivate comes before the sub-window is active, so the refill waits until the
      // activation is over.
      if (shown_once_) QTimer::singleShot(0, this, [this] { activated(); });
    });
  }
  // The first fill happens on show and not in the constructor, where the derived class's override
  // would not yet be called.
  activated();
}

void fill_selection(QComboBox* combo, const std::vector<Entry>& entries) {
  std::vector<Entry> sorted = entries;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
    return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
  });
  // Clearing and filling would otherwise report index changes to connected slots, as if the user
  // had chosen something.
  const bool blocked = combo->blockSignals(true);
  combo->clear();
  for (const auto& e : sorted) combo->addItem(e.name, e.code);
  // Adding the first entry to an empty combo box selects it, so the choice has to be removed
  // explicitly.
  combo->setCurrentIndex(-1);
  combo->blockSignals(blocked);
}

std::optional<int> chosen_code(const QComboBox* combo) {
  if (combo->currentIndex() < 0) return std::nullopt;
  return combo->currentData().toInt();
}

QTableWidget* make_live_list(QWidget* parent, const QString& name, const QStringList& headings,
                             const std::vector<int>& widths_twips) {
  auto* list = new QTableWidget(0, headings.size(), parent);
  list->setObjectName(name);
  list->setHorizontalHeaderLabels(headings);
  list->verticalHeader()->hide();
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A click on the list cannot take the focus from the box being typed in, and so cannot trigger a
  // hold either.
  list->setFocusPolicy(Qt::NoFocus);
  // The widths are shares of the list's width; every heading and entry stays readable.
  core::keep_columns_readable(list, widths_twips);
  return list;
}

int show_live_list(QTableWidget* list, const std::optional<std::vector<ListRow>>& rows) {
  if (!rows) return list->rowCount();
  list->setUpdatesEnabled(false);
  const bool sorting = list->isSortingEnabled();
  // With sorting on, setting the first column could move the row at once, and the second text
  // would land in another entry's row.
  list->setSortingEnabled(false);
  // Going through zero rows discards the old items, so no text of an earlier result is left
  // behind.
  list->setRowCount(0);
  list->setRowCount(static_cast<int>(rows->size()));
  for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
    list->setItem(i, 0, new QTableWidgetItem((*rows)[i].name));
    if (list->columnCount() > 1) list->setItem(i, 1, new QTableWidgetItem((*rows)[i].second));
  }
  list->setSortingEnabled(sorting);
  list->setUpdatesEnabled(true);
  return list->rowCount();
}

}  // namespace pelm::masters
