/*
 * Offers a choice of account and voucher type and previews the matching vouchers as one report.
 * The constructor fills both lists, the accounts from the database, and the button calls
 * preview(), which turns the two choices into a job and fetches it in one bounded read. The
 * connection is held by reference and must outlive the window.
 */
#include "vouchers/continuous_print_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

#include "core/shared/form_keys.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"
#include "core/shared/text_helpers.h"
#include "vouchers/voucher_preview.h"
#include "vouchers/voucher_print.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::vouchers {

ContinuousPrintWindow::ContinuousPrintWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("v_print");
  setWindowTitle("Continious Voucher Printing");
  auto* form = new QFormLayout(this);
  combo1_ = new QComboBox(this);
  combo1_->setObjectName("Combo1");
  combo1_->setMinimumWidth(300);
  combo2_ = new QComboBox(this);
  combo2_->setObjectName("Combo2");
  auto* command1 = new QPushButton("Print Preview", this);
  command1->setObjectName("Command1");
  form->addRow("Account", combo1_);
  form->addRow("Voucher Type", combo2_);
  form->addRow(command1);
  new core::FormKeys(this);
  for (const char* t : kContinuousTypes) combo2_->addItem(t);
  const auto accounts = core::read(this, conn_, "THE ACCOUNTS", [](auto& tx) {
    return core::account_list(tx, {.posted_only = true, .capitals = true});
  });
  // If the read fails the window still opens, with an empty account list and no type selected.
  if (accounts) core::fill_list(combo1_, *accounts);
  if (combo1_->count() > 0) {
    combo1_->setCurrentIndex(0);
    combo2_->setCurrentIndex(0);
  } else {
    combo2_->setCurrentIndex(-1);
  }
  connect(command1, &QPushButton::clicked, this, [this] { preview(); });
}

void ContinuousPrintWindow::preview() {
  // This also covers an empty account list, where the index stays at -1.
  if (combo1_->currentIndex() < 0) {
    core::refuse_at(combo1_, {"Pelm", "INVALID SELECTION", core::Icon::Critical});
    return;
  }
  try {
    // The data of the chosen entry, not its text, identifies the account.
    auto job = continuous_print_job(core::std_text(combo2_->currentText()), combo1_->currentData().toInt());
    db::BoundedRead tx(conn_);
    show_voucher_preview(job.fetch(tx), kContinuousShape);
  } catch (const std::exception& e) {
    core::show_read_failure(this, "Pelm", "THE VOUCHERS COULD NOT BE PRINTED.", e);
  }
}

}  // namespace pelm::vouchers
