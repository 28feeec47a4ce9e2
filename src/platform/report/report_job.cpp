// Running a report's query; see report_job.h.
#include "platform/report/report_job.h"

#include <algorithm>
#include <cctype>
#include <string_view>


#include "platform/report/selection.h"
#include "platform/system/text.h"

namespace pelm::report {
namespace {

using sys::lower;

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where the quoted text or comment of SQL that starts at i ends: a '...' or
// "..." (an E'...' string's backslashed quotes within), a -- or /* */
// comment; i itself when none starts there.
std::size_t quoted_end(const std::string& sql, std::size_t i) {
  auto past = [&](std::size_t found, std::size_t length) {
    return found == std::string::npos ? sql.size() : found + length;
  };
  const char c = sql[i];
  if (c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !is_name_char(sql[i - 2]))) {
    for (std::size_t j = i + 1; j < sql.size(); ++j) {
      if (sql[j] == '\\') ++j;
      else if (sql[j] == '\'') return j + 1;
    }
    return sql.size();
  }
  if (c == '\'' || c == '"') return past(sql.find(c, i + 1), 1);
  if (sql.compare(i, 2, "--") == 0) return past(sql.find('\n', i), 0);
  if (sql.compare(i, 2, "/*") == 0) return past(sql.find("*/", i + 2), 2);
  return i;
}

// The SQL rewritten outside its quotes and comments: at each position,
// `at(i, out)` may write something in place of what starts there and say
// how many characters it took; what it leaves (0) is copied.
template <typename At>
std::string rewrite_sql(const std::string& sql, At at) {
  std::string out;
  out.reserve(sql.size());
  for (std::size_t i = 0; i < sql.size();) {
    if (const std::size_t quoted = quoted_end(sql, i); quoted > i) {
      out.append(sql, i, quoted - i);
      i = quoted;
    } else if (const std::size_t used = at(i, out)) {
      i += used;
    } else {
      out += sql[i++];
    }
  }
  return out;
}

// Replaces each :formula of the query (outside quotes and comments, and not
// a :: cast) by a numbered parameter with its type's cast.
std::string bind_formulas(const ReportDefinition& def, const std::map<std::string, Value>& values,
                          std::vector<std::string>& params) {
  const std::string& q = def.query;
  return rewrite_sql(q, [&](std::size_t i, std::string& out) -> std::size_t {
    if (q.compare(i, 2, "::") == 0) {
      out += "::";
      return 2;
    }
    if (q[i] != ':' || i + 1 == q.size() || !(std::isalpha(static_cast<unsigned char>(q[i + 1])) || q[i + 1] == '_'))
      return 0;
    std::size_t end = i + 1;
    while (end < q.size() && is_name_char(q[end])) ++end;
    const std::string name = lower(q.substr(i + 1, end - i - 1));
    const Declared* f = def.formula(name);
    if (!f) throw ReportError(def.name + ": the query uses :" + name + ", which is not a declared formula");
    params.push_back(values.at(name).text);
    out += "$" + std::to_string(params.size()) + "::" + sql_type(f->type);
    return end - i;
  });
}

// A field's value as the rows carry it: its text; a date's (of a date or a
// time stamp) is yyyy-MM-dd, as fetch has the server write dates.
std::string as_text(const Declared& field, const std::string& column) {
  return column + (field.type == ValueType::Date ? "::date::text" : "::text");
}

// A layout without detail lines is fetched a row for each set of the values
// it prints, its sums made on the server; unless it prints a value it also
// adds up, which needs every line.
bool fetched_summed(const ReportDefinition& def, const FieldUse& use) {
  if (!def.detail.empty() || def.fields.empty()) return false;
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    if (use.printed[i] && use.summed[i]) return false;
  return true;
}

// COPY takes no parameters: each $n of the statement (outside quotes and
// comments) is written as its value instead, quoted by libpq for this
// connection. The statement casts each to its type, as it would a parameter.
std::string with_values(pqxx::transaction_base& tx, const std::string& sql, const std::vector<std::string>& params) {
  return rewrite_sql(sql, [&](std::size_t i, std::string& out) -> std::size_t {
    if (sql[i] != '$' || (i > 0 && is_name_char(sql[i - 1])) || i + 1 == sql.size() ||
        !std::isdigit(static_cast<unsigned char>(sql[i + 1])))
      return 0;
    std::size_t end = i + 1;
    while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) ++end;
    const std::size_t k = std::stoul(sql.substr(i + 1, end - i - 1));
    if (k < 1 || k > params.size())
      throw ReportError("The report statement names $" + std::to_string(k) + ", which it has no value for");
    out += tx.quote(params[k - 1]);
    return end - i;
  });
}

