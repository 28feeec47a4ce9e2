// The check of the books: reads one data file and says where its day book,
// ledger balances, open items, lots and numbers disagree. It writes
// nothing. Each finding is one sentence naming the document, party, lot or
// number as the user sees it (a sale bill by its bill number and VNO, a
// party by name and code), with a kind that tests and tools can sort by.
//
//   for (const BooksFinding& f : check_books(conn)) log(f.text);
//
// What it holds the books to:
//   - every day-book row moves a positive amount (a number) between two
//     accounts, and each document moves onto its party what its own open
//     item bills;
//   - a saved document's lines add up to what its day book posts, in its
//     book and on its party, also while a window holds it reopened (its
//     lines are all its rows of its VNO): a sale bill's lines (every kind)
//     to its sales and its value (a bill's postings left without lines are
//     found too; a sale voucher's have none by design), a credit note's
//     lots to what it credits the customer, a purchase's lots (and the
//     returns netted on it) on its supplier;
//   - every account's balances (the accounted book and "No Accounts") are
//     its opening plus its day book, and numbers, as its openings are;
//   - every party's open items, in each book, add up to his ledger (less
//     what vouchers took "on account" and what credit sale vouchers, which
//     open no item, moved onto him: neither is kept bill-wise);
//   - in a file carried from the previous year, every party's opening holds
//     the items carried into it (at what they were carried with) and the
//     part the carry found on account (an account opened in the new year
//     keeps the opening the clerk gave it); an item carried into this file has
//     its postings in the previous year's, and an account whose balance the
//     carry held back (another party of the previous year's code) holds
//     none of the items carried onto it in its opening;
//   - every open item has left open what it billed less what settles it,
//     and never less than nothing (an item carried from the previous year
//     below nothing, no lower than it came);
//   - a settling row names an item (or a bill) that exists, of the same
//     party and the same book; a credit taken whole by a bill is taken by
//     one bill only, and is not dated after it;
//   - every lot's stock left is what it received less its lines, and every
//     saved line takes its stock from a lot of the stock;
//   - a copy of a reopened credit note's lots is kept only while the note is
//     held reopened;
//   - a saved document is held reopened only by a user logged on to the
//     file (his log-on's session lock, pelm_take_log_on);
//   - each bill, note and voucher number is given once in its series, and
//     the next one to be given is not taken.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <vector>

namespace pelm::posting {

enum class BooksFault {
  BadRow,               // a day-book row of no amount, or between one account and itself
  DocumentOffItem,      // a document moves onto its party other than its open item bills
  LinesOffDayBook,      // a document's lines or lots do not add up to its day book, or stand in another book or party
  BalanceOffDayBook,    // an account's balance is not its opening plus its day book
  BalanceNoNumber,      // an account's balance, opening or day book in a book is no number (NaN)
  OpeningsUnbalanced,   // the openings of a book do not sum to nothing (debits unequal to credits)
  ItemsOffLedger,       // a party's open items do not add up to his ledger
  OpeningOffItems,      // a carried opening is not the items carried into it and its part on account
  ItemMiscounted,       // an open item's balance is not what it billed less its settlements
  SettledBeyondValue,   // an open item left below nothing
  SettlesNothing,       // a settling row naming no item or document
  CreditTakenTwice,     // a credit taken whole and settled again, or taken by more than it holds
  CreditAfterBill,      // a bill took a credit dated after it
  OtherPartySettles,    // a document of one party settles another party's bill
  BooksMixed,           // an accounted document settles a "No Accounts" one, or the other way
  LotStockOff,          // a lot's stock left is not what it received less its lines
  LineLotMissing,       // a saved line takes its stock from a lot that is not in the stock
  ReopenedCopyLeft,     // a copy of a credit note's lots kept while the note is not reopened
  HeldByNoSession,      // a saved document held reopened by a user who is not logged on
  NumberTwice,          // one number given to two documents of a series
  NextNumberTaken,      // the number a series gives next is already given
};

// The kind's name, e.g. "ItemsOffLedger".
const char* fault_name(BooksFault kind);

struct BooksFinding {
  BooksFault kind;
  std::string text;
};

// Everything found in what `tx` sees (a repeatable-read transaction gives
// one consistent picture of the file).
std::vector<BooksFinding> check_books(pqxx::transaction_base& tx);

// The same in a read-only repeatable-read transaction of its own.
std::vector<BooksFinding> check_books(pqxx::connection& conn);

// Whether each book's openings balance: the debit openings of all accounts
// equal the credit ones, as the trial balance's opening column and the
// balance sheet need (a finding gives the difference, debit positive). A
// new year carried without the previous year's transfer to profit and
// loss opens at that year's result. Kept apart from check_books, whose
// callers hold a file's documents to its day book whatever its openings;
// CHECK THE BOOKS lists both.
std::vector<BooksFinding> check_openings(pqxx::transaction_base& tx);

// The findings as lines of text, "kind: sentence", one a line.
std::string books_report(const std::vector<BooksFinding>& findings);

}  // namespace pelm::posting
