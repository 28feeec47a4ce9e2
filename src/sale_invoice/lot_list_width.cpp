#include "sale_invoice/lot_list_width.h"

#include <QEvent>
#include <QWidget>

namespace pelm::sale {

LotListWidth::LotListWidth(QWidget* lists, QWidget* lots, QWidget* lines, QWidget* side)
    : QObject(lists), lists_(lists), lots_(lots), lines_(lines), side_(side) {
  // Over the side column the lists hide what lies under them.
  lists_->setAutoFillBackground(true);
  for (QWidget* w : {lists_, lots_, lines_, side_}) w->installEventFilter(this);
}

bool LotListWidth::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
      if (watched != lots_) break;
      fit();
      // Over the side column as it opens (a panel opened later lies over both).
      if (event->type() == QEvent::Show) lists_->raise();
      break;
    case QEvent::Move:
    case QEvent::Resize: fit(); break;
    default: break;
  }
  return false;
}

void LotListWidth::fit() {
  if (fitting_) return;  // the lists' own move and resize, made here
  fitting_ = true;
  const bool open = lots_->isVisibleTo(lists_) && side_->isVisible();
  // The layout gives the lists the lines grid's width; only the width changes.
  const int right = open ? side_->geometry().right() : lines_->geometry().right();
  const int width = right - lists_->x() + 1;
  if (width > 0 && width != lists_->width()) lists_->resize(width, lists_->height());
  fitting_ = false;
}

}  // namespace pelm::sale
