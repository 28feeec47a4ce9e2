// The data files of a database server: every database that holds a firm kept
// by this program (a readable `super` row whose package1 is 1, 11, 111 or
// 1111), with the firm's name and financial year, in the server's order.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/system/server_settings.h"

namespace pelm::core {

// Databases that are never data files: the server's own and templates.
bool is_candidate_database(const QString& name);

struct DataFileRow {
  QString database;      // column 0 (hidden)
  QString company;       // super.co_name, upper case
  QDate fy_start, fy_end;
  int package1 = 0;
  // "dd/MM/yy TO dd/MM/yy"
  QString financial_year() const;
};

struct DataFileListing {
  // Every candidate database, in the server's order, at most
  // kMaxDataFiles names (the rest are not kept; their rows still are).
  QStringList data_files;
  std::vector<DataFileRow> rows;  // firms of this program only
};

inline constexpr int kMaxDataFiles = 100;

// Connects to the server's own database (brask, BRASK, then SYSTEM), lists
// the databases and reads each one's firm header as SYSTEM. With `bring_up`
// (every listing but the one over the network) an older header's regime
// column `package` becomes package1 first, so that the file is listed. A
// database that cannot be reached or read is left out. Throws db::DbError
// when the server itself cannot be reached.
DataFileListing list_data_files(const sys::ServerAddress& server, const sys::Secrets& secrets, bool bring_up = true);

}  // namespace pelm::core
