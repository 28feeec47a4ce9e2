// An account's turnover in the trial balance beside its ledger: which rows
// the one counts and the other nets away, on a customer with an opening, a
// credit bill carrying its discount and rounding, a receipt and a journal
// on both sides; and the printed trial balance saying so.
#include <gtest/gtest.h>

#include "account_reports/ledgers/ledger_lines.h"
#include "account_reports/trial_balance.h"
#include "platform/money/money_sql.h"
#include "platform/report/text_output.h"
#include "report_window/report_run.h"
#include "support/test_server.h"

namespace pelm::account_reports {
namespace {

constexpr int kCustomer = 301;
const QDate kFrom(2026, 4, 1), kTo(2027, 3, 31);

Money m(const char* text) { return *Money::parse(text); }

class Turnover : public test::DataFileTest {
 protected:
  Turnover() {
    exec_params("insert into ledger_acts (code, name, type, opbal) values ($1, 'MEDICO STORES', 24, 200)", kCustomer);
    exec("insert into ledger_acts (code, name, type) values (205, 'SUSPENSE', 29)");
    // Bill 10: sales 1000.00 and VAT 36.00 debit the customer; the discount
    // 100.00 and the rounding 0.19 credit him in the same voucher.
    row(10, "SR", kCustomer, 2, "1000.00");
    row(10, "SR", kCustomer, 12, "36.00");
    row(10, "SR", 7, kCustomer, "100.00");
    row(10, "SR", 24, kCustomer, "0.19");
    row(11, "RV", 1, kCustomer, "500.00");
    // A journal moving 50.00 off the customer and back.
    row(12, "JV", kCustomer, 205, "50.00");
    row(12, "JV", 205, kCustomer, "50.00");
  }
  void row(int vno, const char* v_type, int dr, int cr, const char* amount) {
    exec_params("insert into daybok (vno, vdate, recact, payact, amount, v_type) "
                "values ($1, '2026-05-10', $2, $3, $4::numeric, $5)",
                vno, dr, cr, amount, v_type);
  }
};

TEST_F(Turnover, TheTrialBalanceCountsEveryRowWhereTheLedgerNetsEachVoucher) {
  // A customer showed Dr 1690.19 / Cr 531.19 in the trial balance and
  // 1659.00 / 500.00 in his ledger, the closing balance agreeing: the rows
  // that credit him inside a voucher that debits him more were counted on
  // both sides by the one and netted by the other.
  pqxx::work tx(conn());
  report_window::create_work_table_as(tx, trial_bal_select({kFrom, kTo}));
  const auto tb = tx.exec_params1("select op_bal, debit, credit from trial_bal where code = $1", kCustomer);
  const Money tb_opening = tb[0].as<Money>(), tb_debit = tb[1].as<Money>(), tb_credit = tb[2].as<Money>();
  EXPECT_EQ(tb_opening, m("200.00"));
  EXPECT_EQ(tb_debit, m("1086.00"));
  EXPECT_EQ(tb_credit, m("650.19"));

  const ledgers::Ledger ledger =
      ledgers::build_ledger(tx, {.account = kCustomer, .period = {kFrom, kTo}, .book = ledgers::Book::Accounted});
  ASSERT_EQ(ledger.lines.size(), 3u);
  EXPECT_EQ(ledger.lines[0].net(), m("935.81"));
  EXPECT_EQ(ledger.lines[2].net(), Money());  // the journal nets to nothing
  EXPECT_EQ(ledger.total_debit, m("1135.81"));  // the opening on its side, then the nets
  EXPECT_EQ(ledger.total_credit, m("500.00"));

  // The rows counted twice: within each voucher, the smaller of its two sides.
  const Money twice = tx.exec_params1("select coalesce(sum(least(coalesce(dr, 0), coalesce(cr, 0))), 0) from ("
                                      " select sum(amount) filter (where recact = $1) as dr,"
                                      "        sum(amount) filter (where payact = $1) as cr"
                                      "   from daybok where $1 in (recact, payact) and unact = 0 group by vno) v",
                                      kCustomer)[0]
                          .as<Money>();
  EXPECT_EQ(twice, m("150.19"));
  EXPECT_EQ(tb_debit - twice, ledger.total_debit - ledger.opening);
  EXPECT_EQ(tb_credit - twice, ledger.total_credit);
  EXPECT_EQ(tb_opening + tb_debit - tb_credit, ledger.closing);
}

TEST_F(Turnover, ThePrintedTrialBalanceSaysWhyItsTurnoverExceedsTheLedgers) {
  for (bool parent_groups : {false, true})
    for (bool laser : {false, true}) {
      const TrialBalanceChoice choice{.parent_groups = parent_groups, .laser = laser};
      const auto request = trial_balance_request(choice, {kFrom, kTo});
      const std::string text =
          report::draft_text(report_window::build_report(conn(), request, "PELM", {}, PELM_REPORTS_DIR));
      EXPECT_NE(text.find("1086.00"), std::string::npos) << text;
      EXPECT_NE(text.find("where the ledger"), std::string::npos) << request.layout;
      EXPECT_NE(text.find("shows each voucher's net and adds the opening to its totals."), std::string::npos)
          << request.layout;
    }
}

}  // namespace
}  // namespace pelm::account_reports
