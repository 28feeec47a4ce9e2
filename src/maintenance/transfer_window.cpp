/*
 * Asks the user for what a transfer needs before it runs. ask_transfer_input is the way in: a
 * replacement asker, if set, answers first; otherwise a transfer that needs nothing gets the
 * suggestions back, and the others open a TransferDialog. The dialog builds only the inputs its
 * transfer uses, and input() collects from those. Values are not checked here; run_transfer
 * refuses bad ones.
 */
#include "maintenance/transfer_window.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/shared/date_box.h"

namespace pelm::maintenance {
namespace {

// Holds the one asker shared by the whole program, created on first use and empty until
// set_transfer_asker fills it.
TransferAsker& asker() {
  static TransferAsker a;
  return a;
}

bool uses_date(Transfer t) {
  return t == Transfer::OldBillAmounts || t == Transfer::OldExpiryDates || t == Transfer::PartyAndProductSheet;
}

QSpinBox* number_box(const char* name, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  // The range must come before the value: a new spin box stops at 99, so a suggested 540 would be
  // cut down to 99. A suggestion of 0 is raised to 1.
  box->setRange(1, 2000000000);
  box->setValue(value);
  return box;
}

}  // namespace

// Keep this in step with the transfers that call CsvTable::read; one left out would run with no
// folder chosen.
bool needs_folder(Transfer t) {
  return t == Transfer::OldBillAmounts || t == Transfer::OldClosingBalances || t == Transfer::OldMrpIn ||
         t == Transfer::PartyAndProductSheet || t == Transfer::ProductSheet;
}

// Months and first numbers need no test of their own, as the transfers that ask for them also use
// a date or a folder.
bool asks_anything(Transfer t) { return needs_folder(t) || uses_date(t); }

TransferDialog::TransferDialog(Transfer t, const TransferInput& suggested, QWidget* parent) : QDialog(parent) {
  setObjectName("transfer_ask");
  setWindowTitle(transfer_caption(t));
  auto* form = new QFormLayout(this);
  if (needs_folder(t)) {
    auto* row = new QHBoxLayout;
    folder_ = new QLineEdit(suggested.folder, this);
    folder_->setObjectName("txt_folder");
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("cmd_folder");
    connect(browse, &QPushButton::clicked, this, [this] {
      const QString dir = QFileDialog::getExistingDirectory(this, "Folder of the CSV exports", folder_->text(),
                                                            QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
      // Cancelling the folder picker returns an empty string, and the folder already entered then
      // stays.
      if (!dir.isEmpty()) folder_->setText(dir);
    });
    row->addWidget(folder_);
    row->addWidget(browse);
    form->addRow("CSV folder", row);
  }
  if (uses_date(t)) {
    date_ = new core::DateBox("txt_date", this);
    date_->set_date(suggested.date);
    form->addRow(t == Transfer::PartyAndProductSheet ? "Stock date" : "Before", date_);
  }
  if (t == Transfer::OldExpiryDates) {
    months_ = number_box("txt_months", suggested.months, this);
    form->addRow("Months on", months_);
  }
  if (t == Transfer::PartyAndProductSheet) {
    expiry_ = new core::DateBox("txt_expiry", this);
    expiry_->set_date(suggested.expiry);
    form->addRow("Expiry", expiry_);
    first_account_ = number_box("txt_first_account", suggested.first_account, this);
    form->addRow("First account", first_account_);
  }
  if (t == Transfer::PartyAndProductSheet || t == Transfer::ProductSheet) {
    first_maker_ = number_box("txt_first_maker", suggested.first_maker, this);
    first_product_ = number_box("txt_first_product", suggested.first_product, this);
    form->addRow("First manufacturer", first_maker_);
    form->addRow("First product", first_product_);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

// A field without an input keeps TransferInput's own default, not the suggested value. The tests
// rely on the pointers of inputs that were not built being null.
TransferInput TransferDialog::input() const {
  TransferInput in;
  if (folder_) in.folder = folder_->text().trimmed();
  if (date_) in.date = date_->date();
  if (expiry_) in.expiry = expiry_->date();
  if (months_) in.months = months_->value();
  if (first_account_) in.first_account = first_account_->value();
  if (first_maker_) in.first_maker = first_maker_->value();
  if (first_product_) in.first_product = first_product_->value();
  return in;
}

void set_transfer_asker(TransferAsker a) { asker() = std::move(a); }

std::optional<TransferInput> ask_transfer_input(Transfer t, const TransferInput& suggested, QWidget* parent) {
  // The asker comes before the other tests, so it is also called for transfers that ask nothing,
  // and no window opens.
  if (asker()) return asker()(t, suggested);
  if (!asks_anything(t)) return suggested;
  TransferDialog dialog(t, suggested, parent);
  // An empty result means the user cancelled, and the caller must then not run the transfer.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.input();
}

}  // namespace pelm::maintenance
