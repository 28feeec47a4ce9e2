// A small fixed book of sales for the sales grids, doctor-wise sales, IMS
// files and the company statement (year 01/04/2026 to 31/03/2027):
//
//   makers: 1 ACME LABS and 3 ACME GENERICS (group 5), 2 ZETA CARE
//   products: 101 ALPHA TAB 10S, 102 BETA SYRUP 100ML (ACME LABS),
//             103 GAMMA CAP 10S (ZETA CARE), 104 DELTA DROPS 5ML (ACME GENERICS)
//   areas: 1 NORTH (601 CITY MEDICALS, 602 APEX PHARMA), 2 SOUTH (603 FAR STORES)
//   representatives: 1 RAVI, 2 ANIL
//
//   lot product batch status op  dated     in
//   1   101     A1    1      2   05/04/26  100 + 10
//   2   101     A2    1      2   01/04/26   50
//   4   103     G1    13     2   10/04/26   30 (agent)
//   6   102     B2    1      2   25/06/26   40 + 5
//   7   102     B2    1      3   25/06/26    2 (credit-note return)
//
//   line lot product qty     dated     op  party rep rate   disc  value
//   1    1   101     10 + 2  10/04/26  2   601   1   12.50   0    125.00  cash 1
//   2    1   101      5      15/03/27  3   602   2   12.50  10     56.25  credit 1
//   3    6   102      4 + 1  25/06/26  1   601   1    9.99   0     39.96  delivery note
//   4    4   103      3      10/04/26  2   601   1    5.00   0     15.00  agent, cash 2
//   5    6   102      2      25/06/26  4   601   1    9.99   0     19.98  debit note
//   6    1   101      1      11/04/26  0   602   0   12.50   0     12.50  unsaved
//   7    2   101      7      30/04/26  2   603   1   12.00   0     84.00  cash 3
#pragma once

#include <QDate>

#include "support/test_server.h"

namespace pelm::stock_reports::test {

inline const QDate kSalesYearStart(2026, 4, 1);
inline const QDate kSalesYearEnd(2027, 3, 31);

class SalesBookTest : public pelm::test::DataFileTest {
 protected:
  SalesBookTest() { write_book(); }

  void write_book() {
    exec("insert into manufactures (man_code, man_name, group_id) values (1, 'ACME LABS', 5), (2, 'ZETA CARE', 0), "
         "(3, 'ACME GENERICS', 5)");
    exec("insert into area (code, name) values (1, 'NORTH'), (2, 'SOUTH')");
    exec("insert into ledger_acts (code, name, type, area, addr1, addr2, pin, state, ph) values "
         "(301, 'DELTA PHARMA', 23, 0, '-', '-', '-', '-', '-'),"
         "(601, 'CITY MEDICALS', 24, 1, '12 MAIN ROAD', 'NEAR BUS STAND', '682001', 'KERALA', '2345678'),"
         "(602, 'APEX PHARMA', 24, 1, 'MARKET LANE', '-', '682002', 'KERALA', '-'),"
         "(603, 'FAR STORES', 24, 2, 'HILL ROAD', '-', '685001', 'KERALA', '-')");
    exec("insert into reps (code, name) values (1, 'RAVI'), (2, 'ANIL')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values "
         "(101, 'ALPHA TAB', '10S', 1), (102, 'BETA SYRUP', '100ML', 1), (103, 'GAMMA CAP', '10S', 2), "
         "(104, 'DELTA DROPS', '5ML', 3)");
    const struct {
      int code, mcode;
      const char* batch;
      int status, ca_sale, op;
      const char* vdate;
      int sqty, fqty;
      const char* bill;
    } lots[] = {
        {1, 101, "A1", 1, 0, 2, "2026-04-05", 100, 10, "PB-1001"},
        {2, 101, "A2", 1, 0, 2, "2026-04-01", 50, 0, ""},
        {4, 103, "G1", 13, 1, 2, "2026-04-10", 30, 0, "PB-2001-LONGNUMBER"},
        {6, 102, "B2", 1, 0, 2, "2026-06-25", 40, 5, "PB-3001"},
        {7, 102, "B2", 1, 0, 3, "2026-06-25", 2, 0, "CN-1"},
    };
    for (const auto& l : lots)
      exec_params("insert into inventory (code, mcode, supcode, batch, stk_status, ca_sale, op, vdate, pur_bill_dt, "
                  "p_sqty, p_fqty, p_tax, p_rate, tax_type, mrp_in, exp_dt, pur_bill_no) "
                  "values ($1, $2, $11, $3, $4, $5, $6, $7::date, $7::date, $8, $9, $12, $13::numeric, $14, "
                  "$15::numeric, $16::date, $10)",
                  l.code, l.mcode, l.batch, l.status, l.ca_sale, l.op, l.vdate, l.sqty, l.fqty, l.bill, 301, 0,
                  std::string("8.00"), 1, std::string("15.00"), std::string("2028-01-31"));
    line(1, 1, 101, 10, 2, "2026-04-10", 2, 601, 1, "12.50", "0", 1, 0, 1, 0);
    line(2, 1, 101, 5, 0, "2027-03-15", 3, 602, 2, "12.50", "10", 0, 0, 0, 1);
    line(3, 6, 102, 4, 1, "2026-06-25", 1, 601, 1, "9.99", "0", 0, 0, 0, 0);
    line(4, 4, 103, 3, 0, "2026-04-10", 2, 601, 1, "5.00", "0", 0, 1, 2, 0, 13);
    line(5, 6, 102, 2, 0, "2026-06-25", 4, 601, 1, "9.99", "0", 0, 0, 0, 0);
    line(6, 1, 101, 1, 0, "2026-04-11", 0, 602, 0, "12.50", "0", 0, 0, 0, 0);
    line(7, 2, 101, 7, 0, "2026-04-30", 2, 603, 1, "12.00", "0", 0, 0, 3, 0);
  }

  void line(int code, int lot, int mcode, int sqty, int fqty, const char* date, int op, int customer, int rep,
            const char* rate, const char* disc, int /*unused*/, int ca_sale, int cash_no, int credit_no,
            int status = 1) {
    exec_params("insert into bills (code, invt_ref, mcode, sqty, fqty, dn_date, inv_date, stk_status, ca_sale, "
                "rate, disc1, tax_rate, op, cuscode, mrep, inv_no_cash, inv_no_credit, batch, exp_dt) "
                "values ($1, $2, $3, $4, $5, $6::date, $6::date, $7, $8, $9::numeric, $10::numeric, 5, $11, $12, $13, "
                "$14, $15, (select batch from inventory where code = $2), '2028-01-31'::date)",
                code, lot, mcode, sqty, fqty, date, status, ca_sale, rate, disc, op, customer, rep, cash_no, credit_no);
  }
};

}  // namespace pelm::stock_reports::test
