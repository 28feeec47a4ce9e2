/*
 * Builds the start-up window, which lists the server's data files and starts the log-on or one of
 * the server tools for the chosen row. A listing goes from list_from to fill, which fills both the
 * grid and the shared logon_state(); current_data_file then tells the other actions which row is
 * meant. server_ holds the address in use and is changed by the Set button, the listing over the
 * network and a new data folder, each of which updates logon_state() too. Closing the window ends
 * the program unless a log-on has just handed over to the main window.
 */
#include "core/startup/welcome_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/startup/login_window.h"
#include "core/startup/logon_state.h"
#include "core/shared/messages.h"
#include "core/startup/server_tools.h"
#include "core/mainwindow/window_registry.h"
#include "core/startup/startup_hooks.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/system/local_cluster.h"

namespace pelm::core {
namespace {
std::function<void(int)>& ender() {
  static std::function<void(int)> e;
  return e;
}

// The window's layout in twips (15 to a pixel) to pixels at 96 dots per inch.
int px(int twips) { return twips / 15; }

// A DbError carries the server's words apart from the text for the user; other exceptions have
// only what(), so details_of and text_of give the same for them.
QString details_of(const std::exception& e) {
  if (const auto* d = dynamic_cast<const db::DbError*>(&e)) return QString::fromStdString(d->details());
  return QString::fromStdString(e.what());
}
QString text_of(const std::exception& e) {
  if (const auto* d = dynamic_cast<const db::DbError*>(&e)) return QString::fromStdString(d->user_text());
  return QString::fromStdString(e.what());
}
}  // namespace

void set_program_ender(std::function<void(int)> e) { ender() = std::move(e); }
void end_program(int code) {
  if (ender()) {
    ender()(code);
    return;
  }
  QCoreApplication::exit(code);
}

// Builds the controls, enables the buttons that make sense for the number of data folders, reads
// the server address and connects the signals. Nothing is listed here: the grid stays empty until
// list_from runs.
WelcomeWindow::WelcomeWindow(std::filesystem::path settings_dir, sys::Secrets secrets, int data_folders,
                             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      settings_dir_(std::move(settings_dir)),
      secrets_(std::move(secrets)) {
  setObjectName("welcome");
  setWindowTitle("Brask Pelm Softwares");
  logon_state().app_path = QCoreApplication::applicationDirPath();

  // The object names matter beyond this constructor: list_data_files and list_data_files_via_net
  // find their buttons by Command13 and Command7.
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    return b;
  };
  auto* server_label = new QLabel("SERVER", this);
  server_box_ = new QLineEdit(this);
  server_box_->setObjectName("Text1");
  auto* set = button("Command12", "Set");
  auto* list_printers = button("Command1", "List Datafiles (Sets Printers)");
  auto* list = button("Command13", "List");
  auto* via_net = button("Command7", "List Datafiles Via Internet");
  auto* log_on = button("Command6", "Log on Datafile");
  auto* backup = button("Command3", "Backup Datafile");
  auto* restore = button("Command4", "Restore from Backup file");
  auto* create = button("Command5", "Create Data Folder");
  auto* remove = button("Command2", "Delete Datafile");
  auto* compact = button("Command8", "Compact and Reindex Datafile");
  auto* odbc = button("Command11", "Install ODBC");
  auto* run_server = button("Command10", "Run Data Server");
  create->setEnabled(false);
  run_server->setEnabled(false);

  grid_ = new QTableWidget(0, 3, this);
  grid_->setObjectName("g");
  grid_->setHorizontalHeaderLabels({"Data File Name", "Company Name", "Financial Year"});
  grid_->verticalHeader()->hide();
  // The data file's name is shown: two files of one firm and year (a
  // duplicate, a restored backup) read alike without it.
  grid_->setColumnWidth(0, px(1800));
  // The screen width goes back to twips so that the company column keeps its share of the screen.
  // At 1920 pixels it is 28800 twips, 28800 * 7425 / 15360 - 1000 gives 12921, and px makes that
  // 861 pixels.
  const int screen_twips = (screen() ? screen()->geometry().width() : 1024) * 15;
  grid_->setColumnWidth(1, px(screen_twips * 7425 / 15360 - 1000));
  grid_->setColumnWidth(2, px(3467));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(px(345));
  grid_->installEventFilter(this);

  auto* top = new QHBoxLayout;
  top->addWidget(server_label);
  top->addWidget(server_box_, 1);
  top->addWidget(set);
  auto* buttons = new QVBoxLayout;
  for (auto* b : {list_printers, list, via_net, log_on, backup, restore, create, remove, compact, odbc, run_server})
    buttons->addWidget(b);
  buttons->addStretch();
  auto* body = new QHBoxLayout;
  body->addWidget(grid_, 1);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(body, 1);
  resize(1024, 600);

  // With no data folder there is nothing to log on to, back up, delete or compact; creating a
  // folder, restoring and listing over the network remain. Create Data Folder is enabled only in
  // this case.
  if (data_folders == 0) {
    for (auto* b : {remove, backup, log_on, compact, run_server}) b->setEnabled(false);
    for (auto* b : {restore, create, via_net, odbc}) b->setEnabled(true);
  } else {
    create->setEnabled(false);
  }
  server_ = sys::read_server_address(settings_dir_);
  server_box_->setText(QString::fromStdString(server_.host));
  logon_state().server = server_;

  connect(set, &QPushButton::clicked, this, &WelcomeWindow::set_server_address);
  // The lambda reads server_ when the button is clicked, so a listing uses an address changed
  // since the window was built.
  connect(list_printers, &QPushButton::clicked, this,
          [this, list_printers] { list_from(server_, list_printers, "Please Wait", false); });
  connect(list, &QPushButton::clicked, this, [this, list] { list_from(server_, list, "Wait", false); });
  connect(via_net, &QPushButton::clicked, this, &WelcomeWindow::list_data_files_via_net);
  connect(log_on, &QPushButton::clicked, this, &WelcomeWindow::choose_data_file);
  connect(backup, &QPushButton::clicked, this, [this] {
    if (current_data_file().isEmpty()) {
      fail("Pelm ERROR", "INVALID SELECTION", {}, this);
      return;
    }
    show_tool_window("backup", true);
  });
  connect(restore, &QPushButton::clicked, this, [this] { show_tool_window("restore", false); });
  connect(create, &QPushButton::clicked, this, &WelcomeWindow::create_data_folder);
  connect(remove, &QPushButton::clicked, this, &WelcomeWindow::delete_data_file);
  connect(compact, &QPushButton::clicked, this, &WelcomeWindow::compact_data_file);
  connect(odbc, &QPushButton::clicked, this, [this] {
    inform("Pelm", "Pelm reaches the database server directly, so there is no ODBC driver to install.", this);
  });
  connect(grid_, &QTableWidget::cellClicked, this, [this] { choose_data_file(); });
  // The current row is made 40 pixels high and the one left goes back to 23. The row left may have
  // gone from the grid already, so it is tested against rowCount(). The chosen name reaches
  // logon_state() here, before any button is pressed.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    if (previous >= 0 && previous < grid_->rowCount()) grid_->setRowHeight(previous, px(345));
    if (row >= 0) {
      grid_->setRowHeight(row, px(600));
      logon_state().data_file = grid_->item(row, 0)->text();
    }
  });
  // Typing just L writes localhost. setText raises textChanged again, but the new text matches
  // neither letter, so it ends there.
  connect(server_box_, &QLineEdit::textChanged, this, [this, set](const QString& text) {
    if (text == "L" || text == "l") {
      server_box_->setText("localhost");
      set->setFocus();
    }
  });
  server_box_->installEventFilter(this);
}

