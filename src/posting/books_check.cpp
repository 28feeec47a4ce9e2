#include "posting/books_check.h"

#include "posting/open_items.h"

#include <string>
#include <utility>

#include "core/shared/ledger_codes.h"

namespace pelm::posting {

namespace {

// The accounts kept bill-wise: those under Sundry Creditors (23) and Sundry
// Debtors (24), and any other account an open item names.
constexpr const char* kParties =
    "parties as (select a.code from ledger_acts a left join ledger_grps g on g.code = a.type "
    "where a.type in (23, 24) or g.parent in (23, 24) or g.code in (23, 24) "
    "union select party_act from outstandings)";

// An open-item row of this file's own documents: an item carried from the
// previous year (old_vno set) has its postings in that year's file, and its
// amount in this file's opening.
constexpr const char* kNotCarried = "old_vno = 0";

std::string str(const pqxx::field& f) { return f.is_null() ? std::string() : f.as<std::string>(); }

// A document as the user knows it: "SALE BILL NO. 3 (VNO 41)".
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

// The party "CITY MEDICALS (345)".
constexpr const char* kPartyName = "(select a.name || ' (' || a.code || ')' from ledger_acts a where a.code = ";

// The name columns of document `vno` (v_type, number): from its day book,
// else from its open items, else from its lines.
std::string doc_columns(const std::string& vno) {
  return "coalesce((select d.v_type from daybok d where d.vno = " + vno + " order by d.code limit 1), "
         "(select o.v_type from outstandings o where o.vno = " + vno + " order by o.code limit 1), ''), "
         "coalesce((select d.bill_no from daybok d where d.vno = " + vno + " order by d.code limit 1), "
         "(select o.bill_no from outstandings o where o.vno = " + vno + " order by o.code limit 1), '')";
}

void add(std::vector<BooksFinding>& out, BooksFault kind, std::string text) { out.push_back({kind, std::move(text)}); }

void day_book_rows(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  for (const auto& r : tx.exec("select vno::text, v_type, bill_no, amount::text, recact::text, payact::text "
                               "from daybok where amount <= 0 or recact = payact or recact = 0 or payact = 0 "
                               "order by code"))
    add(out, BooksFault::BadRow,
        document(str(r[1]), str(r[2]), str(r[0])) + " has a day-book row of " + str(r[3]) + " from account " +
            str(r[5]) + " to account " + str(r[4]) + ".");
}

// Each document moves onto its party, in each book and line, what the open
// item rows it wrote carry; a bill without an open item (a cash bill) moves
// onto the party what the credits it took of him hold.
void documents_against_items(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      std::string("with ") + kParties +
      ", itemless as (select distinct s.adj_no as vno from outstandings s where s.adj_no <> 0 and s.credit_taken = 1 "
      "  and not exists (select 1 from outstandings i where i.adj_no = 0 "
      "  and (i.code = s.adj_code or (s.adj_code = 0 and i.vno = s.adj_no)))), "
      "own as (select vno, sl_no, party_act as party, unact, sum(ori_dr_amt - ori_cr_amt) as amt "
      "  from outstandings where " + std::string(kNotCarried) + " group by 1, 2, 3, 4), "
      "taken as (select s.adj_no as vno, 0 as sl_no, s.party_act as party, s.unact, sum(s.cr_amt - s.dr_amt) as amt "
      "  from outstandings s where s.credit_taken = 1 and s.adj_no in (select vno from itemless) group by 1, 2, 3, 4), "
      "expected as (select vno, sl_no, party, case when unact = 1 then 1 else 0 end as unact, sum(amt) as amt "
      "  from (select * from own union all select * from taken) x group by 1, 2, 3, 4), "
      "day as (select vno, sl_no, party, unact, sum(amt) as amt from ("
      "  select vno, sl_no, recact as party, case when unact = 1 then 1 else 0 end as unact, amount as amt from daybok "
      "   where recact in (select code from parties) "
      "  union all select vno, sl_no, payact, case when unact = 1 then 1 else 0 end, -amount from daybok "
      "   where payact in (select code from parties)) d group by 1, 2, 3, 4) "
      "select x.vno::text, x.sl_no::text, x.party::text, x.unact::text, coalesce(x.want, 0)::text, "
      "  coalesce(x.got, 0)::text, " + doc_columns("x.vno") + ", " + kPartyName + "x.party) from ("
      "  select coalesce(e.vno, d.vno) as vno, coalesce(e.sl_no, d.sl_no) as sl_no, coalesce(e.party, d.party) as party, "
      "  coalesce(e.unact, d.unact) as unact, e.amt as want, d.amt as got, e.vno is not null as has_items "
      "  from expected e full join day d on d.vno = e.vno and d.sl_no = e.sl_no and d.party = e.party "
      "  and d.unact = e.unact) x "
      "where (x.has_items or (x.vno in (select vno from itemless) and x.sl_no = 0)) "
      "  and coalesce(x.want, 0) <> coalesce(x.got, 0) "
      "order by x.vno, x.sl_no, x.party, x.unact";
  for (const auto& r : tx.exec(sql)) {
    std::string line = str(r[1]) == "0" ? "" : " line " + str(r[1]);
    add(out, BooksFault::DocumentOffItem,
        document(str(r[6]), str(r[7]), str(r[0])) + line + " moves " + str(r[5]) + " onto " + str(r[8]) + " in " +
            book(str(r[3])) + ", where its open items and the credits it took hold " + str(r[4]) +
            " (debit positive).");
  }
}

// ---- a document's lines against its day book ----
//
// A document held reopened (any of its lines or lots with a user) is being
// changed: its lines are the clerk's until he saves or closes it, and are
// left out.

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
// each on the lines' customer. A sale voucher has no lines and is left out.
void sale_bill_lines(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      std::string("with held as (select distinct vno from bills where vno <> 0 and (unsaved <> 0 or modify <> 0)), "
                  "lines as (select vno, "
                  "  min(cuscode) as customer, count(distinct cuscode) as customers, min(un_acc) as book, "
                  "  max(un_acc) as book_max, sum(sqty) as units, sum(sqty * rate) as sales, "
                  "  round(sum(sqty * rate) - sum(disc_4 + disc_12 + disc_0 + iss_dis) + "
                  "  sum(vat4_amt + vat12_amt + cst), 0)::numeric(15, 2) as value "
                  "  from bills where op in (0, 2, 3) and unsaved = 0 and modify = 0 and vno <> 0 "
                  "  and vno not in (select vno from held) group by vno), "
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

// A stock credit note's lots against its "CN" rows: what its lots come to
// (each lot's value after discount with its return tax, the note rounded to
// the rupee) against what its rows credit the customer for them (additions
// and deductions, and the inter-state heads only older notes carry, aside);
// the rows in the lots' book, on the lots' customer. An account credit
// note has no lots and is left out.
void credit_note_lots(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      std::string("with held as (select distinct vno from inventory where op = 3 and vno <> 0 and "
                  "  (unsaved <> 0 or modify <> 0)), "
                  "lot as (select i.vno, i.cr_note_no, i.supcode, i.un_act, i.p_sqty, "
                  "  round(i.p_rate * i.p_sqty, 2) + round(i.p_excise * i.p_sqty, 2) "
                  "  - round(i.p_rate * i.p_sqty * (i.disc + i.schm_disc) * 0.01, 2) as net, "
                  "  case when i.tax_type in (1, 2) then round(i.p_rate * (i.p_sqty + case when i.tax_type = 2 then "
                  "  i.p_fqty else 0 end) * (100 - i.disc - i.schm_disc) * i.p_tax * 0.0001, 2) "
                  "  when i.tax_type between 3 and 5 then round(i.mrp * (i.p_sqty + case when i.tax_type = 3 then 0 "
                  "  else i.p_fqty end) * i.p_tax * 0.01, 2) else 0 end as tax "
                  "  from inventory i where i.op = 3 and i.unsaved = 0 and i.modify = 0 and i.vno <> 0 "
                  "  and i.vno not in (select vno from held)), "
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
      std::string("with held as (select distinct vno from inventory where op = 2 and vno > 0 and "
                  "  (unsaved <> 0 or modify <> 0)), "
                  "lots as (select vno, max(pur_bill_no) as bill_no, min(supcode) as supplier, count(distinct supcode) "
                  "  as suppliers, min(un_act) as book, max(un_act) as book_max, min(ca_sale) as trade, "
                  "  max(ca_sale) as trade_max from inventory where op = 2 and unsaved = 0 and modify = 0 and vno > 0 "
                  "  and vno not in (select vno from held) group by vno), "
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

void lines_against_day_book(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  sale_bill_lines(tx, out);
  credit_note_lots(tx, out);
  purchase_lots(tx, out);
}

void balances_against_day_book(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      "with d as (select acct, case when unact = 1 then 1 else 0 end as unact, sum(amt) as amt from ("
      "  select recact as acct, unact, amount as amt from daybok union all "
      "  select payact, unact, -amount from daybok) m group by 1, 2) "
      "select a.code::text, a.name, b.unact::text, b.kept::text, b.want::text from ledger_acts a "
      "cross join lateral (values (0, a.clos_bal, a.opbal + coalesce((select amt from d where d.acct = a.code and "
      "  d.unact = 0), 0)), (1, a.un_clos_bal, a.un_opbal + coalesce((select amt from d where d.acct = a.code and "
      "  d.unact = 1), 0))) as b(unact, kept, want) "
      "where b.kept <> b.want order by a.code, b.unact";
  for (const auto& r : tx.exec(sql))
    add(out, BooksFault::BalanceOffDayBook,
        "Account " + str(r[1]) + " (" + str(r[0]) + ") shows " + str(r[3]) + " in " + book(str(r[2])) +
            ", where its opening and day book give " + str(r[4]) + ".");
}

// A credit sale voucher enters a bill's totals without lines and opens no
// item: what it moves onto the customer is on account, as a voucher's
// "ON ACCOUNT" line is. Its rows onto the parties, as the rows of m in
// items_against_ledgers (acct, unact, amt, vno, sl_no).
std::string sale_vouchers_on_account() {
  const std::string voucher =
      " and d.v_type = 'SR' and d.sl_no = 0 and not exists (select 1 from bills b where b.vno = d.vno) "
      "and not exists (select 1 from outstandings o where o.vno = d.vno or o.adj_no = d.vno)";
  return "select d.recact, case when d.unact = 1 then 1 else 0 end, d.amount, d.vno, d.sl_no from daybok d "
         "where d.recact in (select code from parties)" + voucher +
         " union all select d.payact, case when d.unact = 1 then 1 else 0 end, -d.amount, d.vno, d.sl_no "
         "from daybok d where d.payact in (select code from parties)" + voucher;
}

// What the openings of a file carried from the previous year hold, by
// party and book (`openings`: acct, unact, carried, on_account, held):
// the items carried into this file at what they were carried with (their
// billed amounts here, settled since or not), and the part of the opening
// no item holds (what the previous year's vouchers took on account), as
// the carry of the balances recorded it (carried_openings). An account the
// carry held back (another party of the previous year's code) holds none
// of the items carried onto it in its opening: they are counted neither in
// its opening nor among its items. An opening with items carried into it
// and nothing recorded has no part on account; when the account was opened
// in this year (`clerks`), its opening is the one the clerk gave it, not
// the carry's. No rows in a file not carried.
std::string carried_openings_cte(pqxx::transaction_base& tx) {
  const bool recorded = tx.exec1("select to_regclass('carried_openings') is not null")[0].as<bool>();
  const std::string records =
      recorded ? "select code, case when unact = 1 then 1 else 0 end as unact, on_account, held_back "
                 "from carried_openings"
               : "select 0 as code, 0 as unact, 0::numeric as on_account, 0::smallint as held_back where false";
  return "carried as (select party_act as acct, case when unact = 1 then 1 else 0 end as unact, "
         "  sum(ori_dr_amt - ori_cr_amt) as amt from outstandings where not (" + std::string(kNotCarried) + ") "
         "  group by 1, 2), "
         "recorded as (" + records + "), "
         "openings as (select coalesce(c.acct, r.code) as acct, coalesce(c.unact, r.unact) as unact, "
         "  coalesce(c.amt, 0)::numeric(15,2) as carried, coalesce(r.on_account, 0)::numeric(15,2) as on_account, "
         "  coalesce(r.held_back, 0) = 1 as held, r.code is null and exists (select 1 from ledger_acts a "
         "  where a.code = c.acct and a.op_dt >= (select dt1 from super limit 1)) as clerks "
         "  from carried c full join recorded r on r.code = c.acct and r.unact = c.unact)";
}

// Each carried opening of a party holds the items carried into it and its
// part on account: an item carried that the opening lacks, or an opening
// changed after the carry, is off. An opening the clerk gave an account
// opened in this year is his.
void openings_against_items(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      std::string("with ") + kParties + ", " + carried_openings_cte(tx) +
      ", kept as (select o.*, (case when o.unact = 1 then a.un_opbal else a.opbal end) as opening "
      "  from openings o join ledger_acts a on a.code = o.acct where o.acct in (select code from parties) "
      "  and not o.held and not o.clerks) "
      "select k.acct::text, k.unact::text, k.opening::text, k.carried::text, k.on_account::text, " +
      kPartyName + "k.acct) from kept k where k.opening <> k.carried + k.on_account order by k.acct, k.unact";
  for (const auto& r : tx.exec(sql))
    add(out, BooksFault::OpeningOffItems,
        str(r[5]) + ": his opening in " + book(str(r[1])) + " is " + str(r[2]) +
            " (debit positive), where the items carried into it hold " + str(r[3]) + " and its part on account " +
            str(r[4]) + ".");
}

void items_against_ledgers(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      std::string("with ") + kParties +
      ", ledger as (select acct, unact, sum(amt) as amt from ("
      "  select recact as acct, case when unact = 1 then 1 else 0 end as unact, amount as amt from daybok "
      "   where recact in (select code from parties) "
      "  union all select payact, case when unact = 1 then 1 else 0 end, -amount from daybok "
      "   where payact in (select code from parties)) m group by 1, 2), "
      // Voucher lines that settle no bill and open no item ("ON ACCOUNT"),
      // and credit sale vouchers.
      "loose as (select acct, unact, sum(amt) as amt from ("
      "  select d.recact as acct, case when d.unact = 1 then 1 else 0 end as unact, d.amount as amt, d.vno, d.sl_no "
      "   from daybok d where d.recact in (select code from parties) and d.sl_no > 0 "
      "  union all select d.payact, case when d.unact = 1 then 1 else 0 end, -d.amount, d.vno, d.sl_no "
      "   from daybok d where d.payact in (select code from parties) and d.sl_no > 0 "
      "  union all " + sale_vouchers_on_account() + ") m "
      "  where not exists (select 1 from outstandings o where o.vno = m.vno and o.sl_no = m.sl_no "
      "   and o.party_act = m.acct) group by 1, 2), "
      "items as (select party_act as acct, case when unact = 1 then 1 else 0 end as unact, "
      "  sum(dr_amt - cr_amt) as amt from outstandings where adj_no = 0 group by 1, 2), " +
      carried_openings_cte(tx) + " "
      "select p.code::text, b.unact::text, b.led::text, b.itm::text, b.lse::text, " + kPartyName + "p.code), "
      "  b.opa::text "
      "from parties p join ledger_acts a on a.code = p.code "
      "cross join lateral (select u.unact, "
      // A carried opening counts as what it holds (openings_against_items
      // says where it does not).
      "  (case when o.acct is null or o.held then (case when u.unact = 1 then a.un_opbal else a.opbal end) "
      "   else o.carried + o.on_account end) + coalesce((select amt from ledger l where "
      "   l.acct = p.code and l.unact = u.unact), 0) as led, "
      "  coalesce((select amt from items i where i.acct = p.code and i.unact = u.unact), 0) "
      "   - (case when o.held then o.carried else 0 end) as itm, "
      "  coalesce((select amt from loose l where l.acct = p.code and l.unact = u.unact), 0) as lse, "
      "  (case when o.acct is null or o.held then 0 else o.on_account end) as opa "
      "  from (values (0), (1)) as u(unact) left join openings o on o.acct = p.code and o.unact = u.unact) b "
      "where b.led <> b.itm + b.lse + b.opa order by p.code, b.unact";
  for (const auto& r : tx.exec(sql)) {
    std::string text = str(r[5]) + ": his ledger in " + book(str(r[1])) + " stands at " + str(r[2]) +
                       " (debit positive), his open items at " + str(r[3]);
    if (str(r[4]) != "0" && str(r[4]) != "0.00") text += " and what vouchers took on account at " + str(r[4]);
    if (str(r[6]) != "0" && str(r[6]) != "0.00") text += " and the part of his opening on account at " + str(r[6]);
    add(out, BooksFault::ItemsOffLedger, text + ".");
  }
}

// Whether item `i`, carried from the previous year below nothing (a bill
// there cut below what settled it), is left no lower than it was carried
// with: it is the previous year's to answer for, and only what settles it
// here can take it further. False for this file's own items. `settled` is
// the from-clause of the rows settling it.
std::string carried_as_carried(const std::string& i, const std::string& settled) {
  return "(not (" + i + "." + kNotCarried + ") and " + i + ".dr_amt >= least(0, " + i + ".ori_dr_amt) and " + i +
         ".cr_amt >= least(0, " + i + ".ori_cr_amt) and " + i + ".ori_dr_amt - coalesce((select sum" +
         settles_receivable_sql("s") + " " + settled + "), 0) >= least(0, " + i + ".ori_dr_amt) and " + i +
         ".ori_cr_amt - coalesce((select sum" + settles_payable_sql("s") + " " + settled + "), 0) >= least(0, " + i +
         ".ori_cr_amt))";
}

void open_items(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string settled =
      "from outstandings s where s.adj_no <> 0 and (s.adj_code = i.code or (s.adj_code = 0 and s.adj_no = i.vno))";
  const std::string sql =
      "select i.vno::text, i.v_type, i.bill_no, i.dr_amt::text, i.cr_amt::text, "
      "  (i.ori_dr_amt - coalesce((select sum" + settles_receivable_sql("s") + " " + settled + "), 0))::text, "
      "  (i.ori_cr_amt - coalesce((select sum" + settles_payable_sql("s") + " " + settled + "), 0))::text, " +
      kPartyName + "i.party_act), (i.ori_dr_amt + i.ori_cr_amt)::text, "
      "  coalesce((select string_agg(distinct s.v_type || ' ' || s.vno, ', ') " + settled + "), ''), " +
      carried_as_carried("i", settled) + " "
      "from outstandings i where i.adj_no = 0 order by i.code";
  for (const auto& r : tx.exec(sql)) {
    const std::string name = document(str(r[1]), str(r[2]), str(r[0])) + " of " + str(r[7]);
    if (str(r[3]) != str(r[5]) || str(r[4]) != str(r[6]))
      add(out, BooksFault::ItemMiscounted,
          name + " shows " + str(r[3]) + " Dr / " + str(r[4]) + " Cr left open, where what it billed less what " +
              "settles it leaves " + str(r[5]) + " Dr / " + str(r[6]) + " Cr.");
    const bool below = str(r[5]).starts_with("-") || str(r[6]).starts_with("-") || str(r[3]).starts_with("-") ||
                       str(r[4]).starts_with("-");
    if (below && !r[10].as<bool>())
      add(out, BooksFault::SettledBeyondValue,
          name + " of " + str(r[8]) + " is settled beyond its value: " + str(r[5]) + " Dr / " + str(r[6]) +
              " Cr left open, by " + str(r[9]) + ".");
  }
}

void settling_rows(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  // Rows naming nothing; the item they name, if any, and its party and book.
  const std::string sql =
      "select s.vno::text, s.v_type, s.bill_no, s.adj_no::text, s.adj_code::text, s.credit_taken::text, "
      "  s.party_act::text, s.unact::text, s.bill_dt::text, (s.ori_dr_amt + s.ori_cr_amt)::text, "
      "  i.code is not null, i.party_act::text, i.unact::text, i.bill_dt::text, " +
      doc_columns("s.adj_no") + ", " + kPartyName + "s.party_act), " + kPartyName + "coalesce(i.party_act, b.cus)), "
      "  (select count(*) from daybok d where d.vno = s.adj_no) > 0, b.cus::text, b.unacc::text, b.dt::text, "
      "  i.vno::text, (s.cr_amt + s.dr_amt)::text, (s.ori_cr_amt + s.ori_dr_amt - coalesce((select "
      "   sum(t.ori_dr_amt + t.ori_cr_amt) from outstandings t where t.adj_no <> 0 and t.code <> s.code "
      "   and (t.adj_code = s.code or (t.adj_code = 0 and t.adj_no = s.vno))), 0))::text "
      "from outstandings s "
      // The item a row settles: an open item, or a credit a bill has taken
      // since (a voucher settled part of it before).
      "left join outstandings i on (i.code = s.adj_code and (i.adj_no = 0 or i.credit_taken = 1)) "
      "  or (s.adj_code = 0 and i.adj_no = 0 and i.vno = s.adj_no) "
      "left join lateral (select min(l.cuscode) as cus, min(l.un_acc) as unacc, min(l.inv_date) as dt "
      "  from bills l where l.vno = s.adj_no and l.op in (2, 3)) b on true "
      "where s.adj_no <> 0 order by s.code";
  for (const auto& r : tx.exec(sql)) {
    const std::string credit = document(str(r[1]), str(r[2]), str(r[0])) + " of " + str(r[16]);
    const std::string target = document(str(r[14]), str(r[15]), str(r[3]));
    const bool has_item = r[10].as<bool>();
    const bool taken = str(r[5]) == "1";
    if (!has_item && !(taken && r[18].as<bool>())) {
      add(out, BooksFault::SettlesNothing,
          credit + " settles " + target + (r[18].as<bool>() ? ", which has no open item." : ", which does not exist."));
      continue;
    }
    if (has_item && str(r[4]) != "0" && str(r[22]) != str(r[3]))
      add(out, BooksFault::SettlesNothing,
          credit + " names the open item of VNO " + str(r[22]) + " but says it settles VNO " + str(r[3]) + ".");
    const std::string target_party = has_item ? str(r[11]) : str(r[19]);
    const std::string target_unact = has_item ? str(r[12]) : str(r[20]);
    const std::string target_date = has_item ? str(r[13]) : str(r[21]);
    if (!target_party.empty() && target_party != str(r[6]))
      add(out, BooksFault::OtherPartySettles, credit + " settles " + target + " of " + str(r[17]) + ".");
    if (!target_unact.empty() && (target_unact == "1") != (str(r[7]) == "1"))
      add(out, BooksFault::BooksMixed,
          credit + ", kept in " + book(str(r[7])) + ", settles " + target + ", kept in " + book(target_unact) + ".");
    if (taken && !target_date.empty() && !str(r[8]).empty() && str(r[8]) > target_date)
      add(out, BooksFault::CreditAfterBill,
          credit + " dated " + str(r[8]) + " was taken by " + target + " dated " + target_date + ".");
    // A credit is taken for what was left of it: what it holds less what
    // settled it before.
    if (taken && str(r[23]) != str(r[24]))
      add(out, BooksFault::CreditTakenTwice,
          credit + " was taken by " + target + " for " + str(r[23]) + ", where what it holds less what settles it " +
              "leaves " + str(r[24]) + ".");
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
  // Accounts" bills keep the number typed for them and are left out.
  const std::string bills =
      "with n as (select distinct vno, ca_sale, case when op = 2 then 'CASH BILL' else 'CREDIT BILL' end as series, "
      "  case when op = 2 then inv_no_cash else inv_no_credit end as no from bills "
      "  where op in (2, 3) and unsaved = 0 and un_acc = 0 and vno <> 0) "
      "select series || case when ca_sale = 1 then ' (AGENT)' else '' end, no::text, "
      "  string_agg(vno::text, ', ' order by vno) from n where no <> 0 group by series, ca_sale, no "
      "having count(*) > 1 order by 1, no";
  for (const auto& r : tx.exec(bills))
    add(out, BooksFault::NumberTwice, str(r[0]) + " NO. " + str(r[1]) + " is given to VNO " + str(r[2]) + ".");
  const std::string notes =
      "with n as (select distinct vno, ca_sale, cr_note_no as no from inventory where op = 3 and unsaved = 0 "
      "  and un_act = 0 and vno <> 0 and cr_note_no <> 0) "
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
  // The next number of each series is not given yet.
  const std::string next =
      "select s.name, s.next::text, s.used::text from (select 'VNO' as name, q.vno as next, "
      "  greatest((select max(vno) from daybok), (select max(vno) from outstandings)) as used from sequences q "
      "union all select 'CASH BILL', q.cash_bill_no, (select max(inv_no_cash) from bills where op = 2 and unsaved = 0 "
      "  and un_acc = 0 and ca_sale = 0) from sequences q "
      "union all select 'CREDIT BILL', q.credit_bill_no, (select max(inv_no_credit) from bills where op = 3 and "
      "  unsaved = 0 and un_acc = 0 and ca_sale = 0) from sequences q "
      "union all select 'CASH BILL (AGENT)', q.inv_no_cash_ca, (select max(inv_no_cash) from bills where op = 2 and "
      "  unsaved = 0 and un_acc = 0 and ca_sale = 1) from sequences q "
      "union all select 'CREDIT BILL (AGENT)', q.inv_no_credit_ca, (select max(inv_no_credit) from bills where op = 3 "
      "  and unsaved = 0 and un_acc = 0 and ca_sale = 1) from sequences q "
      "union all select 'CREDIT NOTE', q.credit_note_no, (select max(cr_note_no) from inventory where op = 3 and "
      "  unsaved = 0 and un_act = 0 and ca_sale = 0) from sequences q "
      "union all select 'CREDIT NOTE (AGENT)', q.cr_note_no_ca, (select max(cr_note_no) from inventory where op = 3 "
      "  and unsaved = 0 and un_act = 0 and ca_sale = 1) from sequences q) s "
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
    case BooksFault::ReopenedCopyLeft: return "ReopenedCopyLeft";
    case BooksFault::NumberTwice: return "NumberTwice";
    case BooksFault::NextNumberTaken: return "NextNumberTaken";
  }
  return "?";
}

std::vector<BooksFinding> check_books(pqxx::transaction_base& tx) {
  std::vector<BooksFinding> out;
  day_book_rows(tx, out);
  documents_against_items(tx, out);
  lines_against_day_book(tx, out);
  balances_against_day_book(tx, out);
  items_against_ledgers(tx, out);
  openings_against_items(tx, out);
  open_items(tx, out);
  settling_rows(tx, out);
  lots(tx, out);
  numbers(tx, out);
  return out;
}

std::vector<BooksFinding> check_books(pqxx::connection& conn) {
  pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(conn);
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
