// Readable grid columns; see grids.h.
#include "core/shared/grids.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <numeric>

namespace pelm::core {
namespace {

constexpr int kMaxEntryWidth = 320;  // a longer entry may be cut rather than crowd the other columns
constexpr int kRowsMeasured = 200;

class ColumnFitter : public QObject {
 public:
  ColumnFitter(QTableWidget* grid, std::vector<int> weights) : QObject(grid), grid_(grid), weights_(std::move(weights)) {
    grid->verticalHeader()->hide();
    // Tab leaves the grid for the next control instead of walking its cells.
    grid->setTabKeyNavigation(false);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->viewport()->installEventFilter(this);
    auto* model = grid->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::later);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ColumnFitter::later);
    connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::later);
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::later);
    grid->setMinimumWidth(std::max(grid->minimumWidth(), heading_widths() + 2 * grid->frameWidth()));
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == grid_->viewport() && e->type() == QEvent::Resize) fit();
    return false;
  }

 private:
  std::vector<int> visible() const {
    std::vector<int> cols;
    for (int c = 0; c < grid_->columnCount(); ++c)
      if (!grid_->isColumnHidden(c)) cols.push_back(c);
    return cols;
  }
  int heading_width(int c) const {
    const auto* item = grid_->horizontalHeaderItem(c);
    const QString text = item ? item->text() : QString();
    // A heading, even an empty one, takes at least the header's least section.
    return std::max(grid_->horizontalHeader()->fontMetrics().horizontalAdvance(text) + 16,
                    grid_->horizontalHeader()->minimumSectionSize());
  }
  int heading_widths() const {
    int sum = 0;
    for (int c : visible()) sum += heading_width(c);
    return sum;
  }
  int needed(int c) const {
    int w = heading_width(c);
    const QFontMetrics fm = grid_->fontMetrics();
    for (int r = 0; r < std::min(grid_->rowCount(), kRowsMeasured); ++r)
      if (const auto* item = grid_->item(r, c))
        w = std::max(w, std::min(kMaxEntryWidth, fm.horizontalAdvance(item->text()) + 12));
    return w;
  }
  void later() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      fit();
    });
  }

  // Columns below their need keep it; the rest share what is left by weight.
  void fit() {
    const std::vector<int> cols = visible();
    if (cols.empty()) return;
    const int room = grid_->viewport()->width();
    std::vector<int> need, weight;
    for (int c : cols) {
      need.push_back(needed(c));
      weight.push_back(c < static_cast<int>(weights_.size()) && weights_[c] > 0 ? weights_[c] : 1);
    }
    std::vector<bool> fixed(cols.size(), false);
    std::vector<int> width(cols.size(), 0);
    for (bool changed = true; changed;) {
      changed = false;
      int left = room, shares = 0;
      for (size_t i = 0; i < cols.size(); ++i) {
        if (fixed[i]) left -= need[i];
        else shares += weight[i];
      }
      for (size_t i = 0; i < cols.size(); ++i) {
        if (fixed[i]) {
          width[i] = need[i];
          continue;
        }
        width[i] = shares > 0 ? std::max(0, left) * weight[i] / shares : 0;
        if (width[i] < need[i]) {
          fixed[i] = true;
          changed = true;
        }
      }
    }
    // The last column takes the pixels the division left over.
    const int used = std::accumulate(width.begin(), width.end(), 0);
    if (used < room) width.back() += room - used;
    // Too little room for every entry: long entries give way first, so that
    // every heading stays in sight.
    // The widest are cut down to one level, never below their headings, so
    // that a short entry ("10234", "ON ACCOUNT") stays whole while a long one
    // gives way.
    if (used > room) {
      std::vector<int> floor;
      for (size_t i = 0; i < cols.size(); ++i) floor.push_back(std::min(width[i], heading_width(cols[i])));
      const auto cut_to = [&](int level) {
        int sum = 0;
        for (size_t i = 0; i < cols.size(); ++i) sum += std::min(width[i], std::max(floor[i], level));
        return sum;
      };
      int low = 0, high = *std::max_element(width.begin(), width.end());
      while (low < high) {  // the highest level that fits
        const int mid = (low + high + 1) / 2;
        if (cut_to(mid) <= room) low = mid;
        else high = mid - 1;
      }
      for (size_t i = 0; i < cols.size(); ++i) width[i] = std::min(width[i], std::max(floor[i], low));
    }
    for (size_t i = 0; i < cols.size(); ++i) grid_->setColumnWidth(cols[i], width[i]);
  }

  QTableWidget* grid_;
  std::vector<int> weights_;
  bool pending_ = false;
};

}  // namespace

void keep_columns_readable(QTableWidget* grid, const std::vector<int>& weights) {
  new ColumnFitter(grid, weights);
}

void widen_to_headings(QTableWidget* grid) {
  for (int c = 0; c < grid->columnCount(); ++c)
    if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 0)
      grid->setColumnWidth(c, std::max(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)));
}

}  // namespace pelm::core
