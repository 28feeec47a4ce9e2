// The agent trade's VAT registers and summary: agent bills posted by the
// sale bill poster with the agent invoice's accounts, an agent credit note,
// and an own bill that must stay out; every register line read back
// against the voucher's day-book rows to the paisa.
#include <gtest/gtest.h>

#include "platform/money/money_sql.h"
#include "sale_invoice/sale_bill_posting.h"
#include "vat_book.h"
#include "vat_reports/vat_registers.h"
#include "vat_reports/vat_summary.h"

namespace pelm::vat_reports::test {
namespace {

class AgentVatTest : public VatBookTest {
 protected:
  AgentVatTest() {
    cash_ = post(true, "1000.00", "50.00", "400.00", "20.00", "30.00", "0.00", QDate(2026, 4, 20));
    credit_ = post(false, "250.00", "0.00", "0.00", "0.00", "80.00", "5.00", QDate(2026, 5, 15));
    own_ = post(false, "700.00", "0.00", "0.00", "0.00", "0.00", "0.00", QDate(2026, 5, 16), false);
    // An agent credit note to customer B: sales 28 and VAT 12 back, its
    // discount on 31, a non-VAT return on 27; settled against the credit bill.
    const Doc cn{500, "CN", {2026, 6, 2}, 0, 0, 0, 0, kCustomerB, "7A"};
    Doc agent_cn = cn;
    agent_cn.ca_sale = 1;
    row(agent_cn, 28, kCustomerB, "100.00", "120.00");
    row(agent_cn, 12, kCustomerB, "5.00");
    row(agent_cn, kCustomerB, 31, "10.00");
    row(agent_cn, 27, kCustomerB, "7.00");
    exec_params("insert into outstandings (vno, bill_no, cr_amt, party_act, v_type, adj_no) values "
                "(500, '7', 40.00, $1, 'CN', $2)",
                kCustomerB, credit_.vno);
  }

  // A bill of the agent trade (or the own) through the sale bill poster.
  posting::Numbered post(bool cash, const char* low, const char* low_discount, const char* high, const char* high_vat,
                         const char* exempt, const char* other_debit, const QDate& date, bool agent = true) {
    const auto& kind = sale::kind_config(agent ? sale::InvoiceKind::Agent : sale::InvoiceKind::Vat);
    sale::SaleBillPosting bill;
    bill.figures.cash = cash;
    bill.figures.customer = cash ? kCustomerA : kCustomerB;
    bill.figures.totals.low.sales = m(low);
    bill.figures.totals.low.discount = m(low_discount);
    bill.figures.totals.low.vat = m(low).percent(Percent::whole(5), 2) - m(low_discount).percent(Percent::whole(5), 2);
    bill.figures.totals.low.taxable = m(low) - m(low_discount);
    bill.figures.totals.high.sales = m(high);
    bill.figures.totals.high.vat = m(high_vat);
    bill.figures.totals.high.taxable = m(high);
    bill.figures.totals.exempt.sales = m(exempt);
    const auto& t = bill.figures.totals;
    bill.figures.totals.bill_value = t.low.sales + t.low.vat - t.low.discount + t.high.sales + t.high.vat +
                                     t.exempt.sales;
    const Money whole = bill.figures.totals.bill_value.rounded(0);
    bill.figures.totals.rounding = whole - bill.figures.totals.bill_value;
    bill.figures.totals.inv_value = whole;
    bill.figures.other_debit = m(other_debit);
    bill.figures.debit_account = kFreight;
    bill.accounts = kind.accounts;
    bill.bill_date = bill.due_date = date;
    bill.agent = agent;
    pqxx::work tx(conn());
    auto numbered = sale::post_new_sale_bill(tx, bill, cash ? kind.cash_counter : kind.credit_counter, 0, {});
    tx.commit();
    return numbered;
  }

  // The voucher's day-book rows of type `v_type` that move `amount` to (payact) or from (recact) `account`.
  Money posted(int vno, const char* v_type, const char* side, int account, const char* column = "amount") {
    return value_of<Money>(std::string("select coalesce(sum(") + column + "), 0) from daybok where vno = $1 and v_type = $2 and " +
                               side + " = $3",
                           vno, v_type, account);
  }

