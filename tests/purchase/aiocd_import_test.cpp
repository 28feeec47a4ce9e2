// The supplier bill import against a real data file: the fixture file in
// the AIOCD layout (quoted fields with commas and quotes, CR LF line ends, a
// short line, a blank line and a trailer) read without being changed and
// imported as one bill of consecutive lots; the learned product codes; a
// bill that is already there; a malformed line; dates; the VAT rates.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "purchase/aiocd_import.h"
#include "support/test_server.h"

namespace pelm::purchase {
namespace {

const QString kFixtures = PELM_AIOCD_FIXTURES;
// Must stay equal to the 150 spelled out in the SQL of the fixture and the tests.
constexpr int kSupplier = 150;

Percent pc(const char* t) { return Percent::parse(t).value(); }

// Every test starts with one supplier, three products and known counters, so the numbers an import
// hands out can be checked exactly.
class AiocdImportTest : public test::DataFileTest {
 protected:
  AiocdImportTest() {
    // The supplier's account hangs under group 900, itself a child of group 23, and not under 23
    // directly.
    exec("insert into ledger_grps (code, name, parent, p_type) values (900, 'CREDITORS', 23, 'LIABILITY')");
    exec("insert into ledger_acts (code, name, type) values (150, 'Apex Traders', 900)");
    // A `com_code` of '-' stands for no code learned yet; Gel alone starts with one.
    exec("insert into medicines (mcode, mname, packing, com_code) values (1, 'Paracin 500', '10 tab', '-'), "
         "(2, 'Tonic', '200 ml', '-'), (3, 'Gel', '1 tube', '890001')");
    // The two counters work differently: `vno` holds the next number to give, so the first bill
    // gets 700 and leaves 701, while `inv_code` holds the last code used, so the first lot gets
    // 41.
    exec("update sequences set vno = 700, inv_code = 40");
  }

  // A request that passes every check, for tests to spoil in one place. The nth line is mapped to
  // product n, so a fixture file with more than three lines would name products that do not exist.
  ImportRequest request(const QString& file = "aiocd_bill.csv") {
    const AiocdBill bill = read_aiocd_file(kFixtures + "/" + file);
    ImportRequest r;
    r.supplier = kSupplier;
    r.bill_no = bill.bill_no;
    r.bill_date = bill.bill_date;
    r.ip_date = QDate(2026, 6, 20);
    r.user = 4;
    r.vat_regime = 3;
    r.fy_start = QDate(2026, 4, 1);
    r.fy_end = QDate(2027, 3, 31);
    int mcode = 0;
    for (const AiocdLine& l : bill.lines) r.lines.push_back({l, ++mcode});
    return r;
  }

  // What a refused import must leave alone.
  std::string state() {
    // Counters, number of lots and learned codes go into one string, so a single comparison shows
    // whether a refused import changed any of them. The codes are ordered by product to keep the
    // text stable.
    pqxx::work tx(conn());
    const auto s = tx.exec1("select vno, inv_code from sequences");
    const auto codes = tx.exec1("select string_agg(mcode || '=' || com_code, ' ' order by mcode) from medicines");
    return std::to_string(s[0].as<long>()) + "/" + s[1].c_str() + "/" +
           std::to_string(tx.exec1("select count(*) from inventory")[0].as<long>()) + "/" + codes[0].c_str();
  }

