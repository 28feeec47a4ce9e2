#include "maintenance/year_ops.h"

#include <map>
#include <pqxx/tablewriter>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/shared/short_date.h"
#include "core/startup/data_file_list.h"
#include "maintenance/data_files.h"
#include "maintenance/restore_ops.h"
#include "platform/db/db_error.h"
#include "schema/data_file_creation.h"
#include "schema/file_rights.h"
#include "platform/db/bounded.h"

namespace pelm::maintenance {
namespace {

// A failure with the text the user is shown and the server's words.
struct Stop : std::runtime_error {
  Stop(QString text, std::string details = {}) : std::runtime_error(details), message(std::move(text)) {}
  QString message;
};

// One table the new year carries. Its columns are those both files have,
// less `left_out`; a column in `values` takes that expression over the
// closing year's row instead of its own value.
struct Carried {
  const char* table;
  const char* before;  // status text before the rows, or nullptr
  const char* after;   // status text after them, or nullptr
  int column;          // progress column painted after, -1 for none
  const char* rows;    // "where ... order by ..." of the closing year's rows
  std::map<std::string, std::string> values = {};
  std::set<std::string> left_out = {};
};

constexpr const char* kOtherMasters = "OTHER MASTERS UPDATED SUCCUSSFULLY";

// In the order of carrying. Balances start at 0 (the closing balances are
// fetched later inside the new file); lots with stock become opening lots
// numbered 1, 2, 3 ... in code order with their old code kept; pending
// credit notes are numbered 1, 2, 3 ... with their old number kept.
const std::vector<Carried>& carried_tables() {
  static const std::vector<Carried> tables = {
      {"super", "PREPARING DATAFILES FOR UPDATIONS", "MASTER DETAILS TRANSFERED SUCCUSSFULLY", 6, "limit 1", {},
       {"web_list", "to_taxed"}},
      {"ledger_acts", "PREPARING LEDGER ACCOUNTS FOR UPDATIONS", "LEDGER ACCOUNTS UPDATED SUCCUSSFULLY", 8,
       "order by code", {{"opbal", "0"}, {"clos_bal", "0"}, {"un_opbal", "0"}, {"un_clos_bal", "0"}}},
      {"ledger_grps", "PREPARING LEDGER GROUPS FOR UPDATIONS", "LEDGER GROUPS UPDATED SUCCUSSFULLY", 10,
       "order by code", {{"clos_bal", "0"}}},
      {"manufactures", "PREPARING MANUFATURERS FOR UPDATIONS", "MANUFACTURES UPDATED SUCCUSSFULLY", 12,
       "order by man_code", {{"shortname", "case when length(shortname) < 5 then shortname else 'NAP' end"}}},
      {"medicines", "PREPARING PRODUCTS FOR UPDATIONS", "PRODUCTS UPDATED SUCCUSSFULLY", 14, "order by mcode"},
      {"inventory", "PREPARING STOCKS FOR UPDATIONS", "STOCK  UPDATED SUCCUSSFULLY", 16,
       "where (a_sqty + a_fqty) > 0 order by code",
       {{"code", "row_number() over (order by code)"}, {"vno", "0"}, {"p_sqty", "a_sqty"}, {"p_fqty", "a_fqty"},
        {"t_sqty", "a_sqty"}, {"t_fqty", "a_fqty"}, {"op", "1"}, {"modify", "0"}, {"time_stamp", "now()"},
        {"s_rep", "0"}, {"m_rep", "0"}, {"old_vno", "code"}, {"unsaved", "0"}, {"m_lock", "0"}}},
      {"outstandings", "PREPARING PENDING CREDIT NOTES TO TRANSFER", " PENDING CREDIT NOTES TRANSFRED SUCCUSSFULLY",
       17, "where v_type = 'CN' and adj_no = 0 and (cr_amt <> 0 or dr_amt <> 0) order by code",
       // What is left of a note becomes its billed amount, as the carry of the
       // items has it (createfile/5.sql).
       {{"vno", "row_number() over (order by code)"}, {"old_vno", "vno"}, {"old_code", "code"},
        {"ori_dr_amt", "dr_amt"}, {"ori_cr_amt", "cr_amt"}},
       {"code", "adj_code"}},
      {"area", "PREPARING OTHER MASTERS FOR UPDATIONS", nullptr, -1, "order by code"},
      {"city", nullptr, nullptr, -1, "order by code"},
      {"cust_options", nullptr, kOtherMasters, 18, ""},
      {"deliveryboy", nullptr, kOtherMasters, 20, "order by code"},
      {"doctors", nullptr, kOtherMasters, 22, "order by code"},
      {"narrations", nullptr, kOtherMasters, 24, "order by count"},
      {"packing", nullptr, kOtherMasters, 26, "order by code",
       {{"packing", "coalesce(packing, '-')"}, {"tag", "'-'"}}},
      {"printers", nullptr, kOtherMasters, 28, ""},
      {"prod_cat", nullptr, kOtherMasters, 30, "order by prod_cat_code"},
      {"rak", nullptr, kOtherMasters, 32, "order by code"},
      {"reps", nullptr, kOtherMasters, 34, "order by code", {}, {"usr_nm", "pas_wd"}},
      {"salesman", nullptr, kOtherMasters, 36, "order by code"},
      {"tax_category", nullptr, kOtherMasters, 38, "order by tax_cat_code"},
      {"users", nullptr, kOtherMasters, -1, "order by userid"},
      {"protect", nullptr, nullptr, -1, "order by code", {}, {"code"}},
  };
  return tables;
}

// The counts compared between the two files, with the column painted and
// the message when they differ.
struct Check {
  const char* what;
  const char* count_sql;
  int column;
  const char* message;
};
const std::vector<Check>& checks() {
  static const std::vector<Check> list = {
      {"ledger_acts", "select count(*) from ledger_acts", 1,
       "VERIFICATION OF LEDGER ACCOUNTS FAILED. PLEASE CONTACT 'BRASK'"},
      {"ledger_grps", "select count(*) from ledger_grps", 3,
       "VERIFICATION OF LEDGER GROUPS FAILED. PLEASE CONTACT 'BRASK'"},
      {"inventory", "select count(*) from inventory where (a_sqty + a_fqty) > 0", 5,
       "VERIFICATION OF INVENTORY. PLEASE CONTACT 'BRASK'"},
      {"medicines", "select count(*) from medicines", 7, "VERIFICATION OF PRODUCTS FAILED. PLEASE CONTACT 'BRASK'"},
      {"manufactures", "select count(*) from manufactures", 9,
       "VERIFICATION OF MANUFACTURES FAILED. PLEASE CONTACT 'BRASK'"},
      {"users", "select count(*) from users", 11, "VERIFICATION OF USER ACCOUNTS FAILED. PLEASE CONTACT 'BRASK'"},
      {"deliveryboy", "select count(*) from deliveryboy", 13,
       "VERIFICATION OF DELIVERY BOY FAILED. PLEASE CONTACT 'BRASK'"},
      {"city", "select count(*) from city", 15, "VERIFICATION OF CITY FAILED. PLEASE CONTACT 'BRASK'"},
  };
  return list;
}

std::vector<std::string> columns_of(pqxx::transaction_base& tx, const std::string& table) {
  std::vector<std::string> out;
  for (const auto& r : tx.exec_params("select attname from pg_attribute where attrelid = $1::regclass "
                                      "and attnum > 0 and not attisdropped order by attnum",
                                      "public." + table))
    out.push_back(r[0].as<std::string>());
  return out;
}

// The rows go through as the server writes them, never parsed here. The
// writing side is libpqxx 6's table writer: its newer stream's own pump
// from a reading stream ends every line twice.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void pump_rows(pqxx::stream_from& rows, pqxx::transaction_base& into, const std::string& table,
               const std::vector<std::string>& columns) {
  pqxx::tablewriter out(into, table, columns.begin(), columns.end());
  std::string line;
  while (rows.get_raw_line(line)) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    out.write_raw_line(line);
  }
  rows.complete();
  out.complete();
}
#pragma GCC diagnostic pop

