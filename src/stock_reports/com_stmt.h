// The daily company statement, without widgets: for every product of a
// maker (or of the maker's group) the day's receipts, billed less
// returned, and the stock in hand now, written as a text file named by the
// day ("ddMMyyyy.txt") in a configured folder. Lines are "|"-separated
// and end in CR LF; the text is in a single-byte code page (CP1252 unless
// set) converted by the C library's iconv, and a character the code page
// cannot hold is reported, never replaced, as is a name holding the field
// separator "|" or a line break. The file is written under a
// temporary name and renamed when whole, so a reader never sees half of it.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/shared/pick_lists.h"

namespace pelm::stock_reports {

// Makers by name, names in capitals.
core::PickList statement_maker_list(pqxx::transaction_base& tx);
// The names (capitals) of the maker's group members; empty for a maker of no group.
QStringList group_member_names(pqxx::transaction_base& tx, int man_code);

struct CompanyStatementLine {
  int mcode = 0;
  std::string name;  // name in capitals, a blank, the packing
  long long receipts = 0, net_billed = 0, closing = 0;
};

// The products of the maker's set in name order with their figures for
// `day` (own salable stock only; closing as it stands now).
std::vector<CompanyStatementLine> company_statement_lines(pqxx::transaction_base& tx, int man_code, const QDate& day);

// The file's text as it is written before conversion: the date line
// (dd/MM/yyyy) and one line per product, each ended by CR LF. Throws
// core::Refused naming the first product whose name or packing holds "|"
// or a line break or other control character (its line would not keep
// five fields).
std::string company_statement_text(const QDate& day, const std::vector<CompanyStatementLine>& lines);

// The text in `code_page`; throws core::Refused naming the first character
// the code page cannot hold (and its product line).
std::string encode_single_byte(const std::string& utf8, const std::string& code_page);

// "ddMMyyyy.txt".
std::string company_statement_file_name(const QDate& day);

// Writes the day's file into `folder` (made when missing), replacing one of
// the same name, and returns its path.
std::filesystem::path write_company_statement(pqxx::transaction_base& tx, int man_code, const QDate& day,
                                              const std::filesystem::path& folder,
                                              const std::string& code_page = "CP1252");

// The configured folder (key `com_stmt` of 8.3txt/exports.txt) and code page (key `code_page`).
std::filesystem::path company_statement_folder();
std::string company_statement_code_page();

}  // namespace pelm::stock_reports