void WelcomeWindow::show_tool_window(const QString& name, bool modal) {
  QWidget* window = WindowRegistry::create(name);
  if (!window) {
    inform("Pelm", "This window is not available in this program.", this);
    return;
  }
  window->setAttribute(Qt::WA_DeleteOnClose);
  // setParent hides the widget, and Qt::Window keeps it a window of its own instead of a part of
  // this one. The modality takes effect only when set before show().
  window->setParent(this, Qt::Window);
  if (modal) window->setWindowModality(Qt::ApplicationModal);
  window->show();
  window->raise();
  window->activateWindow();
}

void WelcomeWindow::list_data_files() { list_from(server_, findChild<QPushButton*>("Command13"), "Wait", false); }

// Shared by the list buttons. It clears the grid, fetches the listing and hands it to fill; a
// failure shows a message and leaves the grid empty. The button's caption is put back on both ways
// out.
void WelcomeWindow::list_from(const sys::ServerAddress& server, QPushButton* button, const QString& caption,
                              bool remote) {
  const QString old_caption = button->text();
  button->setText(caption);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The listing blocks this thread, so pending events are handled now to get the new caption and
  // cursor on the screen.
  QCoreApplication::processEvents();
  grid_->setRowCount(0);
  try {
    // Over the network the data files are listed as they stand.
    auto listing = core::list_data_files(server, secrets_, !remote);
    QApplication::restoreOverrideCursor();
    fill(listing);
    // Stays set once a listing over the network has worked; a later List does not clear it.
    // choose_data_file passes it to the log-on window.
    if (remote) remote_mode_ = true;
    logon_state().remote_mode = logon_state().remote_mode || remote;
  } catch (const std::exception& e) {
    // Override cursors are stacked, so the one set above is taken off before the message box
    // opens.
    QApplication::restoreOverrideCursor();
    show_message({"Pelm", text_of(e) + "\nUNABLE TO CONNECT", Icon::None, Buttons::Ok, details_of(e)}, this);
  }
  button->setText(old_caption);
}

