// Checked add, modify and delete of the small masters; see master_rows.h.
#include "masters/master_rows.h"

#include "masters/master_sql.h"
#include "platform/db/retry.h"
#include "platform/db/row_writer.h"

namespace pelm::masters {
namespace {

using Params = std::vector<std::string>;

// check() and the writes both go through this, so the text tested for duplicates is exactly the
// text stored. With `capitals` set, " abc " becomes "ABC".
QString prepared_name(const SimpleMaster& m, const QString& typed) {
  QString name = typed.trimmed();
  return m.capitals ? name.toUpper() : name;
}

// Builds the condition for the duplicate test. Only the column name, from the master's
// declaration, enters the SQL text; the typed name is bound as $1.
std::string compared_column(const std::string& column, Compare how) {
  switch (how) {
    case Compare::AsStored: return column + " = $1";
    case Compare::Upper: return "upper(" + column + ") = upper($1)";
    // Only the stored side needs trimming, as prepared_name() has trimmed the other. A stored "
    // Abc " matches a typed "ABC" here but not under Compare::Upper.
    case Compare::UpperTrimmed: return "upper(trim(" + column + ")) = upper($1)";
  }
  return column + " = $1";
}

// The notes as the rule writes them; nullopt when the column is left alone.
std::optional<QString> tag_value(TagRule rule, const QString& notes) {
  // Notes of spaces alone count as blank. They give nullopt, "" or "-" under the three rules in
  // turn.
  const QString t = notes.trimmed();
  switch (rule) {
    case TagRule::WhenNotBlank: return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    case TagRule::Always: return t;
    case TagRule::DashWhenEmpty: return t.isEmpty() ? QString("-") : t;
  }
  return std::nullopt;
}

// The blank-name, width and duplicate tests shared by add and modify.
std::optional<Refusal> check(pqxx::work& tx, const SimpleMaster& m, const MasterInput& in, bool adding, int code) {
  // The caller must hold lock_master(), or the duplicate test could miss a row another workstation
  // is saving. The order of the tests decides which refusal is shown when several apply.
  const QString name = prepared_name(m, in.name);
  if (name.isEmpty()) return adding ? m.blank_name_add : m.blank_name_modify;
  if (!fits(name, m.name_width)) return invalid_data(Field::Name);
  if (!m.extra.empty() && !fits(in.extra.trimmed(), m.extra_width)) return invalid_data(Field::Second);
  if (!fits(in.notes.trimmed(), m.tag_width)) return invalid_data(Field::Notes);

  std::string sql = "select 1 from " + m.table + " where " +
                    compared_column(m.name, adding ? m.add_compare : m.modify_compare);
  Params params{std_text(name)};
  if (!adding) {
    // Leaves the row itself out, so saving it with its name unchanged is no duplicate. For code 7
    // the parameters are the name and "7".
    sql += " and " + m.key + " <> $2";
    params.push_back(std::to_string(code));
  }
  if (!tx.exec_params(sql + " limit 1", pqxx::prepare::make_dynamic_params(params)).empty())
    return adding ? m.duplicate_add : m.duplicate_modify;
  return std::nullopt;
}

}  // namespace

Refusal invalid_data(Field focus, Severity severity) {
  if (severity == Severity::HelpLine) return {"", "INVALID DATA", severity, focus};
  return {"Pelm : INVALID DATA", "INVALID DATA", severity, focus};
}

Refusal duplicate_name(const QString& text, Severity severity, Field focus) {
  return {"Pelm : DUPLICATE DATA", text, severity, focus};
}

Refusal placeholder_refusal() {
  return {"Pelm : REGRET", "THE UNDEFINED ENTRY IS KEPT BY THE PROGRAM AND CANNOT BE DELETED.", Severity::Information,
          Field::List};
}

// "5%_a" becomes "5\%\_a". The backslash must be escaped too: a typed text ending in one would
// otherwise turn the % that like_prefix() appends into a plain character.
std::string like_escape(const QString& typed) {
  QString out;
  out.reserve(typed.size());
  for (QChar c : typed) {
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  return std_text(out);
}

std::string like_contains(const QString& typed) { return "%" + like_escape(typed) + "%"; }
std::string like_prefix(const QString& typed) { return like_escape(typed) + "%"; }

std::optional<std::vector<ListRow>> live_list(pqxx::connection& conn, const SimpleMaster& m, const QString& typed) {
  if (typed.trimmed().isEmpty()) return std::nullopt;
  // The typed text is matched untrimmed, as typed.
  const std::string pattern = m.live_match == Match::Prefix ? like_prefix(typed) : like_contains(typed);
  std::string columns = m.name + (m.live_second.empty() ? "" : ", " + m.live_second);
  db::BoundedRead tx(conn);
  // Taking capitals on both sides makes the match ignore case and leaves the escapes intact. The
  // escape character named here must stay the one like_escape() writes.
  auto r = tx.exec_params("select " + columns + " from " + m.table + " where upper(" + m.name +
                              ") like upper($1) escape '\\' order by " + m.name,
                          pattern);
  std::vector<ListRow> rows;
  rows.reserve(r.size());
  for (const auto& row : r) {
    ListRow out{qtext(row[0]).toUpper(), {}};
    // The second column is selected only under this same condition; without it row[1] does not
    // exist.
    if (!m.live_second.empty()) out.second = qtext(row[1]);
    rows.push_back(out);
  }
  return rows;
}

std::vector<Entry> selection_list(pqxx::connection& conn, const SimpleMaster& m) {
  db::BoundedRead tx(conn);
  auto r = tx.exec("select " + m.key + ", " + m.name + " from " + m.table + " order by " + m.name);
  std::vector<Entry> entries;
  for (const auto& row : r) {
    QString name = qtext(row[1]);
    entries.push_back({m.trim_listed ? name.trimmed() : name, row[0].as<int>()});
  }
  return entries;
}

std::optional<MasterInput> load_row(pqxx::connection& conn, const SimpleMaster& m, int code) {
  db::BoundedRead tx(conn);
  // The order of the columns fixes the indexes read below: 0 name, 1 notes, 2 the extra text when
  // the master has one.
  std::string columns = m.name + ", " + m.tag + (m.extra.empty() ? "" : ", " + m.extra);
  auto r = tx.exec_params("select " + columns + " from " + m.table + " where " + m.key + " = $1", code);
  if (r.empty()) return std::nullopt;
  auto shown = [&](const pqxx::field& f) { return m.trim_loaded ? qtext(f).trimmed() : qtext(f); };
  MasterInput in{shown(r[0][0]), shown(r[0][1]), {}};
  if (!m.extra.empty()) in.extra = shown(r[0][2]);
  return in;
}

// The master's table as the row writer knows it: its key, name, notes and second text column.
static db::Table table_of(const SimpleMaster& m) { return db::Table(m.table, m.key, std::vector{m.name, m.tag, m.extra}); }

// The block may run again on a retry, so it works everything out afresh from `in`, including the
// key.
Outcome add_row(pqxx::connection& conn, const SimpleMaster& m, const MasterInput& in) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {m.add_item})) return {refusal, 0};
    // Must come before both the duplicate test and next_key(). Without it two workstations could
    // each find the name free and, with 41 as the highest key, both take 42.
    lock_master(tx, m.table);
    if (auto refusal = check(tx, m, in, true, 0)) return {refusal, 0};

    db::Row row;
    // An empty table gives key 1. With `server_key` the column is left out, so the server fills it
    // and insert_row() hands the value back.
    if (!m.server_key) row.set(m.key, std::to_string(next_key(tx, m.table, m.key)));
    row.set(m.name, std_text(prepared_name(m, in.name)));
    if (!m.extra.empty()) row.set(m.extra, std_text(in.extra.trimmed()));
    if (auto tag = tag_value(m.add_tag, in.notes)) row.set(m.tag, std_text(*tag));
    const auto key = db::insert_row(tx, table_of(m), row, m.key);
    return {std::nullopt, std::stoi(key.value_or("0"))};
  });
}

