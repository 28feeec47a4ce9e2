// The customer's earlier sales of a product, shown while a return is
// entered: the saved bill lines of every data file of the same firm (the
// firm's name in `super` tells them apart from other firms' files on the
// server), read as the user's own role, one file after the other, each with
// a connection and statement timeout, so that a file that is gone, another
// firm's, or one the user may not read is skipped; of the files left
// unread, those that may be the firm's own files of earlier years are named
// (one whose sign-on was refused as such), so that the window says which.
// The window runs it off its thread and never waits on it.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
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

// The one statement that reads a file's lines (saved delivery notes and
// invoices only): $1 ca_sale, $2 customer,
// $3 product, $4 the I/P date. The customer and product indexes of `bills`
// serve it.
extern const char* const kHistorySql;

// Opens a data file as the user; throws when it cannot
// (core::SignOnRefusedError where the file refused him).
using FileConnector = std::function<std::unique_ptr<pqxx::connection>(const std::string& data_file)>;

inline constexpr int kHistoryStatementTimeoutMs = 5000;

// Whether a file left unread is named: one that may be the firm's own file
// of an earlier year, told without signing on to it
// (core::earlier_year_files). Another firm's file, the sample among
// them, is passed over without a word.
using NamedWhenUnread = std::function<bool(const std::string& data_file)>;

// The history source of one window. A file's connection stays open from one
// pick to the next (its firm checked and its statement timeout set once,
// when it is opened), so a pick costs one statement per file; a file of
// another firm is passed over from then on; a file that cannot be opened or
// read is tried again at the next pick. One read at a time: a read started
// while another runs waits for it (on the caller's thread, never the
// window's).
class HistoryReader {
 public:
  HistoryReader(FileConnector connect, std::vector<std::string> files, QString firm,
                NamedWhenUnread named = {});
  ~HistoryReader();
  HistoryReader(const HistoryReader&) = delete;
  HistoryReader& operator=(const HistoryReader&) = delete;

  // Every listed file of the firm in the order given; with `unread`, the
  // files left out of this read that `named` names, as unread_file_text()
  // names them.
  std::vector<SaleHistoryRow> read(const HistoryRequest& request, std::vector<std::string>* unread = nullptr);

 private:
  struct File;
  FileConnector connect_;
  QString firm_;
  NamedWhenUnread named_;
  std::vector<std::unique_ptr<File>> files_;
  std::mutex mutex_;
};

// A file left unread: "shah2627 (LOG-ON REFUSED)", "shah2627 (NO LOG-ON)",
// or its name alone (gone, or not read in time).
std::string unread_file_text(const std::string& file, const std::exception& why);

// Every listed file of `firm` in the order given, each opened for this one
// read; files that cannot be opened or read, and other firms' files, are
// skipped.
std::vector<SaleHistoryRow> sales_history(const FileConnector& connect, const std::vector<std::string>& files,
                                          const QString& firm, const HistoryRequest& request);

}  // namespace pelm::credit_notes
