// A small fixed day book for the ledger tests, May 2026 of the financial
// year 2026-27:
//   201 ALPHA MEDICALS (customer)  opening 1000.00, "No Accounts" opening 50.00
//   202 BETA PHARMA (supplier)     opening -500.00
//   301 STATE BANK (bank)          opening 0
//   1   CASH                       opening 500.00
// Postings (vno date debit->credit amount kind [book]):
//   10 10/04 201<-2  300.00 SR bill S1          (before the period)
//   11 20/04 1<-201  100.00 RV  No Accounts     (before the period)
//   20 01/05 201<-2 1180.00 + 201<-12 59.00 SR bill S2   (on the from date)
//   21 05/05 1<-201  400.00 RV rec R7 "PART PAYMENT"
//   22 05/05 1<-201  200.00 RV + 1<-201 50.00 RV No Accounts
//   25 05/05 202<-1  300.00 PV
//   27 03/05 1<-2    120.00 SR cash bill C9
//   26 07/05 202<-1  250.00 PV
//   23 31/05 201<-201 75.00 JV (the account on both sides; on the to date)
//   24 01/06 1<-201  999.00 RV                   (after the period)
#pragma once

#include <QDate>

#include "support/test_server.h"

namespace pelm::ledgers::test {

inline constexpr int kCustomer = 201;
inline constexpr int kSupplier = 202;
inline constexpr int kBank = 301;
inline constexpr int kCashAccount = 1;

inline const QDate kFrom{2026, 5, 1};
inline const QDate kTo{2026, 5, 31};

class DayBookTest : public pelm::test::DataFileTest {
 protected:
  DayBookTest() {
    exec_params("insert into ledger_acts (code, name, type, opbal, un_opbal, addr1, city) "
                "values ($1, 'ALPHA MEDICALS', 24, 1000, 50, 'main road', 0), "
                "       ($2, 'BETA PHARMA', 23, -500, 0, '-', 0), ($3, 'STATE BANK', 26, 0, 0, '-', 0)",
                kCustomer, kSupplier, kBank);
    exec_params("update ledger_acts set opbal = 500 where code = $1", kCashAccount);
    post(10, "2026-04-10", kCustomer, 2, "300.00", "SR", 0, "-", "S1");
    post(11, "2026-04-20", kCashAccount, kCustomer, "100.00", "RV", 1);
    post(20, "2026-05-01", kCustomer, 2, "1180.00", "SR", 0, "-", "S2");
    post(20, "2026-05-01", kCustomer, 12, "59.00", "SR", 0, "-", "S2");
    post(21, "2026-05-05", kCashAccount, kCustomer, "400.00", "RV", 0, "-", "-", "PART PAYMENT", "R7");
    post(22, "2026-05-05", kCashAccount, kCustomer, "200.00", "RV", 0);
    post(22, "2026-05-05", kCashAccount, kCustomer, "50.00", "RV", 1);
    post(25, "2026-05-05", kSupplier, kCashAccount, "300.00", "PV", 0);
    post(27, "2026-05-03", kCashAccount, 2, "120.00", "SR", 0, "-", "C9");
    post(26, "2026-05-07", kSupplier, kCashAccount, "250.00", "PV", 0);
    post(23, "2026-05-31", kCustomer, kCustomer, "75.00", "JV", 0);
    post(24, "2026-06-01", kCashAccount, kCustomer, "999.00", "RV", 0);
  }

  void post(int vno, const char* date, int debit, int credit, const char* amount, const char* kind, int unact,
            const char* chqno = "-", const char* bill_no = "-", const char* narration = "-",
            const char* rec_no = "-") {
    const int sl_no = value_of<int>("select count(*) + 1 from daybok where vno = $1", vno);
    exec_params("insert into daybok (vno, vdate, recact, payact, amount, v_type, unact, chqno, bill_no, narration, "
                "rec_no, sl_no) values ($1, $2::date, $3, $4, $5::numeric, $6, $7, $8, $9, $10, $11, $12)",
                vno, date, debit, credit, amount, kind, unact, chqno, bill_no, narration, rec_no, sl_no);
  }
};

}  // namespace pelm::ledgers::test
