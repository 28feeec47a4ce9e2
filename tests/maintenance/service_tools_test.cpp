// The checks and repairs of the service tools on small broken data files:
// each check lists what is wrong and changes nothing, each repair mends
// exactly that; a clerk is refused by every tool's operation and nothing
// moves.
#include <gtest/gtest.h>

#include <functional>

#include "core/shared/notice.h"
#include "maintenance/service_accounts.h"
#include "maintenance/service_rate_reduction.h"
#include "maintenance/service_stock.h"
#include "maintenance/transfer_ops.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::maintenance {
namespace {

// Builds small data files row by row and runs the service tools on them. The helpers insert
// makers, products, batches and bill lines with fixed values where a test does not care; a tool
// then runs through in_tx, and the test reads the tables back to see what was and was not changed.
// Tests that need broken rows switch triggers or constraints off first, since the file would not
// otherwise hold such data.
class ServiceToolsTest : public test::DataFileTest {
 protected:
  void maker(int code, const std::string& name) {
    exec_params("insert into manufactures (man_code, man_name) values ($1, $2)", code, name);
  }
  void product(int mcode, int man, const std::string& packing = "10") {
    exec_params("insert into medicines (mcode, mname, packing, manufacturer) values ($1, $2, $3, $4)", mcode,
                "P" + std::to_string(mcode), packing, man);
  }
  // Gives only the received quantities, p_sqty and p_fqty. The tests count on the file to derive
  // the t_ and a_ quantities from them and to lower the a_ ones as lines are added.
  void lot(int code, int mcode, int sqty, int fqty, int status = 1) {
    exec_params("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, p_rate, mrp, mrp_in, tax_rate, "
                "stk_status) values ($1, $2, 2, $3, $4, 'B1', 80, 100, 105, 5, $5)",
                code, mcode, sqty, fqty, status);
  }
  // The rate is always 100. An op of 4 makes a debit line; a line with unsaved set belongs to the
  // user whose number is in modify.
  void line(int code, int lot, int sqty, int fqty, int op = 1, int unsaved = 0, int modify = 0) {
    exec_params("insert into bills (code, invt_ref, sqty, fqty, rate, op, unsaved, modify, instance) "
                "values ($1, $2, $3, $4, 100, $5, $6, $7, 1)",
                code, lot, sqty, fqty, op, unsaved, modify);
  }
  // Writes quantities as they are, past the stock rules (a broken file).
  void force(const std::string& sql) {
    // "trigger user" leaves the internal foreign key triggers on, and check constraints hold as
    // well, so a negative a_sqty needs its constraint dropped besides.
    exec("alter table inventory disable trigger user");
    exec(sql);
    exec("alter table inventory enable trigger user");
  }
  long num(const std::string& sql) { return value<long>(sql); }

