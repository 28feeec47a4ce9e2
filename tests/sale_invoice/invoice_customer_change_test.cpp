// A saved credit bill reopened and saved for another customer, on the real
// server, for each kind of sale invoice: a receipt of the old customer that
// settled it refuses the save, naming the receipt, and nothing is written;
// once the receipt's line is deleted the save goes through, the credit note
// the bill took up goes back to the old customer and the new customer's
// own may be taken instead.
#include <gtest/gtest.h>

#include "posting/ledger_identity.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"
#include "vouchers/voucher_editing.h"
#include "vouchers/voucher_posting.h"

namespace pelm::sale::test {
namespace {

constexpr int kOtherCustomer = 347;

class InvoiceCustomerChangeTest : public SaleFixture {
 protected:
  InvoiceCustomerChangeTest() {
    exec_params("insert into ledger_acts (code, name, type, city, credit_lmt_days) values ($1, 'Hill Pharmacy', 91, 5, 30)",
                kOtherCustomer);
    lot(1, 7, "OWN5", "2027-06-30", 1000, 0, "10.00", "5", "14");
    lot(2, 7, "CA5", "2027-06-30", 1000, 0, "10.00", "5", "14", 13);
  }

  SaleBill head(int customer) {
    SaleBill b;
    b.customer = customer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    return b;
  }
  // An open credit note of `customer` for `amount`, as a credit note's save leaves it.
  void credit_note(int vno, const char* number, int customer, const char* amount, int ca_sale) {
    exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type, ca_sale) "
                "values ($1, 0, $2, '2026-05-01', '2026-05-01', $3::numeric, $4, 'CN', $5)",
                vno, std::string(number), std::string(amount), customer, ca_sale);
  }
  std::vector<OpenCredit> open_credits(int customer, int ca_sale) {
    pqxx::read_transaction tx(conn());
    return posting::open_credits(tx, {customer, kBillDate, ca_sale});
  }
  // The customer's open credits as the grid lists them, with `vno`'s marked.
  std::vector<OpenCredit> marked(int customer, int ca_sale, int vno) {
    auto credits = open_credits(customer, ca_sale);
    for (auto& c : credits) c.adjust = c.vno == vno;
    return credits;
  }
  bool listed(int customer, int ca_sale, int vno) {
    for (const auto& c : open_credits(customer, ca_sale))
      if (c.vno == vno) return true;
    return false;
  }
  // What the bills, the day book and the open items hold.
  std::string books() {
    return value<std::string>(
        "select (select string_agg(code || ':' || cuscode || ':' || unsaved || ':' || modify, ' ' order by code) "
        "from bills) || ' | ' || (select string_agg(code || ':' || recact || '>' || payact || '=' || amount, ' ' "
        "order by code) from daybok) || ' | ' || (select string_agg(code || ':' || party_act || ':' || adj_no || ':' "
        "|| dr_amt || '/' || cr_amt, ' ' order by code) from outstandings)");
  }
  std::string open_of(int vno) {
    return value_of<std::string>("select party_act || ' ' || dr_amt from outstandings where vno = $1 and adj_no = 0",
                                 vno);
  }
};

struct KindCase {
  InvoiceKind kind;
  NewLine line;
  const char* billed;  // the bill's value
};

