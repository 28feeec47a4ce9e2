// The fixed stock (stock_fixture.h) with the lines a stock statement of
// June 2026 tells apart, and the supplier accounts of purchase orders:
//
//   line lot product   sale+free  dated      op  (kind)
//   10   2   101 ALPHA  10         10/06/26   4   debit note: a return in June
//   11   1   101 ALPHA   5 + 1     20/05/26   1   delivery note: May, before June
//   12   6   102 BETA    4         25/06/26   0   unsaved line: a sale in June
//   13   2   101 ALPHA   3         05/05/26   4   debit note before June
//
// ACME LABS (1) also makes ZERO GEL (105, never stocked) and DELTA DROPS
// (104, discontinued); ZETA CARE (2) and NOVA (3) form group 7, ACME is in
// no group. Suppliers: DELTA PHARMA (301) and OMEGA DRUGS (302), both of
// group 23; every line is at rate 10.
#pragma once

#include "stock_fixture.h"

namespace pelm::stock_reports::test {

class StatementTest : public StockTest {
 protected:
  StatementTest() {
    exec("insert into manufactures (man_code, man_name, group_id) values (3, 'NOVA', 7)");
    exec("update manufactures set group_id = 7 where man_code = 2");
    exec("insert into ledger_acts (code, name, type) values (302, 'Omega Drugs', 23)");
    exec("insert into medicines (mcode, mname, packing, manufacturer, discontinue) values "
         "(104, 'DELTA DROPS', '10ML', 1, 1), (105, 'zero gel', '20G', 1, 0)");
    statement_line(10, 2, 101, 10, 0, "2026-06-10", 4);
    statement_line(11, 1, 101, 5, 1, "2026-05-20", 1);
    statement_line(12, 6, 102, 4, 0, "2026-06-25", 0);
    statement_line(13, 2, 101, 3, 0, "2026-05-05", 4);
  }

  void statement_line(int code, int lot, int mcode, int sqty, int fqty, const char* date, int op) {
    exec_params("insert into bills (code, invt_ref, mcode, sqty, fqty, dn_date, inv_date, rate, tax_rate, op) "
                "values ($1, $2, $3, $4, $5, $6::date, $6::date, 10, 0, $7)",
                code, lot, mcode, sqty, fqty, date, op);
  }
};

}  // namespace pelm::stock_reports::test