  template <class Op>
  auto in_tx(Op op) {
    // The commit comes after op has returned. If op throws, tx is destroyed uncommitted and rolls
    // back, so a refused tool leaves nothing behind. The result is kept in r across the commit, so
    // op must return a value; callers of void tools return 0.
    pqxx::work tx(conn());
    auto r = op(tx);
    tx.commit();
    return r;
  }
};

// Three batches, each broken in another way: one that can be repaired, one whose lines take more
// than it has, and one whose converted quantity differs from what was received.
TEST_F(ServiceToolsTest, StockVariationsAreListedThenRepairedWhereTheLinesAllow) {
  maker(1, "ACME");
  product(7, 1);
  lot(1, 7, 10, 2);
  line(1, 1, 5, 0);
  // With the line above, batch 1 gives out 5 + 3 = 8 of 10 and 0 + 1 = 1 of 2 free, so a_sqty
  // should be 2 and a_fqty 1.
  line(2, 1, 3, 1, /*op=*/4, /*unsaved=*/2, /*modify=*/3);  // unsaved and debit lines count too
  lot(2, 7, 20, 0);
  line(3, 2, 12, 0);
  lot(3, 7, 10, 2);
  force("update inventory set a_sqty = 3 where code = 1");                // lines take 8 of 10: should be 2
  // The received quantity is cut from 20 to 10 under a line of 12. The right balance would be 10 -
  // 12 = -2, which is why this finding is not repairable.
  force("update inventory set p_sqty = 10, t_sqty = 10, a_sqty = 3 where code = 2");  // lines take 12 of 10: no repair
  // Received 10 + 2 = 12 against converted 11 + 2 = 13. a_sqty is set to 11 as well, so that the
  // batch agrees with its own t_sqty and does not also show up under sale.
  force("update inventory set t_sqty = 11, t_fqty = 2, a_sqty = 11 where code = 3");  // converted 11 + 2

  // in_tx commits after a check too, so the unchanged a_sqty read below shows that the check
  // itself wrote nothing, not that a rollback hid it.
  const StockVariations found = in_tx([](auto& tx) { return check_stock_variations(tx); });
  ASSERT_EQ(found.converted.size(), 1u);
  EXPECT_EQ(found.converted[0].code, 3);
  EXPECT_EQ(found.converted[0].finding, "Variation in converted qty.");
  ASSERT_EQ(found.sale.size(), 2u);
  EXPECT_EQ(found.sale[0].code, 1);
  EXPECT_EQ(found.sale[0].finding, "Variation in billed S. qty.");
  EXPECT_TRUE(found.sale[0].repairable());
  EXPECT_EQ(found.sale[1].code, 2);
  EXPECT_FALSE(found.sale[1].repairable());
  EXPECT_TRUE(found.free.empty());
  EXPECT_EQ(num("select a_sqty from inventory where code = 1"), 3) << "the check changes nothing";

  // The result counts the batches mended: 1, although two sale variations were found.
  EXPECT_EQ(in_tx([](auto& tx) { return repair_stock_variations(tx); }), 1);
  EXPECT_EQ(num("select a_sqty from inventory where code = 1"), 2);
  EXPECT_EQ(num("select a_fqty from inventory where code = 1"), 1);
  EXPECT_EQ(num("select a_sqty from inventory where code = 2"), 3) << "a negative quantity is never stored";
  EXPECT_EQ(num("select t_sqty from inventory where code = 3"), 11) << "conversions are reported only";
}

TEST_F(ServiceToolsTest, LinesNamingNoBatchAreListed) {
  maker(1, "ACME");
  product(7, 1);
  lot(1, 7, 10, 0);
  line(1, 1, 1, 0);
  // With the file's own triggers off, the lines go in as written, naming batches 44 and 45, which
  // the inventory does not have.
  exec("alter table bills disable trigger user");
  exec("insert into bills (code, invt_ref, mcode, sqty, rate, tax_rate) values (2, 44, 7, 1, 10, 5), "
       "(3, 44, 7, 1, 10, 5), (4, 45, 7, 1, 10, 5)");
  exec("alter table bills enable trigger user");
  EXPECT_EQ(in_tx([](auto& tx) { return check_line_batches(tx); }), (std::vector<int>{44, 45}));
}

TEST_F(ServiceToolsTest, TouchingLinesLeavesTheHoldersOfUnsavedLines) {
  maker(1, "ACME");
  product(7, 1);
  lot(1, 7, 10, 0);
  line(1, 1, 1, 0, 1, /*unsaved=*/0, /*modify=*/5);
  line(2, 1, 1, 0, 1, /*unsaved=*/2, /*modify=*/3);
  // Both lines are counted as touched, also the unsaved one whose modify stays as it was.
  EXPECT_EQ(in_tx([](auto& tx) { return touch_all_lines(tx); }), 2);
  EXPECT_EQ(num("select modify from bills where code = 1"), 0);
  EXPECT_EQ(num("select modify from bills where code = 2"), 3) << "the unsaved line still belongs to user 3";
  // 10 - 1 - 1 = 8, the same as before the run: touching a line must not take its quantity from
  // stock a second time.
  EXPECT_EQ(num("select a_sqty from inventory where code = 1"), 8);
}

TEST_F(ServiceToolsTest, NegativeBatchesGetTheirShortfallReceived) {
  maker(1, "ACME");
  product(7, 1);
  lot(1, 7, 20, 5);
  lot(2, 7, 10, 0);
  // Switching triggers off does not lift a check constraint, so it has to go before -4 can be
  // stored.
  exec("alter table inventory drop constraint inventory_a_sqty_check");
  force("update inventory set a_sqty = -4 where code = 1");
  const auto found = in_tx([](auto& tx) { return check_negative_batches(tx); });
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].code, 1);
  EXPECT_EQ(in_tx([](auto& tx) { return raise_negative_batches(tx); }), 1);
  // The shortfall of 4 is added to what was received: 20 + 4 = 24, which brings the balance from
  // -4 to 0. Batch 2 was never short and keeps its 10.
  EXPECT_EQ(num("select p_sqty from inventory where code = 1"), 24);
  EXPECT_EQ(num("select a_sqty from inventory where code = 1"), 0);
  EXPECT_EQ(num("select p_fqty from inventory where code = 1"), 5) << "free quantities untouched";
  EXPECT_EQ(num("select p_sqty from inventory where code = 2"), 10);
}

