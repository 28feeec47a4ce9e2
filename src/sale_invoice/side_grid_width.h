// A grid of the invoice's side column that widens past the column while it
// has something to show and goes back to the column's width when left. The
// column grows to the left into the lines grid's room: the window stays as
// wide as it is, and the column's other grids keep their width at its right
// edge. Widths are given in twips (15 to a pixel).
#pragma once

#include <QObject>

class QTableWidget;

namespace pelm::sale {

class SideGridWidth : public QObject {
 public:
  // `grid` stands in `column`, which is `resting` pixels wide at most; a
  // click on the grid widens it to `clicked_twips`, the focus leaving it
  // for another field narrows it again.
  SideGridWidth(QTableWidget* grid, QWidget* column, int resting, int clicked_twips);

  void widen(int twips);  // never narrower than the column at rest
  void collapse();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableWidget* grid_;
  QWidget* column_;
  int resting_;
  int clicked_twips_;
};

}  // namespace pelm::sale
