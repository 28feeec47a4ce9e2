// The customer side of a sale invoice; see customers.h.
#include "stock_out/customers.h"

#include "core/shared/money_text.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::sale {

using core::date_of;
using core::qtext;

namespace {

// Takes the code from the first column and the name from the second, so each query passed in must
// select them in that order. Names are upper-cased for display after the database has sorted them.
std::vector<ListItem> items(const pqxx::result& r) {
  std::vector<ListItem> out;
  out.reserve(r.size());
  for (const auto& row : r) out.push_back({row[0].as<int>(), qtext(row[1]).toUpper()});
  return out;
}

}  // namespace

// Lists the accounts whose group lies directly under group 24, with the city after the name: "abc"
// in "xyz" shows as "ABC >> XYZ". The joins are inner ones, so an account whose city code matches
// no city is left out, although read_customer would still find it.
std::vector<ListItem> customer_list(pqxx::transaction_base& tx) {
  std::vector<ListItem> out;
  for (const auto& row : tx.exec(
           "select ledger_acts.code, ledger_acts.name, city.name from ledger_acts, ledger_grps, city "
           "where ledger_acts.type = ledger_grps.code and ledger_grps.parent = 24 "
           "and ledger_acts.city = city.code order by ledger_acts.name"))
    out.push_back({row[0].as<int>(), qtext(row[1]).toUpper() + " >> " + qtext(row[2]).toUpper()});
  return out;
}

// Income and expense accounts, by their group's `p_type` in any letter case. Codes up to 100 are
// left out.
std::vector<ListItem> other_account_list(pqxx::transaction_base& tx) {
  return items(tx.exec(
      "select ledger_acts.code, ledger_acts.name from ledger_acts, ledger_grps "
      "where ledger_acts.code > 100 and ledger_acts.type = ledger_grps.code "
      "and (upper(ledger_grps.p_type) = 'INCOME' or upper(ledger_grps.p_type) = 'EXPENSE') "
      "order by ledger_acts.name"));
}

std::vector<ListItem> small_list(pqxx::transaction_base& tx, SmallList which) {
  switch (which) {
    case SmallList::Reps: return items(tx.exec("select code, name from reps order by name"));
    case SmallList::Salesmen: return items(tx.exec("select code, name from salesman order by name"));
    case SmallList::DeliveryBoys: return items(tx.exec("select code, name from deliveryboy order by name"));
    case SmallList::Manufacturers:
      return items(tx.exec("select man_code, man_name from manufactures order by man_name"));
  }
  return {};
}

// Gives seven lines, or eight when billing is stopped; the warning then comes sixth and moves the
// credit and city lines down, so they cannot be found by a fixed position. A balance above zero is
// labelled Dr, and zero falls on the Cr side.
QStringList Customer::panel_lines() const {
  QStringList lines{addr1.toUpper(), addr2.toUpper(), ("Phone No : " + phone).toUpper(),
                    ("Contact Name : " + contact).toUpper(),
                    ("Discount : " + core::percent_text(discount)).toUpper()};
  if (stop_billing) lines << "WARNING : BILLING STOPPED";
  lines << "Credit Limit : " + core::money_text(credit_limit) +
               (closing_balance > Money{} ? " Closing Balance = Dr: " : " Closing Balance = Cr: ") +
               core::money_text(closing_balance);
  lines << "City : " + city.toUpper();
  return lines;
}

// The left join keeps an account without a city, whose city is then empty. The group is not
// tested, so any ledger account is returned, not only those customer_list offers. Columns are read
// by position, so the select list and the reads below must change together.
std::optional<Customer> read_customer(pqxx::transaction_base& tx, int code) {
  auto r = tx.exec_params(
      "select a.code, a.addr1, a.addr2, a.ph, a.contact, coalesce(c.name, ''), a.disc, a.stop_billing, "
      "a.clos_bal, a.credit_lmt_amt, a.credit_lmt_days, a.sales_man "
      "from ledger_acts a left join city c on c.code = a.city where a.code = $1",
      code);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  Customer c;
  c.code = row[0].as<int>();
  c.addr1 = qtext(row[1]);
  c.addr2 = qtext(row[2]);
  c.phone = qtext(row[3]);
  c.contact = qtext(row[4]);
  c.city = qtext(row[5]);
  c.discount = row[6].as<Percent>();
  c.stop_billing = row[7].as<int>() == 1;
  c.closing_balance = row[8].as<Money>();
  c.credit_limit = row[9].as<Money>();
  c.credit_days = row[10].as<int>();
  c.salesman = row[11].as<int>();
  return c;
}

namespace {
// A customer's stop (never null) of account $<param>, under 24.
std::string stop_sql(int param) {
  // Only the placeholder number is put into the text, never the account code itself. This lets
  // billing_stopped use it as $1 and billing_check_columns place it behind another statement's
  // parameters.
  return "select a.stop_billing from ledger_acts a join ledger_grps g on g.code = a.type "
         "where a.code = $" + std::to_string(param) + " and g.parent = 24";
}
}  // namespace

// Has three answers: nullopt for an account that does not exist or is not under group 24, true for
// a stop of 1, false for any other value. Callers must not take nullopt for "not stopped".
std::optional<bool> billing_stopped(pqxx::transaction_base& tx, int code) {
  auto r = tx.exec_params(stop_sql(1), code);
  if (r.empty()) return std::nullopt;
  return r[0][0].as<int>() == 1;
}

// Each column is a scalar subquery, so it adds no rows to the statement and gives null where
// nothing is found. `param` must be the number at which the caller passes the customer code, and
// billing_check_of reads the columns by these names.
std::string billing_check_columns(int param) {
  return "(select dt1 from super limit 1) as billing_dt1, (select dt2 from super limit 1) as billing_dt2, (" +
         stop_sql(param) + ") as billing_stop";
}

