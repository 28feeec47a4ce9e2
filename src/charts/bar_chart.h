// The chart of the windows that draw one: bars of money figures by category
// (the months of a year, ...), one bar set per series, through Qt Charts.
// The figures are kept as money beside what is drawn, so that a window, and
// its tests, read back exactly the figures the bars stand for. A window
// shows its figures with show_figures and hides or shows the chart as any
// control; the chart's objectName is the window's name for it (`msc1`).
//
//   auto* msc1 = new charts::BarChart("msc1", this);
//   msc1->show_figures({"OP", "APR", ...}, {{"Billed", billed}, {"Received", received}, {"Sales", sales}});
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "platform/money/money.h"

class QChart;
class QChartView;

namespace pelm::charts {

struct Series {
  QString name;
  std::vector<Money> values;  // one per category; missing ones are 0
};

class BarChart : public QWidget {
 public:
  explicit BarChart(const QString& name, QWidget* parent = nullptr);

  // Draws `series` over `categories`, the value axis from 0 (or the lowest
  // negative figure) to a little above the highest.
  void show_figures(const QStringList& categories, std::vector<Series> series);
  // Every figure back to 0, the categories kept.
  void clear_figures();

  const QStringList& categories() const { return categories_; }
  const std::vector<Series>& series() const { return series_; }
  // The figure of `series` in `category`; 0 where there is none.
  Money figure(int series, int category) const;
  // The value drawn for it (the bar's height), for tests of the drawing.
  double drawn(int series, int category) const;

  QChart* chart() const;

 private:
  void draw();

  QChartView* view_;
  QStringList categories_;
  std::vector<Series> series_;
};

}  // namespace pelm::charts
