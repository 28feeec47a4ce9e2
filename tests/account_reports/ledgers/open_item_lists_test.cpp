// The open-item lists' selections run through their report files: payables
// due or billed on or before a date (the date itself included), receivables
// by remaining balance or overdue days, at least one criterion required,
// and the credit-note lists whose "Adjusted" and "Not Adjusted" together
// make "All".
#include <gtest/gtest.h>

#include <set>

#include "account_reports/ledgers/payables_lists.h"
#include "platform/report/report_job.h"
#include "support/test_server.h"

namespace pelm::ledgers {
namespace {

class OpenItemListsTest : public test::DataFileTest {
 protected:
  OpenItemListsTest() {
    exec("insert into ledger_acts (code, name, type) values (201, 'ALPHA', 24), (202, 'BETA', 23), "
         "(203, 'GAMMA', 24)");
    // vno bill party ori_dr ori_cr bill date due date kind adj
    item(1, "P1", 202, "0", "100", "2026-04-01", "2026-05-10", "PR", 0);
    item(2, "P2", 202, "0", "200", "2026-04-20", "2026-05-11", "PR", 0);
    item(3, "S1", 201, "300", "0", "2026-03-01", "2026-04-01", "SR", 0);
    item(4, "S2", 203, "400", "0", "2026-05-01", "2026-06-30", "SR", 0);
    item(5, "C1", 201, "0", "50", "2026-04-05", "2026-04-05", "CN", 0);
    item(6, "C2", 203, "0", "60", "2026-04-06", "2026-04-06", "CN", 4);  // a note adjusted against S2
    item(7, "C3", 201, "0", "70", "2026-06-01", "2026-06-01", "CN", 0);  // after the period
  }
  void item(int vno, const char* bill, int party, const char* dr, const char* cr, const char* bill_dt,
            const char* due_dt, const char* kind, int adj) {
    exec_params("insert into outstandings (vno, bill_no, party_act, ori_dr_amt, ori_cr_amt, bill_dt, due_dt, v_type, "
                "adj_no) values ($1, $2, $3, $4::numeric, $5::numeric, $6::date, $7::date, $8, $9)",
                vno, bill, party, dr, cr, bill_dt, due_dt, kind, adj);
  }
  static constexpr const char* kBillLine = "[fields]\noutstandings.bill_no = text\n[query]\nselect 1\n[detail]\ntext: {outstandings.bill_no}\n";

