// Shared pieces of the voucher windows; see voucher_form.h.
#include "vouchers/journal/voucher_form.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"

namespace pelm::vouchers::forms {

using lists::parse_short_date;
using lists::short_date;

DateBox::DateBox(const char* name, QWidget* parent) : QLineEdit(parent) {
  setObjectName(name);
  setInputMask("99/99/99;_");
  setMaximumWidth(90);
}

QDate DateBox::date() const { return parse_short_date(text()); }

void DateBox::set_date(const QDate& date) {
  if (date.isValid()) setText(short_date(date));
  else blank();
}

void DateBox::blank() { setText(""); }

AccountList::AccountList(const char* name, QWidget* parent) : QComboBox(parent) {
  setObjectName(name);
  setEditable(false);
  setMinimumContentsLength(24);
}

void AccountList::fill(const std::vector<AccountEntry>& accounts) {
  const QSignalBlocker block(this);
  clear();
  for (const auto& a : accounts) addItem(a.name, a.code);
  setCurrentIndex(-1);
}

int AccountList::code() const { return currentIndex() < 0 ? 0 : currentData().toInt(); }

void AccountList::choose(int code) { setCurrentIndex(findData(code)); }

QTableWidget* make_details_popup(QWidget* parent) {
  auto* g = new QTableWidget(0, 1, parent);
  g->setObjectName("g");
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->setShowGrid(false);
  g->horizontalHeader()->setStretchLastSection(true);
  g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 4);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setFocusPolicy(Qt::NoFocus);
  g->hide();
  return g;
}

void show_details(QTableWidget* popup, QWidget* under, const QStringList& lines) {
  popup->setRowCount(0);
  for (const auto& line : lines) append_row(popup, {line});
  const QPoint corner = under->mapTo(popup->parentWidget(), QPoint(under->width(), under->height()));
  const int row_height = popup->rowCount() ? popup->rowHeight(0) : 20;
  // Under the list's right end, kept inside the window.
  const int width = 330;
  const int x = std::max(0, std::min(corner.x(), popup->parentWidget()->width() - width));
  popup->setGeometry(x, corner.y(), width, row_height * popup->rowCount() + 8);
  popup->raise();
  popup->show();
}

VoucherKeys::VoucherKeys(QWidget* window, bool escape_closes, QSet<QString> own_enter)
    : QObject(window), window_(window), escape_closes_(escape_closes), own_enter_(std::move(own_enter)) {}

void VoucherKeys::watch(QWidget* control) { control->installEventFilter(this); }

void VoucherKeys::watch_all() {
  for (auto* w : window_->findChildren<QWidget*>())
    if (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QTableWidget*>(w)) watch(w);
}

bool VoucherKeys::eventFilter(QObject* watched, QEvent* event) {
  auto* field = qobject_cast<QWidget*>(watched);
  if (!field) return false;
  if (event->type() == QEvent::FocusIn) {
    if (!qobject_cast<QAbstractButton*>(field)) core::paint_focus(field, true);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) QTimer::singleShot(0, edit, &QLineEdit::selectAll);
  } else if (event->type() == QEvent::FocusOut) {
    if (!qobject_cast<QAbstractButton*>(field)) core::paint_focus(field, false);
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && escape_closes_) {
      core::close_window(window_);
      return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && !own_enter_.contains(field->objectName())) {
      if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->view()->isVisible()) return false;
      core::enter_moves_on(field);
      return true;
    }
  }
  return false;
}

void show_notice(QWidget* window, const core::Notice& notice, QLabel* help_line) {
  if (!notice.text.isEmpty()) {
    if (notice.icon == core::NoticeIcon::HelpLine && help_line) {
      help_line->setText(notice.text);
    } else {
      core::Message m{notice.title, notice.text,
                      notice.icon == core::NoticeIcon::Critical ? core::Icon::Critical : core::Icon::Information,
                      core::Buttons::Ok, notice.details};
      core::show_message(m, window);
    }
  }
  if (!notice.focus.isEmpty())
    if (auto* target = window->findChild<QWidget*>(notice.focus)) {
      if (dynamic_cast<DateBox*>(target)) target->setEnabled(true);  // a refused date is typed again
      target->setFocus();
    }
}

void append_row(QTableWidget* grid, const QStringList& texts) {
  const int r = grid->rowCount();
  grid->insertRow(r);
  for (int c = 0; c < texts.size() && c < grid->columnCount(); ++c) {
    auto* item = new QTableWidgetItem(texts[c]);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(r, c, item);
  }
}

QLabel* figure(const char* name, QWidget* parent, int min_width) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setMinimumWidth(min_width);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

QLineEdit* edit(const char* name, int max_length, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(max_length);
  return e;
}

Money fill_bill_list(QComboBox* list, const std::vector<OpenBill>& bills) {
  Money total;
  for (const auto& b : bills) {
    list->addItem(b.bill_no, b.vno);
    list->setItemData(list->count() - 1, QVariant::fromValue<qlonglong>(b.code), Qt::UserRole + 1);
    total += b.open;
  }
  list->setCurrentIndex(-1);
  return total;
}

}  // namespace pelm::vouchers::forms
