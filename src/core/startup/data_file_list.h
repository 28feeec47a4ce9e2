// The data files of a database server: every database that holds a firm kept
// by this program (a readable `super` row whose package1 is 1, 11, 111 or
// 1111), with the firm's name and financial year, in the server's order.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <string>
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

// A data file's name without its digits: what the year end keeps of it
// when it names the next year's file (with that year's two-digit years).
QString name_letters(const QString& data_file);

// Whether the data file `file` may be a file of an earlier year of the open
// file `own` (of the firm `firm`, its year from `fy_start` to `fy_end`), as
// told without signing on to it: its name is one the year end names the
// open file from (its letters, its digits dropped, followed by the open
// file's two-digit years give `own`), and where the start-up list read it
// (`listed`, its row), the list gives this firm's name (blanks and case
// aside) and a year that ends before the open file's begins.
bool may_be_earlier_year_of(const std::string& file, const DataFileRow* listed, const std::string& own,
                            const QString& firm, const QDate& fy_start, const QDate& fy_end);

// Connects to the server's own database (brask, BRASK, then SYSTEM), lists
// the databases and reads each one's firm header as SYSTEM. With `bring_up`
// (every listing but the one over the network) an older header's regime
// column `package` becomes package1 first, so that the file is listed. A
// database that cannot be reached or read is left out. Throws db::DbError
// when the server itself cannot be reached.
DataFileListing list_data_files(const sys::ServerAddress& server, const sys::Secrets& secrets, bool bring_up = true);

}  // namespace pelm::core
