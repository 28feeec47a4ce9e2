// The sample firm of a first run bills at once: every list the invoice and
// purchase windows need at their opening is filled, and a first invoice
// and a first purchase go through the operations the windows call, with
// the printed invoice naming the file's VAT rates.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/startup/sample_data.h"
#include "platform/report/pdf_output.h"
#include "purchase/purchase_lists.h"
#include "purchase/purchase_saving.h"
#include "stock_out/customers.h"
#include "sale_invoice/invoice_print.h"
#include "sale_invoice/invoice_saving.h"
#include "stock_out/products.h"
#include "support/test_server.h"

namespace pelm::sale::test {
namespace {

// Each test starts from the sample data the fixture's constructor writes and reads it back through
// the list and search functions, so the customer, the freight account, the products, lots and
// supplier come from the lists and not from fixed codes. The long test runs in a fixed order:
// lines are added under one owner, the bill's save picks them up, the print is made from the saved
// number, and a purchase follows. This one date is the bill date, the date of the lot searches and
// the purchase's dates, and it lies inside the period handed to the purchase's save.
const QDate kFirstBill(2026, 5, 11);

// GoogleTest makes a new fixture object for each test, so the data is filled in again each time.
// The exact counts below need that: one test expects 3 customers, while another adds two and
// expects 5 names.
class SampleFileTest : public pelm::test::DataFileTest {
 protected:
  // The sample firm as the first run makes it, as SYSTEM.
  SampleFileTest() { core::fill_sample_data(system()); }