// Batch 1 is non-salable and its first line is a debit line, so that line takes status 7. Batch 2
// has the same status, but a sale line comes first. Batch 3 has a debit line first but the
// ordinary status 1, so there is nothing to copy.
TEST_F(ServiceToolsTest, DebitLinesTakeTheStatusOfANonSalableBatchOnlyAsItsFirstLine) {
  maker(1, "ACME");
  product(7, 1);
  lot(1, 7, 10, 0, /*status=*/7);
  line(1, 1, 1, 0, /*op=*/4);
  lot(2, 7, 10, 0, /*status=*/7);
  line(2, 2, 1, 0, /*op=*/1);
  line(3, 2, 1, 0, /*op=*/4);
  lot(3, 7, 10, 0, /*status=*/1);
  line(4, 3, 1, 0, /*op=*/4);
  // Puts every line on status 1, so the debit lines of batches 1 and 2 both differ from their
  // batch and only their position decides which one is found.
  exec("update bills set stk_status = 1");
  const auto found = in_tx([](auto& tx) { return check_debit_line_status(tx); });
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 1);
  EXPECT_EQ(in_tx([](auto& tx) { return copy_batch_status_to_debit_line(tx); }), 1);
  EXPECT_EQ(num("select stk_status from bills where code = 1"), 7);
  EXPECT_EQ(num("select stk_status from bills where code = 3"), 1) << "a later debit line is not looked at";
}

TEST_F(ServiceToolsTest, AManufacturersStockGoesOnlyWhenNoLineNamesIt) {
  maker(1, "ACME");
  maker(2, "BETA");
  product(7, 1);
  product(8, 2);
  lot(1, 7, 10, 0);
  line(1, 1, 1, 0);
  lot(2, 8, 10, 0);

  // Maker 1 has a line on its batch and must be kept; maker 2 has stock that no line names and may
  // go.
  const auto named = in_tx([](auto& tx) { return check_manufacturer_stock(tx, 1); });
  EXPECT_EQ(named.products, 1);
  EXPECT_EQ(named.batches, 1);
  EXPECT_EQ(named.lines, 1);
  try {
    // The tool returns nothing, while in_tx stores and hands back a result, hence the return 0.
    in_tx([](auto& tx) { delete_manufacturer_stock(tx, 1); return 0; });
    FAIL() << "deleted a maker whose stock lines name";
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, "THE STOCK OF THIS MANUFACTURER IS NAMED BY 1 BILL LINES. NOTHING WAS DELETED.");
  }
  // One row each is left of batch and maker, so the refusal did not come after part of the delete.
  EXPECT_EQ(num("select count(*) from inventory where mcode = 7"), 1);
  EXPECT_EQ(num("select count(*) from manufactures where man_code = 1"), 1);

  // With no line in the way the batches, the products and the maker itself go in one call.
  in_tx([](auto& tx) { delete_manufacturer_stock(tx, 2); return 0; });
  EXPECT_EQ(num("select count(*) from inventory where mcode = 8"), 0);
  EXPECT_EQ(num("select count(*) from medicines where manufacturer = 2"), 0);
  EXPECT_EQ(num("select count(*) from manufactures where man_code = 2"), 0);
}