void WelcomeWindow::fill(const DataFileListing& listing) {
  // Later positions keep what an earlier listing left there.
  auto& names = logon_state().data_files;
  // With five names kept and three listed now, positions 0 to 2 are replaced while 3 and 4 stay.
  for (int i = 0; i < listing.data_files.size(); ++i) {
    if (i < names.size())
      names[i] = listing.data_files[i];
    else
      names << listing.data_files[i];
  }
  // Rows are matched by database name, not by position, so listing a file again replaces its row
  // instead of adding a second.
  auto& rows = logon_state().data_file_rows;
  for (const auto& row : listing.rows) {
    const auto same =
        std::find_if(rows.begin(), rows.end(), [&row](const auto& r) { return r.database == row.database; });
    if (same != rows.end())
      *same = row;
    else
      rows.push_back(row);
  }
  grid_->setRowCount(0);
  for (const auto& row : listing.rows) {
    const int r = grid_->rowCount();
    grid_->insertRow(r);
    grid_->setItem(r, 0, new QTableWidgetItem(row.database));
    grid_->setItem(r, 1, new QTableWidgetItem(row.company));
    grid_->setItem(r, 2, new QTableWidgetItem(row.financial_year()));
    grid_->item(r, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long name is shown whole: two files of one firm and year differ by it.
    const int name_width = grid_->fontMetrics().horizontalAdvance(row.database) + px(120);
    if (grid_->columnWidth(0) < name_width) grid_->setColumnWidth(0, name_width);
  }
  if (grid_->rowCount() > 0) {
    // Making the row current runs the currentCellChanged handler, and selecting it gives
    // current_data_file the selection it asks for.
    grid_->setCurrentCell(0, 1);
    grid_->selectRow(0);
  }
  grid_->setFocus();
}

// Takes the host from 8.3txt/netstart.txt under the current directory, tries one connection and
// lists the files. server_ is changed only after the connection worked, so a failure leaves the
// address in use as it was.
void WelcomeWindow::list_data_files_via_net() {
  auto* button = findChild<QPushButton*>("Command7");
  const QDir here = QDir::current();
  QFile host_file(here.filePath("8.3txt/netstart.txt"));
  if (!host_file.open(QIODevice::ReadOnly)) {
    show_message({"Pelm", "UNABLE TO CONNECT", Icon::None, Buttons::Ok, {}}, this);
    return;
  }
  sys::ServerAddress net;
  net.host = QString::fromUtf8(host_file.readAll()).split('\n').value(0).trimmed().toStdString();
  QFile port_file(here.filePath("8.3txt/port.txt"));
  if (port_file.open(QIODevice::ReadOnly)) {
    bool ok = false;
    const int port = QString::fromUtf8(port_file.readAll()).split('\n').value(0).trimmed().toInt(&ok);
    // The port on file counts only when it is a whole number from 1 to 65535; otherwise, as for
    // 70000 or a missing file, net keeps the port that ServerAddress starts with.
    if (ok && port > 0 && port < 65536) net.port = port;
  }
  try {
    // A single attempt as SYSTEM.
    db::open_as_program(db::ConnectionKind::ListingRemote, net, db::kServerDatabase, secrets_);
  } catch (const std::exception& e) {
    show_message({"Pelm", "UNABLE TO CONNECT", Icon::None, Buttons::Ok, details_of(e)}, this);
    return;
  }
  server_ = net;
  logon_state().server = net;
  list_from(net, button, "Please Wait", true);
}

// Gives the name in the first column of the selected row, or an empty string when there is no
// current row or no selection. Callers take empty as nothing chosen.
QString WelcomeWindow::current_data_file() const {
  const int row = grid_->currentRow();
  if (row < 0 || row >= grid_->rowCount() || grid_->selectedItems().isEmpty()) return {};
  return grid_->item(row, 0)->text();
}

void WelcomeWindow::choose_data_file() {
  // A log-on window left from an earlier choice is closed first, so that two do not wait for
  // different files.
  if (login_) login_->close();
  const QString file = current_data_file();
  if (file.isEmpty()) {
    fail("Pelm ERROR", "INVALID SELECTION", {}, this);
    return;
  }
  logon_state().firm_name = file;
  logon_state().data_file = file;
  login_ = new LoginWindow(server_, secrets_, file, remote_mode_, nullptr);
  connect(login_, &LoginWindow::logged_on, this, &WelcomeWindow::after_log_on);
  if (!login_->load()) {
    login_->deleteLater();
    return;
  }
  login_->show();
  login_->raise();
  login_->activateWindow();
}

void WelcomeWindow::after_log_on() {
  // Set before close(), because closeEvent would otherwise end the program along with the main
  // window just opened.
  left_for_log_on_ = true;
  open_main_window(login_ ? login_->take_start_reads() : std::nullopt);
  close();
}

void WelcomeWindow::set_server_address() {
  grid_->setRowCount(0);
  if (ask("Pelm", "INVALID PARAMETER MAY RESULT IN LOOSING CONNECTIVITY TO DATA. PROCEED?", this)) {
    try {
      // Read first so that only the host changes and the port on file stays.
      auto address = sys::read_server_address(settings_dir_);
      address.host = server_box_->text().trimmed().toStdString();
      sys::write_server_address(settings_dir_, address);
      inform("Pelm SYSTEM SETTINGS", "DONE", this);
    } catch (const std::exception& e) {
      fail("Pelm SYSTEM SETTINGS", QString::fromStdString(e.what()), {}, this);
    }
  } else {
    inform("Pelm SYSTEM SETTINGS", "ERALIER VALUE RESTORED", this);
  }
  // Read back after saving, failing or declining alike, so that server_, logon_state() and the box
  // agree with what is on file.
  server_ = sys::read_server_address(settings_dir_);
  logon_state().server = server_;
  server_box_->setText(QString::fromStdString(server_.host));
}

void WelcomeWindow::delete_data_file() {
  const int row = grid_->currentRow();
  const QString file = current_data_file();
  if (file.isEmpty()) {
    show_message({kAppTitle, "NO DATA FILE SELCTED", Icon::None, Buttons::Ok, {}}, this);
    return;
  }
  const QString question = "ARE YOU SURE YOU WANT TO DELETE DATAFILE " + file + "\rCOMPANY NAME :" +
                           grid_->item(row, 1)->text() + "\rFIN YEAR :" + grid_->item(row, 2)->text();
  if (!ask("Pelm", question, this)) return;
  if (!ask("Pelm", "ONCE DELETED SAME CAN NOT BE RECALLED. CONTINUE?", this)) return;
  try {
    // core:: is needed, because the member of the same name hides the free function. The row
    // leaves the grid only when that returns without throwing.
    core::delete_data_file(server_, secrets_, file);
    grid_->removeRow(row);
    inform("Pelm", "DONE", this);
  } catch (const std::exception& e) {
    fail("Pelm", text_of(e), details_of(e), this);
  }
}

void WelcomeWindow::compact_data_file() {
  const QString file = current_data_file();
  if (file.isEmpty()) {
    show_message({kAppTitle, "NO DATA FILE SELCTED", Icon::None, Buttons::Ok, {}}, this);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    const auto report = core::compact_data_file(server_, secrets_, file);
    QApplication::restoreOverrideCursor();
    // Asked before ok(): a skipped report has no failures and would otherwise read as DONE.
    if (report.skipped)
      inform("Pelm", "ANOTHER WORKSTATION IS COMPACTING THIS DATA FILE. TRY AGAIN LATER.", this);
    else if (!report.ok())
      show_message({kAppTitle, maintenance_failure_text(), Icon::None, Buttons::Ok,
                    maintenance_failure_details(report)}, this);
    else
      inform("Pelm", "DONE", this);
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    fail("Pelm", text_of(e), details_of(e), this);
  }
}

// Asks for a folder and, if wanted, a network address, then makes the data folder and turns this
// window to the new server. The controls belong to the dialog, which lives on the stack until
// exec() returns, so the lambdas may use them meanwhile.
void WelcomeWindow::create_data_folder() {
  QDialog dialog(this);
  dialog.setObjectName("inst_dbserver");
  dialog.setWindowTitle("DATA SERVER INSTALLATION");
  auto* drive = new QLineEdit(QDir::homePath(), &dialog);
  drive->setObjectName("Drive1");
  auto* browse = new QPushButton("...", &dialog);
  auto* label = new QLabel(&dialog);
  label->setObjectName("Label1");
  // The server listens on its socket only, unless other workstations are to reach it.
  auto* network = new QCheckBox("Other workstations reach it at this address:", &dialog);
  network->setObjectName("chk_network");
  auto* address = new QLineEdit(&dialog);
  address->setObjectName("txt_address");
  address->setPlaceholderText("e.g. 192.168.1.10");
  address->setEnabled(false);
  auto* go = new QPushButton("Create Data Folder", &dialog);
  go->setObjectName("Command1");
  auto* grid = new QGridLayout(&dialog);
  grid->addWidget(drive, 0, 0);
  grid->addWidget(browse, 0, 1);
  grid->addWidget(label, 1, 0, 1, 2);
  grid->addWidget(network, 2, 0, 1, 2);
  grid->addWidget(address, 3, 0, 1, 2);
  grid->addWidget(go, 4, 0, 1, 2);
  auto update = [drive, label] { label->setText(folder_label(drive->text().toStdString())); };
  update();
  connect(drive, &QLineEdit::textChanged, &dialog, update);
  connect(network, &QCheckBox::toggled, address, &QLineEdit::setEnabled);
  connect(browse, &QPushButton::clicked, &dialog, [&dialog, drive] {
    const QString dir = QFileDialog::getExistingDirectory(&dialog, "DATA SERVER INSTALLATION", drive->text());
    if (!dir.isEmpty()) drive->setText(dir);
  });
  connect(go, &QPushButton::clicked, &dialog, [this, &dialog, drive, network, address] {
    const DataFolderRequest request{.folder = drive->text().toStdString(),
                                    .port = server_.port,
                                    .listen_address = network->isChecked() ? address->text().trimmed().toStdString()
                                                                           : std::string()};
    if (!folder_suitable(request.folder)) {
      show_message({kAppTitle, "Drive not suitable", Icon::None, Buttons::Ok, {}}, &dialog);
      return;
    }
    // Tested whenever the box is ticked, even for an empty field: create_data_folder takes an
    // empty address as the socket only and would not object.
    if (network->isChecked() && !sys::is_ip_address(request.listen_address)) {
      fail("Pelm : INVALID DATA", "INVALID ADDRESS", {}, &dialog);
      address->setFocus();
      return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      const auto made = core::create_data_folder(request, settings_dir_);
      QApplication::restoreOverrideCursor();
      server_ = made.address;
      logon_state().server = server_;
      server_box_->setText(QString::fromStdString(server_.host));
      QString text = "DATA FOLDER " + QString::fromStdString(made.data_dir.string()) + " CREATED AND THE SERVER STARTED.";
      if (!request.listen_address.empty()) {
        // Shown this once; kept only in the owner-only settings files.
        text += "\n\nOTHER WORKSTATIONS REACH IT AT " + QString::fromStdString(request.listen_address) + ", PORT " +
                QString::number(request.port) +
                ". IN THEIR 8.3txt FOLDER WRITE THE ADDRESS INTO adrs.txt, THE PORT INTO port.txt AND THIS LINE "
                "INTO pelm.conf (READABLE BY ITS OWNER ONLY):\n\nrole.SYSTEM=" +
                QString::fromStdString(made.password) +
                "\n\nTHE PASSWORD IS NOT SHOWN AGAIN. IT IS KEPT IN " +
                QString::fromStdString((request.folder / "pelm.conf").string()) + ".";
      }
      inform("Pelm", text, &dialog);
      // The dialog closes only on success; after an error it stays open for another try.
      dialog.accept();
    } catch (const std::exception& e) {
      QApplication::restoreOverrideCursor();
      fail("Pelm", "THE DATA FOLDER COULD NOT BE CREATED.", QString::fromStdString(e.what()), &dialog);
    }
  });
  dialog.exec();
}

void WelcomeWindow::closeEvent(QCloseEvent* event) {
  if (!left_for_log_on_) end_program(0);
  event->accept();
}

// Returning true swallows the key, so the table does not act on it as well; other events go on to
// QWidget.
bool WelcomeWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      end_program(0);
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (current_data_file().isEmpty()) {
        fail("Pelm ERROR", "INVALID SELECTION", {}, this);
        // Puts the selection on the first row, so that the next Enter finds one.
        if (grid_->rowCount() > 0) grid_->setCurrentCell(0, 1);
        grid_->setFocus();
        return true;
      }
      choose_data_file();
      return true;
    }
  } else if (watched == server_box_ && event->type() == QEvent::FocusIn) {
    // Queued so that it runs after the click that gave the focus has been handled; the press would
    // otherwise place the cursor and undo the selection.
    QMetaObject::invokeMethod(server_box_, &QLineEdit::selectAll, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pelm::core
