/*
 * Builds the program's main window and steers it from log-on to closing. The constructor fills the
 * menu from the table; start() then reads or takes over the options, reopens unsaved documents,
 * applies the user's rights and starts the backup and the one-second timer. After that a chosen
 * item goes through choose(), which opens a window through the registry, runs a registered command
 * or calls one of the window's own actions. Reports of the backup and of the table maintenance are
 * queued to this window's thread. closeEvent() lets go of timer, maintenance and connection in
 * that order before the backup window opens.
 */
#include "core/mainwindow/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

#include "core/mainwindow/background_maintenance.h"
#include "core/mainwindow/lock_window.h"
#include "core/startup/logon_state.h"
#include "core/mainwindow/main_window_startup.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/read_failure.h"
#include "core/shared/text_helpers.h"
#include "core/shared/type_ahead.h"
#include "core/mainwindow/supervisor_prompt_check.h"
#include "core/mainwindow/unsaved_recovery.h"
#include "core/mainwindow/window_cycle.h"
#include "core/mainwindow/window_registry.h"
#include "platform/system/app_paths.h"
#include "platform/system/server_settings.h"

namespace pelm::core {

namespace {

using Kind = MenuItemDef::Kind;

// The map is created on first use, so a command can be registered before a main window exists,
// even while globals are still being set up.
std::map<QString, MainWindow::Command>& commands() {
  static std::map<QString, MainWindow::Command> c;
  return c;
}

// A lone "&" before a blank ("Transfer to P & L Act") is shown as itself, not
// as an access mark on the blank.
QString display_caption(std::string_view caption) {
  QString text = qtext(caption);
  // The table must write a literal "&" once: "P & L" becomes "P && L", but "P && L" would become
  // "P &&& L". An "&" in front of a letter has no blank behind it and stays a mark.
  text.replace("& ", "&& ");
  return text;
}

WindowRegistry::Show show_mode(Kind kind) {
  switch (kind) {
    case Kind::ShowBehind: return WindowRegistry::Show::Behind;
    case Kind::ShowModal: return WindowRegistry::Show::Modal;
    case Kind::ShowAtTopLeft: return WindowRegistry::Show::TopLeft;
    case Kind::ShowNormalSize: return WindowRegistry::Show::NormalSize;
    default: return WindowRegistry::Show::Front;
  }
}

}  // namespace

void MainWindow::register_command(const QString& item_name, Command command) {
  // A second command under the same item name replaces the first. choose() looks the name up when
  // the item is chosen, so registering may also come after the menu is built.
  commands()[item_name] = std::move(command);
}

MainWindow::MainWindow(pqxx::connection* conn, QWidget* parent) : QMainWindow(parent), conn_(conn) {
  setObjectName("MDIForm1");
  setWindowTitle("Pelm Running for");
  area_ = new QMdiArea(this);
  area_->setObjectName("mdi_area");
  area_->setBackground(QColor(0x80, 0x80, 0x80));
  // A window maximised by its frame's button stays the only one: activating
  // another never maximises it and restores the first (see window_frame.cpp).
  area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  setCentralWidget(area_);
  registry_ = std::make_unique<WindowRegistry>(area_);
  // Alt+letter of a button in the active window wins over the menu's access key.
  new MnemonicPriority(area_);
  // Ctrl+F4 closes the active window, whichever field has the focus.
  new CloseKey(area_);
  // Ctrl+F6 and Ctrl+Tab go through every open window.
  new WindowCycleKeys(area_);
  // The boxes a clerk cannot change never take the focus.
  pass_read_only_boxes();
  // Every list is searched by the whole name typed, blanks included.
  type_ahead_in_every_list();

  counter_ = new QLabel("0", this);
  counter_->setObjectName("Label1");
  statusBar()->addPermanentWidget(counter_);
  statusBar()->setObjectName("status_line");

  timer_ = new QTimer(this);
  timer_->setObjectName("Timer2");
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &MainWindow::on_timer);

