/*
 * Builds a single SQL statement from chained common table expressions and runs it once. In it v
 * fixes the VNO, n adds the document number, and d, o and s, each present only when needed, insert
 * the day-book rows, insert the open item and stamp the lines with what n holds. Values are bound
 * through one shared Params while the text grows, so placeholder and value must be added together.
 * Afterwards post_numbered spreads the returned codes back over the map's order and translates
 * database errors.
 */
#include "posting/numbered_post.h"

#include <algorithm>

#include "core/settings/settings_notice.h"
#include "platform/db/db_error.h"
#include "posting/posting_error.h"

namespace pelm::posting {
namespace {

// One statement's parameters and the text that names them.
struct Params {
  std::vector<Value> values;
  // The value is stored before the count is read, so the first call returns $1; the vector's order
  // is the parameter order and must not change afterwards.
  std::string add(Value v) {
    values.push_back(std::move(v));
    return "$" + std::to_string(values.size());
  }
};

constexpr const char* kVno = "(select vno from n)";
constexpr const char* kNumber = "(select number::text from n)";

bool is_number_column(const std::vector<std::string>& names, const std::string& column) {
  return std::find(names.begin(), names.end(), column) != names.end();
}

// "insert into <table> (...) values (...), (...)": one row per entry, a
// column a row lacks takes its default.
std::string insert_of(const std::string& table, const std::vector<Columns>& rows,
                      const std::vector<std::vector<std::string>>& numbered, Params& p) {
  // The column list is the union over all rows in first-seen order: rows with columns a, b and a,
  // c give a, b, c, and the first row takes the default for c.
  std::vector<std::string> names;
  for (const auto& row : rows)
    for (const auto& c : row)
      if (std::find(names.begin(), names.end(), c.name) == names.end()) names.push_back(c.name);
  for (const auto& n : numbered)
    for (const auto& c : n)
      if (std::find(names.begin(), names.end(), c) == names.end()) names.push_back(c);
  std::string sql = "insert into " + table + " (";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Column names join the SQL as plain text and cannot be bound, so each one passes through
    // require_column first.
    require_column(table, names[i]);
    sql += (i ? ", " : "") + names[i];
  }
  sql += ") values ";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    sql += r ? ", (" : "(";
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::string cell = "default";
      // The cells for the VNO and the number read from n, because neither value is known until the
      // statement runs.
      if (names[i] == "vno") {
        cell = kVno;
      } else if (is_number_column(numbered[r], names[i])) {
        cell = kNumber;
      } else {
        for (const auto& c : rows[r])
          if (c.name == names[i]) cell = p.add(c.value);
      }
      sql += (i ? ", " : "") + cell;
    }
    sql += ")";
  }
  return sql + " returning code";
}

}  // namespace

