// Opening bills: the open items a party carries into the financial year
// (outstandings rows dated before its first day), entered, listed, changed
// and deleted by the window `outstanding`. Each change is one transaction
// that first checks the user's right to the window's menu item; a new item
// takes its VNO from `sequences` in the same transaction. No day-book row
// is written: the server keeps what remains open (dr_amt, cr_amt).
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "platform/money/money.h"

namespace pelm::ledgers {

// The kinds an opening bill may be of.
inline const QStringList kOpeningBillKinds{"CN", "DN", "JV", "PV", "RV", "SR"};

struct OpeningBill {
  int account = 0;  // party_act
  QString bill_no;
  QDate bill_dt, due_dt;  // null when the box holds no date
  Money dr_bill, cr_bill;  // ori_dr_amt, ori_cr_amt
  QString kind;            // v_type
};

struct OpeningBillRow {
  long code = 0;
  int vno = 0;
  QString bill_no;
  QDate bill_dt, due_dt;
  Money ori_dr, ori_cr, dr, cr;
  QString v_type;
  int adj_no = 0;
};

// The account's items dated before `fy_start`.
std::vector<OpeningBillRow> list_opening_bills(pqxx::transaction_base& tx, int account, const QDate& fy_start);
std::optional<OpeningBillRow> read_opening_bill(pqxx::transaction_base& tx, long code);

// The checks of ADD and MODIFY in their order; the notice names the control
// that takes the focus. ADD (`adding`) also needs an account and a bill
// date before `fy_start`.
std::optional<core::Notice> check_opening_bill(const OpeningBill& bill, bool adding, const QDate& fy_start);

struct OpeningBillResult {
  core::Outcome outcome;
  int vno = 0;    // the new item's number (add)
  long code = 0;  // its row
};

OpeningBillResult add_opening_bill(pqxx::connection& conn, const OpeningBill& bill, const QDate& fy_start);
// Writes bill number, dates and amounts into row `code`; number, kind and
// party stay.
core::Outcome modify_opening_bill(pqxx::connection& conn, long code, const OpeningBill& bill, const QDate& fy_start);

// What the delete asks before it goes: whether vouchers have settled part
// of the receivable or of the payable side. Nullopt when the row is gone.
struct Adjustments {
  bool receivable = false;
  bool payable = false;
};
std::optional<Adjustments> opening_bill_adjustments(pqxx::transaction_base& tx, long code);
// Deletes the item; the rows settling it stay.
core::Outcome delete_opening_bill(pqxx::connection& conn, long code);

}  // namespace pelm::ledgers