  build_menu();
  resize(1024, 700);
}

// Takes back the folder that start() and apply_backup_options() handed over, so that it does not
// outlast this window.
MainWindow::~MainWindow() { set_backup_window_folder({}); }

void MainWindow::build_menu() {
  for (const auto& item : main_menu_items()) {
    const QString name = qtext(item.name);
    QAction* action = nullptr;
    if (item.kind == Kind::Submenu) {
      // at() throws when the parent menu is not there yet, which is why the table must list a
      // parent before its children.
      QMenu* menu = item.depth == 0 ? menuBar()->addMenu(display_caption(item.caption))
                                    : menus_.at(qtext(item.parent))->addMenu(display_caption(item.caption));
      menu->setObjectName(name);
      menus_[name] = menu;
      // A submenu is entered by its menu action, so actions_ has an entry for each table row and
      // apply_permissions() can hide a submenu like a plain item.
      action = menu->menuAction();
    } else {
      action = menus_.at(qtext(item.parent))->addAction(display_caption(item.caption));
      if (!item.shortcut.empty()) action->setShortcut(QKeySequence(qtext(item.shortcut)));
      if (item.kind == Kind::Right) action->setCheckable(true);
      // The pointer is used long after this loop has ended; it stays good because the table is
      // constant and is not copied.
      const MenuItemDef* def = &item;
      connect(action, &QAction::triggered, this, [this, def] { choose(*def); });
    }
    action->setObjectName(name);
    if (item.off_at_start) action->setEnabled(false);
    actions_[name] = action;
  }
  actions_.at("mnu_sec_op")->setVisible(false);
  actions_.at("mnu_logoff")->setVisible(false);
  // Every item of a drop-down menu can be chosen by its letter.
  for (const auto& [name, menu] : menus_) {
    // Letters need to be unique within one drop-down menu, hence one call per menu. The captions
    // on the menu bar keep what the table gives them, as the bar itself is not in menus_.
    const QList<QAction*> items = menu->actions();
    QStringList captions;
    for (QAction* a : items) captions << a->text();
    const QStringList shown = with_access_letters(captions);
    for (qsizetype i = 0; i < items.size(); ++i) items[i]->setText(shown[i]);
  }
}

