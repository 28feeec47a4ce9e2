// The repair of sale rates that were reduced wrongly when the 4 % class of
// an older file was carried into this one: batches carried from that file
// (old_vno = their code there) whose old sale rate was 83 % of the MRP or
// more get the old rate / 1.00968, and the first stock-out line of each
// such batch its rate and amounts worked out again. The old file is read on
// the user's own connection to it; this file is written in one transaction.
#pragma once

#include <QString>
#include <pqxx/pqxx>
#include <vector>

namespace pelm::maintenance {

struct RateRepair {
  int old_code = 0;  // the batch's code in the old file
  int code = 0;      // the batch here
  QString old_rate;  // s_rate1 in the old file
  QString new_rate;  // what s_rate1 becomes
};

// Reads the old file's 4 % batches with stock (old_tx) and finds each here (tx).
std::vector<RateRepair> check_rate_reduction(pqxx::transaction_base& old_tx, pqxx::transaction_base& tx);

// Writes the batches and their first lines; returns the lines repaired.
long repair_rate_reduction(pqxx::transaction_base& tx, const std::vector<RateRepair>& repairs);

}  // namespace pelm::maintenance
