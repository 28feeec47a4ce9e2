// `tra_pl`: the narrations, and the buttons that write and remove the
// transfer to profit and loss.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "account_reports/report_windows.h"
#include "account_reports/year_end_transfer.h"
#include "core/shared/form_keys.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"

namespace pelm::account_reports {
namespace {

// Lets the user write or remove the vouchers of the year-end transfer. Both buttons take the same
// path: a check or a question, a wait caption, the operation, the caption put back whether it
// succeeded or threw, and a message chosen from the outcome. The window keeps no record of whether
// a transfer exists; it learns that from the outcome of the call.
constexpr const char* kCreateCaption = "Create Journal Vouchers";
constexpr const char* kDeleteCaption = "Delete Journal Vouchers";

// Shared by both operations. The window does not test the permission beforehand; a refusal comes
// back as the outcome Denied.
void tell_denied(QWidget* parent) {
  core::show_message({"Pelm : PERMISSION DENIED.", "YOU ARE NOT ALLOWED TO DO THIS. ASK THE ADMINISTRATOR.",
                      core::Icon::Critical},
                     parent);
}

}  // namespace

// The connection is held by reference and must outlive the window.
TransferWindow::TransferWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("tra_pl");
  setWindowTitle("Transfer Of Expense & Income Acccounts To P & L A/c");
  // Closing deletes the window, so it must be created with new, and a plain pointer to it is
  // invalid afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QGridLayout(this);
  auto* l1 = new QLabel("Narration For Trading Accounts ( Direct Exp And Direct Inc )", this);
  l1->setObjectName("Label1");
  direct_ = new QLineEdit("Transfred to Trading A/c", this);
  direct_->setObjectName("Text1");
  auto* l2 = new QLabel("Narration For P & L  Accounts ( Indirect Exp And Inc )", this);
  l2->setObjectName("Label2");
  indirect_ = new QLineEdit("Transfred to P & L A/c", this);
  indirect_->setObjectName("Text2");
  create_ = new QPushButton(kCreateCaption, this);
  create_->setObjectName("Command1");
  delete_ = new QPushButton(kDeleteCaption, this);
  delete_->setObjectName("Command2");
  layout->addWidget(l1, 0, 0, 1, 2);
  layout->addWidget(direct_, 1, 0, 1, 2);
  layout->addWidget(l2, 2, 0, 1, 2);
  layout->addWidget(indirect_, 3, 0, 1, 2);
  layout->addWidget(create_, 4, 0);
  layout->addWidget(delete_, 4, 1);
  setMinimumWidth(520);
  new core::FormKeys(this);
  connect(create_, &QPushButton::clicked, this, &TransferWindow::create_vouchers);
  connect(delete_, &QPushButton::clicked, this, &TransferWindow::delete_vouchers);
}

void TransferWindow::create_vouchers() {
  // Spaces alone count as empty, and the first empty box stops the run before the database is
  // touched. Trimming serves this test only: the narrations are passed on as typed.
  for (QLineEdit* box : {direct_, indirect_})
    if (box->text().trimmed().isEmpty()) {
      core::refuse_at(box, "Pelm : INVALID DATA", "INVALID DATA");
      return;
    }
  create_->setText("Please Wait");
  // setText only schedules a paint, and the call below blocks the event loop; without repaint the
  // wait caption would not appear until the work was over.
  create_->repaint();
  TransferResult result;
  try {
    result = create_transfer(conn_, direct_->text(), indirect_->text(), core::logon_state().fy_end);
  } catch (const std::exception& e) {
    // Put back before the message opens, so the button does not ask the user to wait behind it.
    create_->setText(kCreateCaption);
    core::fail("Pelm : SYSTEM ERROR", "THE TRANSFER COULD NOT BE WRITTEN. NOTHING WAS CHANGED.",
               QString::fromUtf8(e.what()), this);
    return;
  }
  create_->setText(kCreateCaption);
  // An outcome without its own case falls to the default and says nothing, so a new kind of
  // failure needs a case here.
  switch (result.outcome) {
    case TransferOutcome::Denied: tell_denied(this); break;
    case TransferOutcome::ProfitAndLossMissing:
      core::show_message({"Pelm : Default Account Missing", "Profit & Loss A/c missing. Please contact Brask.",
                          core::Icon::Critical},
                         this);
      break;
    case TransferOutcome::EntriesFound:
      core::show_message({"Pelm : REGRET", "TRANSFER ENTRIES FOUND. DELETE THESE ENTRIES BEFORE THIS OPERATION.",
                          core::Icon::Information},
                         this);
      break;
    default: break;  // written: no message
  }
}

void TransferWindow::delete_vouchers() {
  // No stays the default: Enter alone must not delete the year-end vouchers.
  if (!core::ask("Pelm : CONFIRMATION REQUIRED", "ARE YOU SURE YOU WANT TO DELETE RECORDS.", this)) return;
  delete_->setText("Please wait");
  // Painted at once for the same reason as in create_vouchers.
  delete_->repaint();
  TransferResult result;
  try {
    result = remove_transfer(conn_);
  } catch (const std::exception& e) {
    delete_->setText(kDeleteCaption);
    core::fail("Pelm : SYSTEM ERROR", "THE TRANSFER COULD NOT BE DELETED. NOTHING WAS CHANGED.",
               QString::fromUtf8(e.what()), this);
    return;
  }
  delete_->setText(kDeleteCaption);
  // Outcomes other than these two, a completed removal among them, end without a message.
  if (result.outcome == TransferOutcome::Denied) tell_denied(this);
  else if (result.outcome == TransferOutcome::NothingFound)
    core::show_message({"", "NO RECORDS FOUND", core::Icon::None}, this);
}

}  // namespace pelm::account_reports
