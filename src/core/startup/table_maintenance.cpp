// The table maintenance; see table_maintenance.h.
#include "core/startup/table_maintenance.h"

#include <QStringList>
#include <optional>

#include "core/shared/text_helpers.h"

namespace pelm::core {
namespace {

// Runs one statement and gives back nothing on success or the error text on failure, so that a
// caller notes it and goes on with the next table or index. It uses nontransaction because
// PostgreSQL refuses VACUUM and the CONCURRENTLY forms inside a transaction block.
std::optional<std::string> run(pqxx::connection& conn, const std::string& sql) {
  try {
    pqxx::nontransaction tx(conn);
    tx.exec0(sql);
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

bool stop_asked(const MaintenanceOptions& options) { return options.stop && options.stop->load(); }

// A REINDEX CONCURRENTLY that was interrupted (a workstation switched off,
// a cancelled run) leaves its half-built copy behind as an invalid index
// named ..._ccnew or ..._ccold, which every write would keep up to date.
// Only the holder of the maintenance lock rebuilds indexes, so any such
// index found while holding it is a leftover.
void drop_interrupted_rebuilds(pqxx::connection& conn, MaintenanceReport& report) {
  std::vector<std::string> leftovers;
  {
    // libpqxx allows one open transaction object on a connection, so this one ends with its block
    // before run() opens its own for each drop.
    pqxx::nontransaction tx(conn);
    for (const auto& row : tx.exec(
             "select c.relname from pg_index i join pg_class c on c.oid = i.indexrelid "
             "join pg_namespace n on n.oid = c.relnamespace "
             "where n.nspname = 'public' and not i.indisvalid and c.relname ~ '_cc(new|old)[0-9]*$'"))
      leftovers.push_back(row[0].as<std::string>());
  }
  for (const auto& index : leftovers)
    if (auto err = run(conn, "drop index concurrently if exists " + conn.quote_name(index)))
      report.failures.push_back(qtext(index + ": " + *err));
}

}  // namespace

std::vector<IndexDensity> index_densities(pqxx::connection& conn, const std::string& table) {
  std::vector<IndexDensity> out;
  pqxx::nontransaction tx(conn);
  // pgstatindex raises an error for an index that is not a B-tree, hence the filter on the access
  // method.
  const auto rows = tx.exec_params(
      "select c.relname, s.avg_leaf_density, s.leaf_pages "
      "from pg_index i "
      "join pg_class c on c.oid = i.indexrelid "
      "join pg_am a on a.oid = c.relam "
      "join pg_class t on t.oid = i.indrelid "
      "join pg_namespace n on n.oid = t.relnamespace "
      "cross join lateral pgstatindex(i.indexrelid::regclass) s "
      "where n.nspname = 'public' and t.relname = $1 and a.amname = 'btree' and i.indisvalid and i.indisready "
      "order by c.relname",
      table);
  for (const auto& row : rows) {
    IndexDensity d;
    d.index = row[0].as<std::string>();
    // A missing density counts as full, so that sparse() is false and the index is left alone.
    d.leaf_density = row[1].is_null() ? 100.0 : row[1].as<double>();
    d.leaf_pages = row[2].as<long>();
    out.push_back(d);
  }
  return out;
}

// Takes the maintenance lock, clears leftovers, then goes through the tables one by one and gives
// the lock back. Errors of single statements are gathered in the report and the run goes on, so a
// caller looks at skipped, stopped and ok() rather than waiting for an exception.
MaintenanceReport maintain_tables(pqxx::connection& conn, const MaintenanceOptions& options) {
  MaintenanceReport report;
  std::vector<std::string> tables;
  try {
    pqxx::nontransaction tx(conn);
    // The lock belongs to the session, not to a transaction, so it outlives this tx and holds
    // until the unlock at the end or the end of the connection. The try form returns false at once
    // instead of waiting.
    if (!tx.exec_params1("select pg_try_advisory_lock($1, 0)", kMaintenanceLock)[0].as<bool>()) {
      report.skipped = true;
      return report;
    }
    for (const auto& row : tx.exec("select table_name from all_tables order by table_name"))
      tables.push_back(row[0].as<std::string>());
  } catch (const std::exception& e) {
    report.failures.push_back(QString("all_tables: ") + e.what());
  }
  try {
    drop_interrupted_rebuilds(conn, report);
  } catch (const std::exception& e) {
    report.failures.push_back(QString("invalid indexes: ") + e.what());
  }

  // Densities matter only for choosing sparse indexes; when every index is rebuilt, the
  // pgstattuple extension is not needed.
  bool densities_known = options.reindex == Reindex::Every;
  if (!densities_known) {
    try {
      pqxx::nontransaction tx(conn);
      densities_known = tx.exec("select 1 from pg_extension where extname = 'pgstattuple'").size() == 1;
      if (!densities_known)
        report.failures.push_back("pgstattuple: the extension is not installed; no index was checked");
    } catch (const std::exception& e) {
      report.failures.push_back(QString("pgstattuple: ") + e.what());
    }
  }

  const int count = static_cast<int>(tables.size());
  for (int i = 0; i < count; ++i) {
    if (stop_asked(options)) {
      report.stopped = true;
      break;
    }
    const std::string& table = tables[i];
    if (options.progress) options.progress(table, i + 1, count);
    ++report.tables;
    if (auto err = run(conn, "vacuum " + conn.quote_name(table))) report.failures.push_back(qtext(table + ": " + *err));
    if (options.reindex == Reindex::Every) {
      if (stop_asked(options)) continue;
      if (auto err = run(conn, "reindex table concurrently " + conn.quote_name(table)))
        report.failures.push_back(qtext(table + ": " + *err));
      continue;
    }
    // Without the extension the tables are still vacuumed, and only the rebuilding is left out.
    if (!densities_known) continue;
    std::vector<IndexDensity> indexes;
    try {
      indexes = index_densities(conn, table);
    } catch (const std::exception& e) {
      report.failures.push_back(qtext(table + ": " + e.what()));
      continue;
    }
    for (const auto& index : indexes) {
      // An index of 20 leaf pages at 40 per cent is rebuilt; one of 5 pages at 40 per cent, or of
      // 20 pages at 50, is not.
      if (!index.sparse() || stop_asked(options)) continue;
      if (auto err = run(conn, "reindex index concurrently " + conn.quote_name(index.index)))
        report.failures.push_back(qtext(index.index + ": " + *err));
      else
        report.reindexed.push_back(index.index);
    }
  }
  try {
    pqxx::nontransaction tx(conn);
    tx.exec_params("select pg_advisory_unlock($1, 0)", kMaintenanceLock);
  } catch (const std::exception& e) {
    // The lock goes with the connection, which its owner closes next; a
    // stopped run may have lost its connection on purpose.
    if (!report.stopped) report.failures.push_back(QString("unlock: ") + e.what());
  }
  return report;
}

QString maintenance_failure_text() { return "DATABASE FAILURE CONTACT BRASK"; }

// One failure to a line, and an empty text when there were none.
QString maintenance_failure_details(const MaintenanceReport& report) {
  QStringList lines;
  for (const auto& f : report.failures) lines << f;
  return lines.join('\n');
}

}  // namespace pelm::core
