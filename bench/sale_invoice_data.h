// The data file of the sale invoice's benchmark and soak: customers,
// products of a few makers, lots, and (for the benchmark) a history of
// saved sale lines. History rows go in without the rules (they are bills
// already saved; the lots are made large enough for them), everything the
// measured work does goes through the rules.
#pragma once

#include <pqxx/pqxx>

namespace pelm::bench {

struct SaleBook {
  int customers = 50;
  int products = 50000;
  int lots = 200000;
  long lot_units = 1000000;  // sale units in each lot
  long history_lines = 1000000;
  long daybook_rows = 0;  // day-book history (bills of earlier days), with one open item per 45 rows
};

inline void make_sale_book(pqxx::connection& conn, const SaleBook& b) {
  pqxx::work tx(conn);
  tx.exec0("insert into city (code, name) values (5, 'KOCHI') on conflict do nothing");
  tx.exec0("insert into ledger_grps (code, name, p_type, parent) values (91, 'DEBTORS', 'Asset', 24)");
  tx.exec_params0("insert into ledger_acts (code, name, type, city) "
                  "select 1000 + g, 'CUSTOMER ' || g, 91, 5 from generate_series(1, $1) g",
                  b.customers);
  tx.exec0("insert into manufactures (man_code, man_name) select g, 'MAKER ' || g from generate_series(1, 40) g");
  // Names spread over the alphabet so that three typed letters find a few dozen products.
  tx.exec_params0(
      "insert into medicines (mcode, mname, packing, manufacturer, disc_app, category) "
      "select g, chr(65 + g % 26) || chr(65 + (g / 26) % 26) || chr(65 + (g / 676) % 26) || ' PRODUCT ' || g, "
      "$2, 1 + g % 40, 1, g % 100 from generate_series(1, $1) g",
      b.products, "10X10");
  tx.exec_params0(
      "insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, vdate, pur_bill_dt, p_rate, s_rate1, "
      "s_rate2, mrp, mrp_in, tax_rate, stk_status) "
      "select g, 1 + g % $2, 2, $3, 100, 'B' || g, date '2027-06-30' + (g % 200), date '2026-04-01', "
      "date '2026-04-01', 8, 10, 9.5, 14, 14, (array[0, 5, 14, 5, 13.5])[1 + g % 5], "
      "case when g % 4 = 0 then 13 else 1 end "
      "from generate_series(1, $1) g",
      b.lots, b.products, b.lot_units);
  tx.exec0("alter table bills disable trigger user");
  tx.exec_params0(
      "insert into bills (code, mcode, invt_ref, sqty, rate, tax_rate, cuscode, op, vno, inv_no_credit, inv_date, "
      "dn_date, batch) "
      "select g, 1 + g % $2, 1 + g % $3, 1, 10, 5, 1001 + g % 50, 3, 1000000 + g / 10, 1000000 + g / 10, "
      "date '2026-04-02' + (g % 30), date '2026-04-02' + (g % 30), 'B' from generate_series(1, $1) g",
      b.history_lines, b.products, b.lots);
  tx.exec0("alter table bills enable trigger user");
  if (b.daybook_rows > 0) {
    // Earlier bills' postings and open items, written without the rules;
    // the accounts' balances are then made to agree with them.
    tx.exec0("alter table daybok disable trigger user");
    tx.exec_params0(
        "insert into daybok (vno, v_type, vdate, recact, payact, amount, bill_no, narration) "
        "select 1000000 + g / 5, 'SR', date '2026-04-02' + (g % 30), "
        "1001 + g % 50, "
        "(array[2, 3, 12, 13, 2])[1 + g % 5], 10 + g % 90, (g / 5)::text, '-' from generate_series(1, $1) g",
        b.daybook_rows);
    tx.exec0("alter table daybok enable trigger user");
    tx.exec0("alter table outstandings disable trigger user");
    tx.exec_params0(
        "insert into outstandings (vno, v_type, party_act, bill_no, bill_dt, due_dt, ori_dr_amt, dr_amt, adj_no) "
        "select 1000000 + g * 9, 'SR', 1001 + g % 50, (g * 9)::text, date '2026-04-02' + (g % 30), "
        "date '2026-05-02' + (g % 30), 100, 100, 0 from generate_series(1, $1) g",
        b.daybook_rows / 45);
    tx.exec0("alter table outstandings enable trigger user");
    tx.exec0("update ledger_acts a set clos_bal = a.opbal + coalesce((select sum(amount) from daybok where recact = a.code), 0) "
             "- coalesce((select sum(amount) from daybok where payact = a.code), 0)");
  }
  tx.exec_params0("update sequences set bills_code = $1, inv_code = $2", b.history_lines, b.lots);
  tx.commit();
  pqxx::nontransaction(conn).exec0("vacuum analyze");
}

}  // namespace pelm::bench
