// The invoice's pick lists widen over its side column while the lot list is
// open: the lot list then spans the window from the lines' left edge to the
// side column's right edge, every column of a lot in view (its rate and
// MRP too), and the side lists lie under it until a lot is taken or the
// lists are put away. At rest the lists keep the lines grid's width. The
// window's own size is not changed: the lists lie over the side column, not
// beside it.
#pragma once

#include <QObject>

class QWidget;

namespace pelm::sale {

class LotListWidth : public QObject {
 public:
  // `lists` holds the lot list `lots` and stands over the lines grid
  // `lines`, beside `side`; all three are laid out in the same window.
  LotListWidth(QWidget* lists, QWidget* lots, QWidget* lines, QWidget* side);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fit();

  QWidget* lists_;
  QWidget* lots_;
  QWidget* lines_;
  QWidget* side_;
  bool fitting_ = false;
};

}  // namespace pelm::sale
