// The window `restore` "Restore Data From Backup": lists the backup files of
// a folder in the grid `g` and restores the chosen one into a new data file
// named in `Text1` (digits and small letters only). Shown from the start-up
// window. The restore runs in the background with its steps shown; its
// outcome is shown when it ends.
#pragma once

#include <QWidget>

#include "platform/db/connection.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace pelm::maintenance {

class FolderChooser;

struct RestoreContext {
  db::Target server;     // the role that makes and owns data files
  QString start_folder;  // the folder shown first
};

class RestoreWindow : public QWidget {
  Q_OBJECT
 public:
  explicit RestoreWindow(RestoreContext context, QWidget* parent = nullptr);

  void set_folder(const QString& folder);
  // R E S T O R E: needs a name and a chosen file.
  void restore();
  bool busy() const { return busy_; }

 signals:
  void finished(bool ok);

 protected:
  void closeEvent(QCloseEvent* event) override;  // not while a restore runs

 private:
  void list_files(const QString& folder);
  void set_busy(bool busy);

  RestoreContext context_;
  FolderChooser* folders_;
  QTableWidget* grid_;
  QLineEdit* name_;
  QPushButton* restore_;
  QProgressBar* progress_;
  QLabel* status_;
  bool busy_ = false;
};

}  // namespace pelm::maintenance
