// The lot list of a sale-side window widens while it is open: it then
// reaches the right edge of the part of the window beside it (the invoice's
// side column, the delivery note's column under ADD), every column of a lot
// in view (its rate and MRP too), and what lies under it waits until a lot
// is taken or the lists are put away. At rest the list keeps the width of
// the part it stands over. The window's own size is not changed: the list
// lies over the part beside it, not beside it.
#pragma once

#include <QObject>

class QWidget;

namespace pelm::sale {

class LotListWidth : public QObject {
 public:
  // `lists` is the lot list `lots` or holds it; `lists`, `rest` and `reach`
  // are laid out in the same parent. At rest `lists` ends where `rest` ends;
  // while `lots` is open it ends where `reach` ends, as long as `reach` is
  // shown and `beside`, a list standing beside the lot list (none: null),
  // is not.
  LotListWidth(QWidget* lists, QWidget* lots, QWidget* rest, QWidget* reach, QWidget* beside = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fit();

  QWidget* lists_;
  QWidget* lots_;
  QWidget* rest_;
  QWidget* reach_;
  QWidget* beside_;
  bool fitting_ = false;
};

}  // namespace pelm::sale
