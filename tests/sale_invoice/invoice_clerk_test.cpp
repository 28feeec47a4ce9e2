// Saved sale bills in the hands of a clerk, on the real server, for each
// kind of invoice window: a bill opens for any user of the VAT and
// central-sales-tax windows (the agent window's for the holder of its
// modification right), is changed and saved by him; its saved lines and the
// whole bill go only with the modification right; a bill of a locked month
// opens for viewing and goes back unchanged, and what the lock refuses him
// is told as it is told the administrator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/db_error.h"
#include "posting/books_whole.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"
#include "support/second_user.h"

namespace pelm::sale::test {
namespace {

constexpr const char* kMonthLocked = "MONTH LOCKED. DATA CAN NOT BE CHANGED.";

struct ClerkKind {
  const char* what;
  InvoiceKind kind;
  std::vector<std::string> window;  // the window's item and the menus above it
  std::vector<std::string> modify;  // the modification right and its menu
  int lot;
  const char* tax;
  int tax_type;
};

const ClerkKind kVat{"Sale Invoice", InvoiceKind::Vat, {"mmpur", "stkoutmm", "mnu_sale"},
                     {"mnu_sec_op", "mnu_sale_mod"}, 1, "5", 1};
const ClerkKind kCst{"Sale Invoice CST", InvoiceKind::CentralSalesTax, {"mmpur", "stkoutmm", "mnu_cst"},
                     {"mnu_sec_op", "mnu_sale_mod"}, 1, "2", kCstTaxType};
const ClerkKind kAgent{"Sale Bill (agent)", InvoiceKind::Agent, {"mnu_ca", "mnu_stkout", "mnu_CA_bill"},
                       {"mnu_sec_op", "mnu_CA_sale_mod"}, 3, "5", 1};

class InvoiceClerkTest : public SaleFixture {
 protected:
  InvoiceClerkTest() : clerk_user(conn(), file) {
    lot(1, 7, "OWN5", "2027-06-30", 1000, 0, "10.00", "5", "14");
    lot(3, 7, "CA5", "2027-06-30", 1000, 0, "10.00", "5", "14", 13);
    clerk = clerk_user.connect();
  }
  ~InvoiceClerkTest() override {
    clerk.reset();
    pelm::test::expect_books_whole(conn());
  }

  void allow(const std::vector<std::string>& items) {
    for (const std::string& item : items) clerk_user.allow({item});
  }
  LineOwner owner() const { return {clerk_user.id(), 1}; }
  NewLine kind_line(const ClerkKind& k, long sqty, int vno = 0) {
    NewLine l = line(k.lot, sqty, "10.00", k.tax, 0, "0", "0", k.tax_type);
    l.vno = vno;
    return l;
  }
  SaleBill head(QDate date = kBillDate) {
    SaleBill b;
    b.customer = kCustomer;
    b.invoice_date = date;
    b.due_date = date.addDays(30);
    return b;
  }
  // A credit bill of two lines, saved by the administrator.
  SavedBill saved_bill(const ClerkKind& k) {
    const KindConfig& config = kind_config(k.kind);
    for (long qty : {10, 20}) {
      const AddResult r = add_invoice_line(conn(), config, {4, 5}, kind_line(k, qty));
      EXPECT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
    }
    SavedBill s = save_sale_invoice(conn(), config, {4, 5}, head());
    EXPECT_TRUE(s.outcome.ok) << s.outcome.notice->details.toStdString();
    return s;
  }
  SaleBill reopened_head(const SavedBill& s, QDate date = kBillDate) {
    SaleBill b = head(date);
    b.saved_vno = s.vno;
    b.saved_bill_no = s.bill_no;
    return b;
  }
  long held_lines(int vno) {
    return value_of<long>("select count(*) from bills where vno = $1 and modify = $2 and unsaved <> 0", vno,
                          clerk_user.id());
  }
  long saved_lines(int vno) {
    return value_of<long>("select count(*) from bills where vno = $1 and modify = 0 and unsaved = 0", vno);
  }

  pelm::test::SecondUser clerk_user;
  std::unique_ptr<pqxx::connection> clerk;
};

std::string text(const core::Outcome& o) { return o.ok ? "done" : o.notice->text.toStdString(); }

TEST_F(InvoiceClerkTest, AnyUserOfTheWindowReopensAndSavesABillItsSavedLinesAndTheBillGoWithTheModificationRight) {
  for (const ClerkKind* k : {&kVat, &kCst}) {
    SCOPED_TRACE(k->what);
    const KindConfig& config = kind_config(k->kind);
    clerk_user.forbid_all();
    allow(k->window);
    const SavedBill s = saved_bill(*k);
    const ReopenedBill r = reopen_sale_invoice(*clerk, config, owner(), s.vno);
    ASSERT_TRUE(r.outcome.ok) << text(r.outcome) << r.outcome.notice->details.toStdString();
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_FALSE(r.month_locked);
    const AddResult added = add_invoice_line(*clerk, config, owner(), kind_line(*k, 5, s.vno));
    ASSERT_TRUE(added.outcome.ok) << text(added.outcome);
    EXPECT_EQ(text(delete_invoice_line(*clerk, r.lines[0].code, owner(), s.vno)), "DELETION DENIED");
    EXPECT_EQ(text(delete_invoice_line(*clerk, added.code, owner(), s.vno)), "done")
        << "a line added since the bill was reopened goes without the right";
    EXPECT_EQ(text(delete_sale_invoice(*clerk, config, owner(), s.vno)), db::kNotAllowedText);
    const SavedBill again = save_sale_invoice(*clerk, config, owner(), reopened_head(s, kBillDate.addDays(1)));
    ASSERT_TRUE(again.outcome.ok) << text(again.outcome) << again.outcome.notice->details.toStdString();
    EXPECT_EQ(again.bill_no, s.bill_no);
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and unsaved = 0 and modify = 0 and "
                             "inv_date = $2::date",
                             s.vno, iso(kBillDate.addDays(1))),
              2);
    // Opened and closed unchanged: given back as saved.
    ASSERT_TRUE(reopen_sale_invoice(*clerk, config, owner(), s.vno).outcome.ok);
    EXPECT_EQ(release_bill_lines(*clerk, config, owner(), s.vno), 2);
    EXPECT_EQ(saved_lines(s.vno), 2);
    // The whole bill goes with the modification right.
    allow(k->modify);
    ASSERT_TRUE(reopen_sale_invoice(*clerk, config, owner(), s.vno).outcome.ok);
    EXPECT_EQ(text(delete_sale_invoice(*clerk, config, owner(), s.vno)), "done");
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), 0);
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", s.vno), 0);
  }
}