  // Catches ImportRefused only; another exception fails the test by itself. When nothing is
  // refused, the empty refusal returned lets the caller's checks run on without a crash.
  ImportRefusal refused_by_import(const ImportRequest& r) {
    try {
      import_supplier_bill(conn(), r);
    } catch (const ImportRefused& e) {
      return e.refusal;
    }
    ADD_FAILURE() << "the import was not refused";
    return {};
  }
};

TEST_F(AiocdImportTest, TheFileIsReadAsTheLayoutSaysAndLeftUnchanged) {
  QTemporaryDir dir;
  const QString copy = dir.filePath("bill.csv");
  ASSERT_TRUE(QFile::copy(kFixtures + "/aiocd_bill.csv", copy));
  // With write permission gone, a reader that opened the file for writing would normally fail
  // here, besides the byte comparison at the end.
  QFile::setPermissions(copy, QFileDevice::ReadOwner);  // a file the user may not write
  QFile before(copy);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray bytes = before.readAll();
  before.close();

  const AiocdBill bill = read_aiocd_file(copy);
  // The reader keeps the trailing blank; it is trimmed later, as the lots are stored under INV-77.
  EXPECT_EQ(bill.bill_no, "INV-77 ");
  EXPECT_EQ(bill.bill_date, QDate(2026, 6, 15));
  EXPECT_EQ(bill.lr_no, "LR-5521");
  EXPECT_EQ(bill.lr_date, QDate(2026, 6, 16));
  // The blank line is passed over; the trailer ends the bill, and the "T"
  // line after it is not read.
  ASSERT_EQ(bill.lines.size(), 3u);
  // `line` counts lines of the file from 1, not bill lines from 0, so the first bill line is 2.
  // Messages to the user quote this number.
  EXPECT_EQ(bill.lines[0].line, 2);
  EXPECT_EQ(bill.lines[2].line, 4);
  // `field()` counts from 1 as the layout does, while the `fields` vector counts from 0; that is
  // why tests that change a field subtract 1.
  EXPECT_EQ(bill.lines[0].field(3), "Maker, Ltd");
  EXPECT_EQ(bill.lines[0].field(6), "PARACIN 500, 10 TAB");
  EXPECT_EQ(bill.lines[1].field(6), "TONIC \"EXTRA\" 200ML");
  EXPECT_EQ(bill.lines[1].fields.size(), 27u);
  EXPECT_EQ(bill.lines[2].fields.size(), 22u);
  // This line has 22 fields; asking for one past its end gives empty text instead of failing.
  EXPECT_EQ(bill.lines[2].field(25), "");
  EXPECT_EQ(aiocd_expiry_text(bill.lines[0].field(aiocd::kExpiry)), "06/2028");

  QFile after(copy);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), bytes);
  EXPECT_THROW(read_aiocd_file(dir.filePath("missing.csv")), BillFileFault);
}

TEST_F(AiocdImportTest, TheBillBecomesSavedLotsWithOneNumberAndConsecutiveCodes) {
  // The code counter stands at 41, in step with this lot, so the new lots must take 42 to 44.
  exec("insert into inventory (code, mcode, vno) values (41, 9, 1)");  // a lot of another bill
  exec("update sequences set inv_code = 41");
  int reported = 0;
  // The total is checked on each call, and the last `done` reported must reach it.
  const ImportedBill bill = import_supplier_bill(conn(), request(), [&](int done, int total) {
    EXPECT_EQ(total, 3);
    reported = done;
  });
  EXPECT_EQ(reported, 3);
  EXPECT_EQ(bill.vno, 700);
  EXPECT_EQ(bill.first_code, 42);
  EXPECT_EQ(bill.last_code, 44);
  EXPECT_EQ(value("select vno from sequences"), 701);
  EXPECT_EQ(value("select inv_code from sequences"), 44);
  // An import only writes lots: it posts no day-book row and opens no item for the supplier.
  EXPECT_EQ(value("select count(*) from daybok"), 0);
  EXPECT_EQ(value("select count(*) from outstandings"), 0);

  // The order here fixes the order of the expected strings below. `vdate` takes the I/P date,
  // 2026-06-20, and `pur_bill_dt` the file's bill date, 2026-06-15. The last two columns start
  // equal to the quantities bought, so the first lot, with 10 and 2, ends in 10|2.
  const char* columns =
      "select code, vno, supcode, pur_bill_no, vdate, pur_bill_dt, mcode, p_sqty, p_fqty, exp_dt, batch, p_rate, "
      "disc, s_rate1, mrp_in, mrp, incl, userid, p_tax, tax_rate, tax_act, sale_act, tax_type, stk_status, "
      "schm_disc, op, unsaved, modify, ca_sale, un_act, a_sqty, a_fqty from inventory where vno = 700 order by code";
  pqxx::work tx(conn());
  const auto lots = tx.exec(columns);
  ASSERT_EQ(lots.size(), 3u);
  std::vector<std::string> rows;
  for (const auto& r : lots) {
    std::string s;
    for (const auto& f : r) s += std::string(f.c_str()) + "|";
    rows.push_back(s);
  }
  // PTS above 0: it is the rate and no discount is written; MRP IN 0: MRP
  // carries its tax (105 / 1.05).
  EXPECT_EQ(rows[0],
            "42|700|150|INV-77|2026-06-20|2026-06-15|1|10|2|2028-06-01|B12|38.00|0.000|40.00|105.00|100.00|1|4|"
            "5.00|5.000|12|2|2|1|1.500|2|0|0|0|0|10|2|");
  // PTS 0: PTR is the rate with its discount; Vat % 12 is 12.5.
  EXPECT_EQ(rows[1],
            "43|700|150|INV-77|2026-06-20|2026-06-15|2|4|0|2027-12-01|T7|40.00|5.000|40.00|105.00|105.00|0|4|"
            "12.50|12.500|13|3|3|1|0.000|2|0|0|0|0|4|0|");
  // The short line: the missing discounts read as 0; 0.5 % is 0 %.
  EXPECT_EQ(rows[2],
            "44|700|150|INV-77|2026-06-20|2026-06-15|3|6|1|2027-09-01|G1|20.00|0.000|20.00|30.00|30.00|0|4|"
            "0.00|0.000|0|4|4|1|0.000|2|0|0|0|0|6|1|");
}

