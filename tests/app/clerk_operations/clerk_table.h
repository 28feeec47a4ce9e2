// The table of operations a clerk runs: every kind of operation the
// program's windows call on the data file, each row naming the menu items
// (the menus above them are added) that let a clerk reach it, whether the
// operation asks them itself, and the run: what the window does, on the
// connection of whoever runs it. One loop (clerk_operations_test.cpp) runs
// every row as a clerk without rights, as a clerk holding exactly the row's
// rights and as the administrator, on one data file with a document of each
// kind, and fails on any "permission denied" of the server.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <variant>
#include <vector>

#include "core/shared/notice.h"
#include "platform/db/connection.h"
#include "support/test_server.h"

namespace pelm::clerks {

// Who runs a row: a user of the file on his own log-on connection.
struct Who {
  pqxx::connection& conn;
  int id = 0;  // users.userid
  db::Target target;
  const char* name;  // for the failure messages
  std::string user;  // users.user1: the same person in another data file is the user of this name there
};

// What a run came to, as the window would tell it.
struct Verdict {
  bool done = false;
  std::string said;     // the program's message (a refusal's text)
  std::string details;  // the server's words, when any
};
inline Verdict done(std::string said = {}) { return {true, std::move(said), {}}; }
inline Verdict refused(std::string said, std::string details = {}) {
  return {false, std::move(said), std::move(details)};
}
Verdict verdict(const core::Outcome& o);
Verdict verdict(const std::optional<core::Notice>& refusal);  // none: done
template <class T>
Verdict verdict(const std::variant<T, core::Notice>& v) {
  if (const auto* n = std::get_if<core::Notice>(&v)) return verdict(std::optional<core::Notice>(*n));
  return done();
}
std::string text(const QString& s);

// Who may run the operation, as the program decides it.
enum class Asks {
  Rights,         // the operation asks the row's rights itself: a clerk without them is refused
  Window,         // only the window (its menu item) asks them: the operation runs for any user
  Nothing,        // no right at all (what every user's log-on and main window do)
  Administrator,  // user 1 only: every clerk is refused, with the program's message
};

// The data file the rows run on and what they share.
struct Book;
struct Ctx {
  pqxx::connection& admin;   // the administrator's log-on connection
  pqxx::connection& system;  // SYSTEM's: only for the fixture's own writes and reads
  const test::DataFile& file;
  Book& book;
  // Called by a run just before the step its rights guard, where the steps
  // before it write by design (a note reopened by anyone): what a refusal
  // must leave unchanged is the file as it stands here.
  std::function<void()> guarded = [] {};
};

// What a row's preparation made for its run (codes, numbers).
using Prep = std::vector<long>;

struct Row {
  const char* area;   // the subsystem
  std::string what;   // the operation, as the window calls it
  std::vector<const char*> rights;  // menu and rights items; the menus above them are added
  Asks asks = Asks::Rights;
  // A refusal every user meets even with the rights (the administrator
  // too), for a reason that is not his rights: the start of the program's
  // message, and why.
  const char* refusal = nullptr;
  const char* why = nullptr;
  // The program refuses without a message (the window says nothing).
  bool quiet = false;
  // Made as the administrator before each run (nothing when empty).
  std::function<Prep(Ctx&)> prepare;
  std::function<Verdict(Ctx&, Who&, const Prep&)> run;
  // After the run is judged, as the same user: what closing the window does.
  std::function<void(Ctx&, Who&, const Prep&)> after;
};

// The rows, by subsystem.
std::vector<Row> settings_rows();
std::vector<Row> master_rows();
std::vector<Row> sale_rows();
std::vector<Row> stock_in_rows();
std::vector<Row> voucher_rows();
std::vector<Row> report_rows();
std::vector<Row> year_and_upkeep_rows();

}  // namespace pelm::clerks
