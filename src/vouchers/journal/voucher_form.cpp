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
  // It stands over the boxes below the list: a click there goes to the box
  // under it, which takes the focus, and leaving the list puts it away.
  g->setAttribute(Qt::WA_TransparentForMouseEvents);
  g->hide();
  return g;
}

// Replaces the rows of the previous account, then sizes the pop-up to the new ones: three rows of
// 20 pixels give a height of 68.
void show_details(QTableWidget* popup, QWidget* under, const QStringList& lines) {
  popup->setRowCount(0);
  for (const auto& line : lines) append_row(popup, {line});
  // mapTo needs the pop-up's parent to be an ancestor of `under`; the result is the list's lower
  // right corner in the coordinates setGeometry expects.
  const QPoint corner = under->mapTo(popup->parentWidget(), QPoint(under->width(), under->height()));
  const int row_height = popup->rowCount() ? popup->rowHeight(0) : 20;
  // Under the list's right end, kept inside the window.
  const int width = 330;
  // With a corner at 600 in a window 800 wide, x becomes 470 and the pop-up ends at the window's
  // edge. In a window narrower than 330 the difference is negative and x stays 0.
  const int x = std::max(0, std::min(corner.x(), popup->parentWidget()->width() - width));
  popup->setGeometry(x, corner.y(), width, row_height * popup->rowCount() + 8);
  popup->raise();
  popup->show();
}

core::FormKeys* voucher_keys(QWidget* window, bool escape_closes, QSet<QString> own_enter) {
  return new core::FormKeys(window, {.escape_closes = escape_closes,
                                     .paint_focus = true,
                                     .own_enter = std::move(own_enter),
                                     .lists_move_on = true});
}

void append_row(QTableWidget* grid, const QStringList& texts) {
  const int r = grid->rowCount();
  grid->insertRow(r);
  // Stops at the shorter of texts and columns: surplus texts are dropped, and columns without a
  // text get no item, so item() returns null for them.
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

// Appends to whatever the list already holds, while the total counts only `bills`; a caller that
// refills the list has to empty it first. No bills give a zero total.
Money fill_bill_list(QComboBox* list, const std::vector<OpenBill>& bills) {
  Money total;
  for (const auto& b : bills) {
    list->addItem(b.bill_no, b.vno);
    // addItem stores just one value, the VNO, so the open item's code goes under a second role on
    // the entry just added.
    list->setItemData(list->count() - 1, QVariant::fromValue<qlonglong>(b.code), Qt::UserRole + 1);
    total += b.open;
  }
  // Qt selects the first entry added to an empty list by itself; this undoes it, so that a bill
  // counts as chosen only when the user picks one.
  list->setCurrentIndex(-1);
  return total;
}

}  // namespace pelm::vouchers::forms
