#include "core/startup/data_file_list.h"

#include <optional>
#include <pqxx/pqxx>
#include <string>

#include "core/shared/text_helpers.h"
#include "core/startup/logon_state.h"
#include "platform/db/connection.h"
#include "platform/db/retry.h"

namespace pelm::core {

bool is_candidate_database(const QString& name) {
  return name != "edb" && name != "mgmtsvr" && name != QString::fromLatin1(db::kServerDatabase) &&
         !name.contains("template");
}

QString DataFileRow::financial_year() const {
  if (!fy_start.isValid() && !fy_end.isValid()) return {};  // a file held while it was listed
  return fy_start.toString("dd/MM/yy") + " TO " + fy_end.toString("dd/MM/yy");
}

QString name_letters(const QString& data_file) {
  QString letters;
  for (QChar c : data_file)
    if (c < '0' || c > '9') letters += c;
  return letters;
}

bool may_be_earlier_year_of(const std::string& file, const DataFileRow* listed, const std::string& own,
                            const QString& firm, const QDate& fy_start, const QDate& fy_end) {
  if (file == own) return false;
  if ((name_letters(QString::fromStdString(file)) + fy_start.toString("yy") + fy_end.toString("yy")).toStdString() !=
      own)
    return false;
  // A row held while it was listed shows no year and no firm of its own.
  if (!listed || !listed->fy_end.isValid()) return true;
  return listed->company.trimmed().compare(firm.trimmed(), Qt::CaseInsensitive) == 0 && listed->fy_end < fy_start;
}

namespace {

// An older data file keeps its VAT regime in `super.package`: that column
// becomes package1 with its value, and a file that holds both loses the old
// one. A header with neither gets package1 with its default 1 (the first
// regime). Renaming before anything is added keeps the file's own regime,
// which adding package1 first would overwrite with the default. Any failure
// (no `super`, no right to change it) leaves the file as it is.
void bring_regime_column_up(pqxx::connection& conn) {
  try {
    db::BoundedTransaction tx(conn, {});
    if (tx.exec1("select to_regclass('public.super') is not null")[0].as<bool>() == false) return;
    bool old_column = false, new_column = false;
    for (const auto& row : tx.exec_params("select column_name from information_schema.columns where table_schema = $1 "
                                          "and table_name = $2 and column_name in ($3, $4)",
                                          std::string("public"), std::string("super"), std::string("package"),
                                          std::string("package1")))
      (row[0].as<std::string>() == "package" ? old_column : new_column) = true;
    if (old_column && !new_column)
      tx.exec0("alter table super rename column package to package1");
    else if (old_column)
      tx.exec0("alter table super drop column package");
    else if (!new_column)
      tx.exec0("alter table super add column package1 integer not null default 1");
    else
      return;
    tx.commit();
  } catch (const std::exception&) {
  }
}

// The firm header of one database, or nothing when it is not a firm of ours.
std::optional<DataFileRow> read_firm(const sys::ServerAddress& server, const sys::Secrets& secrets,
                                     const std::string& database, bool bring_up) {
  try {
    auto conn = db::open_as_program(db::ConnectionKind::ListedFile, server, database, secrets);
    if (bring_up) bring_regime_column_up(*conn);
    db::BoundedRead tx(*conn);
    if (tx.exec1("select to_regclass('public.super') is not null")[0].as<bool>() == false) return std::nullopt;
    auto r = tx.exec("select package1, co_name, dt1, dt2 from super limit 1");
    if (r.empty() || r[0][0].is_null()) return std::nullopt;
    DataFileRow row;
    row.database = QString::fromStdString(database);
    row.package1 = r[0][0].as<int>();
    if (vat_regime_of(row.package1) < 0) return std::nullopt;
    row.company = QString::fromStdString(r[0][1].is_null() ? "" : r[0][1].as<std::string>()).toUpper();
    row.fy_start = date_of(r[0][2]);
    row.fy_end = date_of(r[0][3]);
    return row;
  } catch (const pqxx::sql_error& e) {
    // Its header held by another workstation past a save's bound (`lock
    // table super` at a user's SQL client): listed by its name, so that it
    // can be chosen, and its log-on says that it is held.
    if (e.sqlstate() == db::kLockHeldState)
      return DataFileRow{QString::fromStdString(database), QString::fromStdString(database).toUpper(), {}, {}, 0};
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // unreachable or unreadable: not listed
  }
}
}  // namespace

DataFileListing list_data_files(const sys::ServerAddress& server, const sys::Secrets& secrets, bool bring_up) {
  auto conn = db::open_as_program(db::ConnectionKind::Listing, server, db::kServerDatabase, secrets);
  std::vector<std::string> names;
  {
    db::BoundedRead tx(*conn);
    for (const auto& row : tx.exec("select datname from pg_database where datallowconn order by oid"))
      names.push_back(row[0].as<std::string>());
  }
  conn.reset();

  DataFileListing out;
  for (const auto& name : names) {
    const QString q = QString::fromStdString(name);
    if (!is_candidate_database(q)) continue;
    if (out.data_files.size() < kMaxDataFiles) out.data_files << q;
    if (auto row = read_firm(server, secrets, name, bring_up)) out.rows.push_back(*row);
  }
  return out;
}

}  // namespace pelm::core
