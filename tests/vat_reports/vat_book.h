// A small book of postings for the VAT report tests, written through the
// posting module with the rows and columns that the purchase, debit-note,
// sale-invoice, central-sales-tax, sale-voucher and credit-note posting maps
// give it. The period is April to
// June 2026; a few documents fall outside it or in the No-accounts book.
#pragma once

#include <QDate>
#include <string>

#include "platform/money/money.h"
#include "posting/day_book.h"
#include "support/test_server.h"

namespace pelm::vat_reports::test {

inline const QDate kFrom(2026, 4, 1);
inline const QDate kTo(2026, 6, 30);

// Accounts of the book: suppliers, customers, the firm's own income and
// expense accounts (above 100), and a counter account of the fixed chart.
inline constexpr int kSupplierA = 501, kSupplierB = 502, kSupplierC = 503;
inline constexpr int kCustomerA = 601, kCustomerB = 602;
inline constexpr int kFreight = 150, kSpecialDiscount = 151;
inline constexpr int kCounter = 30;

inline Money m(const char* text) { return *Money::parse(text); }

// What every row of one document carries.
struct Doc {
  int vno;
  const char* v_type;
  QDate date;
  int p_act = 0, c_act = 0, pur_act = 0, dn_act = 0, cn_act = 0;
  const char* bill_no = "-";
  const char* pur_bill_no = "-";
  QDate bill_dt = {};
  int unact = 0, ca_sale = 0, vat_dn = 0;
};

class VatBookTest : public pelm::test::DataFileTest {
 protected:
  VatBookTest() {
    exec_params("insert into ledger_acts (code, name, type) values ($1, 'SUPPLIER A', 23), ($2, 'SUPPLIER B', 23), "
                "($3, 'SUPPLIER C', 23), ($4, 'CUSTOMER A', 24), ($5, 'CUSTOMER B', 24), ($6, 'FREIGHT', 30), "
                "($7, 'SPECIAL DISCOUNT', 29)",
                kSupplierA, kSupplierB, kSupplierC, kCustomerA, kCustomerB, kFreight, kSpecialDiscount);
  }
  // One day-book row of `d`, written by the posting module as a document's
  // posting map writes it: `amount` moves from `payact` to `recact`.
  void row(const Doc& d, int recact, int payact, const char* amount, const char* mrp4 = "0",
           const char* mrp12 = "0", const char* mrp4old = "0", const char* pur_bill_no = nullptr) {
    posting::DayRow r;
    r.vno = d.vno;
    r.v_type = d.v_type;
    r.vdate = d.date;
    r.recact = recact;
    r.payact = payact;
    r.amount = m(amount);
    r.unact = d.unact;
    r.extra = {{"p_act", d.p_act},
               {"c_act", d.c_act},
               {"pur_act", d.pur_act},
               {"dn_act", d.dn_act},
               {"cn_act", d.cn_act},
               {"bill_no", d.bill_no},
               {"pur_bill_no", pur_bill_no ? pur_bill_no : d.pur_bill_no},
               {"bill_dt", d.bill_dt.isValid() ? d.bill_dt : d.date},
               {"ca_sale", d.ca_sale},
               {"vat_dn", d.vat_dn},
               {"mrp_tot_4", m(mrp4)},
               {"mrp_tot_12", m(mrp12)},
               {"mrp_tot_4old", m(mrp4old)}};
    pqxx::work tx(conn());
    posting::write_row(tx, r);
    tx.commit();
  }

  void bill_line(int code, int cash_no, int credit_no, const QDate& date, int un_acc = 0, int ca_sale = 0) {
    exec_params(
        "insert into bills (code, vno, mcode, rate, tax_rate, inv_no_cash, inv_no_credit, inv_date, un_acc, ca_sale)"
        " values ($1, 100 + $1, 1, 10, 5, $2, $3, $4::date, $5, $6)",
        code, cash_no, credit_no, date.toString(Qt::ISODate).toStdString(), un_acc, ca_sale);
  }

  void settle_credit_note(int bill_vno, const char* amount) {
    exec_params(
        "insert into outstandings (vno, bill_no, cr_amt, party_act, v_type, adj_no) values (900, '3', $1::numeric, $2,"
        " 'CN', $3)",
        amount, kCustomerA, bill_vno);
  }