TEST_F(AiocdImportTest, ProductCodesAreLearnedWithTheBillOneProductPerCode) {
  // All three changes are to UPC fields, so the lots themselves import as usual and only the
  // learning differs.
  ImportRequest r = request();
  // Gel held 890001; the first line maps it to Paracin. The third line has
  // the same code as the first, mapped to Gel: the later line wins.
  r.lines[2].line.fields[aiocd::kUpc - 1] = "890001";
  r.lines[1].line.fields[aiocd::kUpc - 1] = " ";  // no code: nothing learned
  import_supplier_bill(conn(), r);
  // Paracin stays without a code although the first line mapped it, since a code belongs to one
  // product and the third line gave it to Gel.
  pqxx::work tx(conn());
  EXPECT_EQ(tx.exec1("select string_agg(mcode || '=' || com_code, ' ' order by mcode) from medicines")[0].c_str(),
            std::string("1=- 2=- 3=890001"));
  const auto learned = products_by_upc(tx);
  // Stops the test before `at()` would throw on a missing code.
  ASSERT_EQ(learned.count("890001"), 1u);
  EXPECT_EQ(learned.at("890001").mcode, 3);
  // The entry is the product's name and packing in capitals, joined by " > ".
  EXPECT_EQ(learned.at("890001").entry, "GEL > 1 TUBE");
}

