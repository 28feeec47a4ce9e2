// Rows of the small masters (racks, cities, areas, packings, product
// categories): the live list, the selection list, loading a row, and the
// checked add, modify and delete. Each master is a `SimpleMaster`
// declaration (simple_masters.h) naming its table, its columns and the exact
// texts of its refusals; the windows only read controls and show what these
// operations return.
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "masters/typed_values.h"
#include "core/shared/notice.h"

namespace pelm::masters {

// How a refusal is shown: a message box with an icon, or only the help line.
using Severity = core::NoticeIcon;

// The field that takes the focus after a refusal.
enum class Field { None, List, Name, Second, Notes, Rate };

// A refusal: the shared notice with the masters' fields as its focus (the
// title is empty for a help-line refusal).
using Refusal = core::BasicNotice<Field>;

// The result of a save or delete: either done (with the row's code) or refused.
struct Outcome {
  std::optional<Refusal> refusal;
  int code = 0;
  bool ok() const { return !refusal; }
};

// The common refusals.
Refusal invalid_data(Field focus, Severity severity = Severity::Information);
// "Pelm : DUPLICATE DATA" with `text`.
Refusal duplicate_name(const QString& text, Severity severity, Field focus = Field::Name);
// Refused: the placeholder row of code 0 stays.
Refusal placeholder_refusal();

// LIKE patterns for typed text: the text's own %, _ and \ are escaped with a
// backslash, so they match themselves (use with `escape '\'`).
std::string like_escape(const QString& typed);
std::string like_contains(const QString& typed);  // %text%
std::string like_prefix(const QString& typed);    // text%

// How the duplicate test compares the stored name with the prepared name.
enum class Compare { AsStored, Upper, UpperTrimmed };
// How an optional notes column is written.
enum class TagRule {
  WhenNotBlank,   // written only when the box is not blank; else unset (new) / unchanged (modify)
  Always,         // always written, an empty text allowed
  DashWhenEmpty,  // always written, "-" when the box is blank
};
enum class Match { Contains, Prefix };

// A table that may refer to a master row; `by_name` when it holds the
// master's name text instead of its code.
struct Reference {
  std::string table;
  std::string column;
  bool by_name = false;
  QString message;  // the refusal, titled "Pelm : REGRET"
};

// A master's declaration. The defaults are those most masters share: the
// columns code, name and tag, and "INVALID DATA" for a blank name.
struct SimpleMaster {
  std::string table;
  // The menu items whose right adding, and modifying or deleting, need.
  std::string add_item;
  std::string modify_item;
  std::string key = "code";   // the integer key column
  std::string name = "name";  // the name column
  std::string tag = "tag";    // the notes column
  std::string extra;          // a second text column written always (city: std), or empty
  int name_width = 50;
  int tag_width = 255;
  int extra_width = 50;

  bool server_key = false;   // the server gives the key (serial column)
  bool capitals = false;     // names stored in capitals
  bool trim_loaded = false;  // loaded texts are shown trimmed
  bool trim_listed = false;  // selection-list entries are trimmed
  // The row of code 0 ("UNDEFINED") is the program's own and is never deleted.
  bool keeps_placeholder = false;

  Match live_match = Match::Contains;
  std::string live_second;  // a second column of the live list, or empty

  Compare add_compare = Compare::AsStored;
  Compare modify_compare = Compare::AsStored;
  TagRule add_tag = TagRule::WhenNotBlank;
  TagRule modify_tag = TagRule::WhenNotBlank;

  Refusal blank_name_add = invalid_data(Field::Name);     // a blank name on adding
  Refusal blank_name_modify = invalid_data(Field::Name);  // a blank name on modifying
  Refusal duplicate_add;
  Refusal duplicate_modify;
  std::vector<Reference> references;  // in the order they are tested
  // Shown when the row to delete has gone; empty where the delete is a plain
  // statement on the code (deleting a row already gone then does nothing).
  QString gone_on_delete;
  QString gone_on_modify;  // shown when the row to modify has gone
};

// What the boxes of a simple master hold.
struct MasterInput {
  QString name;
  QString notes;
  QString extra;
};

struct ListRow {
  QString name;    // in capitals
  QString second;  // the second column, when the master has one
};

struct Entry {
  QString name;
  int code = 0;
};

// Live list: the names that contain (or begin with) the typed text, compared
// in capitals; nothing is looked up when the typed text is blank (nullopt:
// the list keeps what it showed).
std::optional<std::vector<ListRow>> live_list(pqxx::connection& conn, const SimpleMaster& m, const QString& typed);

// Every row ordered by name, for the selection list.
std::vector<Entry> selection_list(pqxx::connection& conn, const SimpleMaster& m);

// One row's texts; nullopt when it has gone.
std::optional<MasterInput> load_row(pqxx::connection& conn, const SimpleMaster& m, int code);

// Adds a row after the blank-name and duplicate tests. The key is the largest
// plus 1 (or the server's); two workstations adding at once are kept apart by
// a per-table lock and the key's uniqueness with a bounded retry.
Outcome add_row(pqxx::connection& conn, const SimpleMaster& m, const MasterInput& input);

// Changes the row `code` after the blank-name and duplicate tests.
Outcome modify_row(pqxx::connection& conn, const SimpleMaster& m, int code, const MasterInput& input);

// The first reference that blocks deleting `code`, if any (or the
// placeholder's refusal, for a master that keeps one).
std::optional<Refusal> reference_refusal(pqxx::connection& conn, const SimpleMaster& m, int code);

// Deletes the row `code`: refused for a kept placeholder, while referenced
// (tested again inside the deleting transaction) or, where the master says
// so, when it has gone.
Outcome delete_row(pqxx::connection& conn, const SimpleMaster& m, int code);

}  // namespace pelm::masters