// A line of COPY text into its fields: tab-separated, \N for a null, and a
// backslash before a tab, newline, carriage return or backslash within a
// value (and \b, \f, \v). A field with a backslash is unescaped into its
// `unescaped` string, which the cell then shows. False when the line does
// not have as many fields as `cells`.
bool split_copy_line(std::string_view line, std::vector<Row::Cell>& cells, std::vector<std::string>& unescaped) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::size_t field = 0;
  for (std::size_t start = 0;; ++field) {
    std::size_t end = line.find('\t', start);
    if (end == std::string_view::npos) end = line.size();
    if (field == cells.size()) return false;
    const std::string_view text = line.substr(start, end - start);
    if (text == "\\N") {
      cells[field].reset();
    } else if (text.find('\\') == std::string_view::npos) {
      cells[field] = text;
    } else {
      std::string& u = unescaped[field];
      u.clear();
      for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
          switch (c = text[++i]) {
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case 'v': c = '\v'; break;
            default: break;  // the character itself: \\ and the rest
          }
        }
        u += c;
      }
      cells[field] = std::string_view(u);
    }
    if (end == line.size()) return field + 1 == cells.size();
    start = end + 1;
  }
}
}  // namespace

ReportJob::ReportJob(ReportDefinition definition) : definition_(std::move(definition)) {}

ReportJob ReportJob::open(const std::string& folder, const std::string& name, bool laser,
                          const std::filesystem::path& reports_dir) {
  return ReportJob(load_report(folder, name, laser, reports_dir));
}

void ReportJob::set_formula(const std::string& name, const Value& value) {
  const Declared* f = definition_.formula(lower(name));
  if (!f) throw ReportError("The report " + definition_.name + " has no formula " + name);
  if (f->type != value.type)
    throw ReportError("The formula " + name + " of the report " + definition_.name + " takes a " +
                      value_type_name(f->type) + ", not a " + value_type_name(value.type));
  formulas_[f->name] = value;
}

void ReportJob::set_formula_literal(const std::string& name, const std::string& literal) {
  set_formula(name, Value::parse_literal(literal));
}

void ReportJob::set_selection(const std::string& selection) {
  selection_to_sql(selection, definition_, "q", 1);  // throws on an undeclared field
  selection_ = selection;
}

void ReportJob::set_group_selection(const std::string& selection) {
  group_selection_to_sql(selection, definition_, "q", 1);
  group_selection_ = selection;
}

std::map<std::string, Value> ReportJob::formula_values() const {
  std::map<std::string, Value> values;
  for (const Declared& f : definition_.formulas) {
    auto set = formulas_.find(f.name);
    if (set != formulas_.end()) values[f.name] = set->second;
    else if (f.fallback) values[f.name] = *f.fallback;
    else if (f.type == ValueType::Text) values[f.name] = Value::of_text("");
    else throw ReportError("The report " + definition_.name + " needs a value for the formula " + f.name);
  }
  return values;
}

Statement ReportJob::statement() const { return statement({}); }

namespace {

// A field the layout does not read. Typed narrow: the planner counts an
// untyped null as wide as a text, and a report with many unread fields
// then looks cheaper joined after its parallel workers have sorted its
// rows, the join left to one process (the delivery-note listing's product
// names were joined so).
constexpr const char* kUnread = "null::boolean";

}  // namespace

