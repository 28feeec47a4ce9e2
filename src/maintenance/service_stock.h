// The stock checks and repairs of the service tools. Each check lists what
// it finds and changes nothing; each repair runs in the caller's one
// transaction, after the window has shown the list and asked. Every
// operation first checks on the server that the caller is the
// administrator (service_access.h).
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "platform/money/money.h"

namespace pelm::maintenance {

// A batch whose quantities do not agree: received (p_), converted (t_) and
// available (a_) quantities as they stand, what its lines take (lines_s,
// lines_f), and the finding ("Variation in converted qty.", "Variation in
// billed S. qty.", "Variation in billed F. qty.").
struct StockVariation {
  int code = 0;
  long p_sqty = 0, p_fqty = 0, t_sqty = 0, t_fqty = 0, a_sqty = 0, a_fqty = 0;
  long lines_s = 0, lines_f = 0;
  QString finding;
  // The available quantity the repair would store; a batch whose lines take
  // more than it holds cannot be repaired (its code is reported instead).
  bool repairable() const;
};

struct StockVariations {
  std::vector<StockVariation> converted;  // reported only
  std::vector<StockVariation> sale;       // a_sqty <> t_sqty - lines_s
  std::vector<StockVariation> free;       // a_fqty <> t_fqty - lines_f
  bool no_batches = false;                // the file holds no batch at all
};
StockVariations check_stock_variations(pqxx::transaction_base& tx);
// Sets a_sqty = t_sqty - lines_s and a_fqty = t_fqty - lines_f where they
// differ and the result is not negative; stock-out lines are held still
// (share lock on bills) while it runs. Returns the batches changed.
long repair_stock_variations(pqxx::transaction_base& tx);

// Batch numbers named by stock-out lines that no batch has.
std::vector<int> check_line_batches(pqxx::transaction_base& tx);

// Every stock-out line updated once so that the server's update rules run
// for all of them. A saved line's drafting user is cleared as before; an
// unsaved line keeps its holder, so its user still gets it back.
long count_lines(pqxx::transaction_base& tx);
long touch_all_lines(pqxx::transaction_base& tx);

// Batches with a negative available quantity; the repair raises the
// received quantity by the shortfall (the server moves the rest).
struct NegativeBatch {
  int code = 0;
  long p_sqty = 0, a_sqty = 0, p_fqty = 0, a_fqty = 0;
};
std::vector<NegativeBatch> check_negative_batches(pqxx::transaction_base& tx);
long raise_negative_batches(pqxx::transaction_base& tx);

// Debit-note lines of non-salable and agent batches (status above 5) whose
// status differs from the batch's: only the batch's first line (lowest
// code) is looked at, and only when it is a debit-note line.
struct StatusMismatch {
  int batch = 0, line = 0, batch_status = 0, line_status = 0;
};
std::vector<StatusMismatch> check_debit_line_status(pqxx::transaction_base& tx);
long copy_batch_status_to_debit_line(pqxx::transaction_base& tx);

// A manufacturer's products and batches, and the stock-out lines that name
// them. The deletion is refused while any line names them.
struct ManufacturerStock {
  long products = 0, batches = 0, lines = 0;
};
ManufacturerStock check_manufacturer_stock(pqxx::transaction_base& tx, int man_code);
// Deletes the batches, products and the manufacturer itself.
void delete_manufacturer_stock(pqxx::transaction_base& tx, int man_code);

// The batches of a manufacturer's products; "NO PRODUCTS FOUND." when it
// has none. The discount is the number the typed text starts with, read
// whole (typed_discount); a text it cannot read exactly is refused.
long check_manufacturer_batches(pqxx::transaction_base& tx, int man_code);
long apply_manufacturer_discount(pqxx::transaction_base& tx, int man_code, const QString& percent_text);

// The discount a typed text gives: 0 for a text that does not start with a
// number ("", "abc"); otherwise the whole text as a spreadsheet writes a
// rate ("12.5%", "1,250"), below what the batches' column holds. Nothing
// for a text that starts with a number and is not one ("1,2", "12.5abc").
std::optional<Percent> typed_discount(const QString& text);
inline constexpr const char* kInvalidDiscountText = "INVALID DISCOUNT. TYPE A NUMBER BELOW 10000, AS 12.5.";

// The packings of the products; the repair empties the packing list and
// fills it from them (a "'" kept as "`"), and adds category 0 "UNDEFINED"
// when missing.
std::vector<QString> check_packings(pqxx::transaction_base& tx);
long rebuild_packing_list(pqxx::transaction_base& tx);

// The manufacturers for the window's list: names in upper case.
struct ManufacturerEntry {
  int code = 0;
  QString name;
};
std::vector<ManufacturerEntry> manufacturer_entries(pqxx::transaction_base& tx);

// The leading number of a text ("12.5%" -> "12.5", "" -> "0").
QString leading_number(const QString& text);

}  // namespace pelm::maintenance