// A credit bill of 1050.00 for customer 345, with 345's credit note of 30
// taken up and 345's receipt of 100 settling it, reopened and saved for
// customer 347, left 347's open item at 920.00 settled by 345's documents.
TEST_F(InvoiceCustomerChangeTest, AReceiptOfTheOldCustomerKeepsHimAndHisCreditNoteGoesBackToHim) {
  const std::vector<KindCase> cases = {
      {InvoiceKind::Vat, line(1, 100, "10.00", "5"), "1050.00"},
      {InvoiceKind::CentralSalesTax, line(1, 100, "10.00", "2", 0, "0", "0", kCstTaxType), "1020.00"},
      {InvoiceKind::Agent, line(2, 100, "10.00", "5"), "1050.00"},
  };
  int instance = 0;
  for (const auto& c : cases) {
    const KindConfig& kind = kind_config(c.kind);
    SCOPED_TRACE(kind.window.toStdString());
    const LineOwner owner{4, ++instance};
    credit_note(900 + instance, "CN-OLD", kCustomer, "30", kind.ca_sale);
    credit_note(910 + instance, "CN-NEW", kOtherCustomer, "40", kind.ca_sale);

    ASSERT_TRUE(add_invoice_line(conn(), kind, owner, c.line).outcome.ok);
    SaleBill first = head(kCustomer);
    first.credits = marked(kCustomer, kind.ca_sale, 900 + instance);
    const SavedBill s = save_sale_invoice(conn(), kind, owner, first);
    ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString() << s.outcome.notice->details.toStdString();
    ASSERT_EQ(s.totals.inv_value.to_string(2), c.billed);

    vouchers::VoucherLine receipt;
    receipt.kind = vouchers::VoucherKind::Receipt;
    receipt.vdate = QDate(2026, 5, 12);
    receipt.party = kCustomer;
    receipt.counter = 1;
    receipt.ref = vouchers::RefKind::AgainstRef;
    receipt.bill_code = value_of<long>("select code from outstandings where vno = $1 and adj_no = 0", s.vno);
    receipt.reference = QString::number(s.bill_no);
    receipt.amount = Money::from_rupees(100);
    const auto added = vouchers::add_line(conn(), receipt);
    ASSERT_TRUE(std::holds_alternative<vouchers::AddedLine>(added));
    const int receipt_no = std::get<vouchers::AddedLine>(added).vno;
    const Money open = *Money::parse(c.billed) - Money::from_rupees(130);
    ASSERT_EQ(open_of(s.vno), std::to_string(kCustomer) + " " + open.to_string(2));

    // Reopened; choosing 347 empties the credits grid.
    const ReopenedBill r = reopen_sale_invoice(conn(), kind, owner, s.vno);
    ASSERT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
    ASSERT_EQ(r.credits.size(), 2u);
    SaleBill again = head(kOtherCustomer);
    again.saved_vno = s.vno;
    again.saved_bill_no = s.bill_no;
    const std::string before = books();
    const SavedBill refused = save_sale_invoice(conn(), kind, owner, again);
    ASSERT_FALSE(refused.outcome.ok);
    EXPECT_EQ(refused.outcome.notice->text.toStdString(),
              "CUSTOMER CAN NOT BE CHANGED. THIS BILL IS SETTLED BY RECEIPT NO. " + std::to_string(receipt_no) +
                  ". SELECT THE OLD CUSTOMER AGAIN, OR DELETE THE SETTLEMENT FIRST.");
    EXPECT_EQ(refused.outcome.notice->focus, "combo_accounts");
    EXPECT_EQ(books(), before) << "nothing written; the lines stay the window's";

    // The receipt's line deleted, 347 takes the bill and his own credit note.
    ASSERT_TRUE(std::holds_alternative<vouchers::DeletedLine>(
        vouchers::delete_line(conn(), vouchers::VoucherKind::Receipt, receipt_no, 1)));
    again.credits = marked(kOtherCustomer, kind.ca_sale, 910 + instance);
    const SavedBill moved = save_sale_invoice(conn(), kind, owner, again);
    ASSERT_TRUE(moved.outcome.ok) << moved.outcome.notice->text.toStdString()
                                  << moved.outcome.notice->details.toStdString();
    EXPECT_EQ(moved.vno, s.vno);
    const Money owed = *Money::parse(c.billed) - Money::from_rupees(40);
    EXPECT_EQ(open_of(s.vno), std::to_string(kOtherCustomer) + " " + owed.to_string(2));
    EXPECT_EQ(value_of<long>("select count(*) from outstandings where adj_no = $1 and party_act <> $2", s.vno,
                             kOtherCustomer),
              0)
        << "no document of 345 settles 347's bill";
    EXPECT_EQ(value_of<std::string>("select adj_no || ' ' || cr_amt from outstandings where vno = $1", 900 + instance),
              "0 30.00")
        << "345's credit note is open again";
    EXPECT_TRUE(listed(kCustomer, kind.ca_sale, 900 + instance));
    EXPECT_EQ(value_of<long>("select adj_no from outstandings where vno = $1", 910 + instance), s.vno);
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and cuscode = $2 and unsaved = 0", s.vno,
                             kOtherCustomer),
              1);
    for (const auto& f : pelm::test::ledger_identity_faults(conn())) ADD_FAILURE() << f;
  }
}

// A credit note set against the bill before its row carried the mark of a
// bill's own SAVE is not guessed at: it might as well be a voucher's
// settlement, and giving a voucher's row back as an open credit would
// corrupt the old customer's items. The change is refused, naming it, and
// nothing is written.
TEST_F(InvoiceCustomerChangeTest, ACreditTakenBeforeTheMarkWasKeptIsNamedAndKeepsTheCustomer) {
  const KindConfig& kind = kind_config(InvoiceKind::Vat);
  const LineOwner owner{4, 1};
  credit_note(901, "CN-OLD", kCustomer, "30", kind.ca_sale);
  ASSERT_TRUE(add_invoice_line(conn(), kind, owner, line(1, 100, "10.00", "5")).outcome.ok);
  SaleBill first = head(kCustomer);
  first.credits = marked(kCustomer, kind.ca_sale, 901);
  const SavedBill s = save_sale_invoice(conn(), kind, owner, first);
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString();
  exec_params("update outstandings set credit_taken = 0 where vno = 901");  // as an older file holds it

  ASSERT_TRUE(reopen_sale_invoice(conn(), kind, owner, s.vno).outcome.ok);
  SaleBill again = head(kOtherCustomer);
  again.saved_vno = s.vno;
  again.saved_bill_no = s.bill_no;
  const std::string before = books();
  const SavedBill refused = save_sale_invoice(conn(), kind, owner, again);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text.toStdString(),
            "CUSTOMER CAN NOT BE CHANGED. THIS BILL IS SETTLED BY CREDIT NOTE NO. 901. SELECT THE OLD CUSTOMER AGAIN, "
            "OR DELETE THE SETTLEMENT FIRST.");
  EXPECT_EQ(books(), before);
}

}  // namespace
}  // namespace pelm::sale::test