TEST_F(InvoiceClerkTest, TheAgentWindowOpensSavedBillsOnlyWithItsModificationRight) {
  const KindConfig& config = kind_config(InvoiceKind::Agent);
  allow(kAgent.window);
  const SavedBill s = saved_bill(kAgent);
  const ReopenedBill refused = reopen_sale_invoice(*clerk, config, owner(), s.vno);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text.toStdString(), db::kNotAllowedText);
  EXPECT_EQ(saved_lines(s.vno), 2);
  allow(kAgent.modify);
  ASSERT_TRUE(reopen_sale_invoice(*clerk, config, owner(), s.vno).outcome.ok);
  const SavedBill again = save_sale_invoice(*clerk, config, owner(), reopened_head(s));
  ASSERT_TRUE(again.outcome.ok) << text(again.outcome) << again.outcome.notice->details.toStdString();
  EXPECT_EQ(saved_lines(s.vno), 2);
}

TEST_F(InvoiceClerkTest, ABillOfALockedMonthOpensForViewingAndTheLockIsToldAsToTheAdministrator) {
  for (const ClerkKind* k : {&kVat, &kCst, &kAgent}) {
    SCOPED_TRACE(k->what);
    const KindConfig& config = kind_config(k->kind);
    clerk_user.forbid_all();
    allow(k->window);
    allow(k->modify);
    exec("delete from datalock");
    const SavedBill s = saved_bill(*k);
    exec("insert into datalock (month) values (5)");
    const ReopenedBill r = reopen_sale_invoice(*clerk, config, owner(), s.vno);
    ASSERT_TRUE(r.outcome.ok) << text(r.outcome) << r.outcome.notice->details.toStdString();
    EXPECT_TRUE(r.month_locked);
    EXPECT_EQ(held_lines(s.vno), 2);
    EXPECT_EQ(text(delete_invoice_line(*clerk, r.lines[0].code, owner(), s.vno)), kMonthLocked);
    EXPECT_EQ(text(delete_sale_invoice(*clerk, config, owner(), s.vno)), kMonthLocked);
    // SAVE writes it back as it was saved.
    const SavedBill back = save_sale_invoice(*clerk, config, owner(), reopened_head(s));
    ASSERT_TRUE(back.outcome.ok) << text(back.outcome) << back.outcome.notice->details.toStdString();
    EXPECT_EQ(saved_lines(s.vno), 2);
    // Viewed and closed: given back.
    ASSERT_TRUE(reopen_sale_invoice(*clerk, config, owner(), s.vno).outcome.ok);
    EXPECT_EQ(release_bill_lines(*clerk, config, owner(), s.vno), 2);
    EXPECT_EQ(saved_lines(s.vno), 2);
    // An open month's bill is not moved into the locked month.
    exec("delete from datalock; insert into datalock (month) values (6)");
    ASSERT_TRUE(reopen_sale_invoice(*clerk, config, owner(), s.vno).outcome.ok);
    const SavedBill moved = save_sale_invoice(*clerk, config, owner(), reopened_head(s, QDate(2026, 6, 1)));
    ASSERT_FALSE(moved.outcome.ok);
    EXPECT_EQ(text(moved.outcome), kMonthLocked);
    EXPECT_EQ(release_bill_lines(*clerk, config, owner(), s.vno), 2);
  }
  exec("delete from datalock");
}

// The bill a clerk held when his right to the window was withdrawn comes
// back at his next log-on; closing the window gives it back, the server
// letting the holder of a document's rows give them back without a right
// of its window.
TEST_F(InvoiceClerkTest, ABillHeldWhenTheRightWasWithdrawnIsGivenBack) {
  const KindConfig& config = kind_config(InvoiceKind::Vat);
  allow(kVat.window);
  const SavedBill s = saved_bill(kVat);
  ASSERT_TRUE(reopen_sale_invoice(*clerk, config, owner(), s.vno).outcome.ok);
  clerk_user.forbid_all();
  clerk = clerk_user.connect();
  const auto parts = recovered_saved_parts(*clerk, config, owner());
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(release_bill_lines(*clerk, config, owner(), s.vno), 2);
  EXPECT_EQ(saved_lines(s.vno), 2);
  // Only the rows he holds: a bill nobody holds is not his to take.
  EXPECT_FALSE(reopen_sale_invoice(*clerk, config, owner(), s.vno).outcome.ok);
}

}  // namespace
}  // namespace pelm::sale::test
