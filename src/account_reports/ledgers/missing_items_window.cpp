// Missing open items `mis_bill` ("MISSING ENTRIES FROM OUTSTANDINGS"): the
// sale or purchase bills posted with a party that have no outstandings row.
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "account_reports/ledgers/ledger_windows.h"
#include "core/shared/read_failure.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "platform/db/retry.h"

namespace pelm::ledgers {

// Lists, at the press of one of two buttons, the bills of that side that lack an open item. The
// constructor builds the controls and reads no bills; check() then empties the grid, reads through
// missing_open_items and ends in a read failure, one of two messages or a filled grid. The
// connection is kept by reference, so it must outlive the window.
MissingItemsWindow::MissingItemsWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("mis_bill");
  setWindowTitle("MISSING ENTRIES FROM OUTSTANDINGS");
  new core::FormKeys(this);
  auto* grid = new QGridLayout(this);
  auto* receivables = new QPushButton("RECEIVABLES", this);
  receivables->setObjectName("Command1");
  auto* payables = new QPushButton("PAYABLES", this);
  payables->setObjectName("Command2");
  g1_ = new QTableWidget(0, 2, this);
  g1_->setObjectName("g1");
  g1_->setHorizontalHeaderLabels({"Party", "Bill No"});
  g1_->setColumnWidth(0, 200);
  g1_->verticalHeader()->hide();
  g1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->addWidget(receivables, 0, 0);
  grid->addWidget(payables, 0, 1);
  grid->addWidget(g1_, 1, 0, 1, 2);
  resize(480, 420);
  connect(receivables, &QPushButton::clicked, this, [this] { check(OpenItemSide::Receivables); });
  connect(payables, &QPushButton::clicked, this, [this] { check(OpenItemSide::Payables); });
}

void MissingItemsWindow::check(OpenItemSide side) {
  // Emptied before the read, so that lines of the other side do not remain beneath a failure or a
  // message.
  g1_->setRowCount(0);
  // Declared outside the try block so that the read transaction has ended before any message box
  // waits for the user.
  MissingItems found;
  try {
    db::BoundedRead tx(conn_);
    found = missing_open_items(tx, side);
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE BILLS COULD NOT BE READ.", e);
    return;
  }
  // Must come before the test of the list: with no bills at all the list is empty too and would be
  // reported as up to date.
  if (!found.any_bills) {
    core::show_message({"Pelm", "NO BILLS FOUND", core::Icon::None}, this);
    return;
  }
  if (found.missing.empty()) {
    core::show_message({"Pelm", up_to_date_text(side), core::Icon::None}, this);
    return;
  }
  g1_->setRowCount(static_cast<int>(found.missing.size()));
  for (int r = 0; r < g1_->rowCount(); ++r) {
    g1_->setItem(r, 0, new QTableWidgetItem(found.missing[r].party));
    g1_->setItem(r, 1, new QTableWidgetItem(found.missing[r].bill_no));
  }
}

}  // namespace pelm::ledgers
