// What a user's role may do on the server, in one map: for every table,
// column, sequence and function of a data file, who of its users writes or
// calls it, and through which window. The file's rights are made from this
// map and from nothing else (file_rights.h): every user's role reads the
// file (its group); each menu item a table's windows are reached by is a
// role of the server (`pelm_right:<item>`), given exactly the adds, changes
// and deletes the map names for it; a user's role is a member of the roles
// of the rights he held when he logged on (pelm_take_rights). A table,
// sequence or function the map does not name is closed to every user (a
// test reads the server's catalogue against the map, so that nothing added
// later is left open).
//
// Within a table, the books' own rule (books_rules.h) keeps a saved
// document as its windows change it: changed or deleted only with a right
// whose window changes or deletes it and never in a locked month, a user's
// unsaved lines his own, and a document's number one its series gave it.
#pragma once

#include <string>
#include <vector>

namespace pelm::schema {

enum class Writer {
  // The holders of the rights named for each of its writes (user 1 holds
  // every right): the documents, the day book, the masters, the month
  // locks, the year's carry.
  Rights,
  // Each column by the right of the window that writes it: the firm's row
  // and the options row (firm_rows.h); the table is given to the holders of
  // any of those rights, and the rule asks each column's.
  ByColumn,
  // No user: the server's own rules and functions write it (the counters,
  // the balances' moves, the users and their rights).
  Rules,
  // No user: only the server's superuser (the file made, the next year's
  // file, a restore).
  System,
};

// The menu item that names the administrator (user 1) alone: no window's
// item, never given to another user.
inline constexpr const char* kAdministratorItem = "*administrator";

struct Writes {
  std::vector<const char*> adds, changes, deletes;  // menu items
};

struct TableAccess {
  const char* name;
  Writer writer;
  // Rights: the menu items whose holders add, change and delete its rows.
  Writes rights;
  // Who writes it, in words.
  const char* written_by;
  // Columns no user reads (the passwords).
  std::vector<const char*> unread = {};
  // Columns no user writes where he writes the table's others.
  std::vector<const char*> unwritten = {};
  // A view the users lock rows of (UPDATE on it) and write nothing through.
  bool locked_through = false;
  // A master's save lock (`pelm.masters.<table>`) is taken by its writers
  // and by these windows' rights, which hold its saves while they work (a
  // ledger group's delete holds its accounts').
  std::vector<const char*> lockers = {};
};

// Every right whose holder takes the save lock of the master `table`.
std::vector<std::string> master_lockers(const std::string& table);

enum class Caller {
  Everyone,  // every user; the function asks the right it needs itself
  Nobody,    // a rule's or a function's own, or the superuser's
};

struct FunctionAccess {
  const char* name;  // of the schema public, every signature of the name
  Caller caller;
  // What the function asks of its caller, in words; null: nothing.
  const char* asks;
};

struct SequenceAccess {
  const char* name;
  const char* numbers;  // what its numbers name
  // The tables whose adders take its numbers.
  std::vector<const char*> tables;
};

// The tables and views of a data file.
const std::vector<TableAccess>& table_map();

// The server role of a menu item's right (`pelm_right:<item>`).
std::string right_role(const std::string& item);

// Every menu item the map gives something to, each once.
std::vector<std::string> items_of_map();
// The functions of the schema public; every other is closed to every user.
const std::vector<FunctionAccess>& function_map();
// The sequences users take numbers of (USAGE, SELECT; never UPDATE): the
// holders of a right that adds rows to `table`.
const std::vector<SequenceAccess>& sequence_map();

// What the books' rule grants a transaction for one document (a
// `pelm_grants` row, books_rules.h): the operation that writes the
// document asks for it once, naming the document's kind and trade, what
// it does, and the VNOs; the server grants it to a holder of one of the
// items, the way that window works. `how`:
//   "hold"     claim a saved document's rows for a window and give them
//              back (its holder's marks alone; no month lock);
//   "save"     write the document: its lines, lots, day-book rows and open
//              items, under its VNO (a new one takes it with its number);
//   "delete"   delete its saved lines or the whole document;
//   "convert"  turn delivery notes into an invoice's lines.
// `month`: what the window makes of the month lock.
enum class MonthLock {
  // Every row it writes is refused in a locked month (the vouchers test
  // the date of what they post).
  Tested,
  // A saved document of a locked month opens read-only: it is not written,
  // while a new document may be dated in any month.
  SavedDocuments,
  // The window tests no month lock (the conversions, the purchases, the
  // opening stock, the year's transfer).
  None,
};
struct DocumentGrant {
  const char* doc;    // "sale", "delivery", "debit_note", "purchase", "credit_note", "opening",
                      // "voucher:<v_type>", "transfer", "bill_openings", "year_carry", "service"
  int trade;          // 0 own, 1 agent (`ca_sale`), -1 either
  const char* how;
  std::vector<const char*> items;
  MonthLock month = MonthLock::Tested;
};
const std::vector<DocumentGrant>& grant_map();

// A number series (a `counter_series` row) and the menu items whose
// holders save its documents, so take its numbers.
struct SeriesTakers {
  const char* series;
  std::vector<const char*> rights;
};
const std::vector<SeriesTakers>& series_takers();

// The statements that give the file's group exactly what the map names,
// and the rule of the tables written by their holders alone. Idempotent;
// run by the server's superuser after the group and the tables exist.
// Objects an older file lacks yet are passed over.
const std::string& access_map_sql();

// A query answering whether the group's rights differ from the map: a
// table, sequence or function given what the map does not name, or
// lacking what it does.
const std::string& access_map_differs_sql();

}  // namespace pelm::schema
