// The start-up window `welcome`: the server's address, the data files of the
// server in the grid `g`, the log-on to the chosen one and the server tools.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>

#include "core/startup/data_file_list.h"
#include "core/startup/login_window.h"
#include "platform/system/server_settings.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pelm::core {



class WelcomeWindow : public QWidget {
  Q_OBJECT
 public:
  // `settings_dir` holds adrs.txt and port.txt; `data_folders` is the
  // number of data folders of this machine (0: the tools that make one are
  // offered, those that need one are off).
  WelcomeWindow(std::filesystem::path settings_dir, sys::Secrets secrets, int data_folders,
                QWidget* parent = nullptr);

  // "List Datafiles (Sets Printers)" and "List".
  void list_data_files();
  // "List Datafiles Via Internet": the address in netstart.txt of the
  // current folder.
  void list_data_files_via_net();
  // "Log on Datafile", a click or Enter on the grid.
  void choose_data_file();
  void set_server_address();
  void delete_data_file();
  void compact_data_file();
  void create_data_folder();

  LoginWindow* login_window() const { return login_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fill(const DataFileListing& listing);
  QString current_data_file() const;
  // The backup and restore windows of the maintenance tools, by name.
  void show_tool_window(const QString& name, bool modal);
  void after_log_on();
  void list_from(const sys::ServerAddress& server, QPushButton* button, const QString& caption, bool remote);

  std::filesystem::path settings_dir_;
  sys::Secrets secrets_;
  sys::ServerAddress server_;
  bool remote_mode_ = false;
  bool left_for_log_on_ = false;
  QPointer<LoginWindow> login_;
  QLineEdit* server_box_;
  QTableWidget* grid_;
};

}  // namespace pelm::core
