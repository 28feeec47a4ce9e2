// The log-on window `frmLogin` for one data file: the user list, the
// password, GO and Cancel, and the data file's VAT-regime shape.
#pragma once

#include <QDialog>
#include <optional>
#include <utility>

#include "core/mainwindow/main_window_startup.h"
#include "core/startup/logon.h"

class QListWidget;
class QLineEdit;
class QPushButton;
class QLabel;
class QFrame;

namespace pelm::core {

class LoginWindow : public QDialog {
  Q_OBJECT
 public:
  LoginWindow(sys::ServerAddress server, sys::Secrets secrets, QString data_file, bool remote_mode,
              QWidget* parent = nullptr);

  // Reads the data file's kind and users. False when it refused the file
  // (the message has been shown and the program ended) or found it held by
  // another workstation (told; the start-up window stays).
  bool load();

  // GO (also Enter in the password box). Once logged on, the main window's
  // start is run and read (start_reads) before the window lets the user go
  // on: another workstation holding what it reads past a save's bound ends
  // the log-on, says so, and GO may be pressed again.
  void go();

  // What GO ran and read for the main window, once (logged_on()).
  std::optional<StartReads> take_start_reads() { return std::exchange(start_reads_, std::nullopt); }

 signals:
  void logged_on();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_vat_regime(int package1);

  sys::ServerAddress server_;
  sys::Secrets secrets_;
  QString data_file_;
  bool remote_mode_;
  QListWidget* users_;
  QLineEdit* password_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QFrame* shape_;
  QLabel* note_;
  std::optional<StartReads> start_reads_;
};

}  // namespace pelm::core