// Follows the same order as add_row(): right, lock, tests, write. The code passed in comes back in
// the outcome whether the change is made or refused.
Outcome modify_row(pqxx::connection& conn, const SimpleMaster& m, int code, const MasterInput& in) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {m.modify_item})) return {refusal, code};
    lock_master(tx, m.table);
    if (auto refusal = check(tx, m, in, false, code)) return {refusal, code};

    db::Row row;
    row.set(m.name, std_text(prepared_name(m, in.name)));
    if (!m.extra.empty()) row.set(m.extra, std_text(in.extra.trimmed()));
    if (auto tag = tag_value(m.modify_tag, in.notes)) row.set(m.tag, std_text(*tag));
    // No row updated means another workstation has deleted it since it was loaded.
    if (db::update_row(tx, table_of(m), std::to_string(code), row) == 0) return {not_traced(m.gone_on_modify), code};
    return {std::nullopt, code};
  });
}

// An early answer for the window, given outside the deleting transaction; delete_row() repeats the
// test before it acts.
std::optional<Refusal> reference_refusal(pqxx::connection& conn, const SimpleMaster& m, int code) {
  if (m.keeps_placeholder && code == 0) return placeholder_refusal();
  db::BoundedRead tx(conn);
  return first_reference(tx, m.table, m.key, m.name, m.references, code);
}

Outcome delete_row(pqxx::connection& conn, const SimpleMaster& m, int code) {
  if (m.keeps_placeholder && code == 0) return {placeholder_refusal(), code};
  return db::with_retry(conn, {kSaveAttempts, kDeleteFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {m.modify_item})) return {refusal, code};
    // `for update` holds the row until the transaction ends, so nobody can rename or delete it
    // between the reference test and the delete.
    auto row = tx.exec_params("select 1 from " + m.table + " where " + m.key + " = $1 for update", code);
    if (row.empty()) {
      if (m.gone_on_delete.isEmpty()) return {std::nullopt, code};
      return {Refusal{"Pelm : DATA NOT TRACED", m.gone_on_delete, Severity::Critical, Field::List}, code};
    }
    // Has to run while the row still exists: a reference by name looks the name up in this very
    // row, and after the delete it would find none and match nothing.
    if (auto refusal = first_reference(tx, m.table, m.key, m.name, m.references, code)) return {refusal, code};
    tx.exec_params("delete from " + m.table + " where " + m.key + " = $1", code);
    return {std::nullopt, code};
  });
}

}  // namespace pelm::masters
