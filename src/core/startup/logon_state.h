// The log-on state: set once when a user logs on to a data file and read by
// every subsystem. One instance for the program (logon_state()); tests set
// their own values into it.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "core/startup/data_file_list.h"
#include "platform/money/money.h"
#include "platform/system/server_settings.h"

namespace pelm::core {

struct LogOnState {
  int cur_user_id = 0;         // users.userid; 1 is the administrator
  QString cur_user_name;       // users.user1 as stored
  QString cur_user_role;       // the server role he signs on to this data file as (his of this file alone)
  QString cur_user_password;   // kept in memory only, for the user's own connections
  QDate fy_start, fy_end;      // super.dt1, super.dt2
  int vat_regime = 3;          // 0..3 from super.package1 1, 11, 111, 1111
  QString firm_name;           // super.co_name
  QString data_file;           // the database name
  QStringList data_files;      // the data files listed at start
  std::vector<DataFileRow> data_file_rows;  // what the list read of each as SYSTEM: its firm and year
  QString app_path;
  sys::ServerAddress server;   // db_server, db_port
  bool remote_mode = false;    // data files listed over the network

  bool is_admin() const { return cur_user_id == 1; }
};

LogOnState& logon_state();

// Whether a data file may be a file of an earlier year of the open file's
// firm (may_be_earlier_year_of, with what the start-up list read of it), as
// told without signing on to it; it keeps what it needs of `state`.
std::function<bool(const std::string& file)> earlier_year_files(const LogOnState& state);

// super.package1 to the VAT regime (0..3); -1 for "NOT A WHOLESALE DATABASE".
int vat_regime_of(int package1);

// The low and high VAT rates of a regime: (4, 12.5), (5, 13.5), (5, 12.5), (5, 14).
std::pair<Percent, Percent> vat_rates(int regime);

}  // namespace pelm::core
