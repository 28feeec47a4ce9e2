// The one-off data transfers and repairs of the service tools, made once
// for particular customers' data. Each runs once per data file: its run is
// marked in `service_runs` inside its own transaction, and a second run is
// refused. Old tables come from CSV exports in a folder the user picks
// (transfer_csv.h); dates and first numbers are asked for, never fixed;
// new keys start above the largest in use; every value is bound. Amounts,
// codes and texts of the exports are read exactly or refused, naming the
// file, row and column; a refused value leaves the whole transfer unwritten.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <vector>

namespace pelm::maintenance {

enum class Transfer {
  OldBillAmounts,        // open items' billed amounts from a pending-bills export
  OldClosingBalances,    // opening balances from an old file's accounts and postings
  SalesmanToBills,       // each customer's salesman onto his lines
  OldExpiryDates,        // expiry dates before a date moved on by some months
  TransferredLineTax,    // tax of one line per batch worked out again from the batch
  OldMrpIn,              // MRP with tax of batches from an old file's export
  PartyAndProductSheet,  // cities, accounts, makers, products, batches from a list
  ProductSheet,          // makers and products from a list
};

// The name its run is kept under, and the caption of its button.
const char* transfer_key(Transfer t);
QString transfer_caption(Transfer t);

// What a transfer asks for. Unused fields are ignored.
struct TransferInput {
  QString folder;         // the CSV exports
  QDate date;             // the cut-off date (bill amounts, expiry dates); the batches' date (sheet)
  QDate expiry;           // the batches' expiry (party and product sheet)
  int months = 72;        // how far expiry dates move
  int first_account = 0;  // first new numbers; each must lie above the largest in use
  int first_maker = 0;
  int first_product = 0;
};

// The first numbers a list import suggests: the largest in use plus one
// (accounts at least 101).
TransferInput suggested_numbers(pqxx::transaction_base& tx);

struct TransferOutcome {
  long count = 0;                 // rows written
  std::vector<QString> warnings;  // rows passed over, accounts that differ
  QString message;                // the closing text
};

// Refuses a second run with "THIS TRANSFER HAS ALREADY BEEN RUN ON THIS DATA FILE.".
bool transfer_has_run(pqxx::transaction_base& tx, Transfer t);

// Runs the transfer in `tx` (the administrator only) and marks its run.
TransferOutcome run_transfer(pqxx::transaction_base& tx, Transfer t, const TransferInput& in);

}  // namespace pelm::maintenance
