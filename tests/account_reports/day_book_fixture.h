// A small fixed book for the account report tests, written by the test on a
// fresh data file (year 01/04/2026 to 31/03/2027):
//
//   account                      group                   city   opening
//   1   CASH                     25 Cash-in-hand          0    10000.00 Dr
//   201 CAPITAL                  5  Capital Account       0    25000.00 Cr
//   202 BANK OF PUNE             26 Bank Accounts         1    15000.00 Dr
//   203 ALPHA TRADERS            24 Sundry Debtors        1
//   204 BETA SUPPLIERS           23 Sundry Creditors      1
//   205 RENT                     29 Indirect Expenses     0
//   206 INTEREST RECEIVED        30 Indirect Incomes      0
//   207 GAMMA STORES             24 Sundry Debtors        99 (no such city)
//   16  PURCHASE (default)       28 Purchase Accounts (direct)
//   2   VAT SALES (default)      27 Sales Accounts (direct)
//
//   date        Dr    Cr    amount    book
//   05/04/26    16    204   8000.50
//   10/04/26    203   2     12000.25
//   01/05/26    1     203   5000.00
//   15/05/26    205   1     1500.75
//   20/05/26    203   2      999.99   No Accounts (unact 1)
//   01/06/26    202   206    250.10
//   10/06/26    207   2     3000.00
//   20/06/26    204   202   4000.00
//   31/03/27    205   1      100.00   (the last day of the year)
//
// Accounted balances on 31/03/27: CASH 13399.25 Dr, CAPITAL 25000.00 Cr,
// BANK 11250.10 Dr, ALPHA 7000.25 Dr, BETA 4000.50 Cr, RENT 1600.75 Dr,
// INTEREST 250.10 Cr, GAMMA 3000.00 Dr, PURCHASE 8000.50 Dr, SALES
// 15000.25 Cr: gross profit 6999.75, net profit 5649.10, each side of the
// balance sheet 34649.60.
#pragma once

#include <QDate>

#include "support/test_server.h"

namespace pelm::account_reports::test {

inline const QDate kYearStart(2026, 4, 1);
inline const QDate kYearEnd(2027, 3, 31);

class DayBookTest : public pelm::test::DataFileTest {
 protected:
  DayBookTest() { write_book(); }

  void post(const char* date, int dr, int cr, const char* amount, int unact = 0) {
    exec_params("insert into daybok (vno, vdate, recact, payact, amount, v_type, unact) "
                "values ($1, $2::date, $3, $4, $5::numeric, $6, $7)",
                ++vno_, date, dr, cr, amount, "JV", unact);
  }

  void write_book() {
    exec_params("insert into city (code, name) values ($1, $2)", 1, "Pune");
    exec_params("update ledger_acts set opbal = $2::numeric where code = $1", 1, "10000.00");
    const struct {
      int code;
      const char* name;
      int type;
      int city;
      const char* opbal;
    } accounts[] = {
        {201, "CAPITAL", 5, 0, "-25000.00"},     {202, "BANK OF PUNE", 26, 1, "15000.00"},
        {203, "ALPHA TRADERS", 24, 1, "0"},      {204, "BETA SUPPLIERS", 23, 1, "0"},
        {205, "RENT", 29, 0, "0"},               {206, "INTEREST RECEIVED", 30, 0, "0"},
        {207, "GAMMA STORES", 24, 99, "0"},
    };
    for (const auto& a : accounts)
      exec_params("insert into ledger_acts (code, name, type, city, opbal) values ($1, $2, $3, $4, $5::numeric)",
                  a.code, a.name, a.type, a.city, a.opbal);
    post("2026-04-05", 16, 204, "8000.50");
    post("2026-04-10", 203, 2, "12000.25");
    post("2026-05-01", 1, 203, "5000.00");
    post("2026-05-15", 205, 1, "1500.75");
    post("2026-05-20", 203, 2, "999.99", 1);
    post("2026-06-01", 202, 206, "250.10");
    post("2026-06-10", 207, 2, "3000.00");
    post("2026-06-20", 204, 202, "4000.00");
    post("2027-03-31", 205, 1, "100.00");
  }

  int vno_ = 9000;
};

}  // namespace pelm::account_reports::test