// Streams the closing year's rows of one table into the new file.
long carry_table(pqxx::transaction_base& from, pqxx::transaction_base& into, const Carried& t) {
  const auto source_columns = columns_of(from, t.table);
  const std::set<std::string> in_source(source_columns.begin(), source_columns.end());
  std::vector<std::string> columns;
  std::string select;
  for (const auto& c : columns_of(into, t.table)) {
    if (t.left_out.count(c) || (!in_source.count(c) && !t.values.count(c))) continue;
    const auto v = t.values.find(c);
    if (!select.empty()) select += ", ";
    select += v == t.values.end() ? from.quote_name(c) : v->second;
    columns.push_back(c);
  }
  pqxx::stream_from rows(from, "(select " + select + " from " + std::string(t.table) + " " + t.rows + ")");
  pump_rows(rows, into, t.table, columns);
  return into.exec1("select count(*) from " + std::string(t.table))[0].as<long>();
}

void restart_serial(pqxx::transaction_base& tx, const char* table) {
  tx.exec_params("select setval(pg_get_serial_sequence($1, $2), coalesce(max(code), 0) + 1, false) from " +
                     tx.quote_name(table),
                 "public." + tx.quote_name(table), std::string("code"));
}

// Both files' counts of a check, the closing year's in its snapshot.
void compare_counts(pqxx::transaction_base& from, pqxx::transaction_base& into, const YearProgress& step) {
  for (const auto& c : checks()) {
    const long old_count = from.exec1(c.count_sql)[0].as<long>();
    const long new_count = into.exec1(c.count_sql)[0].as<long>();
    if (old_count != new_count)
      throw Stop(c.message, std::string(c.what) + ": " + std::to_string(old_count) + " in the closing year's file, " +
                                std::to_string(new_count) + " in the new one");
    step(c.column, {});
  }
}

