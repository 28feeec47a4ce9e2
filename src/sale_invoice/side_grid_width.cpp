/*
 * Switches a side grid between narrow and wide by watching its events: a mouse press on the cells
 * or header calls widen(), a loss of focus that core::focus_moved_on() accepts calls collapse(),
 * and both set the column's limit along with the grid's width.
 */
#include "sale_invoice/side_grid_width.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

#include "core/shared/form_keys.h"

namespace pelm::sale {

namespace {
constexpr int kTwipsPerPixel = 15;
}

SideGridWidth::SideGridWidth(QTableWidget* grid, QWidget* column, int resting, int clicked_twips)
    : QObject(grid), grid_(grid), column_(column), resting_(resting), clicked_twips_(clicked_twips) {
  collapse();
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  grid_->horizontalHeader()->viewport()->installEventFilter(this);
}

void SideGridWidth::widen(int twips) {
  // 3000 twips make 200 pixels; the resting width is the floor.
  const int width = std::max(resting_, twips / kTwipsPerPixel);
  column_->setMaximumWidth(width);
  grid_->setFixedWidth(width);
  grid_->raise();
}

void SideGridWidth::collapse() {
  grid_->setFixedWidth(resting_);
  column_->setMaximumWidth(resting_);
}

bool SideGridWidth::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched != grid_) widen(clicked_twips_);
  if (event->type() == QEvent::FocusOut && watched == grid_ && core::focus_moved_on(event)) collapse();
  // False lets the grid still handle the event.
  return false;
}

}  // namespace pelm::sale
