// The fixture of the carry tests: `file` (from DataFileTest) is the
// previous year 2026-27, `here` the new one, with the previous year's
// documents written as their saves leave them.
#pragma once

#include <gtest/gtest.h>

#include "maintenance/year_carry.h"
#include "posting/books_check.h"
#include "posting/open_items.h"
#include "support/test_server.h"

namespace pelm::maintenance {

class YearCarryTest : public test::DataFileTest {
 protected:
  // `file` (from DataFileTest) is the previous year 2026-27; `here` the new one.
  YearCarryTest() : here_system(here.connect_system()), here_conn(here.connect()) {
    run(*here_system, "update super set dt1 = '2027-04-01', dt2 = '2028-03-31'");
  }
  ~YearCarryTest() override {
    here_conn.reset();
    here_system.reset();
  }
  template <typename... Values>
  static void run(pqxx::connection& c, const std::string& sql, const Values&... values) {
    pqxx::work tx(c);
    if constexpr (sizeof...(Values) == 0) tx.exec(sql);  // a fixture's script may hold several statements
    else tx.exec_params(sql, values...);
    tx.commit();
  }
  template <typename T = std::string>
  T here_value(const std::string& sql) {
    pqxx::work tx(*here_conn);
    return tx.exec1(sql)[0].as<T>();
  }
  // The previous year's open items: a sale bill partly received, one of the
  // agent trade, a purchase bill paid in full, a pending credit note (which
  // the making of this file carried, as VNO 1).
  void previous_items() {
    exec("insert into ledger_acts (code, name, type, op_dt) values (101, 'JOSE MEDICALS', 24, '2026-04-01'), "
         "(102, 'CIPLA LTD', 23, '2026-04-01')");
    exec("insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt, ori_cr_amt, ca_sale) values "
         "(10, '1', '2026-05-01', 'SR', 101, 1000, 0, 0), (11, '2', '2026-06-01', 'SR', 101, 300, 0, 1), "
         "(12, 'P9', '2026-06-02', 'PB', 102, 0, 500, 0), (13, '3', '2026-07-01', 'CN', 101, 0, 80, 0)");
    exec("insert into outstandings (vno, v_type, party_act, ori_cr_amt, adj_no, adj_code) "
         "select 20, 'RT', 101, 400, 10, code from outstandings where vno = 10");
    exec("insert into outstandings (vno, v_type, party_act, ori_dr_amt, adj_no, adj_code) "
         "select 21, 'PT', 102, 500, 12, code from outstandings where vno = 12");
    run(*here_system, "insert into ledger_acts (code, name, type, op_dt) values (101, 'JOSE MEDICALS', 24, '2026-04-01')");
    run(*here_system, "insert into outstandings (vno, bill_no, v_type, party_act, ori_cr_amt, old_vno) "
                      "values (1, '3', 'CN', 101, 80, 13)");
    run(*here_system, "update sequences set vno = 40");
  }
  db::Target previous() const { return file.target(); }

