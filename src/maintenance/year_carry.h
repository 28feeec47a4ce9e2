// Inside the new year's data file: fetching the previous year's pending
// bills and closing balances from the previous year's file (the file the
// year end made this one from, else the one data file of this firm whose
// year ends the day before this one begins), read as the logged-on user in
// one snapshot. Another firm's file is never read as this firm's previous
// year. The open items are written by the file's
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
#include <optional>
#include <string>

#include "core/startup/user_on_files.h"
#include "platform/db/connection.h"

namespace pelm::maintenance {

struct PreviousYearFile {
  std::optional<std::string> name;  // the file to carry from
  db::Target as_user;               // with it: the logged-on user there
  QString message;                  // without one: none was found, which could be it, or which refused him
  std::optional<core::SignOnRefused> refused;  // the file that is likely it refused his sign-on
};

// This firm's previous year for the open file of `user` (whose year begins
// on `fy_start`), each file opened as the user of the same name there
// (core::UserOnFiles), with the password he gave for it (`passwords`), else
// his password of this file. A previous year's file is one whose year ends
// the day before `fy_start`.
//  1. The file the year end made this one from (made_from), when it is on
//     the server, still of the firm recorded there, and of the previous
//     year. A restored or duplicated file keeps the record; a file made by
//     an earlier release, or whose file of origin is gone or now of another
//     firm's name, goes on (the recorded file of the previous year whose
//     firm's name was corrected since is taken where 2. finds none):
//  2. among the previous year's files of `files` (at most 100, up to the
//     first empty name; the open file aside), those the year end would have
//     made this file's name from (kmd2627 for kmd2728), narrowed to this
//     file's firm (super.co_name, blanks and case aside) when several are;
//     none so named: those of this file's firm. A file with a record is
//     carried only from a file of its firm (its name in Firm Details or in
//     the record), however named and whatever password opens another's.
// Exactly one: it. Two or more: none, and the message names them and says
// that they cannot be told apart; none: "NO DATA FILE OF THE PREVIOUS YEAR
// WAS FOUND. NOTHING WAS CHANGED.", or, where some listed files refused
// him, a message naming them; with a record, the message begins with the
// file it names and its firm ("THIS FILE WAS MADE FROM DATA FILE kmd2627 OF
// KM DISTRIBUTORS, WHICH WAS NOT FOUND. ...").
// A file that refused his sign-on is never taken for one that is not there:
// the recorded file, or, short of one file so named read of this firm's
// name, a listed one whose name the year end would have made this file's
// name from, that refuses him is `refused` (its name, his, whether he has a
// log-on there, whether the password given was refused), and nothing is
// decided until it is read. Such files are asked for one after the other,
// those he gave no password for first: a file opened with the password he
// gave is judged as one that opens at once, so another firm's is passed
// over and the next asked for.
PreviousYearFile find_previous_year_file(const db::Target& user, const QStringList& files, const QDate& fy_start,
                                         const core::FilePasswords& passwords = {});

struct CarryOutcome {
  bool ok = false;
  // Refused as the carry stands (carried earlier with nothing new, or an
  // item settled here that the previous year changed): shown under the
  // title "Pelm CAN NOT PROCEED.".
  bool denied = false;
  // Nothing to carry ("NO PREVIOUS OUTSTANDING LIST FOUND. ..."): told with
  // the information icon.
  bool nothing = false;
  QString message;
  QString details;
  long items = 0;       // open items added, accounts given their balance
  QStringList missing;  // accounts not found: of this file in the previous one, of the previous one here
  // The previous year's file refused the user's sign-on: the window asks
  // for his password of that file (unless he has no log-on there or the one
  // given was refused) and presses again with it.
  std::optional<core::SignOnRefused> refused;
};

// An account of the previous year is carried onto this file's account of
// the same code, name and group: his bills whatever its opening date (an
// account opened here in the new year for a party the previous year still
// billed takes his bills), his balance only onto an account opened before
// the year; one absent here, or here under another name or group, is listed
// in `missing` and nothing of it is carried, while the others' carry goes
// through.
//
// "GET PREVIOUS PENDING BILLS": every open item of `previous` whose balance
// is not 0 (a negative one too), numbered from this file's VNO counter, with
// its book (unact) and trade (ca_sale), and its row there (old_code). The
// pending credit notes came with the making of the file; one saved there
// since comes now. "NO PREVIOUS OUTSTANDING LIST FOUND. ABORTING TRANSFER."
// when there is none to carry. Pressed again, each item carried before
// follows the row it came from (added, written again, removed; never one
// settled here), and the openings with them once the closing balances were
// carried: only those that stand as the carry left them (its items and its
// part on account as recorded), never one left blank or typed. In a file an
// earlier release carried, which records nothing of its openings, an opening
// is taken as carried only where it is what the previous year would carry
// into it (its closing balance there, or its part on account there with the
// items carried here). "THIS OPERATION HAS BEEN CARRIED OUT EARLIER. SECOND
// TRANSFER IS DENIED." when there is nothing new to bring.
CarryOutcome fetch_pending_bills(pqxx::connection& here, const db::Target& previous);

// "GET PREVIOUS CLOSING BALANCES": the opening balances of every account of
// this file opened before `fy_start` of the same code, name and group as one
// of `previous` become its closing balances there, each book's own (opbal
// from the accounted book, un_opbal from the "No Accounts" book), whatever
// was typed over them since the last press; an account opened in this year
// keeps the opening the clerk gave it; income and expense accounts start at
// 0 in both, whenever opened. Once the pending bills were carried, they
// follow the previous year's too.
// Both buttons record in carried_openings, for the check of the books, what
// each opening given holds beside the items carried into it (on account),
// and the same for every account the pending bills were carried onto,
// whatever its opening here: the check holds a party's opening to his
// closing balance of the previous year, as the last carry read it.
CarryOutcome fetch_closing_balances(pqxx::connection& here, const db::Target& previous, const QDate& fy_start);

// Both buttons as the window runs them, on the open file of `user` (whose
// year begins on `fy_start`): the previous year's file found
// (find_previous_year_file among the listed `files`), then carried from.
CarryOutcome carry_pending_bills(const db::Target& user, const QStringList& files, const QDate& fy_start,
                                 const core::FilePasswords& passwords = {});
CarryOutcome carry_closing_balances(const db::Target& user, const QStringList& files, const QDate& fy_start,
                                    const core::FilePasswords& passwords = {});

}  // namespace pelm::maintenance
