// A small book for the sale invoice's tests: two customers (a credit
// customer and one whose billing is stopped) in a group under 24, an
// income account for other debits and credits, products of one
// manufacturer and lots at each VAT class.
#pragma once

#include <QDate>
#include <string>

#include "stock_out/bill_lines.h"
#include "support/test_server.h"

namespace pelm::sale::test {

inline constexpr int kCustomer = 345;
inline constexpr int kStopped = 346;
inline constexpr int kFreight = 201;   // income account (other debit)
inline constexpr int kAllowance = 202; // expense account (other credit)
inline const QDate kBillDate(2026, 5, 10);

inline std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

class SaleFixture : public pelm::test::DataFileTest {
 protected:
  SaleFixture() {
    exec("insert into city (code, name) values (5, 'Kochi')");
    exec("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24)");
    exec_params("insert into ledger_acts (code, name, type, city, disc, credit_lmt_days, sales_man, stop_billing) "
                "values ($1, 'City Medicals', 91, 5, 10, 30, 0, 0), ($2, 'Closed Store', 91, 5, 0, 0, 0, 1)",
                kCustomer, kStopped);
    exec_params("insert into ledger_acts (code, name, type) values ($1, 'Freight', 30), ($2, 'Allowance', 29)",
                kFreight, kAllowance);
    exec("insert into manufactures (man_code, man_name) values (1, 'Acme Labs'), (2, 'Zen Pharma')");
    exec("insert into medicines (mcode, mname, packing, manufacturer, disc_app, category) values "
         "(7, 'PARACETAMOL 500', '10X10', 1, 1, 3), (8, 'COUGH SYRUP', '100ML', 1, 1, 3), "
         "(9, 'BANDAGE', '1 ROLL', 2, 0, 0), (10, 'PARA_X 100%', '10', 2, 1, 0)");
  }

  // A lot received on 01/04/26 with `sqty` sale and `fqty` free units.
  void lot(int code, int mcode, const char* batch, const char* exp, int sqty, int fqty, const char* rate,
           const char* tax_rate, const char* mrp = "0", int status = 1, const char* vdate = "2026-04-01") {
    exec_params(
        "insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, vdate, pur_bill_dt, p_rate, "
        "s_rate1, s_rate2, mrp, mrp_in, tax_rate, stk_status) "
        "values ($1, $2, 2, $3, $4, $5, $6::date, $7::date, $7::date, $8::numeric * 0.8, $8::numeric, "
        "$8::numeric * 0.95, $9::numeric, $9::numeric, $10::numeric, $11)",
        code, mcode, sqty, fqty, batch, exp, vdate, rate, mrp, tax_rate, status);
  }

  // Lots of product 10 (PARA_X) on both sides of the first day of the bill's
  // month: own and agent lots expiring on 01/05/26 (sale 5 and 7) and on
  // 30/04/26 (11 and 13), and two not expired that cannot be sold, own of
  // status 8 (17) and agent of status 14 (19).
  void lots_around_the_first_of_the_month() {
    lot(20, 10, "OWN-1ST", "2026-05-01", 5, 0, "10.00", "5");
    lot(22, 10, "CA-1ST", "2026-05-01", 7, 0, "10.00", "5", "0", 13);
    lot(23, 10, "OWN-APR", "2026-04-30", 11, 0, "10.00", "5");
    lot(24, 10, "CA-APR", "2026-04-30", 13, 0, "10.00", "5", "0", 13);
    lot(25, 10, "EXPIRED", "2027-06-30", 17, 0, "10.00", "5", "0", 8);
    lot(26, 10, "CA-NS", "2027-06-30", 19, 0, "10.00", "5", "0", 14);
  }

  // A line of lot `lot` as ADD receives it from the window.
  NewLine line(int lot, long sqty, const char* rate, const char* tax_rate, long fqty = 0, const char* disc1 = "0",
               const char* disc2 = "0", int tax_type = 1, const char* mrp = "0") {
    NewLine l;
    l.customer = kCustomer;
    l.invoice_date = kBillDate;
    l.mcode = value_of<int>("select mcode from inventory where code = $1", lot);
    l.lot = lot;
    l.input.rate = *Money::parse(rate);
    l.input.sqty = sqty;
    l.input.fqty = fqty;
    l.input.disc1 = *Percent::parse(disc1);
    l.input.disc2 = *Percent::parse(disc2);
    l.input.mrp = *Money::parse(mrp);
    l.lot_rate = l.input.rate;
    l.tax_rate = *Percent::parse(tax_rate);
    l.tax_type = tax_type;
    return l;
  }

  long left(int lot) { return value_of<long>("select a_sqty from inventory where code = $1", lot); }
  long left_free(int lot) { return value_of<long>("select a_fqty from inventory where code = $1", lot); }
};

}  // namespace pelm::sale::test
