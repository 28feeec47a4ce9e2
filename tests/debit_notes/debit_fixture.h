// A small book for the debit notes' tests: a supplier (group under 23) and
// a customer (group under 24), two makers, products, and lots of the own
// and the agent trade, salable and not.
#pragma once

#include <QDate>
#include <string>

#include "debit_notes/debit_lines.h"
#include "support/test_server.h"

namespace pelm::debit::test {

// The supplier is the usual party of a debit note here: line() uses it unless a test passes
// another.
inline constexpr int kSupplier = 401;
inline constexpr int kCustomer = 345;
// A fixed date keeps the lots' dates in a known relation to the note: by default a lot is received
// before it and expires after it.
inline const QDate kNoteDate(2026, 5, 10);

// Each test starts from this book with no lots in it; a test adds the lots it needs through lot().
class DebitFixture : public pelm::test::DataFileTest {
 protected:
  // Rows go in after those whose codes they carry: groups before accounts, makers before products.
  DebitFixture() {
    exec("insert into city (code, name) values (5, 'Kochi')");
    exec("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24), "
         "(92, 'Suppliers', 'Liability', 23)");
    exec_params("insert into ledger_acts (code, name, type, city, disc) values ($1, 'City Medicals', 91, 5, 10), "
                "($2, 'Acme Distributors', 92, 5, 0)",
                kCustomer, kSupplier);
    exec("insert into deliveryboy (code, name) values (3, 'RAVI')");
    exec("insert into manufactures (man_code, man_name) values (1, 'Acme Labs'), (2, 'Zen Pharma')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values "
         "(7, 'PARACETAMOL 500', '10X10', 1), (8, 'COUGH SYRUP', '100ML', 1), (9, 'BANDAGE', '1 ROLL', 2)");
  }

  // A lot received on `vdate` with `sqty` sale and `fqty` free units.
  void lot(int code, int mcode, const char* batch, int sqty, int fqty, const char* rate, const char* tax_rate,
           int status = 1, int ca_sale = 0, const char* exp = "2027-12-31", const char* vdate = "2026-04-01",
           const char* mrp = "0") {
    // One rate fills both sale rates, and the purchase rate is 80 % of it, so 10.00 gives 8.00.
    // a_sqty and a_fqty are not set here, though left() and left_free() read them as what remains;
    // the database keeps them.
    exec_params(
        "insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, vdate, pur_bill_dt, p_rate, "
        "s_rate1, s_rate2, mrp, mrp_in, tax_rate, stk_status, ca_sale) "
        "values ($1, $2, 2, $3, $4, $5, $6::date, $7::date, $7::date, $8::numeric * 0.8, $8::numeric, "
        "$8::numeric, $9::numeric, $9::numeric, $10::numeric, $11, $12)",
        code, mcode, sqty, fqty, batch, exp, vdate, rate, mrp, tax_rate, status, ca_sale);
  }

  // Only builds the request, at sale type 1 and on the fixed date; nothing is stored until it is
  // passed to an operation such as add_debit_line. The rate must be a well-formed number, since
  // the parsed value is used unchecked.
  NewDebitLine line(int lot, long sqty, const char* rate, long fqty = 0, int party = kSupplier) {
    NewDebitLine l;
    l.party = party;
    l.note_date = kNoteDate;
    l.tax_type = 1;
    l.lot = lot;
    l.rate = *Money::parse(rate);
    l.sqty = sqty;
    l.fqty = fqty;
    return l;
  }

  // Counts sale units only; a lot may show 0 here and still hold free units.
  long left(int lot) { return value_of<long>("select a_sqty from inventory where code = $1", lot); }
  long left_free(int lot) { return value_of<long>("select a_fqty from inventory where code = $1", lot); }
  long count(const std::string& sql) { return value_of<long>(sql); }
};

}  // namespace pelm::debit::test
