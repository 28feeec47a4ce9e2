/*
 * Lists the backup files of a folder and restores the selected one into a new data file without
 * blocking the window. A folder change empties and refills the grid through list_files; restore()
 * then takes the file from the current row and the name from the entry, and hands both to
 * restore_backup in the background. Step reports pass through on_window_thread before they touch a
 * widget. The flag busy_ is set before the work is started and cleared when the outcome arrives;
 * in between it holds off a second restore and the closing of the window.
 */
#include "maintenance/restore_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include "core/shared/messages.h"
#include "maintenance/background.h"
#include "maintenance/backup_ops.h"
#include "maintenance/folder_chooser.h"
#include "maintenance/restore_ops.h"

namespace pelm::maintenance {
namespace {
enum Column { kRow, kName, kDate, kSize, kUnit, kColumnCount };
}

RestoreWindow::RestoreWindow(RestoreContext context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
  setObjectName("restore");
  setWindowTitle("Restore Data From Backup");

  folders_ = new FolderChooser("Path of Backup File To Be Restored", {}, this);
  grid_ = new QTableWidget(0, kColumnCount, this);
  grid_->setObjectName("g");
  grid_->setHorizontalHeaderLabels({"", "File Name", "Date", "Size", "Unit"});
  grid_->setColumnHidden(kRow, true);
  grid_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
  grid_->setColumnWidth(kDate, 150);
  grid_->setColumnWidth(kSize, 90);
  grid_->setColumnWidth(kUnit, 45);
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);

  name_ = new QLineEdit(this);
  name_->setObjectName("Text1");
  // An empty entry passes this pattern, which is why restore() tests for one itself.
  name_->setValidator(new QRegularExpressionValidator(QRegularExpression("[a-z0-9]{0,63}"), name_));
  restore_ = new QPushButton("R E S T O R E", this);
  restore_->setObjectName("Command1");
  progress_ = new QProgressBar(this);
  progress_->setObjectName("prg_restore");
  progress_->setRange(0, kRestoreSteps);
  progress_->setVisible(false);
  status_ = new QLabel(this);
  status_->setObjectName("lbl_status");
  status_->setWordWrap(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(folders_, 0, 0, 2, 1);
  grid->addWidget(grid_, 0, 1, 2, 1);
  grid->addWidget(new QLabel("Datafile For Restoration", this), 2, 0);
  grid->addWidget(name_, 2, 1);
  grid->addWidget(new QLabel("( Datafilename without space. )", this), 3, 1);
  grid->addWidget(progress_, 4, 0, 1, 2);
  grid->addWidget(status_, 5, 0, 1, 2);
  grid->addWidget(restore_, 6, 1, Qt::AlignRight);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(0, 1);
  resize(900, 520);

  connect(folders_, &FolderChooser::folder_changed, this, &RestoreWindow::list_files);
  connect(restore_, &QPushButton::clicked, this, &RestoreWindow::restore);
  // Comes after the connect calls, so that a folder_changed raised by the start folder already
  // reaches list_files.
  set_folder(context_.start_folder);
}

void RestoreWindow::set_folder(const QString& folder) { folders_->set_folder(folder); }

void RestoreWindow::list_files(const QString& folder) {
  grid_->setRowCount(0);
  int row = 0;
  for (const auto& f : list_backup_files(folder)) {
    grid_->insertRow(row);
    grid_->setItem(row, kRow, new QTableWidgetItem(QString::number(row + 1)));
    grid_->setItem(row, kName, new QTableWidgetItem(f.name));
    grid_->setItem(row, kDate, new QTableWidgetItem(f.modified.toString("dd/MM/yyyy hh:mm:ss")));
    auto* size = new QTableWidgetItem(size_in_kb(f.size));
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->setItem(row, kSize, size);
    grid_->setItem(row, kUnit, new QTableWidgetItem(" K B"));
    ++row;
  }
  // Leaves no row current: restore() finds currentRow() at -1 until a file of this folder is
  // picked.
  grid_->setCurrentCell(-1, -1);
}

void RestoreWindow::set_busy(bool busy) {
  busy_ = busy;
  progress_->setVisible(busy);
  restore_->setEnabled(!busy);
}

void RestoreWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    core::inform("Pelm", "A BACKUP IS BEING RESTORED. PLEASE WAIT TILL IT ENDS.", this);
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

// Checks in the order busy, name, file; a missing name or file moves the focus and returns without
// a message. When files are listed but none is chosen, the first row is made current and nothing
// is restored yet, so it takes another press to start.
void RestoreWindow::restore() {
  if (busy_) return;
  if (name_->text().trimmed().isEmpty()) {
    name_->setFocus();
    return;
  }
  const int row = grid_->currentRow();
  if (row < 0 || !grid_->item(row, kName)) {
    if (grid_->rowCount() > 0) grid_->setCurrentCell(0, kName);
    grid_->setFocus();
    return;
  }
  // Read from the widgets here, on the window's thread, so that the background work needs only
  // this copy.
  RestoreRequest request{.server = context_.server,
                         .backup_file = QDir(folders_->folder()).filePath(grid_->item(row, kName)->text()).toStdString(),
                         .new_name = name_->text().trimmed()};
  set_busy(true);
  progress_->setValue(0);
  status_->setText("RESTORING " + grid_->item(row, kName)->text() + " INTO " + request.new_name + " ...");
  QWidget* self = this;
  RestoreProgress on_step = [self, this](int step, const QString& text) {
    on_window_thread(self, [this, step, text] {
      // The bar shows the steps before the reported one: step 1 gives 0, step 3 gives 2.
      progress_->setValue(step - 1);
      status_->setText(text + " ...");
    });
  };
  // The work captures request and on_step by value, because the locals of restore() may be gone
  // while it still runs.
  run_in_background<RestoreOutcome>(
      this, [request, on_step] { return restore_backup(request, on_step); },
      [this](RestoreOutcome outcome) {
        // Cleared before the message and the signal, so that a slot connected to finished can
        // close the window without closeEvent refusing.
        set_busy(false);
        status_->setText(outcome.message);
        if (outcome.ok)
          core::inform("Pelm", outcome.message, this);
        else
          core::fail("Pelm ERROR", outcome.message, outcome.details, this);
        emit finished(outcome.ok);
      });
}

}  // namespace pelm::maintenance
