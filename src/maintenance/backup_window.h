// The window `backup` "BACK UP": a backup on demand of the data file chosen
// at start into a folder the user picks. Shown from the main menu, at
// leaving the program and from the start-up window. The dump runs in the
// background while a progress bar moves; its outcome is shown when it ends.
#pragma once

#include <QWidget>

#include "platform/system/dump_file.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace pelm::maintenance {

class FolderChooser;

struct BackupContext {
  QString data_file;          // the file dumped
  sys::DumpSource source;     // server and role; its database is data_file
  QString start_folder;       // the folder shown first
};

class BackupWindow : public QWidget {
  Q_OBJECT
 public:
  explicit BackupWindow(BackupContext context, QWidget* parent = nullptr);

  void set_folder(const QString& folder);
  // SAVE: checks the folder, its space and the name, then writes the dump.
  void save();
  bool busy() const { return busy_; }

 signals:
  void finished(bool ok);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // not while a dump runs

 private:
  void list_files(const QString& folder);
  void set_busy(bool busy);

  BackupContext context_;
  FolderChooser* folders_;
  QListWidget* files_;
  QLineEdit* name_;
  QPushButton* save_;
  QProgressBar* progress_;
  QLabel* status_;
  bool busy_ = false;
};

}  // namespace pelm::maintenance