TEST_F(ServiceToolsTest, ManufacturerDiscountAndPackingList) {
  maker(1, "ACME");
  maker(2, "BETA");
  product(7, 1, "10's");
  product(8, 1, "STRIP");
  lot(1, 7, 10, 0);
  lot(2, 8, 10, 0);
  // Blank text and text without a number count as 0, the percent sign and outer spaces are
  // ignored, and the comma in "1,250" groups thousands. The order matters: the last pair leaves
  // 7.250, the value the refused inputs below are checked against.
  for (const auto& [typed, stored] : {std::pair{"12.5%", "12.500"}, std::pair{"", "0.000"}, std::pair{"abc", "0.000"},
                                      std::pair{"1,250", "1250.000"}, std::pair{" 7.25 % ", "7.250"}}) {
    in_tx([&](auto& tx) { return apply_manufacturer_discount(tx, 1, typed); });
    // The distinct values are joined, so a single number here proves that the batches of both
    // products got the same discount.
    EXPECT_EQ(value<std::string>("select string_agg(distinct disc::text, ',') from inventory"), stored) << typed;
  }
  // A discount typed with a decimal comma was read as its first digit:
  // what starts as a number and is not one is refused, as is one beyond
  // the column, and nothing changes.
  for (const char* typed : {"1,5", "12.5abc", "10000", "1,2,3"}) {
    SCOPED_TRACE(typed);
    try {
      in_tx([&](auto& tx) { return apply_manufacturer_discount(tx, 1, typed); });
      // Records the failure without leaving the test, so the remaining inputs are still tried.
      ADD_FAILURE() << "applied";
    } catch (const core::Refused& r) {
      EXPECT_EQ(r.notice().text.toStdString(), kInvalidDiscountText);
    }
    EXPECT_EQ(value<std::string>("select string_agg(distinct disc::text, ',') from inventory"), "7.250");
  }
  // "5" is a valid discount, but maker 2 has no products or batches here, and that is refused as
  // well.
  EXPECT_THROW(in_tx([](auto& tx) { return apply_manufacturer_discount(tx, 2, "5"); }), core::Refused);

  // Takes away category 0, which the rebuild is expected to put back as UNDEFINED.
  exec("delete from prod_cat where prod_cat_code = 0");
  exec("insert into packing (code, packing) values (99, 'OLD')");
  // The list is made anew from the packings the products use: two of them, so OLD disappears. The
  // apostrophe of 10's is a backquote in the new list.
  EXPECT_EQ(in_tx([](auto& tx) { return rebuild_packing_list(tx); }), 2);
  EXPECT_EQ(value<std::string>("select string_agg(packing, '|' order by code) from packing"), "10`s|STRIP");
  EXPECT_EQ(value<std::string>("select prod_cat_name from prod_cat where prod_cat_code = 0"), "UNDEFINED");
}

TEST_F(ServiceToolsTest, RateReductionRepairsCarriedBatchesFromTheOldFile) {
  // A second data file stands for last year's, with a connection of its own, since one connection
  // cannot read two databases.
  test::DataFile old_file;
  auto old_conn = old_file.connect();
  {
    pqxx::work tx(*old_conn);
    // Against an mrp of 100 the sale rates give ratios of 0.83, 0.8299 and 0.90. The first is just
    // enough and the second just too low; the third is high enough but has a tax rate of 5 instead
    // of 4 and is left out too.
    tx.exec("insert into inventory (code, mcode, p_sqty, p_rate, s_rate1, mrp, tax_rate) values "
            "(1, 7, 10, 50, 83, 100, 4), (2, 7, 10, 50, 82.99, 100, 4), (3, 7, 10, 50, 90, 100, 5)");
    tx.commit();
  }
  maker(1, "ACME");
  product(7, 1);
  // old_vno ties each batch to its row in the old file: 11 to 1, 12 to 2, 13 to 3.
  exec("insert into inventory (code, mcode, p_sqty, p_rate, s_rate1, mrp, tax_rate, old_vno) values "
       "(11, 7, 10, 50, 80, 100, 5, 1), (12, 7, 10, 50, 80, 100, 5, 2), (13, 7, 10, 50, 80, 100, 5, 3)");
  // Two lines on batch 11, to show that the repair changes the first one alone.
  exec("insert into bills (code, invt_ref, sqty, rate, tax_rate, tax_type) values (1, 11, 2, 80, 5, 1), "
       "(2, 11, 1, 80, 5, 1)");
  std::vector<RateRepair> repairs;
  {
    // The check needs both files at once and neither transaction is committed, so what it returns
    // is just the list that the repair takes later.
    pqxx::read_transaction old_tx(*old_conn);
    pqxx::work tx(conn());
    repairs = check_rate_reduction(old_tx, tx);
  }
  ASSERT_EQ(repairs.size(), 1u) << "only a ratio of 0.83 or more is taken";
  EXPECT_EQ(repairs[0].code, 11);
  EXPECT_EQ(repairs[0].new_rate, "82.20");
  EXPECT_EQ(in_tx([&](auto& tx) { return repair_rate_reduction(tx, repairs); }), 1);
  EXPECT_EQ(value<std::string>("select s_rate1::text from inventory where code = 11"), "82.20");
  // The line's amounts follow the new rate: 2 x 82.20 = 164.40, and 5 percent of that is 8.22.
  EXPECT_EQ(value<std::string>("select rate || '/' || tax_col_on || '/' || vat4_amt from bills where code = 1"),
            "82.20/164.40/8.22");
  EXPECT_EQ(value<std::string>("select rate::text from bills where code = 2"), "80.00") << "only the first line";
}

