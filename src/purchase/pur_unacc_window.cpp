// The list of purchases awaiting accounts; see pur_unacc_window.h.
#include "purchase/pur_unacc_window.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/shared/read_failure.h"
#include "core/shared/messages.h"
#include "document/date_boxes.h"
#include "purchase/pur_unacc.h"
#include "platform/db/retry.h"

namespace pelm::purchase {

namespace {

// Header and width (twips / 15) of the columns that are filled; the grid
// has ten columns.
struct ListColumn {
  const char* header;
  int width;
};
// The order here is the grid's column order: fill() writes supplier, bill number, bill date and
// I/P date into columns 0 to 3 by number, so a reordered entry needs the same change there.
constexpr ListColumn kColumns[] = {{"NAME", 353}, {"PUR BILL NO", 133}, {"BILL DATE", 80}, {"I.P DATE", 80}};
constexpr int kGridColumns = 10;

// Clears only the editable flag, so a cell can still be selected. The item has no owner until
// setItem hands it to the table.
QTableWidgetItem* read_only(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

PendingPurchasesWindow::PendingPurchasesWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent) {
  setObjectName("pur_unacc");
  setWindowTitle("List of Purchases Bill whose accounting is pending.");
  g1_ = new QTableWidget(0, kGridColumns, this);
  g1_->setObjectName("g1");
  g1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  g1_->verticalHeader()->hide();
  QStringList headers;
  // Columns 4 to 9 get an empty caption; the test on 4 keeps the index inside kColumns and must
  // follow its length.
  for (int c = 0; c < kGridColumns; ++c) headers << (c < 4 ? kColumns[c].header : "");
  g1_->setHorizontalHeaderLabels(headers);
  for (int c = 0; c < 4; ++c) g1_->setColumnWidth(c, kColumns[c].width);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(g1_);
  resize(1000, 420);
  fill(conn);
}

void PendingPurchasesWindow::fill(pqxx::connection& conn) {
  // Declared outside the try block so that the read transaction is gone before the grid is filled
  // from the copy. If the read fails, the message is shown and the grid keeps its 0 rows.
  std::vector<PendingPurchase> bills;
  try {
    db::BoundedRead tx(conn);
    bills = pending_purchases(tx);
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE PURCHASES AWAITING ACCOUNTS COULD NOT BE READ.", e);
    return;
  }
  // The rows must exist before setItem is called on them.
  g1_->setRowCount(static_cast<int>(bills.size()));
  for (int r = 0; r < static_cast<int>(bills.size()); ++r) {
    const PendingPurchase& b = bills[r];
    g1_->setItem(r, 0, read_only(QString::fromStdString(b.supplier)));
    g1_->setItem(r, 1, read_only(QString::fromStdString(b.bill_no)));
    // A bill without a valid date gets a blank cell.
    g1_->setItem(r, 2, read_only(b.bill_date.isValid() ? document::date_text(b.bill_date) : QString()));
    g1_->setItem(r, 3, read_only(b.ip_date.isValid() ? document::date_text(b.ip_date) : QString()));
  }
}

}  // namespace pelm::purchase