TEST_F(AiocdImportTest, TheUsersMappingsAreLearnedEvenWhenTheImportIsThenRefused) {
  // The codes were learned only with a bill that imported: a date or a line
  // refused after the user had mapped every line lost the mappings.
  exec("insert into datalock (month) values (7)");
  // Gives the supplier a bill B-9 for the duplicate case. The code counter is raised to 900 next
  // to match this lot.
  exec("insert into inventory (code, supcode, pur_bill_no, op) values (900, 150, 'B-9', 2)");
  exec("update sequences set inv_code = 900");
  struct Case {
    const char* name;
    std::function<void(ImportRequest&)> change;
    bool learned;  // false: refused before learning, nothing changes
  };
  const std::vector<Case> cases = {
      {"no bill date", [](ImportRequest& r) { r.bill_date = {}; }, true},
      {"I/P date after the year", [](ImportRequest& r) { r.ip_date = QDate(2027, 4, 1); }, true},
      {"I/P date in a locked month", [](ImportRequest& r) { r.ip_date = QDate(2026, 7, 1); }, true},
      {"a VAT rate refused", [](ImportRequest& r) { r.lines[2].line.fields[aiocd::kVat - 1] = "4"; }, true},
      {"a line without a product", [](ImportRequest& r) { r.lines[1].mcode = 0; }, false},
      {"no supplier", [](ImportRequest& r) { r.supplier = 0; }, false},
      {"a bill the supplier has", [](ImportRequest& r) { r.bill_no = "B-9"; }, false},
      {"a product gone", [](ImportRequest& r) { r.lines[1].mcode = 99; }, false},
  };
  // The fixture's three lines carry the codes 890001 to 890003; `learned` is the state after all
  // three are stored.
  const std::string untouched = "1=- 2=- 3=890001";
  const std::string learned = "1=890001 2=890002 3=890003";
  const auto codes = [this] {
    return value<std::string>("select string_agg(mcode || '=' || com_code, ' ' order by mcode) from medicines");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What one case learns is committed and would carry over, so the starting codes are put back
    // before each.
    exec("update medicines set com_code = case mcode when 3 then '890001' else '-' end");
    ImportRequest r = request();
    c.change(r);
    const auto refusal = learn_supplier_codes(conn(), r);
    // learn_supplier_codes returns a refusal exactly in the cases where it stores nothing. A bad
    // date or VAT rate does not count for it; that is left to the import.
    EXPECT_EQ(refusal.has_value(), !c.learned);
    EXPECT_EQ(codes(), c.learned ? learned : untouched);
    // The import itself is still refused and writes no lot and no number.
    refused_by_import(r);
    // The one lot is the B-9 seeded above.
    EXPECT_EQ(value("select count(*) from inventory"), 1);
    EXPECT_EQ(value("select vno from sequences"), 700);
    EXPECT_EQ(value("select inv_code from sequences"), 900);
  }
}

TEST_F(AiocdImportTest, ABillTheSupplierAlreadyHasIsRefusedOnItsTrimmedNumber) {
  import_supplier_bill(conn(), request());
  const std::string after_first = state();
  ImportRequest again = request();
  // The file's number has a blank behind it and this one has two in front; both trim to INV-77 and
  // so are the same bill.
  again.bill_no = "  INV-77";
  const ImportRefusal r = refused_by_import(again);
  EXPECT_EQ(r.notice.text, kDuplicateBillText);
  EXPECT_EQ(r.notice.title, "Pelm");
  EXPECT_EQ(r.notice.focus, "combo_accounts");
  EXPECT_EQ(state(), after_first);

  // A bill typed in the purchase window counts too; another supplier's does not.
  exec("insert into inventory (code, supcode, pur_bill_no, op, unsaved, modify) values (900, 150, 'B-9 ', 2, 2, 1), "
       "(901, 151, 'B-10', 2, 0, 0)");
  again.bill_no = "B-9";
  EXPECT_EQ(refused_by_import(again).notice.text, kDuplicateBillText);
  // B-10 is held by supplier 151 only, so it goes through for 150. It gets voucher 701, which
  // shows that the refused attempts used up no number.
  again.bill_no = "B-10";
  EXPECT_EQ(import_supplier_bill(conn(), again).vno, 701);
}

TEST_F(AiocdImportTest, TwoWorkstationsImportingOneBillTakeItOnce) {
  // A connection must not be shared between threads, so each import has its own, like two
  // workstations. `conn()` is used again only after both threads are joined.
  auto other = file.connect();
  const ImportRequest r = request();
  int imported = 0, refused = 0;
  // Guards the two counters, which both threads change.
  std::mutex m;
  auto run = [&](pqxx::connection& c) {
    try {
      import_supplier_bill(c, r);
      std::lock_guard<std::mutex> g(m);
      ++imported;
    } catch (const ImportRefused& e) {
      std::lock_guard<std::mutex> g(m);
      // Only the duplicate notice is counted, so a refusal for some other reason leaves `refused`
      // at 0 and fails the test.
      if (e.refusal.notice.text == kDuplicateBillText) ++refused;
    }
  };
  std::thread a([&] { run(conn()); });
  std::thread b([&] { run(*other); });
  a.join();
  b.join();
  EXPECT_EQ(imported, 1);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(value("select count(*) from inventory"), 3);
  EXPECT_EQ(value("select vno from sequences"), 701);
}