  posting::Numbered cash_, credit_, own_;
};

TEST_F(AgentVatTest, AgentRegistersMatchTheAgentPostingsToThePaisa) {
  pqxx::work tx(conn());
  create_register_table(tx);
  const RegisterPeriod period{kFrom, kTo, false, VatTrade::Agent};
  for (Register r : agent_registers_of_choice(0)) build_register(tx, r, period);
  const auto rows = tx.exec("select main_grp, sl_no, b_type, act, sal_4, dis_4, vat_4, mrp_4, sal_12, vat_12, mrp_12,"
                            " sal_0, other_dr, round, cr_amt, non_vat_rtn, b_no from sal_reg order by main_grp, sl_no");
  tx.commit();
  ASSERT_EQ(rows.size(), 3u);  // two agent bills, one agent note; the own bill is left out
  struct Expect {
    const posting::Numbered* bill;
    const char* type;
  } bills[] = {{&cash_, "Sales Register ( Cash )"}, {&credit_, "Sales Register ( Credit )"}};
  for (int i = 0; i < 2; ++i) {
    const auto& r = rows[i];
    const int vno = bills[i].bill->vno;
    EXPECT_EQ(r["main_grp"].as<int>(), 3);
    EXPECT_EQ(r["sl_no"].as<int>(), i + 1);
    EXPECT_EQ(r["b_type"].as<std::string>(), bills[i].type);
    EXPECT_EQ(r["sal_4"].as<Money>(), posted(vno, "SR", "payact", 28));
    EXPECT_EQ(r["dis_4"].as<Money>(), -posted(vno, "SR", "recact", 31));
    EXPECT_EQ(r["vat_4"].as<Money>(), posted(vno, "SR", "payact", 12));
    EXPECT_EQ(r["mrp_4"].as<Money>(), posted(vno, "SR", "payact", 28, "mrp_tot_4"));
    EXPECT_EQ(r["sal_12"].as<Money>(), posted(vno, "SR", "payact", 29));
    EXPECT_EQ(r["vat_12"].as<Money>(), posted(vno, "SR", "payact", 13));
    EXPECT_EQ(r["sal_0"].as<Money>(), posted(vno, "SR", "payact", 30));
    EXPECT_EQ(r["round"].as<Money>(), posted(vno, "SR", "payact", 24) - posted(vno, "SR", "recact", 24));
  }
  EXPECT_EQ(rows[0]["sal_4"].as<Money>(), m("1000.00"));
  EXPECT_EQ(rows[0]["dis_4"].as<Money>(), m("-50.00"));
  EXPECT_EQ(rows[0]["vat_4"].as<Money>(), m("47.50"));
  EXPECT_EQ(rows[0]["act"].as<int>(), kCustomerA);
  EXPECT_EQ(rows[1]["sal_0"].as<Money>(), m("80.00"));
  EXPECT_EQ(rows[1]["other_dr"].as<Money>(), m("5.00"));
  EXPECT_EQ(rows[1]["cr_amt"].as<Money>(), m("40.00"));
  EXPECT_EQ(rows[1]["act"].as<int>(), kCustomerB);
  // The note: numbered from 1 again, its bill number "7A" as 7.
  EXPECT_EQ(rows[2]["main_grp"].as<int>(), 4);
  EXPECT_EQ(rows[2]["sl_no"].as<int>(), 1);
  EXPECT_EQ(rows[2]["b_no"].as<std::string>(), "7");
  EXPECT_EQ(rows[2]["sal_4"].as<Money>(), m("100.00"));
  EXPECT_EQ(rows[2]["dis_4"].as<Money>(), m("10.00"));
  EXPECT_EQ(rows[2]["vat_4"].as<Money>(), m("5.00"));
  EXPECT_EQ(rows[2]["mrp_4"].as<Money>(), m("120.00"));
  EXPECT_EQ(rows[2]["non_vat_rtn"].as<Money>(), m("7.00"));
}

TEST_F(AgentVatTest, AgentSummarySumsTheAgentTradeOnly) {
  pqxx::read_transaction tx(conn());
  const VatSummary s = compute_vat_summary(tx, kFrom, kTo, false, true);
  EXPECT_EQ(s.figure("sal_4_cash"), m("1000.00"));
  EXPECT_EQ(s.figure("sal_4_credit"), m("250.00"));
  EXPECT_EQ(s.figure("dis_4_cash"), m("50.00"));
  EXPECT_EQ(s.figure("sal_12_cash"), m("400.00"));
  EXPECT_EQ(s.figure("vat_12_cash"), m("20.00"));
  EXPECT_EQ(s.figure("sal_0_credit"), m("80.00"));
  EXPECT_EQ(s.figure("sal_R_4"), m("100.00"));
  EXPECT_EQ(s.figure("sal_R_nonvat"), m("7.00"));
  EXPECT_EQ(s.figure("vat_R_4"), m("5.00"));
  EXPECT_EQ(s.figure("tpo_r_4"), m("120.00"));
  // The own summary never sees the agent trade, nor the agent summary the own bill.
  const VatSummary own = compute_vat_summary(tx, kFrom, kTo, false, false);
  EXPECT_EQ(own.figure("sal_4_credit"), m("700.00"));
  EXPECT_EQ(own.figure("sal_4_cash"), m("0.00"));
}

}  // namespace
}  // namespace pelm::vat_reports::test