  // The whole book (see each document's comment).
  void post_book() {
    // Purchase of supplier A with every head, an old-4 % line, a negative
    // rounding, a deduction and an addition; returns netted on the bill.
    const Doc p1{10, "PR", {2026, 5, 2}, 0, 0, kSupplierA, 0, 0, "-", "SB-77", {2026, 4, 28}};
    row(p1, 34, kSupplierA, "200.00", "0", "0", "260.00");
    row(p1, 35, kSupplierA, "8.00");
    row(p1, 16, kSupplierA, "1000.00", "1300.00");
    row(p1, 20, kSupplierA, "50.00");
    row(p1, 17, kSupplierA, "500.00", "0", "700.00");
    row(p1, 21, kSupplierA, "67.50");
    row(p1, 18, kSupplierA, "30.00");
    row(p1, 19, kSupplierA, "40.00");
    row(p1, 22, kSupplierA, "1.60");
    row(p1, kSupplierA, 23, "0.40");
    row(p1, kSupplierA, kFreight, "20.00");
    row(p1, kSpecialDiscount, kSupplierA, "15.25");
    const Doc p1_returns{10, "DN", {2026, 5, 2}, 0, 0, 0, kSupplierA, 0, "-", "CN-5"};
    row(p1_returns, kSupplierA, 16, "100.00", "130.00");
    row(p1_returns, kSupplierA, 20, "5.00");
    row(p1_returns, 23, kSupplierA, "0.05");
    // An earlier purchase, one in the No-accounts book, one after the period
    // and one on its last day.
    row({11, "PR", {2026, 4, 15}, 0, 0, kSupplierB, 0, 0, "-", "B-1"}, 16, kSupplierB, "10.00");
    row({12, "PR", {2026, 5, 3}, 0, 0, kSupplierC, 0, 0, "-", "U-1", {}, 1}, 16, kSupplierC, "70.00");
    row({13, "PR", {2026, 7, 1}, 0, 0, kSupplierB, 0, 0, "-", "B-9"}, 16, kSupplierB, "99.00");
    row({14, "PR", {2026, 6, 30}, 0, 0, kSupplierB, 0, 0, "-", "B-5"}, 17, kSupplierB, "60.00");

    // A VAT debit note to supplier B with a positive rounding, an addition
    // and a deduction; an account debit note against a counter account.
    const Doc dn{20, "DN", {2026, 5, 20}, 0, 0, 0, kSupplierB, 0, "-", "DN-1", {}, 0, 0, 1};
    row(dn, kSupplierB, 17, "200.00", "0", "250.00");
    row(dn, kSupplierB, 21, "27.00");
    row(dn, kSupplierB, 26, "3.00");
    row(dn, kSupplierB, 18, "9.00");
    row(dn, kSupplierB, 19, "4.00");
    row(dn, kSupplierB, 22, "0.16");
    row(dn, kSupplierB, 23, "0.30");
    row(dn, kSupplierB, kFreight, "50.00");
    row(dn, kSpecialDiscount, kSupplierB, "30.00");
    row({21, "DN", {2026, 5, 10}, 0, 0, 0, kSupplierB}, kSupplierB, kCounter, "75.00");

    // Credit bill 9: every VAT head, a rounding row on each side, an other
    // debit and an other credit; the VAT row carries the bill number in
    // pur_bill_no as the sale invoice posts it. Two credit notes settled.
    const Doc s1{30, "SR", {2026, 5, 5}, 0, kCustomerA, 0, 0, 0, "9"};
    row(s1, kCustomerA, 2, "1000.00", "1100.00");
    row(s1, 7, kCustomerA, "100.00");
    row(s1, kCustomerA, 12, "36.00", "0", "0", "0", "9");
    row(s1, kCustomerA, 3, "400.00", "0", "450.00");
    row(s1, 8, kCustomerA, "20.00");
    row(s1, kCustomerA, 13, "52.20");
    row(s1, kCustomerA, 4, "50.00");
    row(s1, 9, kCustomerA, "2.50");
    row(s1, kCustomerA, 24, "0.30");
    row(s1, 24, kCustomerA, "0.10");
    row(s1, kCustomerA, kFreight, "25.00");
    row(s1, kSpecialDiscount, kCustomerA, "10.00");
    settle_credit_note(30, "40.00");
    settle_credit_note(30, "12.50");
    // Cash bill 10 of customer B, dated before bill 9.
    const Doc s2{31, "SR", {2026, 5, 1}, kCustomerB, 0, 0, 0, 0, "10"};
    row(s2, 1, 2, "500.00");
    row(s2, 1, 12, "25.00");
    row(s2, 24, 1, "0.40");
    row(s2, 1, kFreight, "5.00");
    row(s2, kSpecialDiscount, 1, "2.00");
    // Inter-state credit bill 11 with its discount and a low-rate discount.
    const Doc s3{32, "SR", {2026, 5, 6}, 0, kCustomerA, 0, 0, 0, "11"};
    row(s3, kCustomerA, 6, "800.00", "0", "900.00");
    row(s3, 11, kCustomerA, "16.00");
    row(s3, 7, kCustomerA, "4.00");
    row(s3, kCustomerA, 14, "15.68");
    // An agent bill and a No-accounts bill.
    row({33, "SR", {2026, 5, 7}, 0, kCustomerA, 0, 0, 0, "1", "-", {}, 0, 1}, kCustomerA, 29, "300.00", "0", "333.00");
    row({34, "SR", {2026, 5, 8}, 0, kCustomerB, 0, 0, 0, "12", "-", {}, 1}, kCustomerB, 2, "300.00");

    // Credit note 3 of customer A; an agent credit note.
    const Doc c1{40, "CN", {2026, 5, 25}, 0, 0, 0, 0, kCustomerA, "3"};
    row(c1, 2, kCustomerA, "200.00", "220.00");
    row(c1, kCustomerA, 7, "2.00");
    row(c1, 12, kCustomerA, "10.00");
    row(c1, 3, kCustomerA, "100.00", "0", "120.00");
    row(c1, 13, kCustomerA, "13.50");
    row(c1, 4, kCustomerA, "5.00");
    row(c1, 27, kCustomerA, "7.00");
    row(c1, 24, kCustomerA, "0.20");
    row(c1, kCustomerA, kFreight, "3.00");
    row(c1, kSpecialDiscount, kCustomerA, "1.00");
    row({41, "CN", {2026, 5, 26}, 0, 0, 0, 0, kCustomerA, "4", "-", {}, 0, 1}, 28, kCustomerA, "60.00");

    // Bill lines: cash 5 and 6, credit 9 and 11; an agent credit bill, a
    // No-accounts credit bill and a cash bill after the period.
    bill_line(1, 5, 0, {2026, 4, 20});
    bill_line(2, 6, 0, {2026, 5, 1});
    bill_line(3, 0, 9, {2026, 5, 5});
    bill_line(4, 0, 11, {2026, 5, 6});
    bill_line(5, 0, 50, {2026, 5, 7}, 0, 1);
    bill_line(6, 0, 12, {2026, 5, 8}, 1);
    bill_line(7, 99, 0, {2026, 7, 2});
  }
};

}  // namespace pelm::vat_reports::test
