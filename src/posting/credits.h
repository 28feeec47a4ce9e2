// The credits a bill takes: a party's open credit items (credit notes,
// advances received, opening credits) that a bill sets against itself whole.
// This one place decides which credits a bill may take on its date, what
// the ticked ones come to (the window's receivable and the save's posting
// both read it), takes them under their row locks, gives back what a bill
// took, names the documents that settle a bill by the numbers the clerk
// knows them by, and says what the sales register shows of them.
//
// A credit is taken whole: its own row becomes the bill's settling row
// (open_items.h, attach_item), marked `credit_taken`, and settles the bill
// by what was left of it (`cr_amt`, kept as it stood while the bill holds
// it): one partly settled by a voucher is taken for the rest. A bill takes
// only its party's credits of its own trade (`ca_sale`) and its own book
// (the accounted book, or "No Accounts"), dated on or before the bill,
// never a credit note reopened for change. While a bill holds a credit,
// the voucher line that opened it, or that settled part of it, is neither
// deleted (open_items.h, delete_items) nor re-dated after the bill
// (taken_before).
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/money/money.h"
#include "posting/open_items.h"

namespace pelm::posting {

// A credit as a bill's credits grid lists it.
struct Credit {
  std::int64_t code = 0;  // outstandings.code
  int vno = 0;
  int sl_no = 0;
  QString bill_no, v_type, narration;
  QDate bill_dt, due_dt;
  Money amount;              // what is left of it (for a row set against the bill: what it settles)
  bool adjust = false;       // "ADJ": set against this bill
  bool no_accounts = false;  // a credit of the "No Accounts" book
  int taken_by = 0;          // the VNO of the document it is set against; 0 while open
  bool taken_whole = false;  // a credit a bill took in its own window (not a voucher's settlement)
};

// The bill that takes credits: its party, its date, its trade, its book and,
// once saved, its VNO.
struct TakingBill {
  std::int32_t party = 0;
  QDate date;
  int ca_sale = 0;
  bool no_accounts = false;
  std::int32_t vno = 0;
  // The bill took `vno` in this very save: nothing is set against it yet.
  bool numbered_now = false;
};

// A credit the bill cannot take or give back as the clerk asked; the text
// names it by the number the clerk sees. Ends a save at once (a DbError).
class CreditRefused : public db::DbError {
 public:
  CreditRefused(std::string text, std::string details, bool about_party = false);
  // Refused for the bill's party (another party's voucher settles the
  // bill), not for one of the credits.
  bool about_party = false;
};

// The party's credits that `bill` may take on its date, in due-date order,
// none marked.
std::vector<Credit> open_credits(pqxx::transaction_base& tx, const TakingBill& bill);

// What is set against bill `vno` (credits it took, rows of vouchers that
// settle it), marked "ADJ", in code order; a cash bill, which has no open
// item, included.
std::vector<Credit> credits_of_bill(pqxx::transaction_base& tx, std::int32_t vno);

// Whether a credit is dated on or before `date` (bill and due date both).
bool dated_by(const Credit& credit, const QDate& date);

// What the ticked credits take off a bill dated `date`: the credits the
// window shows as CREDITS and lowers the receivable by, and that the save
// posts. A row set against the bill later (a receipt dated after it) is
// listed and marked, but the bill did not take it.
Money credits_total(const std::vector<Credit>& credits, const QDate& date);

// The grid's credits after the bill's date or book changed: the rows
// already set against the bill stay (a credit the bill took that it may not
// take now is unticked, to be given back at SAVE); the open ones are those
// the bill may take now (`open_now`), each keeping its tick.
std::vector<Credit> refit_credits(const std::vector<Credit>& shown, std::vector<Credit> open_now,
                                  const TakingBill& bill);

// Inside the bill's save, after its own open item is written: takes every
// credit ticked in `shown` that is not yet the bill's, whole and under its
// row lock, after checking that the bill may take it; gives back every
// credit the bill took that is no longer ticked (the old party's too, when
// the bill changed party). Refused (CreditRefused), writing nothing that
// the caller's rollback would not take back, when a ticked credit is no
// longer open or may not be taken, when an unticked row is a voucher's
// settlement (or a credit taken before the mark was kept), or when another
// party's voucher settles the bill. Returns what the bill took, as
// credits_total does.
Money take_credits(pqxx::transaction_base& tx, const TakingBill& bill, const std::string& v_type,
                   const std::vector<Credit>& shown);

// The rows that settle document `vno` / `v_type`: through its open items,
// and, for a document without one (a cash bill), the credits set against
// its VNO. The document's items and these rows are locked first.
std::vector<SettlingRow> settlements_of(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type);

// "RECEIPT NO. 12, CREDIT NOTE NO. 5": each settling document once, by the
// number the clerk sees (a sale bill's or a credit note's own number, a
// voucher's VNO).
std::string settling_documents_text(const std::vector<SettlingRow>& rows);

// Why open item `code`, billed anew, may not be saved: the rows settling it
// together take more than it is now billed (what is left of it below 0).
// Names each settling document once as the clerk knows it (settling_documents_text) and the figures:
// "BILL VALUE 21.00 IS LESS THAN THE 100.00 ALREADY SETTLED BY RECEIPT
// NO. 52. ..." Nothing while they fit, or when there is no such item. Takes
// the item's row lock, so nothing settles it meanwhile.
std::optional<std::string> settled_beyond_billed(pqxx::transaction_base& tx, std::int64_t code);

// The number the clerk sees of the document a credit (outstandings row
// `code`) is set against: a sale bill's own bill number, a voucher's VNO;
// empty while it is open.
QString taker_number(pqxx::transaction_base& tx, std::int64_t code);

// Why voucher `vno` / `v_type` may not be dated `date`: a bill dated
// before that day took a credit the voucher opened. Names the credit and
// the bill: "ADVANCE OF RECEIPT NO. 12 IS TAKEN BY SALE BILL NO. 3 OF
// 10/05/26." Nothing when none is. The voucher's rows are locked first, so
// a bill taking one of its credits meanwhile waits, and then reads the
// voucher's new date.
std::optional<std::string> taken_before(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type,
                                        const QDate& date);

// The sales register: the credit notes a sale bill (VNO `vno_expr`) took,
// as an SQL expression over the document; and the condition over a day-book
// row `alias` that is a cash bill's posting of the credits it took (it
// belongs to the credits, not to the bill's other credits).
std::string register_credit_notes_sql(const std::string& vno_expr);
std::string cash_credits_row_sql(const std::string& alias);

}  // namespace pelm::posting
