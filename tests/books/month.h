// The month of clerks from the inside (books/clerks_month.h says what it
// plays): one class, its engine in clerks_month.cpp and its steps by kind
// of work, each with its draw and what it expects after:
//   month_sales.cpp     sale bills, credit notes, bills reopened, the held save
//   month_delivery.cpp  delivery notes and their conversion into a bill
//   month_vouchers.cpp  receipts, payments, journals, sale vouchers; voucher
//                       lines deleted and vouchers re-dated
//   month_buying.cpp    purchases with their returns, reopened and moved
//                       between the books; debit notes; opening stock
//   month_year.cpp      the year's end on a server that holds other firms'
//                       files of the year: the next year's file, both
//                       carries, a bill there taking a carried advance, a
//                       late entry and a late bill, both carries again
#pragma once

#include <QDate>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "books/clerks_month.h"
#include "core/shared/notice.h"
#include "credit_notes/credit_note_lines.h"
#include "platform/money/money.h"
#include "purchase/purchase_saving.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"
#include "support/second_user.h"
#include "support/test_server.h"
#include "vouchers/voucher_kinds.h"

namespace pelm::books {

// The year the month is played in, as its file was made.
inline const QDate kFyStart{2026, 4, 1};
inline const QDate kFyEnd{2027, 3, 31};

inline std::string q(const QString& s) { return s.toStdString(); }
// A new file's name for the month of `seed`: letters only, unique to the
// process and the file.
std::string month_file_name(std::uint32_t seed);
// A date as the server reads it ("2026-05-10"), for a bound value.
inline std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

class Month {
 public:
  Month(std::uint32_t seed, int steps, const MonthOptions& options);
  ~Month();
  Month(const Month&) = delete;
  Month& operator=(const Month&) = delete;

  MonthOutcome play();

 private:
  // ---- the engine (clerks_month.cpp) ----
  void exec(const std::string& sql);
  // The book the month starts from, written into `file` as SYSTEM.
  void setup(pqxx::connection& file);
  void one_step();
  void sale_side_step();
  void whole_books_step();
  void lock_step();
  void start_number(int c);
  void check_after_step();
  void expect_untouched(const std::string& before, const std::string& what);

  // The draw.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }
  QDate day(int from = 1, int to = 31);
  int customer();
  int other_customer(int c);
  int supplier();
  bool avoid(unsigned corner) const { return (options_.avoid & corner) != 0; }
  // The clerks: 0 the administrator, 1 the sales clerk, 2 the accountant.
  pqxx::connection& clerk(int i) { return *clerks_[i]; }
  int user(int c) const { return ids_[c]; }
  // Who does what his rights allow: sale-side documents the administrator
  // or the sales clerk, vouchers and purchases the administrator or the
  // accountant.
  int sales_clerk() { return pick(2); }
  int accounts_clerk() { return pick(2) * 2; }
  // Now and then, in the whole books, the other clerk tries a change his
  // rights do not allow: the refusal must be the program's own message.
  int sales_clerk_or_not(bool& wrong);
  int accounts_clerk_or_not(bool& wrong);
  // The clerk's window instance for this step (one that holds no bill left
  // in it).
  sale::LineOwner owner(int c);

  void say(const std::string& s) { what_ += (what_.empty() ? "" : "; ") + s; }
  void fail(const std::string& s) { failure_ += s + "\n"; }
  // Everything an operation could write, as one text.
  std::string snapshot();
  // What the watcher reads: one value, or rows.
  pqxx::result read(const std::string& sql);
  template <typename... Args>
  pqxx::result read_params(const std::string& sql, Args&&... args);
  Money money_of(const std::string& text) { return *Money::parse(text); }

