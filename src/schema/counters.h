// The shared counters of a data file, in its single `sequences` row. A
// number is taken inside the transaction that writes the document: the
// update locks the row until that transaction ends, so a second workstation
// waits and then reads the committed value, and a rolled-back save gives
// its number back.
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

const char* column_of(Counter counter);

// Takes one number of `counter` inside `tx`.
long take_number(pqxx::transaction_base& tx, Counter counter);

// Reads a counter without taking it (what the next document would get for
// "next number" counters, the last id for line counters).
long peek_number(pqxx::transaction_base& tx, Counter counter);

}  // namespace pelm::schema