// The new year's VAT rules on the carried lots: lots at 12.5 or 13.5 % go
// to 14 %, their sale rate by the factor of the change; a lot whose printed
// MRP includes the tax gets the MRP without it worked out again, as the
// change from 4 to 5 % does. Run while the server's rules are held off (the
// carry's own setting): only what the change names changes, and a lot's
// landing cost stays the one it was bought at, never worked out again by the
// opening-stock rules the carried lot now falls under.
void apply_new_year_lot_tax(pqxx::transaction_base& tx, NewYearTax tax) {
  if (tax == NewYearTax::FiveFourteen)
    tx.exec_params("update inventory set tax_rate = $1::numeric, s_rate1 = s_rate1 * $2::numeric, "
                   "mrp = case when incl = 1 then round(mrp_in / $3::numeric, 2) else mrp end "
                   "where tax_rate = $4::numeric or tax_rate = $5::numeric",
                   "14", "0.9956", "1.14", "12.5", "13.5");
}

// The names of the default accounts after the new year's rates.
void apply_new_year_tax(pqxx::transaction_base& tx, NewYearTax tax) {
  struct Rename {
    int code;
    const char* fourteen;
    const char* twelve_half;  // nullptr: unchanged
  };
  static const Rename renames[] = {
      {2, "VAT SALES 5 %", "VAT SALES 5 %"}, {3, "VAT SALES 14 %", nullptr},
      {7, "DIS ON 5 %", "DIS ON 5 %"},      {8, "DIS ON 14 %", nullptr},
      {12, "O/p VAT 5 %", "O/p VAT 5 %"},   {13, "O/p VAT 14 %", nullptr},
      {16, "PURCHASE 5 %", "PURCHASE 5 %"}, {17, "PURCHASE 14 %", nullptr},
      {20, "I/P VAT 5 %", "I/P VAT 5 %"},   {21, "I/P VAT 14 %", nullptr},
  };
  for (const auto& r : renames) {
    const char* name = tax == NewYearTax::FiveFourteen ? r.fourteen
                       : tax == NewYearTax::FiveTwelveHalf ? r.twelve_half
                                                           : nullptr;
    if (name) tx.exec_params("update ledger_acts set name = $1 where code = $2", name, r.code);
  }
}

}  // namespace

QDate one_year_on(const QDate& date) { return date.addYears(1); }

QString next_year_file_name(const QString& data_file, const QDate& fy_start, const QDate& fy_end) {
  return core::name_letters(data_file) + one_year_on(fy_start).toString("yy") + one_year_on(fy_end).toString("yy");
}

int new_year_package(NewYearTax tax, int current_package1) {
  switch (tax) {
    case NewYearTax::FiveFourteen: return 1111;
    case NewYearTax::FiveTwelveHalf: return 111;
    case NewYearTax::Keep: break;
  }
  return current_package1;
}

