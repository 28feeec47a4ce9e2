// The journal voucher listing window; see jv_list_window.h.
#include "vouchers/journal/jv_list_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "vouchers/journal/journal_listing.h"
#include "vouchers/voucher_accounts.h"
#include "vouchers/voucher_preview.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::vouchers::journal {

namespace {
// Both the first entry and the test in account_chosen use this text. Its entry carries 0 as data,
// and show_listing puts that in the listing where an account's ledger code would go.
constexpr const char* kAll = "  All  ";
}

JvListWindow::JvListWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("jv_list");
  setWindowTitle("Voucher Listings");
  auto* row = new QHBoxLayout(this);
  auto* form = new QGridLayout;
  row->addLayout(form);
  combo1_ = new QComboBox(this);
  combo1_->setObjectName("Combo1");
  combo1_->setMinimumContentsLength(28);
  tex1_ = new forms::DateBox("tex1", this);
  tex2_ = new forms::DateBox("tex2", this);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  auto* select = new QLabel("Select ( &5 )", this);
  select->setBuddy(combo1_);  // Alt+5, the 5 underlined
  form->addWidget(select, 0, 0);
  form->addWidget(combo1_, 0, 1, 1, 3);
  form->addWidget(new QLabel("From ", this), 1, 0);
  form->addWidget(tex1_, 1, 1);
  form->addWidget(new QLabel("To", this), 1, 2);
  form->addWidget(tex2_, 1, 3);
  form->addWidget(show, 2, 1);
  form->setRowStretch(3, 1);
  g_ = new QTableWidget(0, 1, this);
  g_->setObjectName("g");
  g_->horizontalHeader()->hide();
  g_->verticalHeader()->hide();
  g_->setShowGrid(false);
  g_->horizontalHeader()->setStretchLastSection(true);
  g_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g_->setFocusPolicy(Qt::NoFocus);
  g_->setMinimumWidth(330);
  g_->verticalHeader()->setDefaultSectionSize(g_->fontMetrics().height() + 4);
  g_->hide();
  row->addWidget(g_);

  forms::voucher_keys(this, true);
  // Qt calls the filter installed last on an object first, so Delete on the list reaches
  // eventFilter below ahead of filters put on it earlier.
  combo1_->installEventFilter(this);
  // Connected before the list is filled, so the first addItem, which makes its entry current in an
  // empty list, already runs account_chosen. The details grid has to exist by then; with code 0
  // the call only hides it.
  connect(combo1_, &QComboBox::currentIndexChanged, this, &JvListWindow::account_chosen);
  connect(show, &QPushButton::clicked, this, &JvListWindow::show_listing);

  combo1_->addItem(kAll, 0);
  // A list that cannot be read is told; the listing of all accounts still works.
  if (const auto accounts = core::read(this, conn_, "THE ACCOUNTS", [](auto& tx) { return lists::all_accounts(tx); }))
    for (const auto& a : *accounts) combo1_->addItem(a.name, a.code);
  combo1_->setCurrentIndex(0);
  tex1_->set_date(core::logon_state().fy_start);
  tex2_->set_date(QDate::currentDate());
}

// Codes up to 100, and the 0 of "  All  " or of no selection, show no details; code 101 is the
// first that is looked up.
void JvListWindow::account_chosen() {
  const int code = combo1_->currentIndex() < 0 ? 0 : combo1_->currentData().toInt();
  if (combo1_->currentText() == kAll) g_->setRowCount(0);
  if (code <= 100) {
    g_->hide();
    return;
  }
  // Two results can be empty: `found` when the read itself failed, `details` when it succeeded but
  // gave nothing for the code. Only the second gets its message here.
  const auto found = core::read(this, conn_, "THE ACCOUNT", [&](auto& tx) { return account_details(tx, code); });
  if (!found) return;
  const auto& details = *found;
  if (!details) {
    core::fail("Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", {}, this);
    return;
  }
  g_->setRowCount(0);
  for (const auto& line : details->lines) forms::append_row(g_, {line});
  g_->show();
}

void JvListWindow::show_listing() {
  // Without a selection currentData() converts to 0, the same value "  All  " carries, so this
  // test keeps a cleared list from being taken for all accounts.
  if (combo1_->currentIndex() < 0) {
    core::refuse_at(combo1_, "Pelm : INVALID DATA", "INVALID SELECTION");
    return;
  }
  for (forms::DateBox* box : {tex1_, tex2_})
    if (!box->date().isValid()) {
      core::refuse_at(box, "Pelm : INVALID DATA", "INVALID DATE");
      return;
    }
  JvListing listing{combo1_->currentData().toInt(), tex1_->date(), tex2_->date()};
  try {
    auto job = jv_listing_job(listing, tex1_->text(), tex2_->text(), core::logon_state().firm_name);
    report::ReportData data;
    {
      // The inner block ends the read before the preview opens, so no transaction stays open while
      // the user looks at it; `data` is declared outside to outlive the block.
      db::BoundedRead tx(conn_);
      data = job.fetch(tx);
    }
    show_voucher_preview(std::move(data), kJournalListingShape);
  } catch (const std::exception& e) {
    core::show_read_failure(this, "Pelm : ERROR", "THE LISTING COULD NOT BE SHOWN.", e);
  }
}

// Delete sets the index to -1, which runs account_chosen and hides the details. Returning true
// stops the key there; other events pass on.
bool JvListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == combo1_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    combo1_->setCurrentIndex(-1);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pelm::vouchers::journal
