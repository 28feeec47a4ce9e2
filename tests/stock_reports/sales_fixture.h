// A small fixed book of sales for the sales report tests, on a fresh data
// file (year 01/04/2026 to 31/03/2027):
//
//   lot product          batch status trade  cost no tax (tax)   (100 + 20 free each)
//   1   101 ALPHA TAB    A1    1      own    10.00 (11.00)
//   2   102 BETA SYRUP   B1    1      own     4.00
//   3   103 GAMMA CAP    G1    13     agent   2.00
//   4   101 ALPHA TAB    A2    1      own    12.00
//
//   line doc            op vno date      customer (area)  lot qty   rate disc  salesman boy
//   1    cash bill 1    2  10  15/06/26  501 CITY (NORTH) 1   10+2 15         1 RAVI   1   VAT 6.00
//   2    cash bill 1    2  10  15/06/26  501              2   5    6          2 SITA   1
//   3    credit bill 1  3  11  20/06/26  502 RIVER (SOUTH)4   4    11         1 RAVI   2
//   4    deliv. note 1  1  12  25/06/26  503 HILL (NORTH) 1   3    14    10%          1   (no invoice date)
//   5    unsaved        0  14  26/06/26  501              2   2    6
//   6    debit note 1   4  15  27/06/26  502              2   1    4
//   7    cash bill 2    2  13  15/06/26  501 (agent)      3   10   3          1 RAVI
//   8    cash bill 3    2  16  05/07/26  503              1   1    15
//
//   credit note 1: 30/06/26 from 502, ALPHA TAB A1, 2 + 1 at 10.00, own, salesman 2 (SITA)
//   credit note 2: 01/07/26 from 501, GAMMA CAP, 1 at 2.00, agent, no salesman
//
// ALPHA TAB and BETA SYRUP are made by ACME LABS (1), GAMMA CAP by ZETA
// CARE (2); ALPHA TAB lies on rack R-1. Every lot was bought from DELTA
// PHARMA (301). Effective prices without tax are the rate less the discount.
#pragma once

#include <QDate>

#include "support/test_server.h"

namespace pelm::stock_reports::test {

inline const QDate kSalesYearStart(2026, 4, 1);
inline const QDate kSalesYearEnd(2027, 3, 31);

class SalesTest : public pelm::test::DataFileTest {
 protected:
  SalesTest() { write_book(); }

  void write_book() {
    exec("insert into manufactures (man_code, man_name) values (1, 'ACME LABS'), (2, 'ZETA CARE')");
    exec("insert into area (code, name) values (1, 'NORTH'), (2, 'SOUTH')");
    exec("insert into rak (code, name) values (1, 'R-1')");
    exec("insert into ledger_acts (code, name, type, area) values (301, 'DELTA PHARMA', 23, 0), "
         "(501, 'CITY MEDICALS', 24, 1), (502, 'RIVER PHARMA', 24, 2), (503, 'HILL CHEMISTS', 24, 1)");
    exec("insert into salesman (code, name) values (1, 'RAVI'), (2, 'SITA')");
    exec("insert into reps (code, name) values (1, 'MOHAN')");
    exec("insert into deliveryboy (code, name) values (1, 'ANIL'), (2, 'babu ')");
    exec("insert into medicines (mcode, mname, packing, manufacturer, rack_id) values "
         "(101, 'ALPHA TAB', '10S', 1, 1), (102, 'BETA SYRUP', '100ML', 1, 0), (103, 'GAMMA CAP', '10S', 2, 0)");
    lot(1, 101, "A1", 1, 0, "10.00", "10", 100);
    lot(2, 102, "B1", 1, 0, "4.00", "0", 100);
    lot(3, 103, "G1", 13, 1, "2.00", "0", 100);
    lot(4, 101, "A2", 1, 0, "12.00", "0", 100);
    const struct {
      int code, op, vno, no;
      const char* date;
      int cus, lot, sqty, fqty;
      const char *rate, *disc, *vat;
      int srep, boy;
    } lines[] = {
        {1, 2, 10, 1, "2026-06-15", 501, 1, 10, 2, "15", "0", "6.00", 1, 1},
        {2, 2, 10, 1, "2026-06-15", 501, 2, 5, 0, "6", "0", "0", 2, 1},
        {3, 3, 11, 1, "2026-06-20", 502, 4, 4, 0, "11", "0", "0", 1, 2},
        {4, 1, 12, 1, "2026-06-25", 503, 1, 3, 0, "14", "10", "0", 0, 1},
        {5, 0, 14, 0, "2026-06-26", 501, 2, 2, 0, "6", "0", "0", 0, 0},
        {6, 4, 15, 1, "2026-06-27", 502, 2, 1, 0, "4", "0", "0", 0, 0},
        {7, 2, 13, 2, "2026-06-15", 501, 3, 10, 0, "3", "0", "0", 1, 0},
        {8, 2, 16, 3, "2026-07-05", 503, 1, 1, 0, "15", "0", "0", 0, 0},
    };
    for (const auto& l : lines)
      exec_params("insert into bills (code, op, vno, dn_no, inv_no_cash, inv_no_credit, inv_no_debit, dn_date, "
                  "inv_date, cuscode, invt_ref, mcode, sqty, fqty, rate, disc1, vat4_amt, srep, del_boy, tax_rate, "
                  "ca_sale) values ($1, $2::int, $3, case when $2 = 1 then $4 else 0 end, "
                  "case when $2 = 2 then $4 else 0 end, case when $2 = 3 then $4 else 0 end, "
                  "case when $2 = 4 then $4 else 0 end, $5::date, case when $2 = 1 then null else $5::date end, $6, "
                  "$7, 0, $8, $9, $10::numeric, $11::numeric, $12::numeric, $13, $14, 0, "
                  "case when $7::int = 3 then 1 else 0 end)",
                  l.code, l.op, l.vno, l.no, l.date, l.cus, l.lot, l.sqty, l.fqty, l.rate, l.disc, l.vat, l.srep,
                  l.boy);
    credit_note(5, 20, 1, "2026-06-30", 502, 101, "A1", 1, 0, 2, 1, "10.00", 2);
    credit_note(6, 21, 2, "2026-07-01", 501, 103, "G1", 13, 1, 1, 0, "2.00", 0);
  }

  void lot(int code, int mcode, const char* batch, int status, int ca_sale, const char* rate, const char* tax,
           int qty) {
    exec_params("insert into inventory (code, mcode, supcode, batch, stk_status, ca_sale, vdate, pur_bill_dt, p_sqty, "
                "p_fqty, p_rate, p_tax, tax_type, op) values ($1, $2, 301, $3, $4, $5, '2026-04-05', '2026-04-05', $6, 20, "
                "$7::numeric, $8::numeric, 1, 2)",
                code, mcode, batch, status, ca_sale, qty, rate, tax);
  }

  void credit_note(int code, int vno, int no, const char* date, int from, int mcode, const char* batch, int status,
                   int ca_sale, int sqty, int fqty, const char* rate, int salesman) {
    exec_params("insert into inventory (code, vno, op, cr_note_no, vdate, pur_bill_dt, supcode, mcode, batch, "
                "stk_status, ca_sale, p_sqty, p_fqty, p_rate, tax_type, s_rep) values ($1, $2, 3, $3, $4::date, "
                "$4::date, $5, $6, $7, $8, $9, $10, $11, $12::numeric, 1, $13)",
                code, vno, no, date, from, mcode, batch, status, ca_sale, sqty, fqty, rate, salesman);
  }
};

}  // namespace pelm::stock_reports::test
