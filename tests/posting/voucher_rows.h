// A voucher's day-book rows as tests compare them, for tests of any
// document that posts.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <vector>

namespace pelm::test {

// The voucher's rows as "recact>payact amount", in code order.
inline std::vector<std::string> voucher_rows(pqxx::connection& conn, int vno) {
  pqxx::read_transaction tx(conn);
  std::vector<std::string> out;
  for (const auto& r : tx.exec_params("select recact, payact, amount from daybok where vno = $1 order by code", vno))
    out.push_back(r[0].as<std::string>() + ">" + r[1].as<std::string>() + " " + r[2].as<std::string>());
  return out;
}

// Debits less credits of `account` in the voucher, in paise.
inline long voucher_net(pqxx::connection& conn, int vno, int account) {
  pqxx::read_transaction tx(conn);
  return tx
      .exec_params1("select (coalesce(sum(case when recact = $2 then amount else 0 end) - "
                    "sum(case when payact = $2 then amount else 0 end), 0) * 100)::bigint from daybok where vno = $1",
                    vno, account)[0]
      .as<long>();
}

}  // namespace pelm::test
