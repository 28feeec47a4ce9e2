// A small fixed stock for the stock report tests, on a fresh data file
// (year 01/04/2026 to 31/03/2027):
//
//   lot product          batch status trade received   in (sale+free)  cost tax / no tax  mrp_in  expiry
//   1   101 ALPHA TAB    A1    1      own   05/04/26   100 + 10        11.20 / 10.00      15.00   31/01/28
//   2   101 ALPHA TAB    A2    1      own   01/05/26    50             12.10 / 11.00      15.00   01/05/27
//   3   102 BETA SYRUP   B1    8      own   10/04/26    20 + 2          4.40 /  4.00       8.00   01/06/26
//   4   103 GAMMA CAP    G1    13     agent 10/04/26    30              2.00 /  2.00       3.00   01/02/27
//   5   103 GAMMA CAP    G2    14     agent 10/04/26    10              2.00 /  2.00       3.00   01/02/28
//   6   102 BETA SYRUP   B2    1      own   20/06/26    40              3.00 /  3.00       8.00   01/09/26
//
//   line lot  sale+free  dated      status
//   1    1    30 + 5     15/06/26   1
//   2    1    20         01/07/26   1
//   3    4     5         15/06/26   13 (agent)
//
// Products 101 and 102 are made by ACME LABS (1), 103 by ZETA CARE (2);
// every lot was bought from DELTA PHARMA (301). The server works the landing
// costs out from the rate without tax and the purchase tax (12, 10, 10, 0 %).
#pragma once

#include <QDate>

#include "support/test_server.h"

namespace pelm::stock_reports::test {

inline const QDate kYearStart(2026, 4, 1);
inline const QDate kYearEnd(2027, 3, 31);

class StockTest : public pelm::test::DataFileTest {
 protected:
  StockTest() { write_stock(); }

  void write_stock() {
    exec("insert into manufactures (man_code, man_name) values (1, 'ACME LABS'), (2, 'ZETA CARE')");
    exec("insert into ledger_acts (code, name, type) values (301, 'DELTA PHARMA', 23)");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values "
         "(101, 'ALPHA TAB', '10S', 1), (102, 'BETA SYRUP', '100ML', 1), (103, 'GAMMA CAP', '10S', 2)");
    const struct {
      int code, mcode;
      const char* batch;
      int status, ca_sale;
      const char* vdate;
      int sqty, fqty;
      const char *tax, *cost_no_tax, *mrp, *expiry;
    } lots[] = {
        {1, 101, "A1", 1, 0, "2026-04-05", 100, 10, "12", "10.00", "15.00", "2028-01-31"},
        {2, 101, "A2", 1, 0, "2026-05-01", 50, 0, "10", "11.00", "15.00", "2027-05-01"},
        {3, 102, "B1", 8, 0, "2026-04-10", 20, 2, "10", "4.00", "8.00", "2026-06-01"},
        {4, 103, "G1", 13, 1, "2026-04-10", 30, 0, "0", "2.00", "3.00", "2027-02-01"},
        {5, 103, "G2", 14, 1, "2026-04-10", 10, 0, "0", "2.00", "3.00", "2028-02-01"},
        {6, 102, "B2", 1, 0, "2026-06-20", 40, 0, "0", "3.00", "8.00", "2026-09-01"},
    };
    for (const auto& l : lots)
      exec_params("insert into inventory (code, mcode, supcode, batch, stk_status, ca_sale, vdate, pur_bill_dt, "
                  "p_sqty, p_fqty, p_tax, p_rate, tax_type, mrp_in, exp_dt) "
                  "values ($1, $2, 301, $3, $4, $5, $6::date, $6::date, $7, $8, $9::numeric, $10::numeric, 1, "
                  "$11::numeric, $12::date)",
                  l.code, l.mcode, l.batch, l.status, l.ca_sale, l.vdate, l.sqty, l.fqty, l.tax, l.cost_no_tax,
                  l.mrp, l.expiry);
    line(1, 1, 101, 30, 5, "2026-06-15", 1, 0);
    line(2, 1, 101, 20, 0, "2026-07-01", 1, 0);
    line(3, 4, 103, 5, 0, "2026-06-15", 13, 1);
  }

  void line(int code, int lot, int mcode, int sqty, int fqty, const char* date, int status, int ca_sale) {
    exec_params("insert into bills (code, invt_ref, mcode, sqty, fqty, dn_date, inv_date, stk_status, ca_sale, "
                "rate, tax_rate, op) values ($1, $2, $3, $4, $5, $6::date, $6::date, $7, $8, 10, 0, 2)",
                code, lot, mcode, sqty, fqty, date, status, ca_sale);
  }
};

}  // namespace pelm::stock_reports::test
