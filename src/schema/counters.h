// The shared counters of a data file. Each gap-free document series (the
// cash and credit bill numbers, the note numbers ...) is a row of its own in
// `counter_series`: a number is taken inside the transaction that writes the
// document, the update locks that series' row until the transaction ends, so
// a second workstation saving in the same series waits and then reads the
// committed value, and a rolled-back save gives its number back. Take them
// as late in the save as the document allows: the row stays locked from
// there to the commit.
//
// VNO, which names the rows of one document, and the line and lot codes
// come from the sequences vno_seq, bills_code_seq and inv_code_seq instead:
// no lock, unique, and a rolled-back save or ADD leaves a gap. The
// `sequences` view still shows (and, written, sets) every counter as one
// row; see counter_rules.h.
#pragma once

#include <pqxx/pqxx>
#include <string>

namespace pelm::schema {

enum class Counter {
  // Hold the number the next document takes: the document uses the stored
  // value and the row then holds value + 1.
  Vno,
  CashBillNo,
  CreditBillNo,
  CashBillNoAgent,
  CreditBillNoAgent,
  DelNoteNo,
  CreditNoteNo,
  CreditNoteNoAgent,
  DebitNoteNo,
  DebitNoteNoAgent,
  // Hold the last id given: the writer adds 1 and uses the result.
  BillsCode,
  InvCode,
};

// The largest start number of a document series: the series takes a
// number by stepping to the one after it, which its integer column must
// still hold, or no document of the series could be saved any more.
inline constexpr long kLargestStartNumber = 2147483646;

// The table of the document series, one row each, named by column_of.
inline constexpr const char* kSeriesTable = "counter_series";

// The counter's column in the `sequences` view.
const char* column_of(Counter counter);
// Line and lot codes: no row lock, gaps allowed.
bool holds_last_used(Counter counter);
// The sequence of VNO, a line or a lot counter.
const char* sequence_of(Counter counter);

// The statement that takes the next number of the series named by the
// parameter `name` ("$3"): "select pelm_take_series_number(...)", one
// value. The server function writes the series' row, which the file's
// users may only read; savers of a series queue for it in the order they
// came (see counter_rules.cpp).
std::string take_series_sql(const std::string& name);

// The highest number a document series has given, as a SQL expression (0
// when none): every writer of the series counts. The sale vouchers take
// cash and credit bill numbers from the invoices' series and keep theirs in
// the day book alone; a delivery note converted into an invoice keeps its
// dn_no while its op changes, and agent debit notes take their numbers from
// debit_note_no, so a number counts wherever its column holds one. The
// start-number window and the server's pelm_set_start_number both read it:
// no series is set at or below a number already given. Empty for a counter
// that is no document series.
std::string series_given_sql(Counter counter);

// Takes one number of `counter` inside `tx`.
long take_number(pqxx::transaction_base& tx, Counter counter);


// Reads a counter without taking it (what the next document would get for
// "next number" counters, the last id for line counters).
long peek_number(pqxx::transaction_base& tx, Counter counter);

}  // namespace pelm::schema