TEST_F(ServiceToolsTest, UnpostedSaleItemsLeaveCarriedItemsAndPostedSales) {
  exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO', 24)");
  // Voucher 10 has two rows and no posting, so it is the one to go. Voucher 11 gets a posting
  // below, and voucher 12 has an old_vno, which marks it as carried over.
  exec("insert into outstandings (vno, sl_no, bill_no, party_act, v_type, ori_dr_amt) values "
       "(10, 1, '7', 501, 'SR', 100), (10, 2, '7', 501, 'RV', 0), (11, 1, '8', 501, 'SR', 50)");
  exec("insert into outstandings (vno, sl_no, bill_no, party_act, v_type, ori_dr_amt, old_vno) values "
       "(12, 1, '9', 501, 'SR', 70, 900)");
  exec("insert into daybok (vno, recact, payact, amount, v_type) values (11, 501, 2, 50, 'SR')");
  const auto found = in_tx([](auto& tx) { return check_unposted_sale_items(tx); });
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].vno, 10);
  EXPECT_EQ(found[0].rows, 2);
  EXPECT_EQ(num("select count(*) from outstandings"), 4) << "the check deletes nothing";
  // Counts vouchers, not rows: the 1 stands for voucher 10, whose two rows both go, leaving 2 of
  // the 4.
  EXPECT_EQ(in_tx([](auto& tx) { return delete_unposted_sale_items(tx); }), 1);
  EXPECT_EQ(value<std::string>("select string_agg(vno::text, ',' order by vno) from outstandings"), "11,12");
  EXPECT_EQ(unposted_items_deleted_text(1),
            "EXCESS OF  1 RECORDS  FOUND IN OUTSTANDINGS ( NOT IN DAYBOOK ) WERE DELETED. ");
}

