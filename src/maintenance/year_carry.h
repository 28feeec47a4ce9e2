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
  QStringList missing;         // accounts of this file the previous one lacks (closing balances)
};

// "GET PREVIOUS PENDING BILLS": every open item of `previous` with a balance
// left, credit notes excepted, numbered from this file's VNO counter.
CarryOutcome fetch_pending_bills(pqxx::connection& here, const db::Target& previous);

// "GET PREVIOUS CLOSING BALANCES": the opening balance of every account that
// existed before `fy_start` becomes its closing balance of the accounted
// book in `previous`; income and expense accounts start at 0.
CarryOutcome fetch_closing_balances(pqxx::connection& here, const db::Target& previous, const QDate& fy_start);

}  // namespace pelm::maintenance
