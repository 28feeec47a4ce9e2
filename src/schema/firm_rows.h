// The server rule that keeps what every workstation needs to run, the
// firm's row of `super` (its name, year and VAT regime) and the options row
// of `cust_options` (copies, printers, the periodic backup), to the windows
// that hold the right to change it. A user's statement on either table
// (UPDATE, INSERT, DELETE, TRUNCATE), from the program or from an SQL
// client, is checked on the server: each column it changes needs the right
// of the window that writes it, as pelm_caller_may() answers for the
// connected user (user 1 holds every right):
//   super: the firm's details - "Firm Details" (mmaster); package1 -
//     "Change Rates And Tax" (mnu_ch_rates); ims_code - "FOR IMS" (mmims);
//   cust_options: what Print / Display Options writes - its item
//     (mnu_cust_prt_opt), but tot_ban, which is user 1's alone; auto_back
//     and back_int - "Configurations" (mnu_conf); taxation_type - "Taxation
//     Options" (mnu_cust_tax_opt).
// Every other column (the year, dt1 and dt2, among them) and every INSERT,
// DELETE and TRUNCATE are the program's own: SYSTEM's, as it makes a data
// file, the next year's file or restores one. The one exception is the
// options row of a file that has none, which a save of an options window
// makes with the columns' defaults, any of them that differs needing its
// right as above.
// What a user writes into a column must also be a value its window can
// write, whoever he is (the administrator too): package1 one of the four
// kinds of data file (1, 11, 111, 1111), the copies 0 to 9999, a paper one
// of its list, a format 1 to 4, a check box 0 or 1, the low-profit margin
// -9999.999 to 9999.999, the backup interval one of the Configuration window's list,
// its folder not blank, taxation_type 1 to 5, the IMS code 1 to 32767, a
// text no longer than its box (the table in firm_rows.cpp, beside the
// writers). Anything else is
// refused with SQLSTATE 23514 naming the column; NaN is no number of any
// range. Only the columns a statement changes are held to it, so a value
// stored before stays until its column is written again.
// The VAT regime changes as Change Rates And Tax changes it (its TIN
// test, masters/products/rate_change.h): only where the firm's TIN, kst as
// the statement leaves it, has 11 characters, to 11 (Karnataka) only with
// a TIN beginning 29, to 111 (Maharashtra) only with one that does not
// once its leading blanks are gone; else refused with SQLSTATE 23514
// naming the TIN.
// A new file gets the rule with its creation scripts; an older file from
// the upgrade at log-on. Both run the same SQL.
#pragma once

#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::schema {

// The version the rule carries, as the comment of its function.
const char* firm_rows_version();
// True (as SQL: a query of one boolean, the version bound as $1) while the
// file lacks this version of the rule.
const char* firm_rows_needed_sql();
// The rule's functions (idempotent; no value of the code in the text), run
// as a superuser, then the statement that puts the rule on both tables with
// its writers, what they write and the version bound as $1..$7
// (firm_rows_guard_params()).
const std::string& firm_rows_functions_sql();
const char* firm_rows_guard_sql();
std::vector<std::string> firm_rows_guard_params();

// The least and the most a window writes into a column of `super` or
// `cust_options` that takes a number between two bounds (the copies, the
// low-profit margin, ...), as the server holds a user to them; nothing for
// any other column. The options' saves check what they were given by it.
struct NumberBounds {
  double least = 0, most = 0;
  bool holds(double value) const { return value >= least && value <= most; }
};
std::optional<NumberBounds> firm_rows_bounds(std::string_view table, std::string_view column);

// The menu items whose windows write a column of `super` or `cust_options`
// (schema::kAdministratorItem where a column is the administrator's alone):
// the rights the map gives the table's changes to.
std::vector<const char*> firm_row_writers(std::string_view table);

void install_firm_rows(pqxx::connection& conn);

}  // namespace pelm::schema
