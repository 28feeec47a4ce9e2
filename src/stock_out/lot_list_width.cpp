// The lot list's width while it is open and at rest; see lot_list_width.h.
#include "stock_out/lot_list_width.h"

#include <QEvent>
#include <QWidget>

namespace pelm::sale {

LotListWidth::LotListWidth(QWidget* lists, QWidget* lots, QWidget* rest, QWidget* reach, QWidget* beside)
    : QObject(lists), lists_(lists), lots_(lots), rest_(rest), reach_(reach), beside_(beside) {
  // Over the part beside it the lists hide what lies under them.
  lists_->setAutoFillBackground(true);
  for (QWidget* w : {lists_, lots_, rest_, reach_, beside_})
    if (w) w->installEventFilter(this);
}

bool LotListWidth::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
      if (watched == beside_) fit();
      if (watched != lots_) break;
      fit();
      // Over the part beside it as it opens (a panel opened later lies over both).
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
  const bool open = lots_->isVisibleTo(lists_) && reach_->isVisible() && !(beside_ && beside_->isVisible());
  // The layout gives the lists the width of the part they stand over; only the width changes.
  const int right = open ? reach_->geometry().right() : rest_->geometry().right();
  const int width = right - lists_->x() + 1;
  if (width > 0 && width != lists_->width()) lists_->resize(width, lists_->height());
  fitting_ = false;
}

}  // namespace pelm::sale