  // ---- the sale side (month_sales.cpp) ----
  static const char* kind_name(sale::InvoiceKind k);
  sale::NewLine line(sale::InvoiceKind k, int customer, const QDate& date, long qty, int vno = 0);
  std::vector<sale::OpenCredit> credits_of(const sale::SaleBill& b, int ca_sale, int tick_percent);
  static std::string ticked(const std::vector<sale::OpenCredit>& credits);
  void fit_credits(std::vector<sale::OpenCredit>& credits, Money value);
  Money settled_against(int vno);
  std::string settling_rows(int vno);
  std::optional<Money> open_in_file(int vno);
  void expect_saved_bill(const sale::SavedBill& s, const sale::SaleBill& b);
  void drop_unsaved(int c, sale::InvoiceKind k);
  void new_invoice(int c);
  credit_notes::NoteLine note_line(credit_notes::Trade t, long qty);
  void new_note(int c);
  void reopen_bill(int c);
  // Both SAVEs of a reopened bill refused: the window keeps its lines, and
  // the clerk puts them back as they were and saves the bill as it stood.
  void put_bill_back(int c, const sale::KindConfig& kind, const sale::LineOwner& o, int vno,
                     const sale::ReopenedBill& r, const sale::SaleBill& back);
  void retry_held_bills();
  void change_note(int c);
  void note_given_back(int vno, bool given_back);
  bool waiting(pqxx::connection& conn);
  bool wait_for(const std::function<bool()>& done, int ms);
  void held_invoice_against_note();

  // ---- delivery notes (month_delivery.cpp) ----
  void delivery_note(int c);
  void convert_notes();

  // ---- vouchers (month_vouchers.cpp) ----
  void receipt(int c);
  void sale_side_receipt(int c);
  void payment(int c);
  void money_line(int c, vouchers::VoucherKind kind);
  void journal();
  void delete_voucher_line();
  void redate_voucher();
  void sale_voucher(int c);
  // A bill's open item moved by what a voucher line settled.
  void settled(int bill_vno, Money amount);

  // ---- buying (month_buying.cpp) ----
  void purchase(int c);
  void reopen_purchase();
  std::optional<Money> payable_in_file(int vno);
  Money paid_against(int vno);
  void expect_saved_purchase(int vno, const purchase::PurchaseBill& b);
  void debit_note(int c);
  void opening_stock();

  // ---- the year's end (month_year.cpp) ----
  void end_the_year();
  void other_firms();
  void two_party_advances();
  QStringList listed_files() const;
  void carry_both(const std::string& when);
  void bill_taking_carried_advance(pqxx::connection& here);
  void late_entry();
  void late_bill_taking_advance();
  void expect_advances_followed(pqxx::connection& here);
  void expect_openings(pqxx::connection& here);
  void drop_next_year();

  std::uint32_t seed_;
  int steps_;
  MonthOptions options_;
  std::mt19937 rng_;
  test::DataFile file_;
  std::unique_ptr<pqxx::connection> system_;
  std::optional<test::SecondUser> sales_, accounts_;
  std::unique_ptr<pqxx::connection> clerks_[3];
  int ids_[3] = {};
  std::unique_ptr<pqxx::connection> holder_, watcher_;
  int step_ = 0;
  bool locked_ = false;
  std::string what_, failure_, log_;
  std::string next_year_;  // the next year's file once made
  // Other firms' files of the year on the server, listed before the month's.
  std::vector<std::unique_ptr<test::DataFile>> other_firms_;
  int advances_vno_ = 0;   // the receipt of two parties' advances at the year's end
  int advance_bill_ = 0;   // the bill in the next year that took one of them

  // What the month has saved, and what it expects of it.
  struct Bill {
    sale::InvoiceKind kind;
    bool cash;
    bool no_accounts;
    int customer;
    QDate date;
  };
  std::map<int, Bill> bills_;                 // by VNO
  std::map<int, std::optional<Money>> open_;  // a credit bill's open item as the last word on it left it
  struct Note {
    credit_notes::Trade trade;
    int customer;
    QDate date;
  };
  std::map<int, Note> notes_;
  struct Purchase {
    purchase::PurchaseKind kind;
    int supplier;
  };
  std::map<int, Purchase> purchases_;          // by VNO
  std::map<int, std::optional<Money>> payable_;  // a purchase's open item (credit) as the last word left it
  // A reopened bill whose lines could not be put back: it stays in the
  // clerk's window instance until he saves it.
  struct HeldBill {
    int clerk;
    sale::LineOwner owner;
    int vno;
    sale::ReopenedBill reopened;
    sale::SaleBill back;
  };
  std::vector<HeldBill> held_;
  // A reopened credit note whose window closed with its lots changed while
  // it may still be saved: it stays with its clerk, changed, until he saves
  // it or it is given back.
  std::set<int> notes_left_changed_;
  int late_vno_ = 0;  // the late entry's voucher in the old year
};

template <typename... Args>
pqxx::result Month::read_params(const std::string& sql, Args&&... args) {
  pqxx::read_transaction tx(*watcher_);
  return tx.exec_params(sql, std::forward<Args>(args)...);
}

}  // namespace pelm::books