QAction* MainWindow::menu_action(const QString& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::start(std::optional<StartReads> reads) {
  if (started_) return;
  // Set before the work begins, because the message boxes below run an event loop in which start()
  // could be called again.
  started_ = true;
  auto& state = logon_state();
  actions_.at("mnu_logoff")->setVisible(false);

  // The log-on ran them already when it hands what it read.
  if (conn_ && !reads) run_site_scripts(*conn_, sys::beside_program("8.3txt"));
  // With data handed over but its read flag off, the scripts are not run a second time, yet the
  // options and rights are still read below.
  const StartReads* read = reads && reads->read ? &*reads : nullptr;

  std::optional<StartOptions> options;
  // Tells a query that found no options from one that failed or could not be made. The first leads
  // to the CRITICAL ERROR message and the options window; a failed read has shown its own message.
  bool options_read = false;
  if (read) {
    options = read->options;
    options_read = true;
  } else {
    try {
      if (conn_) {
        options = read_start_options(*conn_);
        options_read = true;
      }
    } catch (const std::exception& e) {
      show_read_failure(this, kReadFailedTitle, "THE OPTIONS COULD NOT BE READ.", e);
    }
  }
  if (options_read && !options) {
    show_message({"Pelm : CRITICAL ERROR",
                  "YOU HAVE NOT DEFINED YOUR  PRINTING OPTIONS. IT SHOULD BE DONE IMMEDIATELY.", Icon::Critical},
                 this);
    registry_->open("cust_prt_opt", "Print / Display Options");
  }
  if (options) {
    billing_options() = {options->lock_bill, options->auto_batch};
    reopen_unsaved_documents(read ? &read->reopen : nullptr);
  }

  // Rights hold whatever happened above: without them a user sees nothing.
  if (state.is_admin()) {
    set_current_rights({});
  } else if (read) {
    apply_permissions(read->permissions);
  } else {
    // If the read fails or there is no connection, these default permissions are applied as they
    // are, so the menu does not stay as build_menu() left it.
    MenuPermissions permissions;
    try {
      if (conn_) permissions = load_menu_permissions(*conn_, state.cur_user_id);
    } catch (const std::exception& e) {
      show_read_failure(this, kReadFailedTitle, "THE RIGHTS COULD NOT BE READ.", e);
    }
    apply_permissions(permissions);
  }
  // apply_permissions() sets the visibility of each row, this submenu included, so the hiding done
  // in build_menu() has to be repeated after it.
  actions_.at("mnu_sec_op")->setVisible(false);

  if (conn_ && options) {
    try {
      clear_account_five_opening(*conn_);
    } catch (const std::exception& e) {
      show_status(QString("THE OPENING BALANCE OF ACCOUNT 5 COULD NOT BE CLEARED: ") + e.what());
    }
  }
  actions_.at("mnu_logoff")->setVisible(false);
  setWindowTitle(main_window_title(state));

  if (options) {
    BackupSettings settings;
    settings.back_int_minutes = options->back_int;
    settings.auto_back = options->auto_back;
    settings.data_file = state.data_file;
    settings.server = state.server;
    if (const auto* embedded = sys::embedded_server())
      settings.default_folder = QString::fromStdString(embedded->backup_dir.string());
    settings.role_password = QString::fromStdString(
        sys::Secrets::load(sys::beside_program("8.3txt")).role_password(settings.role.toStdString()));
    start_backup(settings);
  }
  set_backup_window_folder(backup_ ? backup_folder(backup_->settings()) : QString());
  timer_->start();
}

void MainWindow::apply_permissions(const MenuPermissions& permissions) {
  for (const auto& item : main_menu_items()) {
    QAction* action = actions_.at(qtext(item.name));
    if (item.kind == Kind::Right) {
      // The rights items are read by other windows through their own row.
      const bool granted = permissions.rights.count(std::string(item.name)) > 0;
      action->setChecked(granted);
      action->setVisible(granted);
      action->setEnabled(granted);
      continue;
    }
    const bool allowed = permissions.item_allowed(item.name);
    action->setVisible(allowed);
    action->setEnabled(allowed);
  }
  set_current_rights(permissions.rights);
}

void MainWindow::reopen_unsaved_documents(const std::vector<ReopenTarget>* read) {
  std::vector<ReopenTarget> targets;
  if (read) {
    targets = *read;
  } else {
    try {
      // conn_ needs no test here, because start() calls this once it has options: either the
      // log-on handed them over, and the targets with them, or they were read through conn_.
      targets = windows_to_reopen(*conn_, logon_state().cur_user_id);
    } catch (const std::exception& e) {
      show_read_failure(this, kReadFailedTitle, "THE UNSAVED DOCUMENTS COULD NOT BE READ.", e);
      return;
    }
  }
  for (const auto& t : targets) {
    const QString window = QString::fromStdString(t.window);
    if (t.instance > 0)
      registry_->open_instance(window, t.instance, WindowRegistry::Opener::Recovery);
    else
      registry_->open(window, window);
  }
}

void MainWindow::start_backup(const BackupSettings& settings) {
  // A runner or clock set on the window replaces the real thread and the steady clock. It has to
  // be set before start() gets here, as PeriodicBackup receives both when it is built.
  PeriodicBackup::Runner runner = backup_runner_ ? backup_runner_ : PeriodicBackup::thread_runner();
  PeriodicBackup::Clock clock = backup_clock_ ? backup_clock_ : PeriodicBackup::Clock(std::chrono::steady_clock::now);
  backup_ = std::make_unique<PeriodicBackup>(settings, runner, clock);
  QPointer<MainWindow> self(this);
  backup_->on_report([self](const QString& text) {
    // The dump ends on a worker thread; the status line belongs to this one.
    if (!self) return;
    QMetaObject::invokeMethod(self.data(), [self, text] {
      // This step runs later from the event queue, so window and backup are tested again: either
      // may have gone since the report was posted.
      if (!self || !self->backup_) return;
      // No folder chosen yet is the state of a new data file, not a failure:
      // the Configuration window is where a folder is chosen.
      const QString folder = self->backup_->settings().auto_back.trimmed();
      if (folder.isEmpty() || folder == "-") return;
      self->show_status(text);
    }, Qt::QueuedConnection);
  });
}

void MainWindow::apply_backup_options(const QString& folder, double interval_minutes) {
  if (!backup_) return;
  backup_->set_folder_and_interval(folder, interval_minutes);
  // The folder is worked out from the stored settings and not taken from the argument, so the same
  // rule decides it here as in start().
  set_backup_window_folder(backup_folder(backup_->settings()));
}

void MainWindow::on_timer() {
  if (!backup_) {
    // Without a backup the label's text is the counter itself: "0" becomes "1" on the next tick.
    // It has to stay a plain number, since toLongLong() gives 0 for other text and the count would
    // start over.
    counter_->setText(QString::number(counter_->text().toLongLong() + 1));
    return;
  }
  backup_->tick();
  counter_->setText(QString::number(backup_->elapsed_seconds()));
}

void MainWindow::show_status(const QString& text, int timeout_ms) { statusBar()->showMessage(text, timeout_ms); }

void MainWindow::start_table_maintenance(std::unique_ptr<pqxx::connection> system) {
  // The function owns the connection, so returning early closes it. Once leaving_ is set
  // closeEvent() has already dealt with the maintenance, and a new run must not begin.
  if (!system || leaving_) return;
  QPointer<MainWindow> self(this);
  auto to_window = [self](std::function<void(MainWindow&)> step) {
    if (!self) return;
    QMetaObject::invokeMethod(self.data(), [self, step] {
      if (self) step(*self);
    }, Qt::QueuedConnection);
  };
  // The steps capture text and report by value, because they run after the callback has returned
  // and its references may be gone.
  maintenance_ = std::make_unique<BackgroundMaintenance>(
      std::move(system),
      [to_window](const QString& text) { to_window([text](MainWindow& w) { w.show_status(text); }); },
      [to_window](const MaintenanceReport& report) {
        to_window([report](MainWindow& w) { w.maintenance_finished(report); });
      });
}

bool MainWindow::table_maintenance_running() const { return maintenance_ && maintenance_->running(); }

void MainWindow::maintenance_finished(const MaintenanceReport& report) {
  const QString text = BackgroundMaintenance::finished_text(report);
  if (!report.ok()) {
    // Stays on the status line; every failure is in its tip and the log.
    const QString details = maintenance_failure_details(report);
    statusBar()->setToolTip(details);
    qWarning("table maintenance: %s", qPrintable(details));
    show_status(text);
    return;
  }
  statusBar()->setToolTip({});
  if (text.isEmpty())
    statusBar()->clearMessage();
  else
    show_status(text, 10000);
}

void MainWindow::choose(const MenuItemDef& item) {
  const QString caption = qtext(item.caption);
  switch (item.kind) {
    case Kind::Submenu:
    case Kind::Nothing:
    case Kind::Right:
      return;
    case Kind::Show:
    case Kind::ShowBehind:
    case Kind::ShowModal:
    case Kind::ShowAtTopLeft:
    case Kind::ShowNormalSize:
      registry_->open(qtext(item.target), caption, show_mode(item.kind));
      return;
    case Kind::Instance:
      registry_->open_instance(qtext(item.target), 1, WindowRegistry::Opener::Menu);
      return;
    case Kind::Command: {
      // A registered command wins. Without one the item opens a window named by its target, or by
      // the item itself if the target is empty: "mnu_ch_rates" falls back to "rate_change",
      // "mnu_four" to "mnu_four".
      if (auto it = commands().find(qtext(item.name)); it != commands().end()) {
        it->second(*this);
        return;
      }
      registry_->open(item.target.empty() ? qtext(item.name) : qtext(item.target), caption);
      return;
    }
    case Kind::NoLongerRequired:
      show_message({"Brask Pelm", "THIS MENU IS NO MORE REQUIRED.", Icon::None}, this);
      return;
    case Kind::Cascade:
      area_->cascadeSubWindows();
      return;
    case Kind::TileHorizontal:
      tile(true);
      return;
    case Kind::TileVertical:
      tile(false);
      return;
    case Kind::Calculator:
      start_calculator();
      return;
    case Kind::Lock:
      lock();
      return;
    case Kind::Exit:
      close();
      return;
  }
}

// Horizontal tiling: windows one above the other, each the full width;
// vertical tiling: side by side, each the full height.
void MainWindow::tile(bool horizontal) {
  auto windows = area_->subWindowList();
  windows.removeIf([](QMdiSubWindow* w) { return !w->isVisible() || w->isMinimized(); });
  if (windows.isEmpty()) return;
  const QRect r = area_->viewport()->rect();
  const int n = static_cast<int>(windows.size());
  // The division is in whole pixels: three windows tiled horizontally in an area 700 high get 233
  // each, at 0, 233 and 466, which leaves one row of pixels free at the bottom.
  for (int i = 0; i < n; ++i) {
    windows[i]->showNormal();
    if (horizontal)
      windows[i]->setGeometry(0, i * (r.height() / n), r.width(), r.height() / n);
    else
      windows[i]->setGeometry(i * (r.width() / n), 0, r.width() / n, r.height());
  }
}

void MainWindow::start_calculator() {
  for (const char* program : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "mate-calc", "xcalc"}) {
    const QString path = QStandardPaths::findExecutable(program);
    // A program that is installed but fails to start does not end the search; the next name in the
    // list is tried.
    if (!path.isEmpty() && QProcess::startDetached(path, {})) return;
  }
  inform("Brask Pelm", "No desktop calculator is installed on this computer.", this);
}

