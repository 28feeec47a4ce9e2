// Making the next financial year's data file from the open one: a new
// database named from the open file's name and the new year, made by the
// creation scripts as the role that owns data files, filled in one
// transaction with what the new year carries (masters, options, users and
// their rights, the stock still available as opening lots, the pending
// credit notes, fresh counters), the new year's VAT rules applied, the
// counts compared, the file it was made from recorded in it (made_from:
// the carry of the previous year reads that file), and the file given its
// own group of users. The closing year's file is read in one snapshot and
// not changed. Any failure drops the half-made file again. A name already
// on the server is refused and the database of that name left alone,
// unless it holds this firm's own earlier attempt and the user has said to
// drop it and make it again: then it is dropped when nobody is connected
// to it, and never when it is the open file. A file of another firm (its
// firm name differs) is never dropped: the new file then needs a name of
// its own, which is never one taken.
#pragma once

#include <QDate>
#include <QString>
#include <filesystem>
#include <functional>

#include "platform/db/connection.h"

namespace pelm::maintenance {

// A date one calendar year on; 29 February becomes 28 February.
QDate one_year_on(const QDate& date);

// The open file's name without its decimal digits, then the two-digit years
// of the new year's first and last day: abc0910 for 2009-10 gives abc1011.
QString next_year_file_name(const QString& data_file, const QDate& fy_start, const QDate& fy_end);

// The VAT rules of the new year, from the window's two tick boxes.
enum class NewYearTax {
  Keep,           // neither box: the open file's regime, lots and accounts unchanged
  FiveFourteen,   // Check1: regime 1111, lots at 12.5 or 13.5 % to 14 %, ten accounts renamed
  FiveTwelveHalf  // Check2: regime 111, five accounts renamed, lots unchanged
};

// The regime marker (super.package1) of the new file.
int new_year_package(NewYearTax tax, int current_package1);

struct NextYearRequest {
  db::Target user;   // the logged-on user on the open file: the right is checked as him
  db::Target owner;  // the role that makes and owns data files (its database is ignored)
  std::string data_file;
  QDate fy_start, fy_end;  // the open file's year
  NewYearTax tax = NewYearTax::FiveFourteen;
  std::filesystem::path scripts_dir;
  bool replace_existing = false;  // the user said yes to dropping a file of the new name
  // A name of its own for the new file (digits and small letters); empty:
  // named from the open file's name.
  QString new_name;
};

struct NextYearOutcome {
  bool ok = false;
  bool exists = false;  // the new name is taken by this firm's file and was not to be replaced: nothing changed
  // The name is another firm's file, or the name given is taken or unfit:
  // nothing changed; the new file needs a name of its own.
  bool needs_own_name = false;
  QString new_file;
  QString message;  // for the user
  QString details;  // the server's or the tool's own words
  long lots = 0;          // stock lots carried
  long credit_notes = 0;  // pending credit notes carried
};

// A step done: the column of the window's progress grid to paint (-1: none)
// and the status text. Called on the worker's thread.
using YearProgress = std::function<void(int column, const QString& text)>;

NextYearOutcome make_next_year_file(const NextYearRequest& request, const YearProgress& progress = {});

}  // namespace pelm::maintenance
