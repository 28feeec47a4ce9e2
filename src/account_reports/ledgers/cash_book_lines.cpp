// Cash and bank books; see cash_book_lines.h.
#include "account_reports/ledgers/cash_book_lines.h"

#include <algorithm>
#include <map>

#include "account_reports/ledgers/ledger_lines.h"
#include "account_reports/ledgers/ledger_postings.h"
#include "core/shared/ledger_codes.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "report_window/work_table.h"

namespace pelm::ledgers {
namespace {

// The day-book shape of ledger_prt (read by no report: the day book counts afresh).
const report_window::WorkTable kLines{
    "ledger_prt",
    {{"vdate", "date default now()"}, {"v_type", "varchar(10) default '-'"}, {"vno", "integer default 0"},
     {"rec_amt", "numeric(15,2) default 0"}, {"pay_amt", "numeric(15,2) default 0"},
     {"run_total", "numeric(15,2) default 0"}, {"bill_no", "varchar(50) default '-'"},
     {"chqno", "varchar(50) default '-'"}, {"narration", "varchar(255) default ' '"},
     {"act", "varchar(100) default '-'"}, {"typ", "varchar(50) default '-'"}, {"pg_no", "integer default 1"},
     {"sl_no", "integer default 0"}, {"trans_act", "integer default 0"}, {"rec_no", "varchar(50) default '-'"},
     {"is_sum", "smallint default 0"}, {"run_dr", "numeric(15,2) default 0"}, {"run_cr", "numeric(15,4) default 0"}}};

// A line of the account before the day book orders it.
struct Line {
  // Place in the collected list, and the tie-breaker between lines of one day.
  int sl_no = 0;
  BookRow row;
};

// Gathers the lines in two parts: the listed kinds posting by posting, then net lines from
// build_ledger, which gets the same kinds as exceptions so that they are not taken twice. It also
// sets the opening and the net line count in book, so it must run before either is used.
std::vector<Line> collect_lines(pqxx::transaction_base& tx, const CashBookQuery& q, CashBook& book) {
  std::vector<Line> lines;
  int sl_no = 3;  // 1 is the opening row
  for (const Posting& p : listed_postings(tx, q.account, q.period, q.book, q.listed_kinds)) {
    BookRow r;
    r.vdate = p.vdate;
    r.v_type = p.v_type;
    r.vno = p.vno;
    // Two separate tests: a posting with both flags set keeps its amount on both sides, and the
    // day book later splits it into a receipt row and a payment row.
    if (p.debits_account) r.receipt = p.amount;
    if (p.credits_account) r.payment = p.amount;
    r.trans_act = p.other_account;
    r.bill_no = p.pur_bill_no;
    r.chqno = p.chqno;
    r.rec_no = p.rec_no;
    if (p.narration != "-") r.narration = p.narration;
    lines.push_back({sl_no, r});
    // A line with a narration uses up two numbers: if the first line, at 3, has one, the next is
    // 5, otherwise 4.
    sl_no += r.narration.isEmpty() ? 1 : 2;
  }
  const bool cash = q.account == core::ledger::kCash;
  const Ledger net = build_ledger(tx, {.account = q.account,
                                       .period = q.period,
                                       .book = q.book,
                                       .grouping = cash ? Grouping::Voucher : Grouping::VoucherAndCheque,
                                       .except_kinds = q.listed_kinds});
  book.opening = net.opening;
  book.net_lines = static_cast<int>(net.lines.size());
  // The sign of the net picks the side: -250.00 becomes a payment of 250.00. A net of zero is
  // stored as a receipt of 0.00, which the day book leaves out.
  for (const LedgerLine& n : net.lines) {
    BookRow r;
    r.vdate = n.vdate;
    r.v_type = n.v_type();
    r.vno = n.vno;
    r.chqno = n.chqno();
    (n.net() >= Money() ? r.receipt : r.payment) = n.net().abs();
    r.bill_no = r.v_type == "SR" ? n.bill_no() : "0";
    // Takes whichever side of the line is not the book's own account. On the cash account it stays
    // 0.
    if (!cash) r.trans_act = n.rec_act == q.account ? n.pay_act : n.rec_act;
    r.summed = true;
    lines.push_back({sl_no++, r});
  }
  return lines;
}

// The values follow the column list of the ledger_prt writer, so both must change together.
// build_cash_book also overwrites positions 3 and 4, the receipt and the payment.
std::vector<std::string> line_values(const BookRow& r, int sl_no) {
  return {core::iso_date(r.vdate), core::std_text(r.v_type), std::to_string(r.vno),
          r.receipt.to_string(2), r.payment.to_string(2), r.running.to_string(2), text_or_dash(r.bill_no),
          text_or_dash(r.chqno), r.narration.isEmpty() ? " " : core::std_text(r.narration), std::to_string(sl_no),
          std::to_string(r.trans_act), text_or_dash(r.rec_no), r.summed ? "1" : "0"};
}

}  // namespace

std::vector<std::string> default_cash_book_listed_kinds() { return {"RV", "PV", "JV", "CE"}; }

// Works in a fixed order within the caller's transaction: collect the lines, write them to
// ledger_prt as collected, sort them, build the day book in book.rows, then copy those rows to
// daybok_prt.
CashBook build_cash_book(pqxx::transaction_base& tx, const CashBookQuery& q) {
  CashBook book;
  std::vector<Line> lines = collect_lines(tx, q, book);

  // The opening row carries a credit opening as a negative payment.
  BookRow opening;
  opening.kind = BookRow::Kind::Opening;
  opening.vdate = q.period.from;
  opening.v_type = "OP";
  opening.running = book.opening;

  report_window::create_work_table(tx, kLines);
  {
    WorkTableWriter out(tx, "ledger_prt",
                        std::vector<std::string>{"vdate", "v_type", "vno", "rec_amt", "pay_amt", "run_total", "bill_no",
                                                 "chqno", "narration", "sl_no", "trans_act", "rec_no", "is_sum"});
    // The opening row has no receipt or payment yet, so both columns are filled by hand. An
    // opening of -150.00 gives 0 and -150.00.
    auto op = line_values(opening, 1);
    op[3] = book.opening >= Money() ? book.opening.to_string(2) : "0";
    op[4] = book.opening < Money() ? book.opening.to_string(2) : "0";
    out << op;
    // Runs in collected order, listed postings before net lines whatever their dates, so its steps
    // can differ from the day book's.
    Money running = book.opening;
    for (const Line& l : lines) {
      running += l.row.receipt - l.row.payment;
      BookRow r = l.row;
      r.running = running;  // read by no report: the day book counts afresh
      out << line_values(r, l.sl_no);
    }
    out.complete();
  }

  // The day book: per day, receipts then payments in line order.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    // Within a day the listed postings come before the net lines, because their numbers are lower.
    // ledger_prt is already written by now and keeps the collected order.
    return std::tie(a.row.vdate, a.sl_no) < std::tie(b.row.vdate, b.sl_no);
  });
  std::map<QDate, std::vector<const BookRow*>> days;
  days[q.period.from];  // the opening's day always has its total
  // The map holds pointers into lines, so lines must not be sorted, added to or cleared from here
  // on.
  for (const Line& l : lines) days[l.row.vdate].push_back(&l.row);

  Money balance = book.opening;
  // The opening enters the first day's totals on its own side, just as a balance carried forward
  // enters those of a later day.
  Money day_dr = book.opening > Money() ? book.opening : Money();
  Money day_cr = book.opening < Money() ? book.opening.abs() : Money();
  // In the day book a credit opening is a positive payment, unlike the row written to ledger_prt
  // above.
  if (book.opening < Money()) opening.payment = book.opening.abs();
  else opening.receipt = book.opening;
  book.rows.push_back(opening);
  for (const auto& [day, rows] : days) {
    // Two passes over the day's rows, receipts at 0 and payments at 1. Each works on a copy with
    // the other side cleared, so a row with both amounts prints once per pass.
    for (int side = 0; side < 2; ++side) {
      for (const BookRow* r : rows) {
        const Money amount = side == 0 ? r->receipt : r->payment;
        // Leaves out rows with nothing on this side, so a zero net line appears in neither pass.
        if (amount <= Money()) continue;
        BookRow out = *r;
        if (side == 0) {
          out.payment = Money();
          balance += amount;
          day_dr += amount;
        } else {
          out.receipt = Money();
          balance -= amount;
          day_cr += amount;
        }
        out.running = balance;
        book.rows.push_back(out);
      }
    }
    BookRow total;
    total.kind = BookRow::Kind::DayTotal;
    total.vdate = day;
    total.v_type = "DT";
    total.day_total_dr = day_dr;
    total.day_total_cr = day_cr;
    // Equals the running balance, as both start from the opening and take the same amounts. With
    // 100.00 brought forward and one payment of 40.00 the totals are 100.00 and 40.00, and 60.00
    // opens the next day's debit side; a result of -20.00 would open the credit side with 20.00.
    total.balance_cf = day_dr - day_cr;
    total.running = balance;
    book.rows.push_back(total);
    // Carried forward to the next day with postings.
    day_dr = total.balance_cf >= Money() ? total.balance_cf : Money();
    day_cr = total.balance_cf < Money() ? total.balance_cf.abs() : Money();
  }

  report_window::create_work_table(tx, report_window::work_table("daybok_prt"));
  // The values below must keep this column order. sl_no is not written, so the order of the rows
  // is that of book.rows.
  WorkTableWriter out(tx, "daybok_prt",
                      std::vector<std::string>{"vdate", "v_type", "vno", "rec_amt", "pay_amt", "run_total", "bill_no",
                                               "chqno", "narration", "trans_act", "rec_no", "bal_cf", "day_tot_dr",
                                               "day_tot_cr"});
  for (const BookRow& r : book.rows) {
    out << std::vector<std::string>{core::iso_date(r.vdate), core::std_text(r.v_type),
                                    std::to_string(r.vno), r.receipt.to_string(2), r.payment.to_string(2),
                                    r.running.to_string(2), text_or_dash(r.bill_no), text_or_dash(r.chqno),
                                    r.narration.isEmpty() ? " " : core::std_text(r.narration),
                                    std::to_string(r.trans_act), text_or_dash(r.rec_no), r.balance_cf.to_string(4),
                                    r.day_total_dr.to_string(4), r.day_total_cr.to_string(4)};
  }
  out.complete();
  return book;
}

// An account qualifies by the parent of its group, not by the group's own code. Ordering by code
// after name keeps accounts of the same name in a fixed sequence.
std::vector<BookAccount> cash_and_bank_accounts(pqxx::transaction_base& tx) {
  std::vector<BookAccount> out;
  for (const auto& row : tx.exec("select a.code, a.name from ledger_acts a join ledger_grps g on g.code = a.type "
                                 "where g.parent in (25, 26, 37, 38) order by a.name, a.code"))
    out.push_back({row[0].as<int>(), core::qtext(row[1])});
  return out;
}

}  // namespace pelm::ledgers