void MainWindow::lock() {
  const auto& state = logon_state();
  std::vector<std::pair<int, QString>> users;
  try {
    if (conn_) users = read_user_list(*conn_);
  } catch (const std::exception& e) {
    show_read_failure(this, kReadFailedTitle, "THE USER LIST COULD NOT BE READ.", e);
  }
  // A check set on the window replaces the one made by the server. The default reads the log-on
  // state when a password is tried, not when the window locks.
  auto check = unlock_check_ ? unlock_check_ : [](const QString& user_name, const QString& password) {
    const auto& s = logon_state();
    return password_accepted(s.server, s.data_file, user_name, password);
  };
  showMinimized();
  LockWindow window(users, state.cur_user_id, check, this);
  emit lock_window_shown(&window);
  if (window.result() == QDialog::Accepted || window.exit_requested()) {
    // Answered before it was shown (tests).
  } else {
    window.exec();
  }
  // The request is carried out after the lock window has finished, and close() takes the normal
  // way through closeEvent().
  if (window.exit_requested()) close();
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && started_)
    setWindowTitle(main_window_title(logon_state()));
  QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (leaving_) {
    event->accept();
    return;
  }
  // Set first, so that a close event arriving during the steps below takes the short way above and
  // start_table_maintenance() refuses new work.
  leaving_ = true;
  timer_->stop();
  maintenance_.reset();
  // The windows inside see the focus leave their boxes while the connection
  // still serves them (a box may read the data file as it is left).
  hide();
  conn_ = nullptr;
  // The connection has been dropped by now, so a slot on this signal must not count on conn_.
  emit leaving();
  // Opened as a top-level window, because the main window and the area inside it are already
  // hidden.
  WindowRegistry::open_top_level("backup", "BACK UP");
  event->accept();
}

}  // namespace pelm::core