TEST_F(AiocdImportTest, AMalformedLineIsNamedByItsLineNumberAndNothingIsStored) {
  const std::string before = state();
  // The second bill line (line 3 of the file) has the expiry month 13.
  ImportRefusal r = refused_by_import(request("aiocd_bad_line.csv"));
  EXPECT_EQ(r.row, 1);
  EXPECT_EQ(r.notice.focus, "fg1");
  EXPECT_EQ(r.notice.text, "ERROR IN FILE AT LINE 3: THE EXPIRY \"01132027\" IS NO DATE. UNABLE TO CONTINUE.");
  EXPECT_EQ(state(), before);

  // A refused VAT rate on the last line: no lot, no number, no code learned.
  ImportRequest bad_tax = request();
  // 13 is refused under regime 3, which the request uses; regimes 0 to 2 would take it as 13.5.
  bad_tax.lines[2].line.fields[aiocd::kVat - 1] = "13";
  r = refused_by_import(bad_tax);
  EXPECT_EQ(r.row, 2);
  EXPECT_EQ(r.notice.text, QString(kTaxFaultText) + "\nLINE 4 OF THE FILE: Vat % \"13\".");
  EXPECT_EQ(state(), before);

  // A quantity must be plain digits. A thousands comma or a minus sign makes it no amount at all,
  // while 2.5 is an amount but not a whole quantity, and so has its own text.
  const std::vector<std::pair<std::string, QString>> faults = {
      {"1,000", "S. Qty \"1,000\" IS NO AMOUNT"},
      {"2.5", "S. Qty \"2.5\" IS NO WHOLE QUANTITY"},
      {"-3", "S. Qty \"-3\" IS NO AMOUNT"},
  };
  for (const auto& [qty, what] : faults) {
    ImportRequest q = request();
    q.lines[0].line.fields[aiocd::kSaleQty - 1] = qty;
    EXPECT_EQ(refused_by_import(q).notice.text, "ERROR IN FILE AT LINE 2: " + what + ". UNABLE TO CONTINUE.");
  }
  EXPECT_EQ(state(), before);
}

TEST_F(AiocdImportTest, TheChecksComeInTheWindowsOrder) {
  exec("insert into datalock (month) values (7)");
  struct Case {
    const char* name;
    std::function<void(ImportRequest&)> change;
    QString text;
    QString focus;
    int row;
  };
  // The I/P dates lie one day outside the year on either side, and 1 July lies inside it, so there
  // only the month lock can refuse. A missing supplier gives no text, just the field to go to, and
  // row -1 means that no bill line is at fault.
  const std::vector<Case> cases = {
      {"no lines", [](ImportRequest& r) { r.lines.clear(); }, kNothingToSaveText, "", -1},
      {"a line without a product", [](ImportRequest& r) { r.lines[1].mcode = 0; }, kNoProductText, "fg1", 1},
      {"no supplier", [](ImportRequest& r) { r.supplier = 0; }, "", "combo_accounts", -1},
      {"no bill date", [](ImportRequest& r) { r.bill_date = {}; }, kInvalidDateText, "tex1", -1},
      {"no I/P date", [](ImportRequest& r) { r.ip_date = {}; }, kInvalidDateText, "tex", -1},
      {"I/P date before the year", [](ImportRequest& r) { r.ip_date = QDate(2026, 3, 31); }, kInvalidDateText, "tex",
       -1},
      {"I/P date after the year", [](ImportRequest& r) { r.ip_date = QDate(2027, 4, 1); }, kInvalidDateText, "tex",
       -1},
      {"I/P date in a locked month", [](ImportRequest& r) { r.ip_date = QDate(2026, 7, 1); }, kMonthLockedText, "tex",
       -1},
  };
  const std::string before = state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportRequest r = request();
    c.change(r);
    {
      // The check is first asked directly. The block ends this transaction before the import below
      // starts its own on the same connection.
      pqxx::work tx(conn());
      const auto refusal = refused_import(tx, r);
      // An ASSERT, since the lines after it dereference the refusal.
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->notice.text, c.text);
      EXPECT_EQ(refusal->notice.focus, c.focus);
      EXPECT_EQ(refusal->row, c.row);
    }
    EXPECT_EQ(refused_by_import(r).notice.text, c.text);
  }
  EXPECT_EQ(state(), before);
  pqxx::work tx(conn());
  // The unchanged request passes, even with July locked, so each refusal above comes from its one
  // change.
  EXPECT_FALSE(refused_import(tx, request()).has_value());
}

