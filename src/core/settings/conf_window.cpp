// "Configuration Settings" (`conf`): the folder and interval of the
// periodic backup.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/mainwindow/main_window.h"
#include "core/mainwindow/periodic_backup.h"
#include "core/startup/logon_state.h"
#include "core/shared/read_failure.h"
#include "core/shared/messages.h"
#include "core/settings/cust_options.h"
#include "core/settings/form_behaviour.h"
#include "core/settings/settings_windows.h"

namespace pelm::core::settings {

namespace {

// The intervals the window offers, in minutes.
constexpr int kBackupIntervals[] = {1, 10, 20, 30, 60, 90, 120};

class ConfWindow : public QWidget {
 public:
  explicit ConfWindow(pqxx::connection& conn) : conn_(conn) {
    setObjectName("conf");
    setWindowTitle("Configuration Settings");
    auto* grid = new QGridLayout(this);
    text1_ = new QLineEdit(this);
    text1_->setObjectName("Text1");
    combo1_ = new QComboBox(this);
    combo1_->setObjectName("Combo1");
    // A choice from the list only, so the interval is always a number.
    for (int minutes : kBackupIntervals) combo1_->addItem(QString::number(minutes));
    auto* save = new QPushButton("&SAVE", this);
    save->setObjectName("Command1");
    grid->addWidget(new QLabel("PATH FOR AUTO BACKUP", this), 0, 0);
    grid->addWidget(text1_, 0, 1, 1, 2);
    grid->addWidget(new QLabel("INTERVAL", this), 1, 0);
    grid->addWidget(combo1_, 1, 1);
    grid->addWidget(new QLabel("MINUTES", this), 1, 2);
    grid->addWidget(save, 2, 1);
    new FormBehaviour(this);
    connect(save, &QPushButton::clicked, this, [this] {
      const Outcome out = save_backup_options(conn_, logon_state().cur_user_id, text1_->text(),
                                              combo1_->currentText().toDouble());
      if (out.notice) show_notice(*out.notice, this);
      if (!out.ok) return;
      // The running periodic backup takes the new folder and interval at once.
      auto* main = qobject_cast<MainWindow*>(window());
      if (!main) return;
      try {
        if (auto o = load_backup_options(conn_)) main->apply_backup_options(o->auto_back, o->back_int);
      } catch (const std::exception&) {
      }
    });
    try {
      if (auto o = load_backup_options(conn_)) {
        text1_->setText(o->auto_back);
        // An interval the list does not offer (written before, or by hand)
        // is shown as it runs, so that SAVE keeps it rather than the first.
        const QString stored = QString::number(o->back_int);
        if (combo1_->findText(stored) < 0) combo1_->addItem(stored);
        combo1_->setCurrentIndex(combo1_->findText(stored));
      }
    } catch (const std::exception& e) {
      show_read_failure(this, kReadFailedTitle, "THE BACKUP OPTIONS COULD NOT BE READ.", e);
    }
  }

 private:
  pqxx::connection& conn_;
  QLineEdit* text1_;
  QComboBox* combo1_;
};

}  // namespace

QWidget* make_conf_window(pqxx::connection& conn) { return new ConfWindow(conn); }

}  // namespace pelm::core::settings
