// Inside the new year's data file: fetching the previous year's pending
// bills and closing balances from the previous year's file (the listed data
// file whose year ends the day before this one begins), read as the
// logged-on user. The pending bills are written by the file's own server
// function in one transaction and only once; the opening balances are set
// in one transaction. Both check the right to the year-end window on the
// server.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "platform/db/connection.h"

namespace pelm::maintenance {

// The first of `files` (at most 100, up to the first empty name) whose
// year ends the day before `fy_start`, opened as the user of `user` (its
// database ignored); a file he cannot open or read does not match.
std::optional<std::string> find_previous_year_file(const db::Target& user, const QStringList& files,
                                                   const QDate& fy_start);

struct CarryOutcome {
  bool ok = false;
  QString message;
  QString details;
  long items = 0;              // open items carried, accounts given their balance
  QStringList missing;         // accounts not found: of this file in the previous one, of the previous one here
};

// An account of the previous year is carried onto this file's account of
// the same code, name and group that was opened before this year began (an
// account without an opening date counts as opened before); one absent here,
// or here under another name or group, is listed in `missing` and nothing
// of it is carried, while the others' carry goes through.
//
// "GET PREVIOUS PENDING BILLS": every open item of `previous` whose balance
// is not 0 (a negative one too), credit notes excepted, numbered from this
// file's VNO counter, with its book (unact) and trade (ca_sale).
CarryOutcome fetch_pending_bills(pqxx::connection& here, const db::Target& previous);

// "GET PREVIOUS CLOSING BALANCES": the opening balances of every account that
// existed before `fy_start` become its closing balances in `previous`, each
// book's own (opbal from the accounted book, un_opbal from the "No
// Accounts" book); income and expense accounts start at 0 in both.
CarryOutcome fetch_closing_balances(pqxx::connection& here, const db::Target& previous, const QDate& fy_start);

}  // namespace pelm::maintenance
