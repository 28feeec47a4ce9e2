// The purchase window's summaries: the summary pop-up filled with the
// current line and the bill's classes, and the own window's rate-wise
// summary grid `Grid1`, laid over the lines grid when "SUMMARY" is clicked
// and hidden by Escape and by the reset after SAVE. Both are computed from
// the window's lines (purchase/purchase_summary.h) when shown.
#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/shared/money_text.h"
#include "core/startup/logon_state.h"
#include "purchase/purchase_summary.h"
#include "purchase/purchase_summary_popup.h"
#include "purchase/purchase_window.h"

namespace pelm::purchase {
namespace {
QString money_text(Money m) { return core::money_text(m, 2); }
}  // namespace

void PurchaseWindow::build_rate_summary() {
  picture3_ = new QFrame(this);
  picture3_->setObjectName("Picture3");
  picture3_->setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(picture3_);
  layout->setContentsMargins(0, 0, 0, 0);
  grid1_ = new QTableWidget(kRateRowCount + 2, kRateColumnCount + 1, picture3_);
  grid1_->setObjectName("Grid1");
  grid1_->horizontalHeader()->hide();
  grid1_->verticalHeader()->hide();
  grid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid1_->setFocusPolicy(Qt::NoFocus);
  QFont font("Arial", 11);
  font.setBold(true);
  grid1_->setFont(font);
  const char* headings[] = {"", "Pur Amount", "Disc ", "SCH Disc.", "T.C.O", "Acc Value", "I.P VAT", "Total"};
  for (int c = 0; c <= kRateColumnCount; ++c) grid1_->setItem(0, c, new QTableWidgetItem(headings[c]));
  const char* rows[] = {"4 %", "5 %", "12.5 %", high_rate_heading(core::logon_state().vat_regime), "0 %", "Total"};
  for (int r = 0; r <= kRateRowCount; ++r) grid1_->setItem(r + 1, 0, new QTableWidgetItem(rows[r]));
  grid1_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // The headings take two lines ("Pur" over "Amount") where a column is too
  // narrow for them; the figures one line each, so that every row shows
  // within the lines grid the summary lies over.
  grid1_->setWordWrap(true);
  const int line = QFontMetrics(font).lineSpacing();
  grid1_->verticalHeader()->setMinimumSectionSize(line);
  grid1_->setRowHeight(0, 2 * line + 6);
  for (int r = 1; r <= kRateRowCount + 1; ++r) grid1_->setRowHeight(r, line + 8);
  layout->addWidget(grid1_);
  picture3_->hide();
}

void PurchaseWindow::show_line_summary() {
  auto* g1 = lines_grid();
  if (lines_.empty()) {
    if (pur_sum_) pur_sum_->close();
    return;
  }
  if (!pur_sum_) pur_sum_ = new PurchaseSummaryPopup(core::logon_state().vat_regime);
  const int row = std::max(0, g1->currentRow());
  if (row >= static_cast<int>(lines_.size())) return;
  const EnteredLine& e = lines_[row];
  pur_sum_->fill(this, e.product, e.pack, e.line, line_summary(e.line, kind_), class_totals(),
                 [this] { delete_line(); }, [this] { focus_heads(); });
  pur_sum_->show_in_place(summary_room());
  pur_sum_->raise();
  g1->setFocus();
}

QRect PurchaseWindow::summary_room() const {
  const QScreen* s = screen();
  const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  const int heads_top = picture1_->isVisible() ? picture1_->mapToGlobal(QPoint(0, 0)).y() : area.bottom() + 1;
  return QRect(area.left(), area.top(), area.width(), std::clamp(heads_top, area.top(), area.bottom() + 1) - area.top());
}

void PurchaseWindow::show_rate_summary() {
  if (!picture3_) return;
  const RateSummary sum = rate_summary([this] {
    std::vector<PurchaseLine> lines;
    for (const EnteredLine& e : lines_) lines.push_back(e.line);
    return lines;
  }());
  const auto put = [this](int row, int col, const std::optional<Money>& m) {
    grid1_->setItem(row, col, new QTableWidgetItem(m ? money_text(*m) : QString()));
    grid1_->item(row, col)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  };
  for (int r = 0; r < kRateRowCount; ++r)
    for (int c = 0; c < kRateColumnCount; ++c) put(r + 1, c + 1, sum.rows[r][c]);
  for (int c = 0; c < kRateColumnCount; ++c) put(kRateRowCount + 1, c + 1, sum.total[c]);
  for (int c = 0; c <= kRateColumnCount; ++c)
    if (auto* it = grid1_->item(kRateRowCount + 1, c)) it->setBackground(QColor(200, 200, 100));
  picture3_->setGeometry(lines_grid_rect());
  picture3_->raise();
  picture3_->show();
}

// The summary and the returns panel lie over the lines grid: they follow it
// when the window is resized.
void PurchaseWindow::resizeEvent(QResizeEvent* event) {
  DocumentWindow::resizeEvent(event);
  if (picture3_ && picture3_->isVisible()) picture3_->setGeometry(lines_grid_rect());
  if (pic_creditnotes_ && pic_creditnotes_->isVisible()) place_returns_panel();
}

// Where the lines grid lies in the window: the summary and the returns
// panel are laid over it.
QRect PurchaseWindow::lines_grid_rect() const {
  const QWidget* g1 = lines_grid();
  return {g1->mapTo(this, QPoint(0, 0)), g1->size()};
}

void PurchaseWindow::hide_rate_summary() {
  if (picture3_) picture3_->hide();
}

}  // namespace pelm::purchase