  // Documents as their saves leave them, written by the fixture (as SYSTEM)
  // into the previous year (`system()`) or this file (`*here_system`): the
  // day-book rows and the open item of a sale bill (or of a credit note),
  // and a receipt line settling the open item of VNO `against` or, with 0,
  // taken on account.
  static void bill(pqxx::connection& c, const char* v_type, int vno, const std::string& bill_no,
                   const std::string& date, int party, const std::string& amount, int book = 0) {
    const bool sale = std::string(v_type) == "SR";
    pqxx::work tx(c);
    tx.exec_params("insert into daybok (vno, v_type, bill_no, vdate, recact, payact, amount, unact) "
                   "values ($1, $2, $3, $4::date, $5, $6, $7::numeric, $8)",
                   vno, std::string(v_type), bill_no, date, sale ? party : 2, sale ? 2 : party, amount, book);
    tx.exec_params("insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt, ori_cr_amt, "
                   "unact) values ($1, $2, $3::date, $4, $5, $6::numeric, $7::numeric, $8)",
                   vno, bill_no, date, std::string(v_type), party, sale ? amount : "0", sale ? "0" : amount, book);
    tx.commit();
  }
  static void receipt(pqxx::connection& c, int vno, const std::string& date, int party, const std::string& amount,
                      int against) {
    pqxx::work tx(c);
    tx.exec_params("insert into daybok (vno, v_type, vdate, recact, payact, amount, sl_no) "
                   "values ($1, 'RV', $2::date, 1, $3, $4::numeric, 1)",
                   vno, date, party, amount);
    if (against)
      tx.exec_params("insert into outstandings (vno, v_type, bill_dt, party_act, ori_cr_amt, adj_no, adj_code, sl_no) "
                     "select $1, 'RV', $2::date, $3, $4::numeric, vno, code, 1 from outstandings "
                     "where vno = $5 and adj_no = 0",
                     vno, date, party, amount, against);
    tx.commit();
  }
  // Line `sl_no` of receipt `vno`: `amount` received from `party` as an
  // advance, as the line's save leaves it.
  static void advance(pqxx::connection& c, int vno, int sl_no, const std::string& date, int party,
                      const std::string& amount) {
    pqxx::work tx(c);
    tx.exec_params("insert into daybok (vno, v_type, vdate, recact, payact, amount, sl_no) "
                   "values ($1, 'RV', $2::date, 1, $3, $4::numeric, $5)",
                   vno, date, party, amount, sl_no);
    tx.exec_params("insert into outstandings (vno, v_type, bill_no, bill_dt, party_act, ori_cr_amt, sl_no) "
                   "values ($1, 'RV', 'ADVANCE', $2::date, $3, $4::numeric, $5)",
                   vno, date, party, amount, sl_no);
    tx.commit();
  }
  // Sale bill `bill_vno` takes the open credit of row `code` whole, as the
  // bill's save does.
  static void take(pqxx::connection& c, long code, int bill_vno) {
    pqxx::work tx(c);
    posting::attach_item(tx, code, bill_vno, "SR");
    tx.commit();
  }
  // This file's next VNO, as a save takes it.
  int next_vno() { return value_here<int>("select nextval('vno_seq')::integer"); }
  template <typename T = std::string>
  T value_here(const std::string& sql) {
    pqxx::work tx(*here_system);
    const T v = tx.exec1(sql)[0].as<T>();
    tx.commit();
    return v;
  }
  // The previous year of CITY MEDICALS (345): bill 1 of 553.43 (VNO 10) and
  // bill 2 of 26.00 (VNO 11) open at the year end; the account here too.
  void city_medicals() {
    exec("insert into ledger_acts (code, name, type, op_dt) values (345, 'CITY MEDICALS', 24, '2026-04-01')");
    exec("update sequences set vno = 100");
    bill(system(), "SR", 10, "1", "2026-11-10", 345, "553.43");
    bill(system(), "SR", 11, "2", "2027-03-20", 345, "26.00");
    run(*here_system, "insert into ledger_acts (code, name, type, op_dt) values (345, 'CITY MEDICALS', 24, '2026-04-01')");
    run(*here_system, "update sequences set vno = 40");
  }
  // What the carry may have written here, to tell that nothing was.
  std::string carried_state() {
    return value_here(
        "select concat_ws(' | ', (select string_agg(concat_ws(',', code, vno, old_vno, party_act, ori_dr_amt, ori_cr_amt, "
        "dr_amt, cr_amt, adj_no), ';' order by code) from outstandings), (select string_agg(concat_ws(',', code, opbal, "
        "un_opbal), ';' order by code) from ledger_acts), (select string_agg(concat_ws(',', code, unact, on_account, "
        "held_back), ';' order by code, unact) from carried_openings), (select vno::text from sequences))");
  }
  std::string here_books() {
    auto c = here.connect();
    return posting::books_report(posting::check_books(*c));
  }

  test::DataFile here;
  // SYSTEM's connection to the new year, for the fixture's writes and the
  // upgrade; the administrator's, on which the carry runs.
  std::unique_ptr<pqxx::connection> here_system, here_conn;
};

}  // namespace pelm::maintenance
