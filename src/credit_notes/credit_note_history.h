// The customer's earlier sales of a product, shown while a return is
// entered: the saved bill lines of every data file of the same firm (the
// firm's name in `super` tells them apart from other firms' files on the
// server), read as the user's own role, one file after the other, each with
// a connection and statement timeout, so that a file that is gone, another
// firm's, or one the user may not read is skipped. The window runs it off
// its thread and never waits on it.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "credit_notes/credit_note_kind.h"
#include "platform/money/money.h"

namespace pelm::credit_notes {

struct HistoryRequest {
  Trade trade = Trade::Own;
  int customer = 0;
  int mcode = 0;
  QDate ip_date;  // lines dated on or before it
};

struct SaleHistoryRow {
  long reference = 0;  // the bill's number
  QDate date;
  long qty = 0, free = 0;
  Percent disc1, disc2;
  Money rate;
  QString type;  // "DC", "CASH" or "CREDIT"
  QString batch;
  QDate expiry;
  bool old_expiry = false;  // expired more than three months before the I/P date
};

// One data file's lines (saved delivery notes and invoices only).
std::vector<SaleHistoryRow> read_history(pqxx::transaction_base& tx, const HistoryRequest& request);

// Opens a data file as the user; throws when it cannot.
using FileConnector = std::function<std::unique_ptr<pqxx::connection>(const std::string& data_file)>;

// Every listed file of `firm` in the order given; files that cannot be
// opened or read, and other firms' files, are skipped.
std::vector<SaleHistoryRow> sales_history(const FileConnector& connect, const std::vector<std::string>& files,
                                          const QString& firm, const HistoryRequest& request);

inline constexpr int kHistoryStatementTimeoutMs = 5000;

}  // namespace pelm::credit_notes
