// Pending delivery notes turned into invoices. A pending line is a saved
// note line (`op` 1) not marked "Not to be converted" that nobody holds
// (its note is not open for change anywhere). Converting lines makes one
// invoice of them in one transaction: they are locked, their figures taken
// by the one line routine of the sale invoice (a line of no VAT class is
// refused, never billed at nothing), the invoice takes the next cash or
// credit bill number under the counter row's lock and keeps the VNO of its
// lowest line, the lines become invoice lines (`op` 2 or 3) in place, and
// the invoice is posted by the sale posting map with, on credit, its open
// item: a converted invoice reads like any sale bill.
//
// Both conversions check, in the transaction that writes, the right to
// their menu item, the financial year, the invoice date's month and that
// no invoice of the kind is dated later.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "platform/money/money.h"
#include "stock_out/line_figures.h"

namespace pelm::delivery {

inline constexpr const char* kBulkRight = "mnu_dcconvert";
inline constexpr const char* kSelectedRight = "mnu_sin_dc";
inline constexpr int kConvertAttempts = 20;
inline constexpr const char* kConvertFailedText = "DATA CAN NOT BE UPDATED. TRY AGAIN.";
inline constexpr const char* kLateDateText = "INVALID INVOICE DATE. OPERATION NOT PERMITTED.";
inline constexpr const char* kChangedText =
    "THE DELIVERY NOTES CHANGED SINCE THEY WERE LISTED. GET DELIVERY NOTES AGAIN.";

// The invoice one conversion made.
struct ConvertedInvoice {
  int party_code = 0;
  int kind = 0;  // sale::kCashBill or sale::kCreditBill
  QDate invoice_date, due_date;
  int invoice_vno = 0;
  int invoice_no = 0;
  sale::InvoiceTotals totals;  // bill_value is the net total, inv_value the amount
  long lines = 0;
};

// Checks before a conversion writes (throws core::Refused): the right to
// `right_item`, the date inside the financial year and its month open, and
// no invoice of the kind dated after it.
void check_conversion(pqxx::transaction_base& tx, const char* right_item, const QDate& invoice_date, bool cash);

// ---- All pending notes of parties in a period ("Convert D.C")

struct PartyChoice {
  int code = 0;
  QString name;  // "NAME CITY" (accounts) or "GROUP" (groups)
};
// Customer accounts with a city row, each "NAME CITY" in capitals.
std::vector<PartyChoice> customer_accounts(pqxx::transaction_base& tx);
// Customer groups (parent 24), names in capitals.
std::vector<PartyChoice> customer_groups(pqxx::transaction_base& tx);

struct BulkRequest {
  std::vector<int> parties;  // accounts, or groups when `groups`
  bool groups = false;
  bool cash = false;
  QDate from, to, invoice_date;
};

// One party of a run: its invoice, or why it was left as it was.
struct PartyResult {
  int party = 0;
  QString name, city;
  std::optional<ConvertedInvoice> invoice;
  std::optional<core::Notice> failure;  // the party's transaction was rolled back
};

// Converts each party in its own transaction (a group: its accounts by
// name); a party without pending lines in the period is left out, a failing
// party is rolled back and reported and the run goes on. `each` is told of
// every party converted or failed as soon as its transaction has ended.
// Throws core::Refused when the run may not start.
std::vector<PartyResult> convert_pending_notes(pqxx::connection& conn, const BulkRequest& request,
                                               const std::function<void(const PartyResult&)>& each = {});

// One party's pending lines of the period as one invoice; nothing when it
// has none. Runs in the caller's transaction.
std::optional<ConvertedInvoice> convert_party(pqxx::transaction_base& tx, int party, bool cash, const QDate& from,
                                              const QDate& to, const QDate& invoice_date);

// ---- Chosen notes of one party ("Convert Single D.C")

struct PendingNote {
  int vno = 0;
  int dn_no = 0;
  int last_code = 0;  // the highest line id of the note when it was listed
};
// The party's notes dated from..to with pending lines only, by number;
// none, and `account_found` false, when the party's account is gone.
struct PendingNotes {
  bool account_found = false;
  std::vector<PendingNote> notes;
};
std::vector<PendingNote> pending_notes(pqxx::transaction_base& tx, int party, const QDate& from, const QDate& to);
PendingNotes party_pending_notes(pqxx::transaction_base& tx, int party, const QDate& from, const QDate& to);

struct NoteLineRow {
  int code = 0, vno = 0, lot = 0;
  QString product, batch, sale_act, tax_act;
  long sqty = 0, fqty = 0;
  Money rate, rate2, mrp;
  Money amount;            // sqty x (rate + VAT per unit)
  Money after_discount;    // amount less sqty x rate2 x disc1 %
  Percent tax_rate, disc1;
  QDate exp_dt, dn_date;
};
// The lines of a pending note, by line id; empty when the note is no longer pending.
std::vector<NoteLineRow> note_lines(pqxx::transaction_base& tx, int vno);

struct SelectedRequest {
  std::vector<PendingNote> notes;  // as listed
  int in_name_of = 0;
  bool cash = false;
  QDate invoice_date;
  Percent discount;
  bool overwrite_discount = false;  // replace every line's first discount
};

// One invoice of the chosen notes, in one transaction: the notes must be
// as listed (pending, unheld, no line added or removed), else nothing is
// written. Throws core::Refused for a refusal, db::DbError for a failure.
ConvertedInvoice convert_selected_notes(pqxx::connection& conn, const SelectedRequest& request);

}  // namespace pelm::delivery