Statement ReportJob::statement(const std::vector<bool>& numeric, bool plain_sums) const {
  Statement st;
  const std::string inner = bind_formulas(definition_, formula_values(), st.params);
  const FieldUse use = field_use(definition_);
  // The fields printed or grouped by; with those added up, all the layout
  // reads. Any other field is read as a null: it costs the server no
  // conversion and the client no copy.
  std::vector<bool> keys = use.printed;
  for (const Group& g : definition_.groups)
    for (std::size_t i = 0; i < definition_.fields.size(); ++i)
      if (definition_.fields[i].name == g.by) keys[i] = true;
  std::string columns;
  for (std::size_t i = 0; i < definition_.fields.size(); ++i) {
    const Declared& f = definition_.fields[i];
    if (!columns.empty()) columns += ", ";
    columns += keys[i] || use.summed[i] ? as_text(f, "q." + quoted_column(f.name)) : std::string(kUnread);
  }
  if (columns.empty()) columns = "1";
  std::string rows = "select q.*";
  std::string from = "\nfrom (\n" + inner + "\n) as q";
  SqlCondition where = selection_to_sql(selection_, definition_, "q", static_cast<int>(st.params.size()) + 1);
  if (!where.sql.empty()) {
    from += "\nwhere " + where.sql;
    st.params.insert(st.params.end(), where.params.begin(), where.params.end());
  }
  SqlCondition groups =
      group_selection_to_sql(group_selection_, definition_, "q", static_cast<int>(st.params.size()) + 1);
  if (!groups.sql.empty()) {
    // One pass: each row learns whether its group is kept from a window over the group.
    rows += ", " + groups.sql + " as pelm_group_kept";
    from += "\nwindow pelm_group as (partition by q." + quoted_column(definition_.groups.front().by) + ")";
    st.params.insert(st.params.end(), groups.params.begin(), groups.params.end());
  }
  // Groups first (each in the order of its order fields, then of its own),
  // then the sort fields; a summed fetch orders its rows by the first line
  // each stands for.
  st.summed = fetched_summed(definition_, use);
  auto order_by = [&](const std::string& name) {
    const std::string col = "q." + quoted_column(name);
    if (!st.summed) return col;
    for (std::size_t i = 0; i < definition_.fields.size(); ++i)
      if (definition_.fields[i].name == name && keys[i]) return col;
    return "min(" + col + ")";
  };
  std::vector<std::string> order;
  for (const Group& g : definition_.groups) {
    for (const std::string& o : g.order) order.push_back(order_by(o));
    order.push_back(order_by(g.by));
  }
  for (const std::string& s : definition_.sort) order.push_back(order_by(s));

  const std::string order_list = [&] {
    std::string list;
    for (std::size_t i = 0; i < order.size(); ++i) list += (i ? ", " : "") + order[i];
    return list;
  }();
  if (!st.summed) {
    // The rows are sorted before their fields are made text: the sort then
    // carries the values as they are stored, not their longer texts. The
    // outer order is the same, which the server sees as already met.
    const std::string sorted = !order.empty() && groups.sql.empty() ? "\norder by " + order_list : std::string();
    st.sql = "select " + columns + "\nfrom (" + rows + from + sorted + "\n) as q";
  } else {
    // Each set of the printed and grouped-by values is one row; the fields
    // added up are summed over it.
    std::string select, group_by;
    for (std::size_t i = 0; i < definition_.fields.size(); ++i) {
      const Declared& f = definition_.fields[i];
      const std::string col = "q." + quoted_column(f.name);
      if (!select.empty()) select += ", ";
      if (keys[i]) {
        select += as_text(f, col);
        group_by += (group_by.empty() ? "" : ", ") + col;
      } else if (use.summed[i] && i < numeric.size() && numeric[i]) {
        // A column of numbers: each line to four decimals, as below; NaN
        // and the infinities, which are not written as numbers (and have
        // no scale), left out.
        if (plain_sums) {
          select += "sum(" + col + ")::text";
          st.plain_sums.push_back(i);
        } else {
          select += "sum(case when scale(" + col + ") is not null then round(" + col + ", 4) end)::text";
        }
      } else if (use.summed[i]) {
        // Each line counted as the layout counts it: a number to four
        // decimals, rounded half away from zero; other text left out.
        select += "sum(case when " + col + "::text ~ '^\\s*[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)\\s*$' then round(" + col +
                  "::text::numeric, 4) end)::text";
      } else {
        select += kUnread;
      }
    }
    st.sql = "select " + select + ", count(*)\nfrom (" + rows + from + "\n) as q";
    if (!groups.sql.empty()) st.sql += "\nwhere q.pelm_group_kept";
    if (!group_by.empty()) st.sql += "\ngroup by " + group_by;
    st.sql += "\nhaving count(*) > 0";
  }
  if (!st.summed && !groups.sql.empty()) st.sql += "\nwhere q.pelm_group_kept";
  if (!order.empty()) st.sql += "\norder by " + order_list;
  return st;
}

