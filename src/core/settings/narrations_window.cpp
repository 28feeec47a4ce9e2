// "Voucher Defaults" (`vouc_def`): the default narrations of receipt and
// payment vouchers.
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/startup/logon_state.h"
#include "core/shared/read_failure.h"
#include "core/shared/messages.h"
#include "core/settings/form_behaviour.h"
#include "core/settings/narrations.h"
#include "core/settings/settings_windows.h"

namespace pelm::core::settings {

namespace {

// Holds two groups of the same make, receipts and payments, each with two texts and its own save
// button. Both show at first; pressing RV or PV leaves just the one asked for.
class NarrationsWindow : public QWidget {
 public:
  explicit NarrationsWindow(pqxx::connection& conn) : conn_(conn) {
    setObjectName("vouc_def");
    setWindowTitle("Voucher Defaults");
    auto* layout = new QGridLayout(this);
    auto* rv = new QPushButton("RV", this);
    rv->setObjectName("cmd_rv");
    auto* pv = new QPushButton("PV", this);
    pv->setObjectName("Command1");
    layout->addWidget(rv, 0, 0);
    layout->addWidget(pv, 1, 0);

    // frame() sets the two field pointers passed last, so both calls must come before anything
    // that uses the fields, such as the reading at the end. The "&" in the captions gives the save
    // buttons Alt+S and Alt+P, which have to stay different while both groups are showing.
    frame_rv_ = frame("frame_rv", "RECEIPTS VOUCHERS", "rv_cash_narration", "Narration In case of CASH Receipts",
                      "rv_other_narration", "Narration In case of Ohter than CASH Receipts", "cmd_receipts",
                      "&SAVE RV DETAILS", rv_cash_, rv_other_);
    frame_pv_ = frame("frame_pv", "PAYMENT VOUCHERS", "pv_cash_narration", "Narration In case of CASH Payment",
                      "pv_other_narration", "Narration In case of Ohter than CASH Payments", "cmd_payments",
                      "SAVE &PV DETAILS", pv_cash_, pv_other_);
    layout->addWidget(frame_rv_, 0, 1, 3, 1);
    layout->addWidget(frame_pv_, 3, 1, 3, 1);
    layout->setColumnStretch(1, 1);
    // Follows both frame() calls, so that the fields and save buttons inside the groups are found
    // and watched too.
    new FormBehaviour(this);

    connect(rv, &QPushButton::clicked, this, [this] { show_frame(frame_rv_); });
    connect(pv, &QPushButton::clicked, this, [this] { show_frame(frame_pv_); });
    // frame() returns the group and not its button, so the button is looked up by object name; the
    // name here must match the one given to frame() above. The texts are read at the click, so
    // what is saved is what the fields hold then.
    connect(findChild<QPushButton*>("cmd_receipts"), &QPushButton::clicked, this, [this] {
      report(save_receipt_narrations(conn_, logon_state().cur_user_id, rv_cash_->text(), rv_other_->text()));
    });
    connect(findChild<QPushButton*>("cmd_payments"), &QPushButton::clicked, this, [this] {
      report(save_payment_narrations(conn_, logon_state().cur_user_id, pv_cash_->text(), pv_other_->text()));
    });

    // A failed read is reported and the window still opens, with its fields empty.
    try {
      const Narrations n = load_narrations(conn_);
      rv_cash_->setText(n.rv_cash);
      rv_other_->setText(n.rv_other);
      pv_cash_->setText(n.pv_cash);
      pv_other_->setText(n.pv_other);
    } catch (const std::exception& e) {
      show_read_failure(this, kReadFailedTitle, "THE NARRATIONS COULD NOT BE READ.", e);
    }
  }

 private:
  // Builds one group and hands its fields back through the references `cash` and `other`. The
  // widgets are children of the box and are deleted with it. Fields and button are made in the
  // order in which Tab visits them.
  QGroupBox* frame(const char* name, const char* title, const char* cash_name, const char* cash_label,
                   const char* other_name, const char* other_label, const char* save_name, const char* save_caption,
                   QLineEdit*& cash, QLineEdit*& other) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(name);
    auto* v = new QVBoxLayout(box);
    cash = new QLineEdit(box);
    cash->setObjectName(cash_name);
    // The limit holds for setText as well as for typing: a stored text of 300 characters would
    // show its first 255.
    cash->setMaxLength(255);
    other = new QLineEdit(box);
    other->setObjectName(other_name);
    other->setMaxLength(255);
    auto* save = new QPushButton(save_caption, box);
    save->setObjectName(save_name);
    v->addWidget(new QLabel(cash_label, box));
    v->addWidget(cash);
    v->addWidget(new QLabel(other_label, box));
    v->addWidget(other);
    v->addWidget(save);
    return box;
  }

  void show_frame(QGroupBox* frame) {
    frame_rv_->setVisible(frame == frame_rv_);
    frame_pv_->setVisible(frame == frame_pv_);
    frame->raise();
  }

  void report(const Outcome& out) {
    if (out.notice) show_notice(*out.notice, this);
  }

  pqxx::connection& conn_;
  QGroupBox *frame_rv_, *frame_pv_;
  QLineEdit *rv_cash_, *rv_other_, *pv_cash_, *pv_other_;
};

}  // namespace

QWidget* make_narrations_window(pqxx::connection& conn) { return new NarrationsWindow(conn); }

}  // namespace pelm::core::settings
