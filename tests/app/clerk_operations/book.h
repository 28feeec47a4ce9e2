// The data file the clerks work on: the sample firm (its masters and opening
// lots, written as SYSTEM as the first run writes them), then a document of
// each kind saved through the operations as the administrator. The rows
// make their own documents with the same builders before they reopen,
// change or delete one, on the connection and as the user they are given.
#pragma once

#include <QDate>
#include <map>
#include <memory>
#include <pqxx/pqxx>
#include <string>

#include "credit_notes/credit_note_saving.h"
#include "debit_notes/debit_saving.h"
#include "delivery_notes/note_saving.h"
#include "opening_stock/opening_checks.h"
#include "purchase/purchase_saving.h"
#include "sale_invoice/invoice_saving.h"
#include "stock_in/trade.h"

namespace pelm::clerks {

// The sample firm's accounts.
inline constexpr int kCash = 1;
inline constexpr int kCustomer = 101, kCustomer2 = 102, kCustomer3 = 103;
inline constexpr int kSupplier = 104, kSupplier2 = 105;
inline constexpr int kBank = 106;
inline constexpr int kIncome = 107;   // FREIGHT COLLECTED
inline constexpr int kExpense = 108;  // CASH DISCOUNT ALLOWED
// Its own lots (code = product): 1 and 2 at the low VAT class, 3 and 4 at
// the high one, 5 and 6 exempt.
inline constexpr int kOwnLot = 1;

inline const QDate kFyStart{2026, 4, 1};
inline const QDate kFyEnd{2027, 3, 31};
inline const QDate kDay{2026, 5, 12};  // the day the documents are dated

struct Book {
  int agent_lot = 0;     // an agent lot, from the agent purchase
  int agent_mcode = 0;
  // The documents of the file by name ("vat cash bill" ...): their VNO.
  std::map<std::string, long> vno;
  // The year end's own files (rows_year.cpp), dropped with the book.
  std::shared_ptr<void> year;
};

// Builders; `user` is the users.userid of whoever `c` is connected as. Each
// throws std::runtime_error with the program's message when refused.
sale::SavedBill sale_bill(pqxx::connection& c, int user, sale::InvoiceKind kind, bool cash, const Book& book,
                          int instance = 1);
purchase::SavedPurchase purchase_bill(pqxx::connection& c, int user, stock_in::Trade trade, bool with_return,
                                      const std::string& bill_no);
credit_notes::SavedNote credit_note(pqxx::connection& c, int user, stock_in::Trade trade);
debit::SavedNote debit_note(pqxx::connection& c, int user, int instance = 1);
delivery::SavedNote delivery_note(pqxx::connection& c, int user, int instance = 1);
opening_stock::OpeningBatch opening_batch_of(stock_in::Trade trade);
long opening_batch(pqxx::connection& c, int user, stock_in::Trade trade);
// Receipts and the other vouchers of the voucher window: one line on account.
long voucher(pqxx::connection& c, int kind /* vouchers::VoucherKind */, int party, int counter);
long journal(pqxx::connection& c);
long sale_voucher(pqxx::connection& c);
long purchase_return_voucher(pqxx::connection& c);
long opening_bill(pqxx::connection& c, const std::string& bill_no);

// The book: the sample firm as SYSTEM, then one document of each kind as the
// administrator.
void make_book(pqxx::connection& system, pqxx::connection& admin, Book& book);

}  // namespace pelm::clerks
