// The shared counters of a data file. The gap-free document numbers (VNO
// and one series per document kind) live in the single counter row: a
// number is taken inside the transaction that writes the document, the
// update locks the row until that transaction ends, so a second workstation
// waits and then reads the committed value, and a rolled-back save gives its
// number back. Take them as late in the save as the document allows: the
// row stays locked from there to the commit.
//
// Line and lot codes come from the sequences bills_code_seq and
// inv_code_seq instead: no lock, and a rolled-back ADD leaves a gap. The
// `sequences` view still shows (and, written, resets) `bills_code` and
// `inv_code`; see counter_rules.h.
#pragma once

#include <pqxx/pqxx>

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

// The table of the counter row (the `sequences` view reads it).
inline constexpr const char* kCounterRow = "sequences_row";

const char* column_of(Counter counter);
// Line and lot codes: no row lock, gaps allowed.
bool holds_last_used(Counter counter);
// The sequence of a line or lot counter.
const char* sequence_of(Counter counter);

// Takes one number of `counter` inside `tx`.
long take_number(pqxx::transaction_base& tx, Counter counter);

// Reads a counter without taking it (what the next document would get for
// "next number" counters, the last id for line counters).
long peek_number(pqxx::transaction_base& tx, Counter counter);

}  // namespace pelm::schema
