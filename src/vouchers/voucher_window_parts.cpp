/*
 * Builds the framed figure label and the grid cell that can be selected but not typed into; each
 * call allocates a new widget or item.
 */
#include "vouchers/voucher_window_parts.h"

#include <QFrame>
#include <QLabel>
#include <QTableWidgetItem>

namespace pelm::vouchers {

QLabel* figure(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setMinimumWidth(90);
  l->setMaximumHeight(26);
  l->setFrameShape(QFrame::StyledPanel);
  return l;
}

QTableWidgetItem* grid_cell(const QString& text) {
  // The item has no owner yet: a table takes it over in setItem, and until then the caller holds
  // it.
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace pelm::vouchers
