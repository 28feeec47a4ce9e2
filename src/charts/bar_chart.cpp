// The bar chart; see bar_chart.h.
#include "charts/bar_chart.h"

#include <QBarCategoryAxis>
#include <QFont>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace pelm::charts {
namespace {

// What a bar is drawn at: the money's rupees (drawing only; the figure stays money).
double height_of(const Money& m) { return QString::fromStdString(m.to_string(2)).toDouble(); }

}  // namespace

BarChart::BarChart(const QString& name, QWidget* parent) : QWidget(parent), view_(new QChartView(this)) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  view_->setRenderHint(QPainter::Antialiasing);
  view_->chart()->legend()->setAlignment(Qt::AlignBottom);
  view_->chart()->setMargins(QMargins(2, 2, 2, 2));
  view_->chart()->setBackgroundRoundness(0);
  setMinimumSize(280, 220);
}

QChart* BarChart::chart() const { return view_->chart(); }

void BarChart::show_figures(const QStringList& categories, std::vector<Series> series) {
  categories_ = categories;
  // Gives each series exactly one value per category: missing ones become zero and surplus ones
  // are cut. With 13 categories, a series of 12 values gets a thirteenth of 0.
  for (auto& s : series) s.values.resize(static_cast<std::size_t>(categories.size()));
  series_ = std::move(series);
  draw();
}

// The series keep their names and lengths, so the legend and the labels stay while the bars drop
// to zero.
void BarChart::clear_figures() {
  for (auto& s : series_) std::fill(s.values.begin(), s.values.end(), Money());
  draw();
}

// Reads the kept money, not the chart, so no rounding through double comes in.
Money BarChart::figure(int series, int category) const {
  if (series < 0 || series >= static_cast<int>(series_.size())) return {};
  const auto& values = series_[static_cast<std::size_t>(series)].values;
  if (category < 0 || category >= static_cast<int>(values.size())) return {};
  return values[static_cast<std::size_t>(category)];
}

// Reads the height back from the chart itself. The cast holds because draw() adds a single series,
// a QBarSeries; before the first draw there is none and the answer is 0.
double BarChart::drawn(int series, int category) const {
  const auto bars = chart()->series();
  if (bars.isEmpty()) return 0;
  const auto sets = static_cast<QBarSeries*>(bars.front())->barSets();
  if (series < 0 || series >= sets.size() || category < 0 || category >= sets[series]->count()) return 0;
  return sets[series]->at(category);
}

// Rebuilds series and axes from series_ and categories_ each time, so nothing of the previous
// drawing is carried over.
void BarChart::draw() {
  QChart* c = chart();
  c->removeAllSeries();
  for (QAbstractAxis* axis : c->axes()) {
    // removeAxis() hands ownership back to the caller, hence the delete; without it each redraw
    // would leave its old axes behind.
    c->removeAxis(axis);
    delete axis;
  }
  auto* bars = new QBarSeries;
  // Starting both at 0 keeps the zero line in range, even when the figures are all positive or all
  // negative.
  double low = 0, high = 0;
  for (const auto& s : series_) {
    auto* set = new QBarSet(s.name);
    for (const Money& m : s.values) {
      const double h = height_of(m);
      *set << h;
      low = std::min(low, h);
      high = std::max(high, h);
    }
    bars->append(set);
  }
  // The series has to be in the chart before attachAxis() is called, and so does each axis, which
  // is why addAxis() comes first below.
  c->addSeries(bars);
  auto* x = new QBarCategoryAxis;
  x->append(categories_);
  // Thirteen months in a side panel: upright labels in a small face, so
  // that each stays readable rather than elided.
  QFont small = x->labelsFont();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  x->setLabelsFont(small);
  x->setLabelsAngle(-90);
  x->setTruncateLabels(false);
  c->addAxis(x, Qt::AlignBottom);
  bars->attachAxis(x);
  auto* y = new QValueAxis;
  // Figures from -100 to 500 give a range of -100 to 550. With no figure above zero the top is 1,
  // so an all-zero chart still has a range with some height. applyNiceNumbers() then adjusts this
  // range, so it has to follow.
  y->setRange(low, high > 0 ? high * 1.1 : 1.0);
  y->setLabelFormat("%.0f");
  y->applyNiceNumbers();
  c->addAxis(y, Qt::AlignLeft);
  bars->attachAxis(y);
}

}  // namespace pelm::charts
