/*
 * Lets the user pick a folder and a name, then dumps the data file there without blocking the
 * window. Choosing a folder refreshes the list of backups; saving checks the target, marks the
 * window busy and hands the dump to a worker thread. The result comes back on the window's thread,
 * where the busy mark is lifted, the list is read again and the outcome is shown and signalled.
 * While the busy mark is set, a second save does nothing and closing is refused.
 */
#include "maintenance/backup_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "maintenance/backup_ops.h"
#include "maintenance/background.h"
#include "maintenance/folder_chooser.h"

namespace pelm::maintenance {

BackupWindow::BackupWindow(BackupContext context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
  setObjectName("backup");
  setWindowTitle("BACK UP");
  // Whatever database the caller put in the source is replaced, so the dump and the suggested name
  // speak of the same data file.
  context_.source.database = context_.data_file.toStdString();

  folders_ = new FolderChooser("SELECT DRIVE", "SELECT FOLDER", this);
  files_ = new QListWidget(this);
  files_->setObjectName("File1");
  files_->setSelectionMode(QAbstractItemView::NoSelection);
  name_ = new QLineEdit(suggested_backup_name(context_.data_file, QDateTime::currentDateTime()), this);
  name_->setObjectName("Text1");
  name_->installEventFilter(this);
  save_ = new QPushButton("&SAVE", this);
  save_->setObjectName("Command1");
  progress_ = new QProgressBar(this);
  progress_->setObjectName("prg_backup");
  // An empty range makes the bar show movement without a percentage, as nothing here reports how
  // far the dump has got.
  progress_->setRange(0, 0);
  progress_->setVisible(false);
  status_ = new QLabel(this);
  status_->setObjectName("lbl_status");
  status_->setWordWrap(true);

  auto* grid = new QGridLayout(this);
  auto* files_box = new QVBoxLayout;
  files_box->addWidget(new QLabel("EXISITING BACKUP FILES", this));
  files_box->addWidget(files_, 1);
  grid->addWidget(folders_, 0, 0, 4, 1);
  grid->addLayout(files_box, 0, 1, 4, 1);
  grid->addWidget(new QLabel("FILE NAME", this), 4, 0, 1, 2);
  grid->addWidget(name_, 5, 0, 1, 2);
  grid->addWidget(progress_, 6, 0, 1, 2);
  grid->addWidget(status_, 7, 0, 1, 2);
  grid->addWidget(save_, 8, 1, Qt::AlignRight);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  resize(720, 480);

  // Escape closes it, inside the main window and as the window left on leaving the program.
  new core::FormKeys(this);
  connect(folders_, &FolderChooser::folder_changed, this, &BackupWindow::list_files);
  connect(save_, &QPushButton::clicked, this, &BackupWindow::save);
  // Comes after the connections, so that a folder_changed raised by this call already reaches
  // list_files.
  set_folder(context_.start_folder);
}

void BackupWindow::set_folder(const QString& folder) { folders_->set_folder(folder); }

void BackupWindow::list_files(const QString& folder) {
  files_->clear();
  for (const auto& f : list_backup_files(folder)) files_->addItem(f.name);
}

bool BackupWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == name_ && event->type() == QEvent::FocusIn) {
    name_->setStyleSheet("background-color: #80ffff;");
    // Put off until the event loop runs again, since the mouse press that brought the focus is
    // handled after this event and would undo the selection.
    QTimer::singleShot(0, name_, [this] { name_->selectAll(); });
  } else if (watched == name_ && event->type() == QEvent::FocusOut) {
    name_->setStyleSheet("background-color: white;");
  }
  return QWidget::eventFilter(watched, event);
}

void BackupWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    core::inform("Pelm", "A BACKUP IS BEING WRITTEN. PLEASE WAIT TILL IT ENDS.", this);
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void BackupWindow::set_busy(bool busy) {
  busy_ = busy;
  progress_->setVisible(busy);
  save_->setEnabled(!busy);
}

void BackupWindow::save() {
  // The disabled button does not cover direct calls, as save is public.
  if (busy_) return;
  const QString folder = folders_->folder();
  if (auto refusal = check_backup_target(folder, name_->text())) {
    core::show_message({"Pelm", *refusal, core::Icon::None}, this);
    // The focus moves to the name only when the name was refused. The two prefixes are those of
    // the folder and space texts in check_backup_target, so a change of wording there must be made
    // here too.
    if (!refusal->startsWith("SELECT") && !refusal->startsWith("INSUFFICIENT")) name_->setFocus();
    return;
  }
  const QString file = backup_file_path(folder, name_->text());
  set_busy(true);
  status_->setText("BACKING UP " + context_.data_file + " INTO " + file + " ...");
  // The worker gets its own copy and so never reads the window's members from its thread.
  const sys::DumpSource source = context_.source;
  run_in_background<BackupOutcome>(
      this, [source, file] { return take_backup(source, file); },
      [this, folder](BackupOutcome outcome) {
        // Lifted before finished is emitted, so that a receiver which closes the window is not
        // turned away by closeEvent.
        set_busy(false);
        list_files(folder);
        if (outcome.ok) {
          status_->setText("BACKUP WRITTEN: " + outcome.file);
        } else {
          status_->setText("BACKUP FAILED: " + outcome.message.simplified());
          core::fail("Pelm ERROR", outcome.held ? outcome.message : QString("THE BACKUP COULD NOT BE WRITTEN."),
                     outcome.details, this);
        }
        emit finished(outcome.ok);
      });
}

}  // namespace pelm::maintenance
