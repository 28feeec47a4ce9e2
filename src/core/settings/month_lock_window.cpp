// "Month Locking" (`month_lock`): locks and unlocks calendar months.
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

#include "core/startup/logon_state.h"
#include "core/shared/messages.h"
#include "core/settings/form_behaviour.h"
#include "core/settings/month_lock.h"
#include "core/settings/settings_windows.h"

namespace pelm::core::settings {

namespace {

// Both buttons go through run(), which turns the list's position into a month and shows whatever
// notice comes back.
class MonthLockWindow : public QWidget {
 public:
  explicit MonthLockWindow(pqxx::connection& conn) : conn_(conn) {
    setObjectName("month_lock");
    setWindowTitle("Month Locking");
    auto* grid = new QGridLayout(this);
    combo1_ = new QComboBox(this);
    combo1_->setObjectName("Combo1");
    // The order is tied to month_of_list_index(), which works from the position and not the text:
    // "JAN" at index 9 becomes month 1. Change both together.
    combo1_->addItems({"APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "JAN", "FEB", "MAR"});
    combo1_->setCurrentIndex(0);
    auto* lock = new QPushButton("LOCK", this);
    lock->setObjectName("Command1");
    auto* unlock = new QPushButton("UNLOCK", this);
    unlock->setObjectName("Command2");
    grid->addWidget(combo1_, 0, 0, 1, 2);
    grid->addWidget(lock, 1, 0);
    grid->addWidget(unlock, 1, 1);
    // Made after the box and the buttons, since it watches the controls it finds at that moment.
    new FormBehaviour(this);
    connect(lock, &QPushButton::clicked, this, [this] { run(true); });
    connect(unlock, &QPushButton::clicked, this, [this] { run(false); });
  }

 private:
  void run(bool lock) {
    const int month = month_of_list_index(combo1_->currentIndex());
    // Index -1, no entry chosen, gives month 0 and ends here without a message.
    if (month == 0) return;
    try {
      const int actor = logon_state().cur_user_id;
      const Outcome out = lock ? lock_month(conn_, actor, month) : unlock_month(conn_, actor, month);
      if (out.notice) show_notice(*out.notice, this);
    } catch (const std::exception& e) {
      fail("Pelm : CRITICAL ERROR", lock ? "MONTH NOT LOCKED. TRY AGAIN." : "MONTH NOT UNLOCKED. TRY AGAIN.",
           QString::fromUtf8(e.what()), this);
    }
  }

  // Held by reference, so the connection must outlive the window.
  pqxx::connection& conn_;
  QComboBox* combo1_;
};

}  // namespace

// Made without a parent, so the caller has to give it one or delete it.
QWidget* make_month_lock_window(pqxx::connection& conn) { return new MonthLockWindow(conn); }

}  // namespace pelm::core::settings
