// The import of a supplier's bill file in the AIOCD comma-separated layout:
// reading the file (opened read-only, never changed), the learned supplier
// product codes (`medicines.com_code`) that map its lines to products, the
// stock lot each line becomes, and the import itself: every lot of the bill
// with one new `VNO` and consecutive lot codes, saved own stock (`op` 2), in
// one transaction that also refuses a bill the supplier already has (by its
// trimmed bill number) and learns the product codes. The codes are learned
// before the rest is checked, and stay learned when the import is refused
// after that (learn_supplier_codes). A line the lot cannot be made from is
// refused with its line number in the file and nothing else is stored. The
// bill's accounts are made later in the purchase window.
// Used by the window `aiocd_imp`.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <pqxx/pqxx>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared/notice.h"
#include "document/line_values.h"

namespace pelm::purchase {

// Fields of a bill line, counted from 1 as the layout counts them.
namespace aiocd {
inline constexpr int kRecordType = 1, kUpc = 5, kBatch = 9, kExpiry = 10, kVatAppOn = 11, kVatOnF = 12, kVat = 13,
                     kPtr = 14, kPts = 15, kMrp = 17, kMrpIn = 18, kSaleQty = 21, kFreeQty = 22, kPtrDisc = 23,
                     kSpecialDisc = 25;
inline constexpr int kLastShownField = 46;  // the grid shows fields 1 to 46
}  // namespace aiocd

// One line of the file, its fields as written (quotes taken off).
struct AiocdLine {
  int line = 0;  // its line number in the file
  std::vector<std::string> fields;
  // Field n (from 1); empty past the end of a short line.
  const std::string& field(int n) const;
};

struct AiocdBill {
  std::string bill_no;  // header field 3, as written
  QDate bill_date;      // header field 4 (ddmmyyyy); invalid when it is no date
  std::string lr_no;    // header field 12: its first 40 characters, trimmed
  QDate lr_date;        // header field 13
  std::vector<AiocdLine> lines;  // the "T" lines after the header
};

// A file that cannot be read, or breaks the quoting rules at `line`.
class BillFileFault : public std::runtime_error {
 public:
  BillFileFault(int line, const std::string& text) : std::runtime_error(text), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// The first line is the header; from the second on, every line whose field
// 1 begins with "T" is a line of the bill, up to the first line that begins
// otherwise. Blank lines and lines of empty fields are passed over.
AiocdBill read_aiocd_bill(std::string_view text);
// The file opened read-only.
AiocdBill read_aiocd_file(const QString& path);

// A ddmmyyyy field as a date; invalid when it is none.
QDate aiocd_date(std::string_view field);
// The expiry field (ddmmyyyy) as the first day of its month; invalid when
// its month and year are none.
QDate aiocd_expiry(std::string_view field);
// The expiry as the grid shows it: "mm/yyyy" (characters 3-4 and 5-8).
QString aiocd_expiry_text(std::string_view field);

// A product as the import's drop-down shows it: "MNAME > PACKING".
struct ImportProduct {
  int mcode = 0;
  QString entry;
};
std::vector<ImportProduct> import_products(pqxx::transaction_base& tx);  // by mname
// The products by their learned supplier code.
std::map<std::string, ImportProduct> products_by_upc(pqxx::transaction_base& tx);

// A learned supplier code: the UPC field trimmed. An empty code, or one
// longer than the column holds, is neither learned nor looked up.
std::optional<std::string> learnable_upc(const AiocdLine& line);

// The VAT rate of a "Vat %" value in a VAT regime; nullopt when refused.
std::optional<Percent> aiocd_vat_rate(Percent v, int vat_regime);

// The stock lot a line becomes (without code, supplier, bill and VNO).
// Throws LineFault when the line cannot make one.
struct LineFault : std::runtime_error {
  LineFault(int row, int line, const QString& title, const QString& text)
      : std::runtime_error(text.toStdString()), row(row), line(line), title(title), text(text) {}
  int row;   // index in the request's lines
  int line;  // line number in the file
  QString title;
  QString text;
};
document::LineValues aiocd_lot_values(const AiocdLine& line, int row, int vat_regime);

struct MappedLine {
  AiocdLine line;
  int mcode = 0;  // 0: no product chosen
};

struct ImportRequest {
  int supplier = 0;  // 0: none chosen
  std::string bill_no;
  QDate bill_date;
  QDate ip_date;
  int user = 0;
  int vat_regime = 3;
  QDate fy_start, fy_end;
  std::vector<MappedLine> lines;
};

// A refused import: the notice to show (no text: only the focus moves) and
// the grid row to point at (-1: none).
struct ImportRefusal {
  core::Notice notice;
  int row = -1;
};
class ImportRefused : public std::runtime_error {
 public:
  explicit ImportRefused(ImportRefusal r) : std::runtime_error(r.notice.text.toStdString()), refusal(std::move(r)) {}
  ImportRefusal refusal;
};

inline constexpr const char* kNothingToSaveText = "Nothing to SAVE";
inline constexpr const char* kNoProductText = "Product not selected.";
inline constexpr const char* kDuplicateBillText = "THIS BILL EXIST IN PURCAHSES. SECOND IMPORT IS NOT ALLOWED";
inline constexpr const char* kInvalidDateText = "INVALID DATE";
inline constexpr const char* kTaxFaultText = "UNABLE TO READ TAX DETAILS. ERROR IN FILE. UNABLE TO CONTINUE.";
inline constexpr const char* kMonthLockedText = "MONTH LOCKED. DATA CAN NOT BE CHANGED.";
inline constexpr const char* kImportFailedTitle = "Pelm ";
inline constexpr const char* kImportFailedText = "DATA CAN NOT BE UPDATED. TRY AGAIN.";

// The checks of the bill as mapped: lines, products, supplier and a bill the
// supplier already has. Nullopt when they pass.
std::optional<ImportRefusal> refused_bill(pqxx::transaction_base& tx, const ImportRequest& request);
// Every check before the question, in the order the window makes them:
// those of refused_bill, then the dates (the I/P date inside the financial
// year and not in a locked month) and every line's lot. Nullopt when the
// bill may be imported.
std::optional<ImportRefusal> refused_import(pqxx::transaction_base& tx, const ImportRequest& request);

// The supplier's product codes of a bill that passes refused_bill, learned
// and committed on their own: the mappings the user made stay learned
// whatever becomes of the import (a date refused, the question answered No,
// a line refused). Returns the refusal instead, with nothing learned.
std::optional<ImportRefusal> learn_supplier_codes(pqxx::connection& conn, const ImportRequest& request);

struct ImportedBill {
  int vno = 0;
  long first_code = 0;
  long last_code = 0;
};

// Called after each lot written: (lots written, lots of the bill).
using ImportProgress = std::function<void(int done, int total)>;

// The import, in one transaction: the checks again (the bill-number check
// after the `VNO` is taken, so that two workstations importing the same
// bill wait for each other and the second is refused), the learned codes,
// then the lots. A refusal throws ImportRefused; a failure that 76 attempts
// could not get past throws db::DbError with kImportFailedText. Either way
// nothing is stored.
ImportedBill import_supplier_bill(pqxx::connection& conn, const ImportRequest& request,
                                  const ImportProgress& progress = {});

}  // namespace pelm::purchase