TEST(AiocdVatRate, EachRegimeTakesItsRates) {
  struct Case {
    const char* v;
    const char* low_regimes;  // regimes 0, 1, 2 ("-": refused)
    const char* regime3;
  };
  // The values probe the edges of each band: 4.5 is refused but 4.51 gives 5, and 5.4 still gives
  // 5 while 5.5 is refused. From 12.55 the regimes part: 13 becomes 13.5 in regimes 0 to 2 and is
  // refused in 3, while 13.55 and 14 become 14 in regime 3 only.
  const std::vector<Case> cases = {
      {"0", "0", "0"},       {"0.5", "0", "0"},     {"0.99", "0", "0"},       {"1", "-", "-"},
      {"4", "-", "-"},       {"4.5", "-", "-"},     {"4.51", "5", "5"},       {"5.4", "5", "5"},
      {"5.5", "-", "-"},     {"11.1", "-", "-"},    {"12", "12.5", "12.5"},   {"12.54", "12.5", "12.5"},
      {"12.55", "13.5", "-"}, {"13", "13.5", "-"},  {"13.55", "-", "14"},     {"14", "-", "14"},
      {"14.9", "-", "-"},    {"-1", "-", "-"},
  };
  for (const Case& c : cases) {
    for (int regime = 0; regime <= 3; ++regime) {
      SCOPED_TRACE(std::string(c.v) + " in regime " + std::to_string(regime));
      // Regimes 0 to 2 share one expected column, so each value is tried four times against two
      // answers.
      const char* want = regime == 3 ? c.regime3 : c.low_regimes;
      const auto got = aiocd_vat_rate(pc(c.v), regime);
      if (std::string(want) == "-")
        EXPECT_FALSE(got.has_value());
      else
        EXPECT_EQ(got, pc(want));
    }
  }
}

TEST(AiocdDates, DatesAndExpiriesOfTheFile) {
  // Dates are eight digits: day, month, year.
  EXPECT_EQ(aiocd_date("15062026"), QDate(2026, 6, 15));
  EXPECT_EQ(aiocd_date(" 01012027 "), QDate(2027, 1, 1));
  // Eight digits are not enough: 31 February is no day of the calendar and gives an invalid date.
  EXPECT_FALSE(aiocd_date("31022010").isValid());
  EXPECT_FALSE(aiocd_date("150626").isValid());
  EXPECT_FALSE(aiocd_date("").isValid());
  // Only month and year count in an expiry; the day, 15 here, becomes the 1st.
  EXPECT_EQ(aiocd_expiry("15062011"), QDate(2011, 6, 1));
  EXPECT_EQ(aiocd_expiry_text("15062011"), "06/2011");
  EXPECT_FALSE(aiocd_expiry("0613").isValid());
  // The text is cut by position and does not need a valid date: characters 3 and 4 are the month
  // and the rest the year. "0613" thus shows as "13/", so the user sees what the file holds.
  EXPECT_EQ(aiocd_expiry_text("0613"), "13/");
}

}  // namespace
}  // namespace pelm::purchase
