// The customer's earlier sales of a product; see credit_note_history.h.
#include "credit_notes/credit_note_history.h"

#include "core/shared/text_helpers.h"
#include "core/startup/user_on_files.h"
#include "platform/money/money_sql.h"
#include "posting/bound_values.h"
#include "platform/db/bounded.h"

namespace pelm::credit_notes {

// Gathers the saved sales of one product to one customer from several data files. A reader holds
// one entry per file; a read goes through them in turn, opening a connection where none is kept,
// checking the firm's name and setting the timeout before it keeps the connection, then turns the
// query's rows into history rows. Rows are in date order within a file, but the files' results are
// simply appended. A failure drops that file's connection and the read goes on with the next file.
const char* const kHistorySql =
    "select op, dn_no, inv_no_cash, inv_no_credit, dn_date, inv_date, sqty, fqty, disc1, disc2, rate, batch, exp_dt "
    "from bills where ca_sale = $1 and cuscode = $2 and mcode = $3 and dn_date <= $4 "
    "and unsaved = 0 and modify = 0 and op in (1, 2, 3) order by dn_date, code";

namespace {

std::vector<SaleHistoryRow> rows_of(const pqxx::result& rows, const HistoryRequest& r) {
  std::vector<SaleHistoryRow> out;
  for (const auto& row : rows) {
    SaleHistoryRow h;
    const int op = row["op"].as<int>();
    // The query admits only op 1, 2 and 3, so the last branch of each choice stands for 3. Kinds 2
    // and 3 share inv_date but keep their numbers in separate columns.
    h.reference = row[op == 1 ? "dn_no" : op == 2 ? "inv_no_cash" : "inv_no_credit"].as<long>();
    h.date = core::date_of(row[op == 1 ? "dn_date" : "inv_date"]);
    h.type = op == 1 ? "DC" : op == 2 ? "CASH" : "CREDIT";
    h.qty = row["sqty"].as<long>();
    h.free = row["fqty"].as<long>();
    h.disc1 = row["disc1"].as<Percent>();
    h.disc2 = row["disc2"].as<Percent>();
    h.rate = row["rate"].as<Money>();
    h.batch = core::qtext(row["batch"]);
    if (!row["exp_dt"].is_null()) h.expiry = core::date_of(row["exp_dt"]);
    // Without an expiry the flag stays false. Whole months are compared and days ignored: for an
    // I/P date in May 2024 (24293), an expiry in January (24289) gives 4 and is old, one in
    // February gives 3 and is not.
    if (h.expiry.isValid())
      h.old_expiry = (r.ip_date.year() * 12 + r.ip_date.month()) - (h.expiry.year() * 12 + h.expiry.month()) > 3;
    out.push_back(std::move(h));
  }
  return out;
}

pqxx::result run_history(pqxx::transaction_base& tx, const HistoryRequest& r) {
  return tx.exec_params(kHistorySql, stock_in::ca_sale_of(r.trade), r.customer, r.mcode, posting::Value(r.ip_date));
}

}  // namespace

// A non-null conn has passed the firm check and carries the timeout; other_firm, once set, is not
// cleared.
struct HistoryReader::File {
  std::string name;
  std::unique_ptr<pqxx::connection> conn;
  bool other_firm = false;
};

HistoryReader::HistoryReader(FileConnector connect, std::vector<std::string> files, QString firm,
                             NamedWhenUnread named)
    : connect_(std::move(connect)), firm_(std::move(firm)), named_(std::move(named)) {
  for (auto& name : files) files_.push_back(std::make_unique<File>(File{std::move(name), nullptr, false}));
}

// Defined here because destroying files_ needs the complete File, which the header only declares.
HistoryReader::~HistoryReader() = default;

std::string unread_file_text(const std::string& file, const std::exception& why) {
  if (const auto* refused = dynamic_cast<const core::SignOnRefusedError*>(&why))
    return file + (refused->refused().no_log_on ? " (NO LOG-ON)" : " (LOG-ON REFUSED)");
  return file;
}

std::vector<SaleHistoryRow> HistoryReader::read(const HistoryRequest& request, std::vector<std::string>* unread) {
  std::vector<SaleHistoryRow> out;
  if (request.customer <= 0 || request.mcode <= 0) return out;
  std::lock_guard lock(mutex_);
  auto left_out = [this, unread](const std::string& file, const std::exception& why) {
    if (unread && named_ && named_(file)) unread->push_back(unread_file_text(file, why));
  };
  for (auto& file : files_) {
    // A connection kept from an earlier pick may have broken since (a server
    // restart): such a file is opened afresh once.
    for (int attempt = file->conn ? 0 : 1; attempt < 2 && !file->other_firm; ++attempt) {
      try {
        if (!file->conn) {
          auto conn = connect_(file->name);
          db::BoundedStatements tx(*conn);
          const auto name = tx.exec("select co_name from super limit 1");
          if (name.empty() ||
              core::qtext(name[0][0]).trimmed().compare(firm_.trimmed(), Qt::CaseInsensitive) != 0) {
            // A file with no row in super counts as another firm's too. The local connection
            // closes on leaving the block.
            file->other_firm = true;
            break;
          }
          // The false makes the setting last for the session, beyond this commit.
          tx.exec_params("select set_config('statement_timeout', $1, false)",
                         std::to_string(kHistoryStatementTimeoutMs));
          tx.commit();
          file->conn = std::move(conn);
        }
        // One statement, outside any transaction block: a read of saved lines.
        db::BoundedStatements tx(*file->conn);
        auto rows = rows_of(run_history(tx, request), request);
        // Rows are appended only after all of the file's rows have converted, so a failing file
        // adds no partial result.
        out.insert(out.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        break;
      } catch (const pqxx::broken_connection& e) {
        // On attempt 0 the loop comes round with conn empty and opens the file anew; only a break
        // on attempt 1 leaves it out.
        file->conn.reset();
        if (attempt == 1) left_out(file->name, e);
      } catch (const std::exception& e) {
        // A file that is gone, not ours to read or too slow is left out,
        // and named where it may be the firm's own; it is tried again at
        // the next pick.
        file->conn.reset();
        left_out(file->name, e);
        break;
      }
    }
  }
  return out;
}

std::vector<SaleHistoryRow> sales_history(const FileConnector& connect, const std::vector<std::string>& files,
                                          const QString& firm, const HistoryRequest& request) {
  return HistoryReader(connect, files, firm).read(request);
}

}  // namespace pelm::credit_notes