TEST_F(ServiceToolsTest, AccountChecksListWhatIsMissing) {
  exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO', 24), (502, 'STRAY', 77)");
  // Postings older than the keys that guard them now.
  exec("alter table daybok disable trigger all");
  // "trigger all" above also stops the foreign key checks, so postings can name accounts that do
  // not exist. 901 is used twice but listed once, and account 1 is not reported.
  exec("insert into daybok (vno, recact, payact, amount, v_type) values (1, 901, 902, 5, 'JV'), (2, 901, 1, 5, 'JV')");
  exec("alter table daybok enable trigger all");
  EXPECT_EQ(in_tx([](auto& tx) { return check_posting_accounts(tx); }),
            (std::vector<QString>{"PAY_ACT FOUND IN DAYBOK ABSENT IN LEDGER : ACT CODE: 902",
                                  "REC_ACT FOUND IN DAYBOK ABSENT IN LEDGER : ACT CODE: 901"}));
  EXPECT_EQ(in_tx([](auto& tx) { return check_account_groups(tx); }),
            (std::vector<QString>{"TYPE FOUND IN ledger_acts ABSENT IN LEDGER GRPS : TYPE CODE: 77"}));

  // Neither voucher has a posting; they differ in the due date. 2007-03-31 is the last day that is
  // left out, so only voucher 20 is listed.
  exec("insert into outstandings (vno, sl_no, party_act, v_type, ori_dr_amt, due_dt) values "
       "(20, 1, 501, 'SR', 100, '2026-05-01'), (21, 1, 501, 'SR', 40, '2007-03-31')");
  const auto items = in_tx([](auto& tx) { return list_items_without_postings(tx); });
  ASSERT_EQ(items.size(), 1u) << "an item due on or before 31/03/2007 is never listed";
  EXPECT_EQ(items[0].party, "MEDICO");
  EXPECT_EQ(items[0].ori_dr, "100.00");
  // A side without an amount comes back as empty text, not as 0.00.
  EXPECT_EQ(items[0].ori_cr, "");

  // Added after the list above was read, because the posting for 20 gives item 20 its match.
  // Voucher 30 has no item and is the one sale reported.
  exec("insert into daybok (vno, recact, payact, amount, v_type, c_act, bill_no) values "
       "(30, 501, 2, 10, 'SR', 501, '77'), (20, 501, 2, 100, 'SR', 501, '78')");
  const auto sales = in_tx([](auto& tx) { return list_sales_without_items(tx); });
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(sales[0].customer, "MEDICO");
  EXPECT_EQ(sales[0].bill_no, "77");

  // Both numbers are used twice. The pair PR and DN on 40 is allowed, the pair SR and RV on 41 is
  // not.
  exec("insert into daybok (vno, recact, payact, amount, v_type) values (40, 501, 2, 1, 'PR'), (40, 501, 2, 1, 'DN'), "
       "(41, 501, 2, 1, 'SR'), (41, 501, 2, 1, 'RV')");
  const auto dups = in_tx([](auto& tx) { return check_duplicate_vno(tx); });
  ASSERT_EQ(dups.size(), 1u) << "a purchase and a debit note may share a number";
  EXPECT_EQ(dups[0].vno, 41);

  exec("update bills set un_acc = 0");
  exec("insert into bills (code, mcode, invt_ref, inv_no_cash, vno, sqty, rate, tax_rate, vat4_amt) values "
       "(1, 1, 0, 5, 50, 1, 100, 5, 45), (2, 1, 0, 6, 51, 1, 100, 5, 45)");
  // Bill 5 is posted with exactly its VAT of 45; bill 6 is posted with 44.99. A difference of 0.01
  // is enough to be listed.
  exec("insert into daybok (vno, recact, payact, amount, v_type) values (50, 1, 12, 45, 'SR'), (51, 1, 12, 44.99, 'SR')");
  const auto cash = in_tx([](auto& tx) { return check_cash_bill_vat(tx); });
  ASSERT_EQ(cash.size(), 1u);
  EXPECT_EQ(cash[0].bill_no, 6);
}

