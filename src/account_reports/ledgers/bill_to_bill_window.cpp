// The bill-to-bill statement `bill_to_bill` ("Bill To Bill Statments"): an
// account's card, its open items bill by bill (with payment details when
// ticked), the total of what remains and the closing balance. Reads only.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "account_reports/ledgers/ledger_windows.h"
#include "core/shared/read_failure.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"
#include "platform/db/retry.h"

namespace pelm::ledgers {

// Shows one account's statement in a grid. Picking an account runs show_statement, which empties
// the window, fills the card, reads the statement and draws a grid row for each of its lines, then
// ticks Hide Cleared Bills and calls apply_hiding. The statement is kept in statement_, so ticking
// that box later needs no new read; this relies on grid row r being line r of the statement. The
// payment-details box is not connected to anything here: its state is read when an account is
// picked and when hiding is applied.
BillToBillWindow::BillToBillWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("bill_to_bill");
  setWindowTitle("Bill To Bill Statments");
  new core::FormKeys(this);
  auto* grid = new QGridLayout(this);
  combo1_ = new QComboBox(this);
  combo1_->setObjectName("Combo1");
  if (const auto accounts =
          core::read(this, conn, "THE ACCOUNTS", [](auto& tx) { return core::account_list(tx, {.posted_only = true}); }))
    core::fill_list(combo1_, *accounts);
  combo1_->setCurrentIndex(-1);
  check2_ = new QCheckBox("With Payment Details", this);
  check2_->setObjectName("Check2");
  check1_ = new QCheckBox("Hide Cleared Bills", this);
  check1_->setObjectName("Check1");
  card_ = new QTableWidget(this);
  card_->setObjectName("g");
  card_->hide();
  g1_ = new QTableWidget(0, 10, this);
  g1_->setObjectName("g1");
  g1_->setHorizontalHeaderLabels(
      {"Reference", "Date", "Amount", "Rec/Pay", "Balance", "HIDE", "Rec No", "Chq No", "Narration", ""});
  g1_->setColumnHidden(5, true);
  g1_->verticalHeader()->hide();
  g1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Divided by 15 to give pixels, so 1400 becomes 93. The 0 belongs to column 5, which is hidden
  // and holds the "H" mark.
  const int widths[] = {1400, 1300, 1400, 1400, 1400, 0, 900, 1400, 7000, 600};
  for (int c = 0; c < 10; ++c) g1_->setColumnWidth(c, widths[c] / 15);
  label1_ = new QLabel(this);
  label1_->setObjectName("Label1");

  grid->addWidget(new QLabel("Account", this), 0, 0);
  grid->addWidget(combo1_, 0, 1);
  grid->addWidget(check2_, 0, 2);
  grid->addWidget(check1_, 0, 3);
  grid->addWidget(card_, 1, 0, 1, 4);
  grid->addWidget(g1_, 2, 0, 1, 4);
  auto* closing = new QHBoxLayout;
  closing->addStretch();
  closing->addWidget(new QLabel("Closing Balance : ", this));
  closing->addWidget(label1_);
  grid->addLayout(closing, 3, 0, 1, 4);
  resize(1000, 560);

  // activated also fires when the user picks the same account again, so that is enough to redraw
  // it after changing the payment-details box.
  connect(combo1_, qOverload<int>(&QComboBox::activated), this, [this] { show_statement(); });
  connect(check1_, &QCheckBox::clicked, this, [this] { apply_hiding(); });
}

void BillToBillWindow::show_statement() {
  // Clearing comes before every check, so an early return leaves an empty grid and no closing
  // balance instead of the previous account's figures.
  g1_->setRowCount(0);
  label1_->clear();
  check1_->setChecked(false);
  statement_ = {};
  if (combo1_->currentIndex() < 0) return;
  const int account = combo1_->currentData().toInt();
  if (!show_card(card_, conn_, account, true)) return;
  const bool payments = check2_->isChecked();
  try {
    db::BoundedRead tx(conn_);
    // If the read throws, the assignment does not happen and statement_ stays empty, in step with
    // the empty grid.
    statement_ = bill_statement(tx, account, payments);
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE STATEMENT COULD NOT BE READ.", e);
    return;
  }
  // Besides skipping the drawing, this return protects the read of closing further down, which is
  // set only when there are lines.
  if (statement_.lines.empty()) return;
  // An unset column becomes a blank cell, while a zero amount is still passed to money_text.
  const auto amount = [](const std::optional<Money>& m) { return m ? core::money_text(*m) : QString(); };
  g1_->setRowCount(static_cast<int>(statement_.lines.size()));
  for (int r = 0; r < g1_->rowCount(); ++r) {
    const StatementLine& l = statement_.lines[r];
    const QString cells[] = {l.reference, l.date.isValid() ? l.date.toString("dd/MM/yy") : QString(),
                             amount(l.amount), amount(l.paid), amount(l.balance), l.hide ? "H" : "",
                             l.rec_no, l.chqno, l.narration, ""};
    for (int c = 0; c < 10; ++c) {
      // The table owns the item once setItem takes it, and setRowCount(0) deletes it at the next
      // pick.
      auto* item = new QTableWidgetItem(cells[c]);
      if (c >= 2 && c <= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // cleared() can also be true with payment details, for a bill without settlements and a zero
      // balance, so the layout is tested too.
      if (l.cleared() && !payments) item->setForeground(QColor(0x31, 0x9D, 0xB0));
      if (l.kind == StatementLine::Kind::SubTotal) item->setForeground(QColor(0, 0, 0xC0));
      g1_->setItem(r, c, item);
    }
  }
  label1_->setText(core::money_text(*statement_.closing));
  // setChecked does not emit clicked, the signal the box is connected to, so apply_hiding has to
  // be called by hand afterwards.
  check1_->setChecked(true);
  apply_hiding();
}

void BillToBillWindow::apply_hiding() {
  const bool hide = check1_->isChecked();
  // The test follows the payment-details box as it is now.
  const bool payments = check2_->isChecked();
  // Each row is set either way, so unticking the box brings hidden rows back.
  for (int r = 0; r < g1_->rowCount() && r < static_cast<int>(statement_.lines.size()); ++r)
    g1_->setRowHidden(r, hide && hidden_when_cleared(statement_, r, payments));
}

}  // namespace pelm::ledgers
