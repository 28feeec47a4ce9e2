// The summary pop-up `pur_sum` ("Summary Of Selected Product"): a small
// window kept above the others that shows the current line of a stock-in
// window and, on "SHOW SUMMARY", the bill's figures by VAT class. It acts
// on the window that filled it last: its DELETE ROW deletes that window's
// current line, ACCOUNTS goes to that window's heads. The purchase windows
// and the opening-stock windows fill it.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "purchase/purchase_heads.h"
#include "purchase/purchase_summary.h"

class QLabel;
class QPushButton;

namespace pelm::purchase {

class PurchaseSummaryPopup : public QWidget {
 public:
  explicit PurchaseSummaryPopup(int vat_regime, QWidget* parent = nullptr);

  // The line, its item-wise figures and the bill's classes; `on_delete`
  // and `on_accounts` act on the window that fills it.
  void fill(QWidget* filler, const QString& product, const QString& pack, const PurchaseLine& line,
            const LineSummary& figures, const ClassTotals& totals, std::function<void()> on_delete,
            std::function<void()> on_accounts);
  QWidget* filler() const { return filler_; }
  QString figure(const QString& name) const;

  // Where it stands: within `room` (on the screen, above the bill's heads of
  // the window that fills it), from x 500 or as near as the room allows, the
  // bill's summary beside the line's from the room's left edge. Placed again
  // whenever the room or the width changes; never off the screen.
  void show_in_place(const QRect& room);
  void place();

 private:
  QLabel* add(QWidget* pane, const char* name, const QString& caption);
  std::map<QString, QLabel*> figures_;
  QWidget* right_ = nullptr;
  QPushButton* show_summary_ = nullptr;
  QRect room_;
  QPointer<QWidget> filler_;
  std::function<void()> on_delete_;
  std::function<void()> on_accounts_;
};

}  // namespace pelm::purchase
