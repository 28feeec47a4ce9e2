#include "posting/books_check.h"

#include <string>
#include <utility>
#include <vector>

#include "posting/books_check_parts.h"
#include "posting/open_items.h"
#include "platform/db/bounded.h"

namespace pelm::posting {

namespace checks {

std::string str(const pqxx::field& f) { return f.is_null() ? std::string() : f.as<std::string>(); }

std::string document(const std::string& v_type, const std::string& number, const std::string& vno) {
  const char* known = document_kind(v_type);
  const std::string kind = known ? known : v_type.empty() || v_type == "-" ? "DOCUMENT" : "VOUCHER " + v_type;
  // An advance carries no number of its own: its voucher's VNO names it.
  if (number == "ADVANCE") return "ADVANCE OF " + kind + " (VNO " + vno + ")";
  std::string text = kind;
  if (!number.empty() && number != "-" && number != "0" && number != vno) text += " NO. " + number;
  return text + " (VNO " + vno + ")";
}

std::string book(const std::string& unact) { return unact == "1" ? "the \"No Accounts\" book" : "the accounts"; }

// From its day book, else from its open items, else from its lines.
std::string doc_columns(const std::string& vno) {
  return "coalesce((select d.v_type from daybok d where d.vno = " + vno + " order by d.code limit 1), "
         "(select o.v_type from outstandings o where o.vno = " + vno + " order by o.code limit 1), ''), "
         "coalesce((select d.bill_no from daybok d where d.vno = " + vno + " order by d.code limit 1), "
         "(select o.bill_no from outstandings o where o.vno = " + vno + " order by o.code limit 1), '')";
}

void add(std::vector<BooksFinding>& out, BooksFault kind, std::string text) { out.push_back({kind, std::move(text)}); }

}  // namespace checks

namespace {

using namespace checks;

// A row of NaN (an earlier release let one be written) moves no amount:
// NaN sorts above every number, so it is asked for by name.
void day_book_rows(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  for (const auto& r : tx.exec("select vno::text, v_type, bill_no, amount::text, recact::text, payact::text "
                               "from daybok where amount <= 0 or amount = 'NaN' or recact = payact or recact = 0 "
                               "or payact = 0 order by code"))
    add(out, BooksFault::BadRow,
        document(str(r[1]), str(r[2]), str(r[0])) + " has a day-book row of " + str(r[3]) + " from account " +
            str(r[5]) + " to account " + str(r[4]) + ".");
}

// NaN equals NaN to the server: a balance of NaN where its opening or day
// book gives NaN too is asked for by name, and said to be no number with
// what of the account is.
void balances_against_day_book(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      "with d as (select acct, case when unact = 1 then 1 else 0 end as unact, sum(amt) as amt from ("
      "  select recact as acct, unact, amount as amt from daybok union all "
      "  select payact, unact, -amount from daybok) m group by 1, 2) "
      "select a.code::text, a.name, b.unact::text, b.kept::text, (b.opening + b.moved)::text, b.opening::text, "
      "  round(b.moved, 2)::text, b.kept = 'NaN', b.opening = 'NaN', b.moved = 'NaN' from ledger_acts a "
      "cross join lateral (values (0, a.clos_bal, a.opbal, coalesce((select amt from d where d.acct = a.code and "
      "  d.unact = 0), 0)), (1, a.un_clos_bal, a.un_opbal, coalesce((select amt from d where d.acct = a.code and "
      "  d.unact = 1), 0))) as b(unact, kept, opening, moved) "
      "where b.kept <> b.opening + b.moved or b.kept = 'NaN' or b.opening = 'NaN' or b.moved = 'NaN' "
      "order by a.code, b.unact";
  for (const auto& r : tx.exec(sql)) {
    const std::string account = "Account " + str(r[1]) + " (" + str(r[0]) + ") shows " + str(r[3]) + " in " +
                                book(str(r[2])) + ", where its opening";
    std::vector<std::string> nan;
    if (r[7].as<bool>()) nan.push_back("its balance");
    if (r[8].as<bool>()) nan.push_back("its opening");
    if (r[9].as<bool>()) nan.push_back("its day book");
    if (nan.empty()) {
      add(out, BooksFault::BalanceOffDayBook, account + " and day book give " + str(r[4]) + ".");
      continue;
    }
    std::string what = nan[0];
    for (size_t i = 1; i < nan.size(); ++i) what += (i + 1 == nan.size() ? " and " : ", ") + nan[i];
    add(out, BooksFault::BalanceNoNumber,
        account + " (" + str(r[5]) + ") and day book (" + str(r[6]) + ") give " + str(r[4]) + ": " + what +
            (nan.size() == 1 ? " is" : " are") + " no number.");
  }
}

// The openings of each book sum to nothing, as the trial balance's opening
// column must: every day-book row moves its amount from one account to
// another, so the openings of all accounts at any date sum to their
// openings of the year. A new year whose income and expense accounts were
// carried at 0 without the previous year's transfer to profit and loss
// opens at that year's result (and moves with each late entry carried).
void openings(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  // A book with an opening of NaN is left to balances_against_day_book,
  // which names the account.
  const std::string sql =
      "select b.unact::text, sum(b.opening)::text, coalesce(sum(b.opening) filter (where b.opening > 0), 0.00)::text, "
      "  coalesce(-sum(b.opening) filter (where b.opening < 0), 0.00)::text from ledger_acts a "
      "cross join lateral (values (0, a.opbal), (1, a.un_opbal)) as b(unact, opening) group by b.unact "
      "having sum(b.opening) <> 0 and bool_and(b.opening <> 'NaN') order by b.unact";
  for (const auto& r : tx.exec(sql)) {
    add(out, BooksFault::OpeningsUnbalanced,
        "The openings in " + book(str(r[0])) + " do not balance: the debit openings are " + str(r[2]) +
            " and the credit openings " + str(r[3]) + ", a difference of " + str(r[1]) + " (debit positive).");
  }
}

void lots(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      "select i.code::text, i.batch, m.mname, i.a_sqty::text, i.a_fqty::text, "
      "  (i.t_sqty - coalesce(b.s, 0))::text, (i.t_fqty - coalesce(b.f, 0))::text, i.vno::text "
      "from inventory i left join medicines m on m.mcode = i.mcode "
      "left join (select invt_ref, sum(sqty) as s, sum(fqty) as f from bills group by invt_ref) b on b.invt_ref = i.code "
      "where i.a_sqty <> i.t_sqty - coalesce(b.s, 0) or i.a_fqty <> i.t_fqty - coalesce(b.f, 0) order by i.code";
  for (const auto& r : tx.exec(sql))
    add(out, BooksFault::LotStockOff,
        "Lot " + str(r[0]) + " (" + str(r[2]) + ", batch " + str(r[1]) + ", VNO " + str(r[7]) + ") has " + str(r[3]) +
            " + " + str(r[4]) + " free left, where what it received less its lines leaves " + str(r[5]) + " + " +
            str(r[6]) + ".");
  // A saved line takes its stock from a lot of the stock: every writer of
  // a line (a debit note of non-salable stock too) names the lot it chose.
  // A saved document's lines are its own whatever window holds it; a new
  // document's lines (no VNO yet) are the clerk's until he saves it.
  const std::string lines =
      "select b.code::text, coalesce(m.mname, ''), b.batch, b.op, b.vno::text, "
      "  (case b.op when 1 then b.dn_no when 2 then b.inv_no_cash when 3 then b.inv_no_credit "
      "  when 4 then b.inv_no_debit else 0 end)::text, b.sqty::text, b.fqty::text, b.invt_ref::text "
      "from bills b left join medicines m on m.mcode = b.mcode where (b.unsaved = 0 or b.vno <> 0) "
      "and not exists (select 1 from inventory i where i.code = b.invt_ref) order by b.code";
  for (const auto& r : tx.exec(lines)) {
    const int op = r[3].as<int>();
    const std::string number = str(r[5]);
    const char* kind = op == 1 ? "DELIVERY NOTE" : op == 2 || op == 3 ? "SALE BILL" : op == 4 ? "DEBIT NOTE" : "DOCUMENT";
    const std::string doc =
        std::string(kind) + (number == "0" ? "" : " NO. " + number) + " (VNO " + str(r[4]) + ")";
    add(out, BooksFault::LineLotMissing,
        "Line " + str(r[0]) + " (" + str(r[1]) + ", batch " + str(r[2]) + ") of " + doc + " takes " + str(r[6]) +
            " + " + str(r[7]) + " free from lot " + str(r[8]) + ", which is not in the stock.");
  }
  // A copy is kept while a user holds the note's lots reopened (unsaved 3).
  const std::string copies =
      "select distinct k.vno::text, coalesce((select max(i.cr_note_no) from inventory i where i.vno = k.vno), 0)::text "
      "from reopened_lots k where not exists (select 1 from inventory i where i.vno = k.vno and i.op = 3 "
      "and i.unsaved = 3) order by 1";
  for (const auto& r : tx.exec(copies))
    add(out, BooksFault::ReopenedCopyLeft,
        document("CN", str(r[1]), str(r[0])) + " keeps a copy of its lots as reopened, but no one holds it reopened.");
}

void numbers(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  // Sale bills: cash and credit series, own and agent trade apart; "No
  // Accounts" bills keep the number typed for them and are left out. A
  // saved document keeps its number while a window holds it reopened; a new
  // one's rows (no VNO yet) have been given none.
  const std::string bills =
      "with n as (select distinct vno, ca_sale, case when op = 2 then 'CASH BILL' else 'CREDIT BILL' end as series, "
      "  case when op = 2 then inv_no_cash else inv_no_credit end as no from bills "
      "  where op in (2, 3) and un_acc = 0 and vno <> 0) "
      "select series || case when ca_sale = 1 then ' (AGENT)' else '' end, no::text, "
      "  string_agg(vno::text, ', ' order by vno) from n where no <> 0 group by series, ca_sale, no "
      "having count(*) > 1 order by 1, no";
  for (const auto& r : tx.exec(bills))
    add(out, BooksFault::NumberTwice, str(r[0]) + " NO. " + str(r[1]) + " is given to VNO " + str(r[2]) + ".");
  const std::string notes =
      "with n as (select distinct vno, ca_sale, cr_note_no as no from inventory where op = 3 and un_act = 0 "
      "  and vno <> 0 and cr_note_no <> 0) "
      "select case when ca_sale = 1 then 'CREDIT NOTE (AGENT)' else 'CREDIT NOTE' end, no::text, "
      "  string_agg(vno::text, ', ' order by vno) from n group by ca_sale, no having count(*) > 1 order by 1, no";
  for (const auto& r : tx.exec(notes))
    add(out, BooksFault::NumberTwice, str(r[0]) + " NO. " + str(r[1]) + " is given to VNO " + str(r[2]) + ".");
  // A VNO is one document's.
  for (const auto& r : tx.exec("select vno::text, string_agg(distinct v_type, ', ') from daybok where vno <> 0 "
                               "group by vno having count(distinct v_type) > 1 "
                               "and not (count(distinct v_type) = 2 and bool_and(v_type in ('PR', 'DN'))) "
                               "order by vno"))
    add(out, BooksFault::NumberTwice, "VNO " + str(r[0]) + " is given to documents of kinds " + str(r[1]) + ".");
  // The next number of each series is not given yet (a new document's
  // rows, no VNO yet, have been given no number).
  const std::string next =
      "select s.name, s.next::text, s.used::text from (select 'VNO' as name, q.vno as next, "
      "  greatest((select max(vno) from daybok), (select max(vno) from outstandings)) as used from sequences q "
      "union all select 'CASH BILL', q.cash_bill_no, (select max(inv_no_cash) from bills where op = 2 and "
      "  (unsaved = 0 or vno <> 0) and un_acc = 0 and ca_sale = 0) from sequences q "
      "union all select 'CREDIT BILL', q.credit_bill_no, (select max(inv_no_credit) from bills where op = 3 and "
      "  (unsaved = 0 or vno <> 0) and un_acc = 0 and ca_sale = 0) from sequences q "
      "union all select 'CASH BILL (AGENT)', q.inv_no_cash_ca, (select max(inv_no_cash) from bills where op = 2 and "
      "  (unsaved = 0 or vno <> 0) and un_acc = 0 and ca_sale = 1) from sequences q "
      "union all select 'CREDIT BILL (AGENT)', q.inv_no_credit_ca, (select max(inv_no_credit) from bills where op = 3 "
      "  and (unsaved = 0 or vno <> 0) and un_acc = 0 and ca_sale = 1) from sequences q "
      "union all select 'CREDIT NOTE', q.credit_note_no, (select max(cr_note_no) from inventory where op = 3 and "
      "  (unsaved = 0 or vno <> 0) and un_act = 0 and ca_sale = 0) from sequences q "
      "union all select 'CREDIT NOTE (AGENT)', q.cr_note_no_ca, (select max(cr_note_no) from inventory where op = 3 "
      "  and (unsaved = 0 or vno <> 0) and un_act = 0 and ca_sale = 1) from sequences q) s "
      "where s.used is not null and s.next <= s.used";
  for (const auto& r : tx.exec(next))
    add(out, BooksFault::NextNumberTaken,
        "The next " + str(r[0]) + " number is " + str(r[1]) + ", but numbers up to " + str(r[2]) + " are given.");
}
}  // namespace


const char* fault_name(BooksFault kind) {
  switch (kind) {
    case BooksFault::BadRow: return "BadRow";
    case BooksFault::DocumentOffItem: return "DocumentOffItem";
    case BooksFault::LinesOffDayBook: return "LinesOffDayBook";
    case BooksFault::BalanceOffDayBook: return "BalanceOffDayBook";
    case BooksFault::BalanceNoNumber: return "BalanceNoNumber";
    case BooksFault::OpeningsUnbalanced: return "OpeningsUnbalanced";
    case BooksFault::ItemsOffLedger: return "ItemsOffLedger";
    case BooksFault::OpeningOffItems: return "OpeningOffItems";
    case BooksFault::ItemMiscounted: return "ItemMiscounted";
    case BooksFault::SettledBeyondValue: return "SettledBeyondValue";
    case BooksFault::SettlesNothing: return "SettlesNothing";
    case BooksFault::CreditTakenTwice: return "CreditTakenTwice";
    case BooksFault::CreditAfterBill: return "CreditAfterBill";
    case BooksFault::OtherPartySettles: return "OtherPartySettles";
    case BooksFault::BooksMixed: return "BooksMixed";
    case BooksFault::LotStockOff: return "LotStockOff";
    case BooksFault::LineLotMissing: return "LineLotMissing";
    case BooksFault::ReopenedCopyLeft: return "ReopenedCopyLeft";
    case BooksFault::HeldByNoSession: return "HeldByNoSession";
    case BooksFault::NumberTwice: return "NumberTwice";
    case BooksFault::NextNumberTaken: return "NextNumberTaken";
  }
  return "?";
}

std::vector<BooksFinding> check_books(pqxx::transaction_base& tx) {
  std::vector<BooksFinding> out;
  day_book_rows(tx, out);
  checks::documents_against_items(tx, out);
  checks::lines_against_day_book(tx, out);
  balances_against_day_book(tx, out);
  checks::items_against_ledgers(tx, out);
  checks::openings_against_items(tx, out);
  checks::open_items(tx, out);
  checks::settling_rows(tx, out);
  lots(tx, out);
  numbers(tx, out);
  return out;
}

std::vector<BooksFinding> check_openings(pqxx::transaction_base& tx) {
  std::vector<BooksFinding> out;
  openings(tx, out);
  return out;
}

std::vector<BooksFinding> check_books(pqxx::connection& conn) {
  db::BoundedSnapshot tx(conn);
  auto out = check_books(tx);
  tx.commit();
  return out;
}

std::string books_report(const std::vector<BooksFinding>& findings) {
  std::string text;
  for (const auto& f : findings) text += std::string(fault_name(f.kind)) + ": " + f.text + "\n";
  return text;
}

}  // namespace pelm::posting