BillingCheck billing_check_of(const pqxx::row& row) {
  BillingCheck check{document::year_of(row["billing_dt1"], row["billing_dt2"]), std::nullopt};
  // A null here means the customer was not found under group 24, and `stopped` then stays empty,
  // matching the nullopt of billing_stopped.
  if (!row["billing_stop"].is_null()) check.stopped = row["billing_stop"].as<int>() == 1;
  return check;
}

// Asks for bills due before the day after the invoice date, so one due on that date is included:
// for an invoice of 10 June the limit is 11 June. The oldest due date comes first, which
// credit_verdict relies on.
std::vector<OverdueBill> overdue_bills(pqxx::transaction_base& tx, int customer, const QDate& invoice_date,
                                       const QDate& today) {
  std::vector<OverdueBill> out;
  for (const auto& row : tx.exec_params(
           "select vno, bill_no, due_dt, dr_amt, bill_dt from outstandings "
           "where dr_amt > 0 and adj_no = 0 and party_act = $1 and due_dt < $2::date "
           "order by due_dt, code",
           customer, core::iso_date(invoice_date.addDays(1)))) {
    OverdueBill b;
    b.vno = row[0].as<int>();
    b.bill_no = qtext(row[1]);
    b.due_dt = date_of(row[2]);
    b.open = row[3].as<Money>();
    b.bill_dt = date_of(row[4]);
    // Counted up to `today`, not to the invoice date, so a back-dated invoice still shows the
    // delay as it stands now.
    b.days_overdue = b.due_dt.isValid() ? static_cast<int>(b.due_dt.daysTo(today)) : 0;
    out.push_back(b);
  }
  return out;
}

CreditVerdict credit_verdict(const std::vector<OverdueBill>& bills, const QDate& invoice_date, int user_id,
                             int opt_lock_bill, int opt_p_inv) {
  // The first bill has the earliest due date, so it alone decides. One due on the invoice date
  // itself is listed but passes: for an invoice of 10 June, only a due date of 9 June or earlier
  // counts.
  if (bills.empty() || !(bills.front().due_dt < invoice_date)) return CreditVerdict::Pass;
  // The lock outranks the question. User 1 is not stopped by it but goes on to the next test, and
  // so may still be asked.
  if (opt_lock_bill != 0 && user_id != 1) return CreditVerdict::Stop;
  if (opt_p_inv == 1) return CreditVerdict::Ask;
  return CreditVerdict::Pass;
}

// One entry for each note number and date. The amount is rate times sale quantity, before
// discounts and tax, and free quantity adds nothing to it.
std::vector<DeliveryNote> pending_delivery_notes(pqxx::transaction_base& tx, int customer) {
  std::vector<DeliveryNote> out;
  for (const auto& row : tx.exec_params(
           "select sum(rate * sqty), dn_no, dn_date from bills where cuscode = $1 and op = 1 "
           "group by dn_no, dn_date order by dn_no",
           customer))
    out.push_back({row[1].as<int>(), row[0].as<Money>(), date_of(row[2])});
  return out;
}

MonthlyChart monthly_chart(pqxx::transaction_base& tx, int customer, const QDate& fy_start) {
  // Starts at zero throughout, because the grouped queries return no row for a month without
  // entries.
  MonthlyChart chart{};
  const std::string start = core::iso_date(fy_start);
  // Row of a calendar month: April is row 1 .. March row 12.
  auto row_of = [](int month) { return month >= 4 ? month - 3 : month + 9; };
  auto op = tx.exec_params1(
      "select coalesce(sum(ori_dr_amt), 0), coalesce(sum(ori_dr_amt - dr_amt), 0) from outstandings "
      "where party_act = $1 and bill_dt < $2::date",
      customer, start);
  // Received is the original amount less what is still open: a bill of 1000 with 300 open counts
  // 700. Row 0 gets no sales figure.
  chart[0].billed = op[0].as<Money>();
  chart[0].received = op[1].as<Money>();
  for (const auto& row : tx.exec_params(
           "select coalesce(sum(ori_dr_amt), 0), coalesce(sum(ori_dr_amt - dr_amt), 0), "
           "extract(month from bill_dt)::int from outstandings where party_act = $1 and bill_dt >= $2::date "
           "group by 3",
           customer, start)) {
    auto& c = chart[row_of(row[2].as<int>())];
    c.billed = row[0].as<Money>();
    c.received = row[1].as<Money>();
  }
  // A cash bill names its customer in p_act, a credit bill in c_act: both are the customer's sales.
  for (const auto& row : tx.exec_params(
           "select coalesce(sum(amount), 0), extract(month from vdate)::int from daybok "
           "where (p_act = $1 or c_act = $1) and payact in (2, 3, 4) and vdate is not null group by 2",
           customer))
    chart[row_of(row[1].as<int>())].sales = row[0].as<Money>();
  return chart;
}

// Runs its queries one after another in the caller's transaction, so an error in one of them
// leaves the caller without any of the lists.
BillLists bill_lists(pqxx::transaction_base& tx) {
  BillLists l;
  l.customers = customer_list(tx);
  l.other_accounts = other_account_list(tx);
  l.reps = small_list(tx, SmallList::Reps);
  l.salesmen = small_list(tx, SmallList::Salesmen);
  l.delivery_boys = small_list(tx, SmallList::DeliveryBoys);
  l.manufacturers = small_list(tx, SmallList::Manufacturers);
  return l;
}

}  // namespace pelm::sale