NextYearOutcome make_next_year_file(const NextYearRequest& request, const YearProgress& progress) {
  auto step = [&](int column, const QString& text) {
    if (progress) progress(column, text);
  };
  NextYearOutcome out;
  const bool own_name = !request.new_name.isEmpty();
  out.new_file = own_name ? request.new_name
                          : next_year_file_name(QString::fromStdString(request.data_file), request.fy_start,
                                                request.fy_end);
  const std::string name = out.new_file.toStdString();
  const QDate new_start = one_year_on(request.fy_start), new_end = one_year_on(request.fy_end);

  db::Target server = request.owner;
  server.database = db::kServerDatabase;
  db::Target closing = request.owner;
  closing.database = request.data_file;
  db::Target made = request.owner;
  made.database = name;
  bool created = false;
  try {
    {
      auto user = db::open(request.user);
      db::BoundedRead tx(*user);
      if (!tx.exec1("select public.pelm_caller_may('mmyrend')")[0].as<bool>())
        throw Stop("YOU ARE NOT AUTHORISED TO MAKE THE FILE OF THE NEXT YEAR.");
    }
    // A name of its own that will not do: the window asks for another.
    auto another_name = [&](const QString& text) {
      out.needs_own_name = true;
      return Stop(text);
    };
    if (own_name && !valid_data_file_name(out.new_file)) throw another_name(kDataFileNameRule);
    if (name.empty() || name.size() > 63 || out.new_file.contains('"'))
      throw Stop("THE NAME " + out.new_file + " CANNOT NAME A DATA FILE.");

    // abc1011 kept for the year 2009-10 would be named abc1011 again.
    if (name == request.data_file) {
      if (own_name)
        throw another_name(out.new_file + " IS THE NAME OF THE OPEN DATA FILE. GIVE THE NEW FILE ANOTHER NAME.");
      throw Stop("THE NEW FILE WOULD BE NAMED " + out.new_file + ", AS THE OPEN DATA FILE IS. NOTHING WAS CHANGED.");
    }
    if (database_exists(server, name)) {
      if (own_name)
        throw another_name("DATA FILE " + out.new_file +
                           " ALREADY EXISTS. GIVE THE NEW FILE ANOTHER NAME. NOTHING WAS CHANGED.");
      // The name the year end gives may be another firm's too (med12627 and
      // med22627 both make med2728): only this firm's own file of the name,
      // an earlier attempt, is ever offered for dropping.
      const auto holder = firm_of_data_file(made);
      const std::string firm = firm_of_data_file(closing).value_or(std::string());
      if (holder && !same_firm(*holder, firm))
        throw another_name("DATA FILE " + out.new_file + " IS THE FILE OF " +
                           QString::fromStdString(*holder).trimmed() +
                           ", ANOTHER FIRM. IT IS LEFT AS IT IS AND NO NEW FILE WAS MADE. GIVE THE NEW FILE OF " +
                           QString::fromStdString(firm).trimmed() + " A NAME OF ITS OWN.");
      if (!request.replace_existing) {
        out.exists = true;
        throw Stop("DATA FILE " + out.new_file + " ALREADY EXISTS. IT IS LEFT AS IT IS AND NO NEW FILE WAS MADE.");
      }
      if (!drop_unused_data_file(server, name))
        throw Stop("DATA FILE " + out.new_file +
                   " IS IN USE. IT CAN BE DELETED ONLY WHEN NOBODY IS WORKING IN IT. NOTHING WAS CHANGED.");
    }

    step(-1, "CREATING DATABASE");
    auto server_conn = db::open(server);
    {
      db::BoundedStatements tx(*server_conn);
      try {
        tx.exec0("create database " + tx.quote_name(name) + " template template0 encoding 'UTF8'");
      } catch (const pqxx::sql_error& e) {
        if (e.sqlstate() == "42P04")  // made by another desk between our look and our create
          throw Stop("DATA FILE " + out.new_file + " ALREADY EXISTS. IT IS LEFT AS IT IS AND NO NEW FILE WAS MADE.");
        throw;
      }
      created = true;
    }
    step(0, "DATABASE CREATED SUCCUSFULLY");

    // The closing year's file, read in one snapshot.
    auto closing_conn = db::open(closing);
    db::BoundedSnapshot from(*closing_conn);
    const auto head = from.exec1(
        "select co_name, package1, (select user1 from users where userid = 1), dt2::text from super limit 1");

    step(-1, "CREATING TABLES");
    schema::NewDataFile file{.database = name,
                             .firm_name = head[0].is_null() ? std::string() : head[0].as<std::string>(),
                             .fy_start = core::iso_date(new_start),
                             .fy_end = core::iso_date(new_end),
                             .package1 = new_year_package(request.tax, head[1].as<int>(1111)),
                             .admin_name = head[2].is_null() ? std::string("admin") : head[2].as<std::string>()};
    schema::run_creation_scripts(made, file, request.scripts_dir);
    step(4, "TABLES CREATED SUCCUSFULLY");

    step(-1, "CONNECTING TO NEW DATABASE");
    auto new_conn = db::open(made);
    step(-1, "CONNECTED SUCCUSFULLY TO NEW DATABASE");
    db::BoundedTransaction into(*new_conn, {});
    step(-1, "DEFINING VARIABLES");
    // Nobody else can reach the new file before its group is made at the
    // end: the rows go in as the closing file holds them, without the
    // server rules working them out again one by one (landing costs,
    // balances and stock are written as carried).
    into.exec("set local session_replication_role = replica");
    step(2, "VARIABLES DEFINED SUCCUSFULLY");
    for (const auto& t : carried_tables()) into.exec("delete from " + std::string(t.table));

    for (const auto& t : carried_tables()) {
      if (t.before) step(-1, t.before);
      const long rows = carry_table(from, into, t);
      if (std::string(t.table) == "inventory") out.lots = rows;
      if (std::string(t.table) == "outstandings") out.credit_notes = rows;
      if (t.after || t.column >= 0) step(t.column, t.after ? t.after : "");
    }
    apply_new_year_lot_tax(into, request.tax);
    into.exec("set local session_replication_role = origin");
    for (const char* t : {"outstandings", "area", "city", "protect", "daybok"}) restart_serial(into, t);

    // Fresh counters: every document series from 1, the agent ones too; the
    // next voucher after the carried credit notes; the lot codes after the
    // carried lots, no line code used yet.
    into.exec_params("update sequences set vno = $1, cash_bill_no = 1, credit_bill_no = 1, del_note_no = 1, "
                     "credit_note_no = 1, debit_note_no = 1, inv_no_cash_ca = 1, inv_no_credit_ca = 1, "
                     "inv_no_debit_ca = 1, cr_note_no_ca = 1, bills_code = 0, inv_code = $2",
                     out.credit_notes + 1, out.lots);
    into.exec_params("select setval('bills_code_seq', 0, true), setval('inv_code_seq', $1, true)", out.lots);
    into.exec_params("update super set dt1 = $1::date, dt2 = $2::date, package1 = $3",
                     core::iso_date(new_start), core::iso_date(new_end),
                     file.package1);
    apply_new_year_tax(into, request.tax);
    // The file this one is made from, for the carry of the previous year.
    into.exec_params("insert into made_from (data_file, co_name, dt2) values ($1, $2, $3::date)", request.data_file,
                     file.firm_name, head[3].is_null() ? core::iso_date(request.fy_end) : head[3].as<std::string>());

    step(-1, "VERIFICATION PROCESS STARTED");
    compare_counts(from, into, step);

    // The file's own group, which every carried user joins, and the
    // functions that keep users and rights. The carry of the previous
    // year's open items came with the creation scripts.
    into.exec(schema::server_functions_sql());
    into.exec(schema::file_group_sql());
    into.commit();
    step(40, "ALL RECORDS TRANSFRRED SUCCUSSFULLY");
    out.ok = true;
    out.message = "NEW FILE CREATED. SOFTWARE WILL EXIT NOW. OPEN FROM BEGINING.";
    return out;
  } catch (const Stop& e) {
    out.message = e.message;
    out.details = QString::fromStdString(e.what());
  } catch (const db::DbError& e) {
    out.message = QString::fromStdString(e.user_text());
    out.details = QString::fromStdString(e.details());
  } catch (const pqxx::sql_error& e) {
    const auto taken = schema::taken_role(e);
    // The closing year's file held past a save's bound: read again later.
    out.message = taken ? QString::fromStdString(schema::taken_role_text(*taken, out.new_file.toStdString()))
                  : db::is_lock_held(e) ? QString(db::kDumpHeldText)
                                        : QString("THE FILE OF THE NEXT YEAR COULD NOT BE MADE.");
    out.details = QString::fromStdString(e.what());
  } catch (const std::exception& e) {
    out.message = "THE FILE OF THE NEXT YEAR COULD NOT BE MADE.";
    out.details = QString::fromStdString(e.what());
  }
  if (created) {
    drop_database_quietly(server, name);
    out.message += " THE HALF-MADE FILE " + out.new_file + " WAS REMOVED.";
  }
  return out;
}

}  // namespace pelm::maintenance
