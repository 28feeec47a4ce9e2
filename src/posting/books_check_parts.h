// The parts of the check of the books (posting/books_check.h), by the kind
// of rule they hold the books to, and the wording their findings share:
//   books_check.cpp        day-book rows, balances, lots, numbers, the whole
//   books_check_lines.cpp  each saved document's lines against its day book,
//                          and who holds it reopened
//   books_check_items.cpp  open items against the day book, the ledgers and
//                          the carried openings; each item and settling row
// Inside the posting library only.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "posting/books_check.h"

namespace pelm::posting::checks {

// The accounts kept bill-wise: those under Sundry Creditors (23) and Sundry
// Debtors (24), and any other account an open item names.
inline constexpr const char* kParties =
    "parties as (select a.code from ledger_acts a left join ledger_grps g on g.code = a.type "
    "where a.type in (23, 24) or g.parent in (23, 24) or g.code in (23, 24) "
    "union select party_act from outstandings)";

// An open-item row of this file's own documents: an item carried from the
// previous year (old_vno set) has its postings in that year's file, and its
// amount in this file's opening.
inline constexpr const char* kNotCarried = "old_vno = 0";

// The party "CITY MEDICALS (345)", as SQL to be closed by his code and ")".
inline constexpr const char* kPartyName = "(select a.name || ' (' || a.code || ')' from ledger_acts a where a.code = ";

// A field's text, empty for null.
std::string str(const pqxx::field& f);
// A document as the user knows it: "SALE BILL NO. 3 (VNO 41)".
std::string document(const std::string& v_type, const std::string& number, const std::string& vno);
// "the accounts" or "the \"No Accounts\" book".
std::string book(const std::string& unact);
// The name columns of document `vno` (v_type, number), as SQL.
std::string doc_columns(const std::string& vno);
void add(std::vector<BooksFinding>& out, BooksFault kind, std::string text);

// books_check_lines.cpp
void lines_against_day_book(pqxx::transaction_base& tx, std::vector<BooksFinding>& out);

// books_check_items.cpp
void documents_against_items(pqxx::transaction_base& tx, std::vector<BooksFinding>& out);
void items_against_ledgers(pqxx::transaction_base& tx, std::vector<BooksFinding>& out);
void openings_against_items(pqxx::transaction_base& tx, std::vector<BooksFinding>& out);
void open_items(pqxx::transaction_base& tx, std::vector<BooksFinding>& out);
void settling_rows(pqxx::transaction_base& tx, std::vector<BooksFinding>& out);

}  // namespace pelm::posting::checks
