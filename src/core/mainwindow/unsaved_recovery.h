// Start-up recovery: which document windows own unsaved lines of a user.
// Lines of a stock document are written while they are entered and carry
// `unsaved` (the kind of document), `modify` (the user entering them) and,
// on `bills`, `instance` (the window instance holding them). This reads them
// and names the windows to reopen; it never changes the rows.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <vector>

namespace pelm::core {

struct ReopenTarget {
  std::string window;  // Invoice, Invoice_CA, Invoice_cform, delivery, debit_note, debit_note_CA,
                       // purchase, purchase_CA, credit_note, credit_note_CA
  int instance = 0;    // 1.. for multi-instance windows, 0 for single windows
  bool operator==(const ReopenTarget&) const = default;
};

// One row of what a user holds unsaved in `bills` (instance > 0) or
// `inventory` (instance 0, from_inventory true).
struct UnsavedMark {
  bool from_inventory = false;
  int unsaved = 0;
  int ca_sale = 0;
  int tax_type = 0;
  int instance = 0;
};

// The windows to reopen for these marks, in the order they are reopened:
// sale invoices, agent invoices, central-sales-tax invoices, delivery notes,
// debit notes, agent debit notes (each by rising instance), then purchase,
// agent purchase, credit note, agent credit note. Instances outside a kind's
// range (1..6; agent and central-sales-tax invoices 1..3) are not reopened.
std::vector<ReopenTarget> windows_for_marks(const std::vector<UnsavedMark>& marks);

// Reads the user's marks and returns windows_for_marks of them: in a read
// of its own that waits for a lock no longer than a save does, or in the
// caller's transaction.
std::vector<ReopenTarget> windows_to_reopen(pqxx::connection& conn, int user_id);
std::vector<ReopenTarget> windows_to_reopen(pqxx::transaction_base& tx, int user_id);

}  // namespace pelm::core