  std::set<std::string> bills(const ListRun& run) {
    // The items the selection keeps: a summary layout is given a detail
    // line, so that its rows are the items rather than their sums.
    report::ReportDefinition def = report::load_report("acc_rpts", run.layout, false, PELM_REPORTS_DIR);
    if (def.detail.empty()) def.detail = report::parse_report(kBillLine, "test/bill_line").detail;
    report::ReportJob job(def);
    job.set_formula("hd1", report::Value::of_text(run.heading.toStdString()));
    job.set_selection(run.selection);
    pqxx::work tx(conn());
    const auto data = job.fetch(tx);
    std::size_t column = 0;
    while (data.definition.fields[column].name != "outstandings.bill_no") ++column;
    std::set<std::string> out;
    for (const auto& row : data.rows) out.emplace(*row[column]);
    return out;
  }
};

TEST_F(OpenItemListsTest, PayablesByDueOrBillDate) {
  PayablesCriteria due{.by = ItemDate::DueOnOrBefore, .date = {2026, 5, 10}, .due_text = "10/05/26"};
  auto run = payables_run(due);
  ASSERT_TRUE(run.run);
  EXPECT_EQ(run.run->layout, "payable_group");
  EXPECT_EQ(run.run->heading, "List Of Payables Grouped By Ledger A/c Type, Which Are Due On Or Before 10/05/26.");
  // P1 is due on the date itself; the customer's open credit note C1 is owed too.
  EXPECT_EQ(bills(*run.run), (std::set<std::string>{"C1", "P1"}));

  PayablesCriteria billed{.by = ItemDate::BilledOnOrBefore, .date = {2026, 4, 20}, .bill_text = "20/04/26"};
  EXPECT_EQ(bills(*payables_run(billed).run), (std::set<std::string>{"C1", "P1", "P2"}));

  PayablesCriteria party{.by = ItemDate::DueOnOrBefore, .date = {2026, 12, 31}, .party_billwise = true, .party = 999};
  EXPECT_TRUE(bills(*payables_run(party).run).empty());  // the chosen party limits the list

  PayablesCriteria no_date{.by = ItemDate::DueOnOrBefore};
  const auto refused = payables_run(no_date);
  ASSERT_TRUE(refused.refusal);
  EXPECT_EQ(refused.refusal->text, "INVALID DATE");
  EXPECT_EQ(refused.refusal->focus, "tex1");
}

TEST_F(OpenItemListsTest, ReceivablesNeedACriterionAndListWhatRemains) {
  exec("insert into outstandings (vno, party_act, ori_cr_amt, adj_no, v_type) values (8, 201, 300, 3, 'RV')");
  ReceivablesCriteria due{.by = ItemDate::DueOnOrBefore, .date = {2026, 12, 31}, .due_text = "31/12/26"};
  const auto run = receivables_run(due, QDate(2026, 8, 1));
  EXPECT_EQ(run.run->layout, "receivable_area_sum");
  EXPECT_EQ(bills(*run.run), (std::set<std::string>{"S2"}));  // S1 is fully received

  ReceivablesCriteria overdue{.by = ItemDate::DaysAfterDue, .days = 30, .grouping = Grouping4::Party,
                              .summary = false};
  const auto late = receivables_run(overdue, QDate(2026, 8, 1));
  EXPECT_EQ(late.run->layout, "receivable_party");
  EXPECT_TRUE(late.run->heading.isEmpty());
  EXPECT_EQ(bills(*late.run), (std::set<std::string>{"S2"}));  // due 30/06, 32 days before 01/08
  EXPECT_TRUE(bills(*receivables_run(overdue, QDate(2026, 7, 30)).run).empty());

  ReceivablesCriteria none{.by = ItemDate::None};
  EXPECT_TRUE(receivables_run(none, QDate(2026, 8, 1)).refusal);
  ReceivablesCriteria negative{.by = ItemDate::DaysAfterDue, .days = -1};
  EXPECT_EQ(receivables_run(negative, QDate(2026, 8, 1)).refusal->focus, "Text1");
}

TEST_F(OpenItemListsTest, CreditNoteListsSplitAllIntoAdjustedAndNot) {
  AdjustmentCriteria c{.from = {2026, 4, 1}, .to = {2026, 5, 31}, .from_text = "01/04/26", .to_text = "31/05/26"};
  const auto all = bills(adjustment_list_run(c));
  EXPECT_EQ(all, (std::set<std::string>{"C1", "C2"}));
  c.notes = CreditNotes::Adjusted;
  EXPECT_EQ(bills(adjustment_list_run(c)), (std::set<std::string>{"C2"}));
  c.notes = CreditNotes::NotAdjusted;
  const auto run = adjustment_list_run(c);
  EXPECT_EQ(bills(run), (std::set<std::string>{"C1"}));
  EXPECT_EQ(run.heading, "List Of Not Adjusted Credit Notes From 01/04/26 To 31/05/26.");

  // One customer, with a quote in the name; and the invoices' list.
  c.notes = CreditNotes::All;
  c.customer = 203;
  c.customer_name = " D'SOUZA ";
  const auto one = adjustment_list_run(c);
  EXPECT_EQ(one.heading, "List Of All Credit Notes From 01/04/26 To 31/05/26 Of D'SOUZA.");
  EXPECT_EQ(bills(one), (std::set<std::string>{"C2"}));
  AdjustmentCriteria inv{.invoices = true, .from = {2026, 3, 1}, .to = {2026, 5, 1}};
  EXPECT_EQ(bills(adjustment_list_run(inv)), (std::set<std::string>{"S1", "S2"}));  // both ends inside
}

}  // namespace
}  // namespace pelm::ledgers
