// The one-off transfers from small CSV exports: what each writes, that the
// keys start above the largest in use, that odd texts travel as values,
// and that a second run is refused with nothing written again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/shared/notice.h"
#include "maintenance/ser_calls_ops.h"
#include "maintenance/transfer_csv.h"
#include "maintenance/transfer_ops.h"
#include "support/test_server.h"

namespace pelm::maintenance {
namespace {

// A text's bytes, NULs inside included.
template <std::size_t N>
QByteArray bytes(const char (&text)[N]) {
  // N counts the literal's closing NUL, hence N - 1: "a\0b" has an N of 4 and gives 3 bytes. Built
  // from the pointer alone, the array would end at the first NUL and the tests for one inside a
  // text would test nothing.
  return QByteArray(text, N - 1);
}

// Fixture for the transfers: each test writes its exports into a temporary folder of its own and
// runs the transfer on a test data file.
class TransferTest : public test::DataFileTest {
 protected:
  // The file is named after the table, which is how a transfer finds its export. Opening for
  // writing empties an existing file, so a second call replaces the export. The file is closed on
  // return, before a transfer reads it.
  void csv(const QString& table, const QByteArray& text) {
    QFile f(QDir(folder.path()).filePath(table + ".csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // Each run has a transaction of its own. If run_transfer throws, the commit is never reached and
  // the transaction is rolled back as it goes out of scope, which the tests for "nothing written"
  // build on. The input is taken by value so that the folder can be filled in here.
  TransferOutcome run(Transfer t, TransferInput in = {}) {
    in.folder = folder.path();
    pqxx::work tx(conn());
    auto out = run_transfer(tx, t, in);
    tx.commit();
    return out;
  }
  // Needs an earlier run of the same transfer that was committed. Only a refusal with this very
  // text passes; another kind of exception leaves the helper and fails the test.
  void expect_second_run_refused(Transfer t, TransferInput in = {}) {
    try {
      run(t, in);
      ADD_FAILURE() << transfer_key(t) << " ran twice";
    } catch (const core::Refused& r) {
      EXPECT_EQ(r.notice().text, "THIS TRANSFER HAS ALREADY BEEN RUN ON THIS DATA FILE.");
    }
  }
  long num(const std::string& sql) { return value<long>(sql); }
  std::string text(const std::string& sql) { return value<std::string>(sql); }
  QTemporaryDir folder;
};

TEST(CsvTableTest, ReadsQuotedFieldsAndNamesColumnsInAnyCase) {
  // Covers both line endings, a comma and doubled quotes inside a quoted field, and a last field
  // left empty.
  const CsvTable t = CsvTable::parse("Code,Name\r\n1,\"O'NEIL, \"\"A\"\"\"\n2,\n", "t.csv");
  EXPECT_EQ(t.rows(), 2);
  EXPECT_EQ(t.at(0, "name"), "O'NEIL, \"A\"");
  EXPECT_EQ(t.at(1, "NAME"), "");
  EXPECT_THROW(t.at(0, "missing"), CsvError);
  // A quote that is never closed is refused instead of taking the rest of the file as one field.
  EXPECT_THROW(CsvTable::parse("a\n\"open", "x.csv"), CsvError);
}

TEST(CsvTableTest, AmountsCodesAndTextsAreReadExactlyOrRefusedByRowAndColumn) {
  // "1,250.00" was read as 1.00 and "12abc" as 12: a number is now read
  // whole, with a spreadsheet's thousands separators, or refused.
  const struct {
    const char* field;
    const char* amount;  // nullptr: refused
  } amounts[] = {{"1,250.00", "1250.00"},  {"12,50,000", "1250000.00"}, {"-1,250.5", "-1250.50"},
                 {"", "0.00"},             {"7", "7.00"},               {".5", "0.50"},
                 {"9999999999999.99", "9999999999999.99"},              {"1,25", nullptr},
                 {"1,2.5", nullptr},       {"12abc", nullptr},          {"1.2.3", nullptr},
                 {",500", nullptr},        {"1,,000", nullptr},         {"1.250,00", nullptr},
                 {"10000000000000", nullptr}};
  // The field is put in quotes so that its commas stay inside it. Both 1,250.00 and 12,50,000 are
  // accepted: groups may vary in size, but the last before the point needs three digits, so 1,25
  // and 1,2.5 are refused, as are empty groups. The largest amount has 13 digits before the point;
  // one more is refused.
  for (const auto& a : amounts) {
    SCOPED_TRACE(a.field);
    const CsvTable t = CsvTable::parse(QString("code,amount\n1,\"%1\"\n").arg(a.field), "old.csv");
    if (a.amount) {
      EXPECT_EQ(t.amount(0, "amount").to_string(2), a.amount);
      continue;
    }
    try {
      t.amount(0, "amount");
      ADD_FAILURE() << "read as " << t.amount(0, "amount").to_string(2);
    } catch (const CsvError& e) {
      // The header counts as row 1, so the first line of data, index 0 in the code, is reported as
      // row 2.
      EXPECT_TRUE(QString(e.what()).contains("old.csv, ROW 2, COLUMN amount")) << e.what();
      EXPECT_TRUE(QString(e.what()).endsWith("NOTHING WAS TRANSFERRED.")) << e.what();
    }
  }
  // Four rows: a NUL, a line break and a tab in the names of the first three, and a clean name in
  // the last. The NUL is added as a QChar because one inside the literal would end the string
  // there.
  const CsvTable t = CsvTable::parse(QString("code,rate,name\n\"1,250\",12.5%,\"PARA") + QChar(0) +
                                         "CET\"\n12x,\"1,5\",\"TWO\nLINES\"\n,,A\tB\n,10000,LONG NAME\n",
                                     "sheet.csv");
  EXPECT_EQ(t.code(0, "code"), 1250);
  EXPECT_EQ(t.rate(0, "rate").to_string(1), "12.5");
  // An empty code reads as 0, while a code with stray letters, as in the row before, is refused.
  EXPECT_EQ(t.code(2, "code"), 0);
  EXPECT_THROW(t.code(1, "code"), CsvError);
  EXPECT_THROW(t.rate(1, "rate"), CsvError);
  EXPECT_THROW(t.rate(3, "rate"), CsvError) << "beyond the rate column";
  // The last argument is the longest text allowed. LONG NAME has 9 characters, so 9 lets it
  // through and 8 does not; it is refused, not cut.
  EXPECT_EQ(t.text(3, "name", 9), "LONG NAME");
  EXPECT_THROW(t.text(3, "name", 8), CsvError);
  // Rows are counted as records, not as lines of the file: the name in the second record runs over
  // two lines, yet the third is still reported as row 4.
  for (int row : {0, 1, 2}) {
    SCOPED_TRACE(row);
    try {
      t.text(row, "name", 50);
      ADD_FAILURE() << "a control character passed";
    } catch (const CsvError& e) {
      EXPECT_EQ(std::string(e.what()), QString("THE TEXT IN sheet.csv, ROW %1, COLUMN name HOLDS A CONTROL CHARACTER "
                                               "OR A LINE BREAK. NOTHING WAS TRANSFERRED.")
                                           .arg(row + 2)
                                           .toStdString());
    }
  }
}

TEST_F(TransferTest, OldBillAmountsGoIntoTheOpenItemsBeforeTheDate) {
  exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO', 24), (601, 'SUPPLIER', 23)");
  exec("insert into outstandings (vno, sl_no, bill_no, bill_dt, party_act, v_type) values "
       "(1, 1, '7', '2008-03-01', 501, 'SR'), (2, 1, '7', '2008-04-02', 501, 'SR'), (3, 1, 'P9', '2008-01-01', 601, 'PR')");
  // Bill 7 names account 502 where the open item has 501, which brings the first warning. X1
  // matches no open item and is not counted.
  csv("daybok", "billno,vouctype,amount,recact,payact\n7,SR,1200.50,502,0\nP9,PR,300,0,601\nX1,SR,5,501,0\n");
  TransferInput in;
  // Bill number 7 stands on two items, one dated before this day and one after it. Only the
  // earlier may take the amount.
  in.date = QDate(2008, 4, 1);
  const auto out = run(Transfer::OldBillAmounts, in);
  EXPECT_EQ(out.count, 2);
  EXPECT_EQ(text("select ori_dr_amt::text from outstandings where vno = 1"), "1200.50");
  EXPECT_EQ(text("select ori_dr_amt::text from outstandings where vno = 2"), "0.00") << "billed after the date";
  // The PR line goes to the credit side, where the SR line above went to the debit side.
  EXPECT_EQ(text("select ori_cr_amt::text from outstandings where vno = 3"), "300.00");
  ASSERT_EQ(out.warnings.size(), 2u);
  EXPECT_EQ(out.warnings[0], "REC: BILL 7") << "an account that differs is said, the amount still written";
  expect_second_run_refused(Transfer::OldBillAmounts, in);
}

TEST_F(TransferTest, OldClosingBalancesBecomeOpeningBalances) {
  exec("insert into ledger_acts (code, name, type, opbal) values (501, 'MEDICO', 24, 1), (502, 'QUIET', 24, 1)");
  csv("ledger_acts", "CODE,opbal\n501,100\n502,25.5\n999,7\n");
  // Account 501 receives 40 and pays 15.25, so 100 + 40 - 15.25 = 124.75. The opening balance of 1
  // already in the file is replaced, not added to.
  csv("daybok", "amount,recact,payact\n40,501,1\n15.25,1,501\n");
  run(Transfer::OldClosingBalances);
  EXPECT_EQ(text("select opbal::text from ledger_acts where code = 501"), "124.75");
  EXPECT_EQ(text("select opbal::text from ledger_acts where code = 502"), "25.50");
  // An account that is only in the export is passed over, not created.
  EXPECT_EQ(num("select count(*) from ledger_acts where code = 999"), 0);
  expect_second_run_refused(Transfer::OldClosingBalances);
}

TEST_F(TransferTest, SalesmanExpiryAndMrpRepairs) {
  exec("insert into ledger_acts (code, name, type, sales_man) values (501, 'MEDICO', 24, 3), (502, 'NONE', 24, 0)");
  exec("insert into inventory (code, mcode, p_sqty, exp_dt, mrp_in) values (1, 7, 10, '2009-01-31', 10), "
       "(2, 7, 10, '2009-05-01', 10), (3, 7, 10, '2010-01-01', 10)");
  // One bill for a customer with salesman 3 and one for a customer without: each bill takes over
  // its customer's value, 3 and 0.
  exec("insert into bills (code, invt_ref, sqty, rate, cuscode) values (1, 1, 1, 10, 501), (2, 1, 1, 10, 502)");
  run(Transfer::SalesmanToBills);
  EXPECT_EQ(text("select string_agg(srep::text, ',' order by code) from bills"), "3,0");

  TransferInput in;
  // Batches that expire before this date move on by 72 months, so 2009-01-31 becomes 2015-01-31.
  // The batch expiring on the date itself stays, which fixes the comparison as strictly before.
  in.date = QDate(2009, 5, 1);
  in.months = 72;
  run(Transfer::OldExpiryDates, in);
  EXPECT_EQ(text("select string_agg(exp_dt::text, ',' order by code) from inventory"),
            "2015-01-31,2009-05-01,2010-01-01");
  expect_second_run_refused(Transfer::OldExpiryDates, in);
  EXPECT_EQ(text("select exp_dt::text from inventory where code = 1"), "2015-01-31") << "not moved on again";

  // The counter is matched with the batch's code. An empty price leaves the batch at 10.00, and
  // counter 77, which has no batch, is passed over.
  csv("inventory", "counter,new_mrp\n1,105.5\n2,\n77,9\n");
  run(Transfer::OldMrpIn);
  EXPECT_EQ(text("select string_agg(mrp_in::text, ',' order by code) from inventory"), "105.50,10.00,10.00");
}

TEST_F(TransferTest, SalesmanNeedsASalesman) {
  try {
    run(Transfer::SalesmanToBills);
    FAIL();
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, "NO SALES MAN FOUND");
  }
  // A mark left here would have the transfer refused as already run once a salesman had been
  // entered.
  EXPECT_EQ(num("select count(*) from service_runs"), 0) << "a refused run leaves no mark";
}

TEST_F(TransferTest, PartyAndProductListNumbersAboveTheLargestInUse) {
  exec("insert into ledger_acts (code, name, type) values (140, 'OLD ONE', 24)");
  exec("insert into manufactures (man_code, man_name) values (5, 'OLDMAKER')");
  exec("insert into medicines (mcode, mname, packing, manufacturer) values (9, 'OLD', '10', 5)");
  csv("sheet1",
      "city,name,Type,mfg,mname,pack,p_rate,s_rate,mrp,tax\n"
      "KOCHI,ZED'S PHARMA,Sundry Creditors,ACME,PARA,10's,10,12,21,5\n"
      "O'KARA,ALPHA,,ACME,DOLO,15,1,2,3,7\n"
      "KOCHI,BETA,Sundry Debtors,BETA LABS,PARA,10's,1,2,3,0\n");
  // libpqxx allows one open transaction at a time on a connection, so this one is finished before
  // run() starts its own.
  pqxx::work probe(conn());
  TransferInput in = suggested_numbers(probe);
  probe.commit();
  EXPECT_EQ(in.first_account, 141);
  EXPECT_EQ(in.first_maker, 6);
  EXPECT_EQ(in.first_product, 10);
  in.date = QDate(2026, 4, 1);
  in.expiry = QDate(2027, 12, 31);

  // Number 140 belongs to an existing account, so the numbering must be refused before anything is
  // written. The full run that follows also shows that this refusal left no mark.
  TransferInput taken = in;
  taken.first_account = 140;
  EXPECT_THROW(run(Transfer::PartyAndProductSheet, taken), core::Refused);

  const auto out = run(Transfer::PartyAndProductSheet, in);
  EXPECT_EQ(out.count, 3);
  // Accounts are numbered by name, not in the order of the sheet. Sundry Creditors become type 23;
  // Sundry Debtors and an empty type become 24.
  EXPECT_EQ(text("select string_agg(code || ':' || name || ':' || type, ',' order by code) from ledger_acts "
                 "where code > 140"),
            "141:ALPHA:24,142:BETA:24,143:ZED'S PHARMA:23");
  // Opened on the file's first day, so that the year end carries them.
  EXPECT_EQ(num("select count(*) from ledger_acts where code > 140 and op_dt is distinct from (select dt1 from super)"),
            0);
  // The city's apostrophe must arrive as part of the value and not end an SQL text.
  EXPECT_EQ(text("select c.name from ledger_acts a join city c on c.code = a.city where a.code = 141"), "O'KARA");
  EXPECT_EQ(text("select string_agg(man_code || ':' || man_name, ',' order by man_code) from manufactures "
                 "where man_code > 5"),
            "6:ACME,7:BETA LABS");
  // Products keep the order of the sheet. PARA comes twice because its two rows name different
  // makers.
  EXPECT_EQ(text("select string_agg(mcode || ':' || mname, ',' order by mcode) from medicines where mcode > 9"),
            "10:PARA,11:DOLO,12:PARA");
  // The sheet's price of 21 includes the tax of 5%, so mrp is stored as 21 / 1.05 = 20.00.
  EXPECT_EQ(text("select mrp::text || '/' || tax_act || '/' || sale_act || '/' || vdate || '/' || exp_dt "
                 "from inventory where mcode = 10"),
            "20.00/12/2/2026-04-01/2027-12-31");
  // The 7% row gets 0 for both accounts, where the 5% row above got 12 and 2.
  EXPECT_EQ(text("select tax_act || '/' || sale_act from inventory where mcode = 11"), "0/0") << "a rate of 7";
  // The sequence must have kept up with the codes written. If it lagged, the next batch numbered
  // from it would meet a code already in use.
  EXPECT_GE(num("select last_value from inv_code_seq"), num("select max(code) from inventory"));
  EXPECT_EQ(num("select count(*) from packing"), 3);
  expect_second_run_refused(Transfer::PartyAndProductSheet, in);
  EXPECT_EQ(num("select count(*) from medicines"), 4);
}

TEST_F(TransferTest, SpreadsheetAmountsAreReadWholeAndAnUnreadableValueWritesNothing) {
  // "1,250.00" went in as 1.00, an oversized balance as 0.00, a name cut at
  // its NUL or stored with its line break, all reported as success.
  exec("insert into ledger_acts (code, name, type, opbal) values (501, 'MEDICO', 24, 1)");
  exec("insert into inventory (code, mcode, p_sqty, mrp_in) values (1, 7, 10, 10)");
  // Batch 1 was inserted with its code given, which does not move the sequence. This sets it so
  // that the next number drawn is 2.
  exec("select setval('inv_code_seq', 1)");
  csv("ledger_acts", "CODE,opbal\n501,\"1,250.00\"\n");
  csv("daybok", "amount,recact,payact\n\"12,50,000\",501,1\n");
  run(Transfer::OldClosingBalances);
  // 1,250.00 from the balances plus 12,50,000 received: 1250 + 1250000 = 1251250.
  EXPECT_EQ(text("select opbal::text from ledger_acts where code = 501"), "1251250.00");
  csv("inventory", "counter,new_mrp\n1,\"1,250.00\"\n");
  run(Transfer::OldMrpIn);
  EXPECT_EQ(text("select mrp_in::text from inventory where code = 1"), "1250.00");

  // Row counts, the sum of the opening balances and the number of marks in one text. It does not
  // see a change of mrp_in, so that value is kept and compared separately.
  const auto snapshot = [&] {
    return text("select (select count(*) from medicines) || '/' || (select count(*) from ledger_acts) || '/' || "
                "(select count(*) from city) || '/' || (select count(*) from inventory) || '/' || "
                "(select sum(opbal) from ledger_acts) || '/' || (select count(*) from service_runs)");
  };
  const QByteArray sheet_head = "city,name,Type,mfg,mname,pack,p_rate,s_rate,mrp,tax\n";
  // Stands ahead of the faulty row in the party sheet cases. A transfer that wrote it before
  // reaching the fault would be caught by the counts.
  const QByteArray good_row = "KOCHI,ALPHA,,ACME,PARA,10's,\"1,250.00\",\"1,300.50\",\"2,100.00\",12.5%\n";
  const struct {
    const char* what;
    Transfer transfer;
    const char* table;
    QByteArray text;
    const char* place;  // what the refusal names
  } cases[] = {
      {"a NUL in a product name", Transfer::PartyAndProductSheet, "sheet1",
       sheet_head + good_row + bytes("KOCHI,BETA,,ACME,DOLO\0 650,15,1,2,3,5\n"), "ROW 3, COLUMN mname"},
      {"a line break in a party name", Transfer::PartyAndProductSheet, "sheet1",
       sheet_head + good_row + "KOCHI,\"BETA\nSTORES\",,ACME,DOLO,15,1,2,3,5\n", "ROW 3, COLUMN name"},
      {"a decimal comma", Transfer::PartyAndProductSheet, "sheet1",
       sheet_head + good_row + "KOCHI,BETA,,ACME,DOLO,15,\"1,25\",2,3,5\n", "ROW 3, COLUMN p_rate"},
      {"a rate beyond its column", Transfer::PartyAndProductSheet, "sheet1",
       sheet_head + good_row + "KOCHI,BETA,,ACME,DOLO,15,1,2,3,12500\n", "ROW 3, COLUMN tax"},
      {"a NUL in a maker of the product list", Transfer::ProductSheet, "sheet1",
       bytes("mfg,mname,pack\nACME,PARA,10\nZEN\0X,CROCIN,15\n"), "ROW 3, COLUMN mfg"},
      {"a balance beyond its column", Transfer::OldClosingBalances, "ledger_acts",
       "CODE,opbal\n501,1\n502,\"99,99,99,99,99,999.99\"\n", "ROW 3, COLUMN opbal"},
      {"an mrp that is not a number", Transfer::OldMrpIn, "inventory", "counter,new_mrp\n1,105\n1,12abc\n",
       "ROW 3, COLUMN new_mrp"},
  };
  // Two of the transfers in the cases have just run above. Without this they would be refused for
  // their marks and not for the unreadable value.
  exec("delete from service_runs");
  // Replaces the day book with one that can be read, so that the balance case can fail only on its
  // opbal.
  csv("daybok", "amount,recact,payact\n1,502,1\n");
  exec("insert into ledger_acts (code, name, type) values (502, 'QUIET', 24)");
  TransferInput in;
  {
    pqxx::work probe(conn());
    in = suggested_numbers(probe);
  }
  in.date = QDate(2026, 4, 1);
  in.expiry = QDate(2027, 12, 31);
  const std::string before = snapshot();
  const std::string mrp_before = text("select mrp_in::text from inventory where code = 1");
  // The cases share one data file and one set of numbers. That works only because each must leave
  // the file as it found it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    csv(c.table, c.text);
    try {
      run(c.transfer, in);
      ADD_FAILURE() << "transferred";
    } catch (const core::Refused& r) {
      const QString said = r.notice().text;
      // The refusal has to lead the user to the very cell: file, row and column.
      EXPECT_TRUE(said.contains(QString(c.table) + ".csv, " + c.place)) << said.toStdString();
      EXPECT_TRUE(said.endsWith("NOTHING WAS TRANSFERRED.")) << said.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(text("select mrp_in::text from inventory where code = 1"), mrp_before);
  }
  // The good row alone goes in with its amounts whole.
  csv("sheet1", sheet_head + good_row);
  // The suggested numbers are still free, since no case has written anything.
  run(Transfer::PartyAndProductSheet, in);
  // The sheet's price with tax goes to mrp_in as it is, and mrp is 2100 / 1.125 = 1866.67.
  EXPECT_EQ(text("select p_rate || '/' || s_rate1 || '/' || mrp_in || '/' || mrp || '/' || tax_rate "
                 "from inventory where mcode = (select mcode from medicines where mname = 'PARA')"),
            "1250.00/1300.50/2100.00/1866.67/12.500");
}

TEST_F(TransferTest, ProductListPassesOverARefusedProduct) {
  exec("insert into manufactures (man_code, man_name) values (146, 'OLDMAKER')");
  // The second row repeats the first, maker and name alike, and is the one refused. It becomes a
  // warning, and the row after it must still go in.
  csv("sheet1", "mfg,mname,pack\nACME,PARA,10\nACME,PARA,10\nZEN,CROCIN,15\n");
  TransferInput in;
  in.first_maker = 147;
  in.first_product = 6247;
  const auto out = run(Transfer::ProductSheet, in);
  EXPECT_EQ(out.count, 2);
  ASSERT_EQ(out.warnings.size(), 1u);
  EXPECT_EQ(out.warnings[0], "UPDATE ERROR: PARA");
  // The refused row uses up its number: 6248 is missing and CROCIN gets 6249.
  EXPECT_EQ(text("select string_agg(mcode::text, ',' order by mcode) from medicines"), "6247,6249");
  expect_second_run_refused(Transfer::ProductSheet, in);
}

TEST_F(TransferTest, AMissingExportIsSaidAndLeavesNoMark) {
  try {
    // The folder is empty, so the refusal must name the file that was looked for. With no mark
    // left, the transfer can be run once the export is there.
    run(Transfer::OldMrpIn);
    FAIL();
  } catch (const core::Refused& r) {
    EXPECT_TRUE(r.notice().text.contains("inventory.csv")) << r.notice().text.toStdString();
  }
  EXPECT_EQ(num("select count(*) from service_runs"), 0);
}

TEST_F(TransferTest, TransferredLineTaxFollowsTheBatch) {
  // Three batches for three outcomes: one with a rate of 5, one without tax and one at 14.
  exec("insert into inventory (code, mcode, p_sqty, mrp, tax_rate) values (1, 7, 10, 50, 5), (2, 7, 10, 50, 0), "
       "(3, 7, 10, 50, 14)");
  exec("insert into bills (code, invt_ref, sqty, rate, tax_rate, tax_type, mrp) values "
       "(1, 1, 2, 40, 4, 1, 45), (2, 1, 2, 40, 4, 1, 45), (3, 2, 1, 10, 0, 1, 10), (4, 3, 1, 10, 13.5, 1, 10)");
  exec("update bills set vat4_amt = 3 where code = 3");
  run(Transfer::TransferredLineTax);
  EXPECT_EQ(text("select tax_rate || '/' || mrp || '/' || tax_col_on || '/' || vat4_amt from bills where code = 1"),
            "5.000/50.00/80.00/4.00");
  EXPECT_EQ(text("select tax_rate::text from bills where code = 2"), "4.000") << "only the first line";
  // The 3 set above goes back to 0.00, because the batch of this line has no tax.
  EXPECT_EQ(text("select vat4_amt::text from bills where code = 3"), "0.00");
  // Here the line keeps its own 13.5 although the batch says 14.
  EXPECT_EQ(text("select tax_rate::text from bills where code = 4"), "13.500");
}

// The service-call register's operations.
TEST_F(TransferTest, RegisterSearchIsLiteralAndSaveKeepsDefaults) {
  exec("insert into city (code, name) values (1, 'KOCHI')");
  exec("insert into ledger_acts (code, name, type, city, ph, contact) values "
       "(101, 'ABCD MEDICALS', 24, 1, '0484', 'RAVI'), (102, 'AB%D STORES', 24, 1, '-', '-'), "
       "(50, 'ABCD OLD', 24, 1, '-', '-'), (103, 'abcd cityless', 24, 99, '-', '-')");
  pqxx::work tx(conn());
  // No value means that no search was made, which is not the same as a search without a match:
  // that gives an empty list, as further down.
  EXPECT_FALSE(search_customers(tx, "ABC").has_value()) << "3 characters do not search";
  const auto found = search_customers(tx, "abcd");
  ASSERT_TRUE(found);
  // Only 101 is found although three names begin alike. Account 50 is left out, and so is 103,
  // whose city 99 is not in the city table.
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0].text, "ABCD MEDICALSCity :KOCHI");
  EXPECT_EQ((*found)[0].code, 101);
  // Taken as a wildcard, the percent sign would match ABCD MEDICALS as well and give two entries.
  const auto percent = search_customers(tx, "AB%D");
  ASSERT_EQ(percent->size(), 1u) << "% is matched literally";
  EXPECT_EQ((*percent)[0].code, 102);
  EXPECT_EQ(search_customers(tx, "'; drop table city; --")->size(), 0u);
  EXPECT_EQ(customer_details(tx, 101)->phone, "0484");