Numbered post_numbered(pqxx::transaction_base& tx, const NumberedDocument& doc) {
  Params p;
  // The numbers: the series' own row, locked from here to the commit, and
  // the next VNO from its sequence, both named by bound values.
  std::string sql;
  // A kept VNO is bound as it is and draws nothing from the sequence.
  const std::string vno =
      doc.kept_vno ? p.add(Value(*doc.kept_vno)) + "::integer"
                   : "nextval(" + p.add(Value(std::string(schema::sequence_of(schema::Counter::Vno)))) +
                         "::regclass)::integer";
  // The document's grant, and its number where it has a series: taken
  // only by a user whose rights save such documents (42501 otherwise,
  // told in the program's words).
  if (!doc.doc) throw PostingError(PostingFault::BadColumn, "a numbered document names its kind for its grant");
  const std::string series =
      doc.series ? p.add(Value(std::string(schema::column_of(*doc.series)))) + "::text" : std::string("null::text");
  const std::string kind = p.add(Value(std::string(doc.doc)));
  const std::string trade = p.add(Value(doc.trade));
  const std::string fixed = p.add(Value(doc.fixed_number));
  // pelm_take_document stands in the from list, so it is called with a null series as well; the
  // case then picks the fixed number over its result. The series placeholder is used twice but
  // bound once.
  sql = "with v as (select " + vno + " as vno), n as (select v.vno, case when " + series + " is null then " + fixed +
        "::integer else t.number end as number from v, lateral (select public.pelm_take_document(" + kind + ", " +
        trade + "::integer, " + series + ", v.vno) as number) t)";

  std::vector<bool> written;
  std::vector<Columns> rows;
  std::vector<std::vector<std::string>> numbered;
  for (const auto& row : doc.rows) {
    const auto stored = as_stored(row);
    // One flag per map row, including the rows that write nothing; the codes are matched back
    // through these flags at the end.
    written.push_back(stored.has_value());
    if (!stored) continue;
    Columns c;
    for (auto& col : columns_of(*stored))
      if (col.name != "vno" && !is_number_column(row.number_columns, col.name)) c.push_back(col);
    // This 0 is not bound. It only brings vno into the column list, where insert_of puts the value
    // from n. `rows` and `numbered` must grow together, since insert_of reads both by the same
    // index.
    c.push_back({"vno", 0});
    rows.push_back(std::move(c));
    numbered.push_back(row.number_columns);
  }
  if (!rows.empty()) sql += ", d as (" + insert_of("daybok", rows, numbered, p) + ")";
  std::optional<Columns> item_row;
  if (doc.item) {
    item_row.emplace();
    Columns& c = *item_row;
    for (auto& col : item_columns(*doc.item))
      if (col.name != "vno" && !(doc.item_bill_no_is_number && col.name == "bill_no")) c.push_back(col);
    c.push_back({"vno", 0});
    std::vector<std::string> n;
    if (doc.item_bill_no_is_number) n.push_back("bill_no");
    sql += ", o as (" + insert_of("outstandings", {c}, {n}, p) + ")";
  }
  if (doc.stamp) {
    // The table and column come from the document's code; only these two.
    const auto& s = *doc.stamp;
    // The table name goes into the text unquoted, so only these two literal names get past this
    // point.
    if (s.table != "bills" && s.table != "inventory")
      throw PostingError(PostingFault::BadColumn, "no lines are stamped in " + s.table);
    std::string codes;
    for (auto c : s.codes) codes += (codes.empty() ? "" : ",") + std::to_string(c);
    std::string also;
    for (const auto& c : s.also) also += ", " + tx.quote_name(c.name) + " = " + p.add(c.value);
    sql += ", s as (update " + s.table + " set vno = n.vno" +
           (s.number_column.empty() ? std::string() : ", " + tx.quote_name(s.number_column) + " = n.number") + also +
           " from n where " + s.table + ".code = any(" + p.add(Value("{" + codes + "}")) + "::bigint[]) returning 1)";
  }
  sql += " select n.vno, n.number, ";
  // Without rows there is no d to read, so a constant fills its place and the result keeps its
  // five columns, read by position below. Sorting by code fits the map's order because codes rise
  // as the rows are inserted.
  sql += rows.empty() ? std::string("'{}'::bigint[]") : "(select coalesce(array_agg(code order by code), '{}') from d)";
  sql += doc.item ? ", (select code from o)" : ", 0::bigint";
  sql += doc.stamp ? ", (select count(*) from s)" : ", 0::bigint";
  sql += " from n";

  std::optional<pqxx::row> found;
  // The first two exception types derive from pqxx::sql_error, so their handlers must stand before
  // the general one, which passes on everything but the month lock.
  try {
    found = tx.exec_params1(sql, pqxx::prepare::make_dynamic_params(p.values));
  } catch (const pqxx::insufficient_privilege& e) {
    throw db::DbError(db::kNotAllowedText, e.what(), db::kNotAllowedState);
  } catch (const pqxx::foreign_key_violation& e) {
    std::vector<WrittenRow> written_rows;
    for (const auto& row : rows) written_rows.push_back({"daybok", &row});
    if (item_row) written_rows.push_back({"outstandings", &*item_row});
    refuse_missing_account(e, written_rows);
  } catch (const pqxx::sql_error& e) {
    if (e.sqlstate() != db::kMonthLockedState) throw;
    throw db::DbError(db::kMonthLockedText, e.what(), db::kMonthLockedState);
  }
  const pqxx::row& r = *found;
  Numbered out;
  out.vno = r[0].as<std::int32_t>();
  out.number = r[1].as<std::int32_t>();
  std::vector<std::int64_t> codes;
  auto arr = r[2].as_array();
  // The parser also reports the start and end of the array; only string_value carries an element.
  for (auto [kind, text] = arr.get_next(); kind != pqxx::array_parser::juncture::done; std::tie(kind, text) = arr.get_next())
    if (kind == pqxx::array_parser::juncture::string_value) codes.push_back(std::stoll(text));
  std::size_t next = 0;
  // With flags true, false, true and codes 81 and 82, the result is 81, 0, 82.
  for (bool w : written) out.row_codes.push_back(w && next < codes.size() ? codes[next++] : 0);
  out.item_code = r[3].as<std::int64_t>();
  out.stamped = r[4].as<long>();
  return out;
}

}  // namespace pelm::posting