TEST_F(ServiceToolsTest, AccountRepairs) {
  // Both accounts have an opening balance, but only type 29 counts as income or expense here, so
  // MEDICO keeps its 10 and RENT goes to 0.
  exec("insert into ledger_acts (code, name, type, opbal) values (501, 'MEDICO', 24, 10), (502, 'RENT', 29, 300)");
  EXPECT_EQ(in_tx([](auto& tx) { return check_income_expense_opening(tx); }).size(), 1u);
  EXPECT_EQ(in_tx([](auto& tx) { return zero_income_expense_opening(tx); }), 1);
  EXPECT_EQ(value<std::string>("select string_agg(opbal::text, ',' order by code) from ledger_acts where code > 500"),
            "10.00,0.00");

  // A receipt line of voucher 60 settles bill 10; its settling row lost the link.
  exec("insert into outstandings (vno, sl_no, party_act, v_type, ori_dr_amt) values (10, 1, 501, 'SR', 100)");
  exec("insert into outstandings (vno, sl_no, party_act, v_type, ori_cr_amt, adj_no) values (60, 1, 501, 'RV', 40, 0)");
  // The posting still names the bill in adj1, while the settling row has adj_no 0. The repair
  // finds the row by voucher 60 and copies the 10 back.
  exec("insert into daybok (vno, sl_no, recact, payact, amount, v_type, adj1) values (60, 1, 1, 501, 40, 'RV', 10)");
  EXPECT_EQ(in_tx([](auto& tx) { return check_receipt_links(tx); }).size(), 1u);
  EXPECT_EQ(in_tx([](auto& tx) { return relink_receipt_items(tx); }), 1);
  EXPECT_EQ(num("select adj_no from outstandings where vno = 60"), 10);
  // The relinking must leave no index of this name on the table.
  EXPECT_EQ(num("select count(*) from pg_indexes where tablename = 'outstandings' and indexname = 'aaa'"), 0);

  // Codes from the largest plus one, at least 101, never a code in use.
  exec("delete from outstandings");
  exec("delete from daybok");
  exec("delete from ledger_acts where code > 100");
  exec("insert into ledger_acts (code, name, type) values (0, 'ZETA', 24)");
  // The check already tells the code the repair will give. The accounts above 100 are gone, so the
  // floor of 101 applies.
  EXPECT_EQ(in_tx([](auto& tx) { return check_uncoded_accounts(tx); })[0].new_code, 101);
  EXPECT_EQ(in_tx([](auto& tx) { return number_uncoded_accounts(tx); }), 1);
  // The largest code is now 150, so ALPHA gets 151; the free numbers between 101 and 150 are not
  // filled.
  exec("insert into ledger_acts (code, name, type) values (0, 'ALPHA', 24), (150, 'BETA', 24)");
  in_tx([](auto& tx) { return number_uncoded_accounts(tx); });
  EXPECT_EQ(num("select code from ledger_acts where name = 'ZETA'"), 101);
  EXPECT_EQ(num("select code from ledger_acts where name = 'ALPHA'"), 151);

  // The tool refuses when its accounts are there, so the six codes 28 to 33 are cleared first.
  exec("delete from ledger_acts where code between 28 and 33");
  EXPECT_EQ(in_tx([](auto& tx) { return add_agent_accounts(tx); }), 6);
  EXPECT_EQ(value<std::string>("select name || '/' || type from ledger_acts where code = 29"), "C.S. SALES 12.5%/22");
  // "is distinct from" treats a null as a difference, where a plain comparison would skip the row,
  // so an account without an opening date is counted too.
  EXPECT_EQ(num("select count(*) from ledger_acts where code between 28 and 33 and "
                "op_dt is distinct from (select dt1 from super)"),
            0);
  // The six accounts from the first call are in place now, so the second call has to refuse.
  try {
    in_tx([](auto& tx) { return add_agent_accounts(tx); });
    FAIL() << "added the agent accounts twice";
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, "CAN NOT PROCEED.");
  }
}

TEST_F(ServiceToolsTest, TheFreeStatementRunsInItsOwnTransactionAndItsErrorComesBack) {
  exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO', 24)");
  // The result is the number of rows the statement changed.
  EXPECT_EQ(in_tx([](auto& tx) { return execute_statement(tx, "update ledger_acts set opbal = 5 where code = 501"); }), 1);
  EXPECT_EQ(value<std::string>("select opbal::text from ledger_acts where code = 501"), "5.00");
  try {
    // The server's error passes through as a pqxx::sql_error with its own text, not turned into a
    // Refused.
    in_tx([](auto& tx) { return execute_statement(tx, "update no_such_table set x = 1"); });
    FAIL();
  } catch (const pqxx::sql_error& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos);
  }
}

// A clerk of the file: every tool is refused by the server's word, before
// anything is read or written.
class ServiceToolsClerkTest : public ServiceToolsTest {
 protected:
  // Declared before the connection that is made from it. Members are destroyed in reverse order,
  // so the clerk's connection closes first.
  pelm::test::SecondUser clerk_user_{conn(), file};
  std::unique_ptr<pqxx::connection> clerk_ = clerk_user_.connect();
};