  // A complete entry with the edges to be tidied: spaces around the name, an empty price and no
  // contact. They are stored as ABCD, 0.00 and a dash.
  EnquiryEntry e{.vdate = QDate(2026, 5, 2), .shop_name = " ABCD ", .city = 1, .type = 5, .user1 = "AK",
                 .fdate = QDate(2026, 5, 9), .price = "", .t_price = "500.00"};
  EXPECT_EQ(first_missing_row(e), std::nullopt);
  const int code = save_enquiry(tx, e);
  const auto row = tx.exec_params1("select shop_name, contact, type, price::text, t_price::text, vdate::text "
                                   "from enquiry where code = $1", code);
  EXPECT_EQ(row[0].as<std::string>(), "ABCD");
  EXPECT_EQ(row[1].as<std::string>(), "-");
  EXPECT_EQ(row[2].as<int>(), 5);
  EXPECT_EQ(row[3].as<std::string>(), "0.00");
  EXPECT_EQ(row[4].as<std::string>(), "500.00");
  EXPECT_EQ(row[5].as<std::string>(), "2026-05-02");

  // The required cells in their order.
  struct Case {
    // Spoils one field of a copy of the complete entry, so the row reported can only be that
    // field's. These are the rows on which the register window puts the focus when a save is
    // refused. A name of spaces alone counts as missing.
    std::function<void(EnquiryEntry&)> spoil;
    int row;
  };
  const Case cases[] = {{[](EnquiryEntry& x) { x.vdate = {}; }, 1},   {[](EnquiryEntry& x) { x.shop_name = "  "; }, 2},
                        {[](EnquiryEntry& x) { x.city = 0; }, 7},     {[](EnquiryEntry& x) { x.type = 0; }, 9},
                        {[](EnquiryEntry& x) { x.user1 = ""; }, 12},  {[](EnquiryEntry& x) { x.fdate = {}; }, 13}};
  for (const auto& c : cases) {
    EnquiryEntry bad = e;
    c.spoil(bad);
    EXPECT_EQ(first_missing_row(bad), c.row);
  }
}

}  // namespace
}  // namespace pelm::maintenance
