// The trial-balance identity that every posting must keep, for tests of any
// document that posts: in both books the accounts' closing balances add up
// to their openings (every posting debits what it credits), each closing
// balance is its opening plus its debits less its credits, and every open
// item has left open what was billed less what settles it. Returns the
// faults found, empty when the books agree.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <vector>

namespace pelm::test {

inline std::vector<std::string> ledger_identity_faults(pqxx::connection& conn) {
  std::vector<std::string> faults;
  pqxx::read_transaction tx(conn);
  auto totals = tx.exec1(
      "select (sum(clos_bal) - sum(opbal))::text, (sum(un_clos_bal) - sum(un_opbal))::text from ledger_acts");
  if (totals[0].as<std::string>() != "0.00") faults.push_back("accounted book is off by " + totals[0].as<std::string>());
  if (totals[1].as<std::string>() != "0.00") faults.push_back("No Accounts book is off by " + totals[1].as<std::string>());
  auto accounts = tx.exec(
      "select a.code, a.clos_bal::text, (a.opbal + coalesce(d.dr, 0) - coalesce(c.cr, 0))::text from ledger_acts a "
      "left join (select recact, sum(amount) as dr from daybok where unact <> 1 and recact <> payact group by recact) d "
      "on d.recact = a.code "
      "left join (select payact, sum(amount) as cr from daybok where unact <> 1 and recact <> payact group by payact) c "
      "on c.payact = a.code "
      "where a.clos_bal <> a.opbal + coalesce(d.dr, 0) - coalesce(c.cr, 0)");
  for (const auto& r : accounts)
    faults.push_back("account " + r[0].as<std::string>() + " closes at " + r[1].as<std::string>() + ", its postings give " +
                     r[2].as<std::string>());
  auto items = tx.exec(
      "select i.code, i.dr_amt::text, i.cr_amt::text from outstandings i where i.adj_no = 0 and "
      "(i.dr_amt <> i.ori_dr_amt - coalesce((select sum(s.ori_cr_amt) from outstandings s where s.adj_no <> 0 and "
      "(s.adj_code = i.code or (s.adj_code = 0 and s.adj_no = i.vno))), 0) or "
      "i.cr_amt <> i.ori_cr_amt - coalesce((select sum(s.ori_dr_amt) from outstandings s where s.adj_no <> 0 and "
      "(s.adj_code = i.code or (s.adj_code = 0 and s.adj_no = i.vno))), 0))");
  for (const auto& r : items)
    faults.push_back("open item " + r[0].as<std::string>() + " shows " + r[1].as<std::string>() + "/" +
                     r[2].as<std::string>());
  return faults;
}

}  // namespace pelm::test
