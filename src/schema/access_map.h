// What a user's role may do on the server, in one map: for every table,
// column, sequence and function of a data file, who of its users writes or
// calls it, and through which window. The file's rights are made from this
// map and from nothing else (file_rights.h): its group is given exactly what
// the map names, every other right is taken away, and the server refuses a
// user's statement outside it whatever right he holds in the program. A
// table, sequence or function the map does not name is closed to every user
// (a test reads the server's catalogue against the map, so that nothing
// added later is left open).
//
// What a window writes on behalf of every user (a document's save, a
// master) stays open to every user of the file: the program's operations
// check the window's right. What governs the others (the month locks, the
// year's carry, the firm's row and the options, the users and their
// rights, the counters, the balances) is written only by the holders of
// its window's right, by the server's own functions, or by the server's
// superuser alone.
#pragma once

#include <string>
#include <vector>

namespace pelm::schema {

enum class Writer {
  // Every user of the file; the program's operations check the window's
  // right (the documents, the masters, the day book).
  Everyone,
  // The holders of one of `rights` (user 1 always; none named: user 1
  // alone), asked by a rule of the table's own on every statement.
  Holders,
  // Each column by the right of the window that writes it: the firm's row
  // and the options row (firm_rows.h).
  ByColumn,
  // No user: the server's own rules and functions write it (the counters,
  // the balances' moves, the users and their rights).
  Rules,
  // No user: only the server's superuser (the file made, the next year's
  // file, a restore).
  System,
};

struct TableAccess {
  const char* name;
  Writer writer;
  // Holders: the menu items whose holders write it.
  std::vector<const char*> rights;
  // Who writes it, in words.
  const char* written_by;
  // Columns no user reads (the passwords).
  std::vector<const char*> unread = {};
  // Columns no user writes where he writes the table's others.
  std::vector<const char*> unwritten = {};
  // A view the users lock rows of (UPDATE on it) and write nothing through.
  bool locked_through = false;
};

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
};

// The tables and views of a data file.
const std::vector<TableAccess>& table_map();
// The functions of the schema public; every other is closed to every user.
const std::vector<FunctionAccess>& function_map();
// The sequences every user takes numbers of (USAGE, SELECT; never UPDATE).
const std::vector<SequenceAccess>& sequence_map();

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
