// The main window `MDIForm1`: the one MDI parent of the program. Its menu bar
// is built from the menu table; at start it runs the site scripts, reads the
// options, reopens the windows holding the user's unsaved lines, applies
// the user's menu rights (failing closed) and starts the periodic backup.
// Once shown, it runs the table maintenance in the background on the
// log-on's SYSTEM connection, its progress and result on the status line.
// Closing it closes the user's connection and shows the backup window.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <pqxx/pqxx>

#include "core/mainwindow/main_menu.h"
#include "core/mainwindow/main_window_startup.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/periodic_backup.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;

namespace pelm::core {

class WindowRegistry;
class LockWindow;
class BackgroundMaintenance;
struct MaintenanceReport;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // conn: the logged-on user's own connection (the main connection), owned
  // by the log-on session; the window stops using it when it is closed.
  explicit MainWindow(pqxx::connection* conn, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The start-up: runs once, after the window is made. `reads`: what the
  // log-on ran and read for it (start_reads); without them, or where a
  // read failed there, the window runs and reads each part itself and
  // tells what it meets.
  void start(std::optional<StartReads> reads = std::nullopt);

  // The table maintenance on a worker thread (background_maintenance.h);
  // `system` is the log-on's SYSTEM connection. Nothing happens without one.
  void start_table_maintenance(std::unique_ptr<pqxx::connection> system);
  bool table_maintenance_running() const;

  // A service command of the main window, run by the menu item `item_name`
  // (registered by the subsystem that provides it; without one the item opens
  // the "not available" window).
  using Command = std::function<void(MainWindow&)>;
  static void register_command(const QString& item_name, Command command);

  QAction* menu_action(const QString& name) const;  // the item (a submenu: its menu action)
  QMdiArea* mdi_area() const { return area_; }
  WindowRegistry& windows() const { return *registry_; }
  pqxx::connection* connection() const { return conn_; }
  PeriodicBackup* backup() const { return backup_.get(); }
  // The Configuration window saved a backup folder and interval.
  void apply_backup_options(const QString& folder, double interval_minutes);

  // Tests and the platform: how dumps are run (default: a worker thread) and
  // the clock the backup counts with.
  void set_backup_runner(PeriodicBackup::Runner runner) { backup_runner_ = std::move(runner); }
  void set_backup_clock(PeriodicBackup::Clock clock) { backup_clock_ = std::move(clock); }
  // The lock window's password check (default: the server).
  void set_unlock_check(std::function<bool(const QString&, const QString&)> check) { unlock_check_ = std::move(check); }

  // Runs what choosing the item does (as a click on an enabled item).
  void choose(const MenuItemDef& item);

  void tile(bool horizontal);  // the menu's "Horzintal" and "Up"
  void lock();

 signals:
  void leaving();  // the window is closing: the main connection is no longer used
  void lock_window_shown(pelm::core::LockWindow* window);  // tests answer the modal lock window

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_menu();
  void apply_permissions(const MenuPermissions& permissions);
  void reopen_unsaved_documents(const std::vector<ReopenTarget>* read = nullptr);
  void start_backup(const BackupSettings& settings);
  void on_timer();
  void show_status(const QString& text, int timeout_ms = 0);
  void maintenance_finished(const MaintenanceReport& report);
  void start_calculator();

  pqxx::connection* conn_;
  QMdiArea* area_;
  std::unique_ptr<WindowRegistry> registry_;
  std::map<QString, QAction*> actions_;
  std::map<QString, QMenu*> menus_;
  QLabel* counter_;  // Label1
  QTimer* timer_;    // Timer2
  std::unique_ptr<PeriodicBackup> backup_;
  std::unique_ptr<BackgroundMaintenance> maintenance_;
  PeriodicBackup::Runner backup_runner_;
  PeriodicBackup::Clock backup_clock_;
  std::function<bool(const QString&, const QString&)> unlock_check_;
  bool started_ = false;
  bool leaving_ = false;
};

}  // namespace pelm::core
