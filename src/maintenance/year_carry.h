// Inside the new year's data file: fetching the previous year's pending
// bills and closing balances from the previous year's file (the listed data
// file whose year ends the day before this one begins), read as the
// logged-on user in one snapshot. The open items are written by the file's
// own server function; both buttons check the right to the year-end window
// on the server and decide under one lock, so two workstations pressing them
// at once go one after the other.
//
// Entries made in the previous year after the carry (a receipt dated 31/03
// saved there later) are normal at a year end: either button pressed again
// brings this file to the previous year's closing again, the items and the
// openings together once both were carried, in one transaction. Items
// already settled here are never written again: when the previous year
// changed one of them, both buttons refuse alike, name it and change nothing.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "platform/db/connection.h"

namespace pelm::maintenance {

// The first of `files` (at most 100, up to the first empty name) whose
// year ends the day before `fy_start`, opened as `user_in` names the user
// there; a file he cannot open or read does not match.
std::optional<std::string> find_previous_year_file(const std::function<db::Target(const std::string&)>& user_in,
                                                   const QStringList& files, const QDate& fy_start);

struct CarryOutcome {
  bool ok = false;
  // Refused as the carry stands (carried earlier with nothing new, or an
  // item settled here that the previous year changed): shown under the
  // title "Pelm CAN NOT PROCEED.".
  bool denied = false;
  QString message;
  QString details;
  long items = 0;       // open items added, accounts given their balance
  QStringList missing;  // accounts not found: of this file in the previous one, of the previous one here
};

// An account of the previous year is carried onto this file's account of
// the same code, name and group, whatever its opening date (an account
// opened here in the new year for a party the previous year still billed
// takes his bills and his balance, which replaces a typed opening); one
// absent here, or here under another name or group, is listed in `missing`
// and nothing of it is carried, while the others' carry goes through.
//
// "GET PREVIOUS PENDING BILLS": every open item of `previous` whose balance
// is not 0 (a negative one too), numbered from this file's VNO counter, with
// its book (unact) and trade (ca_sale). The pending credit notes came with
// the making of the file; one saved there since comes now. Pressed again,
// the items carried before follow the previous year's (added, written again,
// removed; never one settled here), and the openings with them once they
// were carried; "THIS OPERATION HAS BEEN CARRIED OUT EARLIER. SECOND
// TRANSFER IS DENIED." when there is nothing new to bring.
CarryOutcome fetch_pending_bills(pqxx::connection& here, const db::Target& previous);

// "GET PREVIOUS CLOSING BALANCES": the opening balances of every account of
// this file of the same code, name and group as one of `previous` become its
// closing balances there, each book's own (opbal from the accounted book,
// un_opbal from the "No Accounts" book); income and expense accounts start
// at 0 in both. What each opening holds beside the items carried into it
// (on account) is kept in carried_openings for the check of the books. Once
// the pending bills were carried, they follow the previous year's too.
CarryOutcome fetch_closing_balances(pqxx::connection& here, const db::Target& previous, const QDate& fy_start);

}  // namespace pelm::maintenance
