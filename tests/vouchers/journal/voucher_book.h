// A small book for the voucher tests: a customer, a supplier and income and
// expense accounts on a fresh data file, open items to settle, and the
// checks every case ends with: the trial-balance identity (the books add
// up, each balance is its opening plus its postings, each open item is what
// was billed less what settles it) and no posting of nothing.
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <string>
#include <vector>

#include "platform/money/money.h"
#include "platform/money/money_sql.h"
#include "posting/ledger_identity.h"
#include "support/test_server.h"

namespace pelm::test {

class VoucherBook : public DataFileTest {
 protected:
  static constexpr int kCustomer = 101;
  static constexpr int kSupplier = 102;
  static constexpr int kExpense = 103;  // indirect expenses
  static constexpr int kIncome = 104;   // indirect incomes
  static constexpr int kBank = 105;

  VoucherBook() {
    exec("insert into ledger_acts (code, name, type, city) values "
         "(101, 'ASHA MEDICALS', 24, 0), (102, 'BHARAT PHARMA', 23, 0), (103, 'FREIGHT PAID', 29, 0), "
         "(104, 'DISCOUNT RECEIVED', 30, 0), (105, 'STATE BANK', 26, 0)");
    auto dates = exec("select dt1::text, dt2::text from super");
    fy_start_ = QDate::fromString(QString::fromStdString(dates[0][0].as<std::string>()), Qt::ISODate);
    fy_end_ = QDate::fromString(QString::fromStdString(dates[0][1].as<std::string>()), Qt::ISODate);
  }

  // A day of the data file's financial year (April to March).
  QDate day(int d, int m) const { return QDate(fy_start_.year() + (m < 4 ? 1 : 0), m, d); }
  QDate fy_start() const { return fy_start_; }
  QDate fy_end() const { return fy_end_; }

  // An open item of `party`: a customer's bill (receivable) or a supplier's (payable).
  // Returns the item's code.
  std::int64_t open_item(int vno, int party, const std::string& bill_no, const std::string& amount, bool receivable,
                         const QDate& due) {
    return exec_params(
               "insert into outstandings (vno, bill_no, bill_dt, party_act, v_type, ori_dr_amt, dr_amt, ori_cr_amt, "
               "cr_amt, due_dt) values ($1, $2, $3::date, $4, $5, $6::numeric, $6::numeric, $7::numeric, $7::numeric, "
               "$3::date) returning code",
               vno, bill_no, due.toString(Qt::ISODate).toStdString(), party, receivable ? "SR" : "PR",
               receivable ? amount : "0", receivable ? "0" : amount)[0][0]
        .as<std::int64_t>();
  }

  Money money(const std::string& sql) { return value<Money>(sql); }
  template <typename... Args>
  Money money_of(const std::string& sql, Args&&... args) {
    return value_of<Money>(sql, std::forward<Args>(args)...);
  }

  // The trial balance adds up to the openings (every posting debits one
  // account and credits another by the same amount), and each account's
  // stored balance is its opening plus its postings.
  void expect_trial_balance() {
    EXPECT_EQ(ledger_identity_faults(conn()), std::vector<std::string>{});
    EXPECT_EQ(value("select count(*) from daybok where amount <= 0"), 0);
  }

 private:
  QDate fy_start_, fy_end_;
};

}  // namespace pelm::test
