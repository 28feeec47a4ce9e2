// The check of the books: each saved document's lines against its day book
// (posting/books_check_parts.h). A saved document's lines and lots are all
// its rows of its VNO, whatever window holds it reopened: the day book says
// what it posts until a SAVE posts it again, and a clerk's lines that
// differ from it are found as any others are. The rows of a new document,
// not saved yet, carry no VNO and are no document's. A document is held
// only by a user who is logged on to the file.
#include <string>

#include "core/shared/ledger_codes.h"
#include "posting/books_check_parts.h"
#include "schema/counter_rules.h"

namespace pelm::posting::checks {
namespace {

// The fixed accounts of a sale bill's figures (sales, discounts, output tax,
// round-off: every account from 2 to the last fixed one), and its sales
// accounts (own, central-sales-tax and agent).
constexpr const char* kFixedAccounts = "between 2 and 100";
static_assert(core::ledger::kLastFixedAccount == 100 && core::ledger::kCash == 1);
constexpr const char* kSalesAccounts = "in (2, 3, 4, 6, 28, 29, 30)";
// What a credit note's lots post: goods returned (own and agent), their
// output tax and the round-off.
constexpr const char* kNoteGoodsAccounts = "in (2, 3, 4, 12, 13, 24, 28, 29, 30)";

std::string units(const std::string& n) { return n + (n == "1" ? " unit" : " units"); }

// A sale bill's lines (cash or credit, every kind, "No Accounts" too)
// against its "SR" rows: their sales (quantity x rate) against what the
// rows credit the sales accounts, and the bill's value (sales less
// discounts plus tax, rounded to the rupee) against what the rows move
// between its debtor and the fixed accounts; the rows in the lines' book,
// each on the lines' customer. A sale voucher has no lines and is left out
// (sale_bills_without_lines tells a bill whose lines are gone from it).
void sale_bill_lines(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      std::string("with lines as (select vno, "
                  "  min(cuscode) as customer, count(distinct cuscode) as customers, min(un_acc) as book, "
                  "  max(un_acc) as book_max, sum(sqty) as units, sum(sqty * rate) as sales, "
                  "  round(sum(sqty * rate) - sum(disc_4 + disc_12 + disc_0 + iss_dis) + "
                  "  sum(vat4_amt + vat12_amt + cst), 0)::numeric(15, 2) as value "
                  "  from bills where op in (0, 2, 3) and vno <> 0 group by vno), "
                  "day as (select d.vno, count(*) as n, "
                  "  sum(case when d.payact ") + kSalesAccounts + " then d.amount else 0 end) - "
                  "  sum(case when d.recact " + kSalesAccounts + " then d.amount else 0 end) as sales, "
                  "  sum(case when d.payact " + kFixedAccounts + " then d.amount else 0 end) - "
                  "  sum(case when d.recact " + kFixedAccounts + " then d.amount else 0 end) as value, "
                  "  min(case when d.unact = 1 then 1 else 0 end) as book, max(case when d.unact = 1 then 1 else 0 end) "
                  "  as book_max, count(*) filter (where l.customer not in (d.recact, d.payact, d.p_act)) as off_party "
                  "  from daybok d join lines l on l.vno = d.vno where d.v_type = 'SR' group by d.vno) "
                  "select l.vno::text, l.units::text, l.sales::text, l.value::text, "
                  "  coalesce(d.n, 0), coalesce(d.sales, 0)::text, coalesce(d.value, 0)::text, l.book::text, "
                  "  l.book_max::text, d.book::text, d.book_max::text, l.customers, coalesce(d.off_party, 0), " +
      kPartyName + "l.customer), " + doc_columns("l.vno") + " "
      "from lines l left join day d on d.vno = l.vno order by l.vno";
  for (const auto& r : tx.exec(sql)) {
    const std::string bill = document("SR", str(r[15]), str(r[0]));
    if (r[4].as<long>() == 0) {
      if (str(r[2]) != "0.00" || str(r[3]) != "0.00")
        add(out, BooksFault::LinesOffDayBook,
            bill + " has lines of " + units(str(r[1])) + " (" + str(r[2]) + " of sales, " + str(r[3]) +
                " in all) and no day-book rows.");
      continue;
    }
    if (str(r[2]) != str(r[5]) || str(r[3]) != str(r[6]))
      add(out, BooksFault::LinesOffDayBook,
          bill + " posts " + str(r[5]) + " of sales and " + str(r[6]) + " in all, where its lines of " +
              units(str(r[1])) + " add up to " + str(r[2]) + " of sales and " + str(r[3]) + " in all.");
    if (str(r[7]) != str(r[8]) || str(r[9]) != str(r[10]) || str(r[7]) != str(r[9]))
      add(out, BooksFault::LinesOffDayBook,
          bill + " keeps its lines in " + (str(r[7]) != str(r[8]) ? "both books" : book(str(r[7]))) +
              " and its day book in " + (str(r[9]) != str(r[10]) ? "both books" : book(str(r[9]))) + ".");
    if (r[11].as<long>() > 1)
      add(out, BooksFault::LinesOffDayBook, bill + " has lines of " + str(r[11]) + " customers.");
    else if (r[12].as<long>() > 0)
      add(out, BooksFault::LinesOffDayBook,
          bill + " is billed to " + str(r[13]) + " on its lines, but " + str(r[12]) +
              " of its day-book rows are not his.");
  }
}

// A sale bill's "SR" rows whose VNO has no lines at all (a bill held
// reopened keeps its lines, marked, until it is saved or deleted). The sale
// voucher posts the same rows without lines by design: it writes its rows
// of the own trade, with no bill number as their reference, no MRP total of
// the high class and no inter-state mark. A posting with any of these is a
// bill's: a bill with low-class tax or a rounding down (the bill number as
// reference), with goods of the high class, of the agent trade or
// inter-state. A bill of none of them (tax-exempt goods alone, rounded up)
// cannot be told from a voucher by its rows, and is left out. Only the
// rows' own marks are read: not their book, nor an open item of the VNO.
void sale_bills_without_lines(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      std::string("select d.vno::text, max(d.bill_no), "
                  "  (sum(case when d.payact ") + kSalesAccounts + " then d.amount else 0 end) - "
                  "  sum(case when d.recact " + kSalesAccounts + " then d.amount else 0 end))::text, "
                  "  (sum(case when d.payact " + kFixedAccounts + " then d.amount else 0 end) - "
                  "  sum(case when d.recact " + kFixedAccounts + " then d.amount else 0 end))::text "
                  "from daybok d where d.v_type = 'SR' and not exists (select 1 from bills b where b.vno = d.vno) "
                  "group by d.vno "
                  "having bool_or(d.pur_bill_no not in ('-', '') or d.mrp_tot_12 <> 0 or d.ca_sale = 1 or d.is_sale = 1) "
                  "order by d.vno";
  for (const auto& r : tx.exec(sql))
    add(out, BooksFault::LinesOffDayBook,
        document("SR", str(r[1]), str(r[0])) + " posts " + str(r[2]) + " of sales and " + str(r[3]) +
            " in all, but has no lines.");
}

// A stock credit note's lots against its "CN" rows: what its lots come to
// (each lot's value after discount with its return tax, the note rounded to
// the rupee) against what its rows credit the customer for them (additions
// and deductions, and the inter-state heads only older notes carry, aside);
// the rows in the lots' book, on the lots' customer. An account credit
// note has no lots and is left out.
void credit_note_lots(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      std::string("with lot as (select i.vno, i.cr_note_no, i.supcode, i.un_act, i.p_sqty, "
                  "  round(i.p_rate * i.p_sqty, 2) + round(i.p_excise * i.p_sqty, 2) "
                  "  - round(i.p_rate * i.p_sqty * (i.disc + i.schm_disc) * 0.01, 2) as net, "
                  "  case when i.tax_type in (1, 2) then round(i.p_rate * (i.p_sqty + case when i.tax_type = 2 then "
                  "  i.p_fqty else 0 end) * (100 - i.disc - i.schm_disc) * i.p_tax * 0.0001, 2) "
                  "  when i.tax_type between 3 and 5 then round(i.mrp * (i.p_sqty + case when i.tax_type = 3 then 0 "
                  "  else i.p_fqty end) * i.p_tax * 0.01, 2) else 0 end as tax "
                  "  from inventory i where i.op = 3 and i.vno <> 0), "
                  "lots as (select vno, max(cr_note_no) as no, min(supcode) as customer, count(distinct supcode) as "
                  "  customers, min(un_act) as book, max(un_act) as book_max, sum(p_sqty) as units, "
                  "  round(sum(net) + sum(tax), 0)::numeric(15, 2) as value from lot group by vno), "
                  "day as (select d.vno, count(*) as n, "
                  "  sum(case when d.recact ") + kNoteGoodsAccounts + " then d.amount else 0 end) - "
                  "  sum(case when d.payact " + kNoteGoodsAccounts + " then d.amount else 0 end) as value, "
                  "  min(case when d.unact = 1 then 1 else 0 end) as book, max(case when d.unact = 1 then 1 else 0 end) "
                  "  as book_max, count(*) filter (where l.customer not in (d.recact, d.payact)) as off_party "
                  "  from daybok d join lots l on l.vno = d.vno where d.v_type = 'CN' group by d.vno) "
                  "select l.vno::text, l.no::text, l.units::text, l.value::text, coalesce(d.n, 0), "
                  "  coalesce(d.value, 0)::text, l.book::text, l.book_max::text, d.book::text, d.book_max::text, "
                  "  l.customers, coalesce(d.off_party, 0), " +
      kPartyName + "l.customer) "
      "from lots l left join day d on d.vno = l.vno order by l.vno";
  for (const auto& r : tx.exec(sql)) {
    const std::string note = document("CN", str(r[1]), str(r[0]));
    if (r[4].as<long>() == 0) {
      if (str(r[3]) != "0.00")
        add(out, BooksFault::LinesOffDayBook,
            note + " has lots of " + units(str(r[2])) + " worth " + str(r[3]) + " and no day-book rows.");
      continue;
    }
    if (str(r[3]) != str(r[5]))
      add(out, BooksFault::LinesOffDayBook,
          note + " credits " + str(r[5]) + " for its goods, where its lots of " + units(str(r[2])) +
              " come to " + str(r[3]) + ".");
    if (str(r[6]) != str(r[7]) || str(r[8]) != str(r[9]) || str(r[6]) != str(r[8]))
      add(out, BooksFault::LinesOffDayBook,
          note + " keeps its lots in " + (str(r[6]) != str(r[7]) ? "both books" : book(str(r[6]))) +
              " and its day book in " + (str(r[8]) != str(r[9]) ? "both books" : book(str(r[8]))) + ".");
    if (r[10].as<long>() > 1)
      add(out, BooksFault::LinesOffDayBook, note + " has lots of " + str(r[10]) + " customers.");
    else if (r[11].as<long>() > 0)
      add(out, BooksFault::LinesOffDayBook,
          note + " takes back the goods of " + str(r[12]) + " on its lots, but " + str(r[11]) +
              " of its day-book rows are not his.");
  }
}

// A purchase's lots against its "PR" rows and the "DN" rows of the returns
// netted on it. Its heads are typed from the supplier's bill, so their
// amounts are the bill's, not the lots'; what the lots and the rows share
// is the supplier (`pur_act`, `dn_act`), the book and the trade.
void purchase_lots(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      std::string("with lots as (select vno, max(pur_bill_no) as bill_no, min(supcode) as supplier, count(distinct supcode) "
                  "  as suppliers, min(un_act) as book, max(un_act) as book_max, min(ca_sale) as trade, "
                  "  max(ca_sale) as trade_max from inventory where op = 2 and vno > 0 group by vno), "
                  "day as (select d.vno, count(*) as n, min(case when d.unact = 1 then 1 else 0 end) as book, "
                  "  max(case when d.unact = 1 then 1 else 0 end) as book_max, min(d.ca_sale) as trade, "
                  "  max(d.ca_sale) as trade_max, count(*) filter (where (case when d.v_type = 'PR' then d.pur_act "
                  "  else d.dn_act end) <> l.supplier) as off_party "
                  "  from daybok d join lots l on l.vno = d.vno where d.v_type in ('PR', 'DN') group by d.vno) "
                  "select l.vno::text, l.bill_no, l.book::text, l.book_max::text, d.book::text, d.book_max::text, "
                  "  l.trade::text, l.trade_max::text, d.trade::text, d.trade_max::text, l.suppliers, d.off_party, ") +
      kPartyName + "l.supplier) "
      "from lots l join day d on d.vno = l.vno order by l.vno";
  for (const auto& r : tx.exec(sql)) {
    const std::string bill = document("PR", str(r[1]), str(r[0]));
    if (str(r[2]) != str(r[3]) || str(r[4]) != str(r[5]) || str(r[2]) != str(r[4]))
      add(out, BooksFault::LinesOffDayBook,
          bill + " keeps its lots in " + (str(r[2]) != str(r[3]) ? "both books" : book(str(r[2]))) +
              " and its day book in " + (str(r[4]) != str(r[5]) ? "both books" : book(str(r[4]))) + ".");
    if (str(r[6]) != str(r[7]) || str(r[8]) != str(r[9]) || str(r[6]) != str(r[8]))
      add(out, BooksFault::LinesOffDayBook,
          bill + " has lots of " + (str(r[6]) != str(r[7]) ? "both trades" : str(r[6]) == "1" ? "agent stock" : "own stock") +
              " and a day book of " +
              (str(r[8]) != str(r[9]) ? "both trades" : str(r[8]) == "1" ? "agent stock" : "own stock") + ".");
    if (r[10].as<long>() > 1)
      add(out, BooksFault::LinesOffDayBook, bill + " has lots of " + str(r[10]) + " suppliers.");
    else if (r[11].as<long>() > 0)
      add(out, BooksFault::LinesOffDayBook,
          bill + " has its lots from " + str(r[12]) + ", but " + str(r[11]) + " of its day-book rows name another supplier.");
  }
}

// A document by its own rows: its lines (`bills`) or lots (`inventory`),
// of the kind `op`.
std::string held_document(bool lines, int op, const std::string& number, const std::string& vno) {
  if (lines && op == 1)
    return std::string("DELIVERY NOTE") + (number.empty() || number == "0" ? "" : " NO. " + number) + " (VNO " +
           vno + ")";
  const char* v_type = lines ? (op == 4 ? "DN" : "SR") : op == 3 ? "CN" : op == 2 ? "PR" : "";
  return document(v_type, number, vno);
}

// A document held reopened (its rows of its VNO marked unsaved or with a
// user's id in `modify`) by a user who is not logged on to the file: his
// log-on holds the session lock pelm_take_log_on takes on his id, in this
// file's database, until his session ends. Nobody holds such a document:
// it was marked by hand, or by a session long gone that left it. A new
// document's rows (no VNO) are no saved document's and are left out.
void documents_held_by_no_session(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const char* sql =
      "with held as (select 'bills' as kept_in, b.vno, b.modify, max(b.op) as op, "
      "  max(case b.op when 1 then b.dn_no when 2 then b.inv_no_cash when 3 then b.inv_no_credit "
      "  when 4 then b.inv_no_debit else 0 end)::text as no "
      "  from bills b where b.vno <> 0 and (b.unsaved <> 0 or b.modify <> 0) group by b.vno, b.modify "
      "union all select 'inventory', i.vno, i.modify, max(i.op), "
      "  max(case i.op when 2 then i.pur_bill_no when 3 then i.cr_note_no::text else '' end) "
      "  from inventory i where i.vno <> 0 and (i.unsaved <> 0 or i.modify <> 0) group by i.vno, i.modify) "
      "select h.kept_in, h.vno::text, h.modify::text, h.op, h.no, "
      "  (select u.user1 from users u where u.userid = h.modify) "
      "from held h where h.modify = 0 or not exists (select 1 from pg_locks k where k.locktype = 'advisory' "
      "  and k.granted and k.database = (select d.oid from pg_database d where d.datname = current_database()) "
      "  and k.classid = $1::integer::oid and k.objid = h.modify::oid "
      "  and k.objsubid = 2) "
      "order by h.vno, h.kept_in, h.modify";
  for (const auto& r : tx.exec_params(sql, schema::kLogOnLockClass)) {
    const std::string doc = held_document(str(r[0]) == "bills", r[3].as<int>(), str(r[4]), str(r[1]));
    const std::string user = str(r[2]);
    if (user == "0")
      add(out, BooksFault::HeldByNoSession, doc + " is marked held, but by no user.");
    else
      add(out, BooksFault::HeldByNoSession,
          doc + " is held by user " + user + (r[5].is_null() ? "" : " (" + str(r[5]) + ")") +
              ", who is not logged on.");
  }
}

}  // namespace

void lines_against_day_book(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  sale_bill_lines(tx, out);
  sale_bills_without_lines(tx, out);
  credit_note_lots(tx, out);
  purchase_lots(tx, out);
  documents_held_by_no_session(tx, out);
}

}  // namespace pelm::posting::checks
