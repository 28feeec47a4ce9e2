// The check of the books: open items against the day book, the ledgers and
// the openings carried from the previous year; each open item and each
// settling row (posting/books_check_parts.h).
#include <string>

#include "posting/books_check_parts.h"
#include "posting/open_items.h"

namespace pelm::posting::checks {

namespace {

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
// billed amounts here, settled since or not), and the part of his closing
// balance there that no item holds (what the previous year's vouchers took
// on account), as the last carry read it (carried_openings). The carry
// records it for every party it carries items onto, whenever he was opened
// and whether his opening was given, left blank or typed. An account the
// carry held back (another party of the previous year's code) holds none
// of the items carried onto it in its opening: they are counted neither in
// its opening nor among its items. An opening with items carried into it
// and nothing recorded (a file an earlier release carried, not carried
// again since) has no part on account. No rows in a file not carried.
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
         "  coalesce(r.held_back, 0) = 1 as held "
         "  from carried c full join recorded r on r.code = c.acct and r.unact = c.unact)";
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

}  // namespace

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

// Each opening of a party with items carried into it, or given by the
// carry, holds those items and its part on account (his closing balance of
// the previous year), whenever the account was opened: an item carried that
// the opening lacks, an opening changed after the carry, or one left blank
// or typed that disagrees with that closing balance, is off.
void openings_against_items(pqxx::transaction_base& tx, std::vector<BooksFinding>& out) {
  const std::string sql =
      std::string("with ") + kParties + ", " + carried_openings_cte(tx) +
      ", kept as (select o.*, (case when o.unact = 1 then a.un_opbal else a.opbal end) as opening "
      "  from openings o join ledger_acts a on a.code = o.acct where o.acct in (select code from parties) "
      "  and not o.held) "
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

}  // namespace pelm::posting::checks