TEST_F(ServiceToolsClerkTest, EveryToolRefusesAClerk) {
  // Gives the repairs something to change: an account without a code and an opening balance of
  // 300. Without such rows, the unchanged values checked at the end would prove nothing.
  exec("insert into ledger_acts (code, name, type, opbal) values (0, 'NOCODE', 24, 0), (502, 'RENT', 29, 300)");
  using Op = std::function<void(pqxx::work&)>;
  // Each tool is wrapped to one signature and its result dropped. A tool added to the program
  // needs an entry here to be covered. The rate repair gets an empty list and must refuse all the
  // same, before it notices that there is nothing to do.
  const std::vector<std::pair<const char*, Op>> tools{
      {"stock variations", [](auto& tx) { check_stock_variations(tx); }},
      {"stock repair", [](auto& tx) { repair_stock_variations(tx); }},
      {"line batches", [](auto& tx) { check_line_batches(tx); }},
      {"count lines", [](auto& tx) { count_lines(tx); }},
      {"touch lines", [](auto& tx) { touch_all_lines(tx); }},
      {"negative check", [](auto& tx) { check_negative_batches(tx); }},
      {"negative repair", [](auto& tx) { raise_negative_batches(tx); }},
      {"status check", [](auto& tx) { check_debit_line_status(tx); }},
      {"status repair", [](auto& tx) { copy_batch_status_to_debit_line(tx); }},
      {"maker stock", [](auto& tx) { check_manufacturer_stock(tx, 1); }},
      {"maker delete", [](auto& tx) { delete_manufacturer_stock(tx, 1); }},
      {"maker batches", [](auto& tx) { check_manufacturer_batches(tx, 1); }},
      {"maker discount", [](auto& tx) { apply_manufacturer_discount(tx, 1, "5"); }},
      {"packings", [](auto& tx) { check_packings(tx); }},
      {"packing list", [](auto& tx) { rebuild_packing_list(tx); }},
      {"rate reduction", [](auto& tx) { repair_rate_reduction(tx, {}); }},
      {"unposted check", [](auto& tx) { check_unposted_sale_items(tx); }},
      {"unposted delete", [](auto& tx) { delete_unposted_sale_items(tx); }},
      {"posting accounts", [](auto& tx) { check_posting_accounts(tx); }},
      {"account groups", [](auto& tx) { check_account_groups(tx); }},
      {"items without postings", [](auto& tx) { list_items_without_postings(tx); }},
      {"sales without items", [](auto& tx) { list_sales_without_items(tx); }},
      {"opening check", [](auto& tx) { check_income_expense_opening(tx); }},
      {"opening zero", [](auto& tx) { zero_income_expense_opening(tx); }},
      {"duplicate vno", [](auto& tx) { check_duplicate_vno(tx); }},
      {"receipt check", [](auto& tx) { check_receipt_links(tx); }},
      {"receipt relink", [](auto& tx) { relink_receipt_items(tx); }},
      {"agent check", [](auto& tx) { check_agent_accounts(tx); }},
      {"agent add", [](auto& tx) { add_agent_accounts(tx); }},
      {"uncoded check", [](auto& tx) { check_uncoded_accounts(tx); }},
      {"uncoded number", [](auto& tx) { number_uncoded_accounts(tx); }},
      {"execute", [](auto& tx) { execute_statement(tx, "update ledger_acts set opbal = 1"); }},
      {"cash vat", [](auto& tx) { check_cash_bill_vat(tx); }},
  };
  for (const auto& [name, op] : tools) {
    // Each tool gets a fresh transaction that is never committed, so one tool's refusal cannot
    // disturb the next.
    pqxx::work tx(*clerk_);
    // Only core::Refused is caught. An error raised by the server itself would escape and fail the
    // test, so the tool has to refuse before it runs into one.
    try {
      op(tx);
      ADD_FAILURE() << name << " ran for a clerk";
    } catch (const core::Refused& r) {
      EXPECT_EQ(r.notice().title, "Pelm : PERMISSION DENIED.") << name;
    }
  }
  // Walks the transfers by number, which counts on the values running from 0 without gaps and on
  // ProductSheet being the last. One added after it would not be tried.
  for (int t = 0; t <= static_cast<int>(Transfer::ProductSheet); ++t) {
    pqxx::work tx(*clerk_);
    EXPECT_THROW(run_transfer(tx, static_cast<Transfer>(t), {}), core::Refused) << transfer_key(static_cast<Transfer>(t));
  }
  // Read through the owner's connection: the clerk's repairs and the free statement, which would
  // have set 1, changed nothing.
  EXPECT_EQ(value<std::string>("select opbal::text from ledger_acts where code = 502"), "300.00");
  EXPECT_EQ(num("select count(*) from ledger_acts where code = 0"), 1);
  // A refused call leaves no row in service_runs either.
  EXPECT_EQ(num("select count(*) from service_runs"), 0);
}

}  // namespace
}  // namespace pelm::maintenance