std::vector<bool> ReportJob::numeric_columns(pqxx::transaction_base& tx) const {
  // Only a fetch summed on the server that adds something up uses them.
  const FieldUse use = field_use(definition_);
  if (!fetched_summed(definition_, use) || std::none_of(use.summed.begin(), use.summed.end(), [](bool s) { return s; }))
    return {};
  std::vector<std::string> params;
  const std::string inner = bind_formulas(definition_, formula_values(), params);
  const pqxx::result r =
      tx.exec_params("select * from (\n" + inner + "\n) as q limit 0", pqxx::prepare::make_dynamic_params(params));
  // int2, int4, int8 and numeric: added up as they are, as the layout would.
  constexpr pqxx::oid kNumbers[] = {21, 23, 20, 1700};
  std::vector<bool> numeric(definition_.fields.size(), false);
  for (pqxx::row::size_type c = 0; c < r.columns(); ++c) {
    if (std::find(std::begin(kNumbers), std::end(kNumbers), r.column_type(c)) == std::end(kNumbers)) continue;
    for (std::size_t i = 0; i < numeric.size(); ++i)
      if (definition_.fields[i].name == r.column_name(c)) numeric[i] = true;
  }
  return numeric;
}

namespace {

// Whether a plain sum is the sum the layout makes: a finite number with at
// most four decimals. A sum takes the most decimals of its lines and is NaN
// or infinite when a line is, so such a sum means every line was one the
// layout adds up as it is.
bool plain_sum_exact(std::string_view sum) {
  std::size_t i = !sum.empty() && sum[0] == '-' ? 1 : 0;
  const std::size_t digits = i;
  while (i < sum.size() && std::isdigit(static_cast<unsigned char>(sum[i]))) ++i;
  if (i == digits) return false;  // NaN, Infinity
  if (i == sum.size()) return true;
  if (sum[i] != '.') return false;
  const std::size_t point = i++;
  while (i < sum.size() && std::isdigit(static_cast<unsigned char>(sum[i]))) ++i;
  return i == sum.size() && i - point - 1 <= 4;
}

}  // namespace

ReportData ReportJob::fetch(pqxx::transaction_base& tx) const {
  ReportData data{definition_, formula_values(), {}};
  const std::vector<bool> numeric = numeric_columns(tx);
  // Dates written yyyy-MM-dd, whatever the server's style (only the output
  // changes: the order in which typed dates are read stays as it was).
  tx.exec_params("select set_config($1, $2, true)", std::string("DateStyle"), std::string("ISO"));
  // Sums of numbers are first made plainly, which costs the server less; in
  // the rare report where a line has more than four decimals or is not a
  // finite number, they are made again line by line.
  const Statement st = statement(numeric, true);
  read(tx, st, data);
  const bool exact = std::all_of(data.rows.begin(), data.rows.end(), [&](const Row& row) {
    return std::all_of(st.plain_sums.begin(), st.plain_sums.end(),
                       [&](std::size_t i) { return !row[i] || plain_sum_exact(*row[i]); });
  });
  if (!exact) {
    data.rows.clear();
    data.lines.clear();
    read(tx, statement(numeric), data);
  }
  return data;
}

void ReportJob::read(pqxx::transaction_base& tx, const Statement& st, ReportData& data) const {
  // The rows stream in as COPY text and are taken a line at a time, so the
  // client never holds the server's whole result beside the rows made of
  // it, and the server may share the statement's work among parallel
  // workers (which it never does for a cursor's). libpqxx 6.4 writes the
  // table name it is given as it is, so a statement in parentheses makes
  // COPY (statement) TO STDOUT (libpqxx 7 has stream_from::query for this).
  pqxx::stream_from lines(tx, "(" + with_values(tx, st.sql, st.params) + "\n)");
  const std::size_t n = definition_.fields.size();
  const std::size_t width = n + (st.summed ? 1 : 0);
  std::vector<Row::Cell> cells(width);
  std::vector<std::string> unescaped(width);
  std::string line;
  while (lines.get_raw_line(line)) {
    if (!split_copy_line(line, cells, unescaped))
      throw ReportError("The report " + definition_.name + " read a row of another shape than its statement's");
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < n; ++i) bytes += cells[i] ? cells[i]->size() : 0;
    Row& out = data.rows.emplace_back();
    out.begin(n, bytes);
    for (std::size_t i = 0; i < n; ++i) out.append(cells[i]);
    if (st.summed) data.lines.push_back(std::stol(std::string(cells[n].value_or("0"))));
  }
  lines.complete();
}

}  // namespace pelm::report