  // The first salable lot of the product whose name begins with `typed`,
  // as the product and batch pick-lists of the invoice find it.
  Lot lot_of(const QString& typed, int& mcode) {
    // The transaction ends with this function, which leaves conn() free for the next one: libpqxx
    // allows a single open transaction on a connection.
    pqxx::read_transaction tx(conn());
    const auto products = search_products(tx, typed, kFirstBill, 0);
    EXPECT_FALSE(products.empty()) << typed.toStdString();
    // EXPECT records a failure and goes on, so this return keeps front() off an empty list. ASSERT
    // can't be used here, as it needs a function returning void.
    if (products.empty()) return {};
    mcode = products.front().mcode;
    const auto lots = salable_lots(tx, mcode, kFirstBill, false);
    EXPECT_FALSE(lots.empty()) << typed.toStdString();
    return lots.empty() ? Lot{} : lots.front();
  }
};

// The counts are exact where the sample data is fixed and lower bounds where a list may hold more.
// The tax rates are compared as text, which is why 14.000 stands before 5.000.
TEST_F(SampleFileTest, EveryListTheDocumentWindowsOpenWithIsFilled) {
  pqxx::read_transaction tx(conn());
  EXPECT_EQ(customer_list(tx).size(), 3u);
  EXPECT_GE(other_account_list(tx).size(), 2u);
  EXPECT_EQ(small_list(tx, SmallList::Manufacturers).size(), 3u);
  for (SmallList l : {SmallList::Reps, SmallList::Salesmen, SmallList::DeliveryBoys})
    EXPECT_GE(small_list(tx, l).size(), 2u);  // with the "UNDEFINED" row 0
  EXPECT_EQ(purchase::supplier_list(tx).size(), 2u);
  EXPECT_GE(purchase::head_account_list(tx).size(), 2u);
  EXPECT_EQ(purchase::manufacturer_list(tx).size(), 3u);
  EXPECT_EQ(purchase::rack_list(tx).size(), 3u);
  EXPECT_EQ(tx.exec1("select count(*) from packing")[0].as<int>(), 4);
  EXPECT_EQ(tx.exec1("select count(*) from prod_cat")[0].as<int>(), 3);
  // One opening lot a product, counted by the file's lot counter.
  EXPECT_EQ(tx.exec1("select count(*) from inventory where op = 1 and a_sqty > 0")[0].as<int>(), 6);
  // Equality with the highest code means the counter holds the last lot code given, not the next
  // one to give.
  EXPECT_EQ(tx.exec1("select inv_code from sequences")[0].as<int>(),
            tx.exec1("select max(code) from inventory")[0].as<int>());
  // The lots carry the rates of the file's regime (5 % and 14 % here) and none else.
  EXPECT_EQ(tx.exec1("select string_agg(distinct tax_rate::text, ' ' order by tax_rate::text) from inventory")[0]
                .as<std::string>(),
            "0.000 14.000 5.000");
}

TEST_F(SampleFileTest, NamesTypedInLowerCaseSitAmongTheOthersInTheLists) {
  // The names go in by SQL in lower case, past any window, and must come back in upper case and in
  // their alphabetical places, not gathered after the others.
  exec("insert into ledger_acts (code, name, type, city) values (150, 'd-mart pharmacy', 24, 1), "
       "(151, 'apollo chemists', 24, 2)");
  exec("insert into manufactures (man_code, man_name) values (9, 'bharat biotech')");
  pqxx::read_transaction tx(conn());
  QStringList customers;
  // The customer's text carries more after " >> "; only the part before the first one, the name,
  // is compared.
  for (const ListItem& c : customer_list(tx)) customers << c.text.section(" >> ", 0, 0);
  EXPECT_EQ(customers.join('|').toStdString(),
            "APOLLO CHEMISTS|CITY MEDICALS|D-MART PHARMACY|GREEN CROSS PHARMACY|LAKEVIEW HOSPITAL STORE");
  QStringList makers;
  for (const ListItem& m : small_list(tx, SmallList::Manufacturers)) makers << m.text;
  EXPECT_EQ(makers.join('|').toStdString(), "ASTRA REMEDIES|BHARAT BIOTECH|BLUE RIVER PHARMA|CORAL HEALTHCARE");
}

TEST_F(SampleFileTest, AFirstInvoiceAndAFirstPurchaseAreSavedAndTheInvoicePrints) {
  int customer = 0, freight = 0;
  {
    // The block closes this read before the lines are added on the same connection.
    pqxx::read_transaction tx(conn());
    customer = customer_list(tx).front().code;
    // Without a match freight stays 0, and the check after the block stops the test before a bill
    // is posted to no account.
    for (const ListItem& a : other_account_list(tx))
      if (a.text.contains("FREIGHT COLLECTED")) freight = a.code;
  }
  ASSERT_GT(freight, 0);

  // A line of each VAT class, as ADD receives it from the window.
  const LineOwner owner{1, 1};
  // The first element alone fixes the type of the list, a pair of const char* and long; the braced
  // ones after it are converted to that. Hence the spelled-out pair and the L.
  for (const auto& [typed, qty] : {std::pair{"PARA", 20L}, {"COFREE", 6L}, {"CREPE", 4L}}) {
    int mcode = 0;
    const Lot lot = lot_of(typed, mcode);
    // Stops the test when lot_of found nothing and returned an empty lot.
    ASSERT_GT(lot.code, 0);
    NewLine l;
    l.customer = customer;
    l.invoice_date = kFirstBill;
    l.mcode = mcode;
    l.lot = lot.code;
    l.input.rate = lot.s_rate1;
    l.input.sqty = qty;
    l.input.mrp = lot.mrp;
    l.lot_rate = lot.s_rate1;
    l.tax_rate = lot.tax_rate;
    l.tax_type = 1;
    const AddResult added = add_invoice_line(conn(), kind_config(InvoiceKind::Vat), owner, l);
    ASSERT_TRUE(added.outcome.ok) << typed << ": "
                                  << (added.outcome.notice ? added.outcome.notice->text.toStdString() : "");
  }
  SaleBill b;
  b.customer = customer;
  b.invoice_date = kFirstBill;
  b.due_date = kFirstBill.addDays(30);
  b.other_debit = *Money::parse("40.00");
  b.debit_account = freight;
  const SavedBill saved = save_sale_invoice(conn(), kind_config(InvoiceKind::Vat), owner, b);
  ASSERT_TRUE(saved.outcome.ok) << (saved.outcome.notice ? saved.outcome.notice->text.toStdString() : "");
  // Counting distinct accounts means each of the five must occur at least once; one posted twice
  // can't stand in for one left out.
  EXPECT_EQ(value_of<int>("select count(distinct payact) from daybok where vno = $1 and payact in (2, 3, 4, 12, 13)",
                          saved.vno),
            5);
  // What the customer owes on the bill must equal the sum of the day book rows that name the
  // customer as recact, the freight included. Both sides are compared as text, so the decimals
  // must agree too.
  EXPECT_EQ(value_of<std::string>("select dr_amt::text from outstandings where vno = $1", saved.vno),
            value_of<std::string>("select sum(amount)::text from daybok where vno = $1 and recact = $2", saved.vno,
                                  customer));

  // Its print names the rates of the file.
  QTemporaryDir dir;
  std::string text;
  core::CustOptions options;
  options.bill_format = 1;
  const PrintState state{saved.vno, saved.kind, customer, kFirstBill};
  // The callback takes the place of the preview: it writes the report to a PDF and reads its text
  // back through pdftotext, where "-" means standard output. If the tool doesn't run, text stays
  // empty and the label checks below fail.
  const core::Outcome printed = print_invoice(
      conn(), state, InvoiceOutput::Preview, options,
      [&](report::ReportData data, InvoiceOutput, const QString&) {
        report::write_pdf(data, dir.filePath("first.pdf"));
        QProcess p;
        p.start("pdftotext", {"-layout", dir.filePath("first.pdf"), "-"});
        p.waitForFinished(30000);
        text = p.readAllStandardOutput().toStdString();
      },
      {{}, ""}, PELM_REPORTS_DIR);
  ASSERT_TRUE(printed.ok);
  for (const char* label : {"CITY MEDICALS", "PARACIN 500 TAB", "Sales 5%", "VAT 5%", "Sales 14%", "VAT 14%",
                            "FREIGHT COLLECTED"})
    EXPECT_NE(text.find(label), std::string::npos) << label << "\n" << text;

  // A first purchase from a sample supplier.
  int supplier = 0, mcode = 0;
  {
    pqxx::read_transaction tx(conn());
    supplier = purchase::supplier_list(tx).front().code;
    mcode = search_products(tx, "VITAPLUS", kFirstBill, 0).front().mcode;
  }
  purchase::PurchaseLine line;
  line.mcode = mcode;
  line.batch = "VT2505";
  line.expiry = QDate(2028, 5, 1);
  line.qty = 24;
  line.rate = *Money::parse("70.00");
  line.s_rate1 = *Money::parse("84.00");
  line.mrp = *Money::parse("110.00");
  line.mrp_in = *Money::parse("110.00");
  line.tax_rate = *Percent::parse("14");
  // The returned lot code is what ties the line to the bill: it goes into pb.lots below.
  const long lot = purchase::add_purchase_line(conn(), purchase::PurchaseKind::Own, 1,
                                               {supplier, "", kFirstBill, kFirstBill, 0}, line);
  purchase::PurchaseBill pb;
  pb.user = 1;
  pb.supplier = supplier;
  pb.bill_no = "AD/1001";
  pb.bill_date = kFirstBill;
  pb.ip_date = kFirstBill;
  pb.due_date = kFirstBill.addDays(30);
  pb.lots = {lot};
  // 24 units at 70.00 make 1680.00, and 14 % of that is 235.20. Together they give the 1915.20
  // expected as the supplier's credit at the end.
  pb.heads[purchase::Head::Pur12] = *Money::parse("1680.00");
  pb.heads[purchase::Head::Vat12] = *Money::parse("235.20");
  const purchase::SavedPurchase bought = purchase::save_purchase(conn(), pb, QDate(2026, 4, 1), QDate(2027, 3, 31));
  EXPECT_GT(bought.vno, saved.vno);
  EXPECT_EQ(value_of<std::string>("select ori_cr_amt::text from outstandings where vno = $1", bought.vno), "1915.20");
}

}  // namespace
}  // namespace pelm::sale::test
