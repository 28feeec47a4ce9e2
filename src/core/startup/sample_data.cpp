// The sample firm; see sample_data.h.
#include "core/startup/sample_data.h"

#include <string>

#include "core/print/vat_rate_formulas.h"
#include "core/startup/logon_state.h"
#include "platform/db/retry.h"
#include "schema/counters.h"

namespace pelm::core {
namespace {

// Fixed ledger codes of the lots' accounts: sales and output VAT of the low
// and high class, tax-free sales.
constexpr int kSalesLow = 2, kSalesHigh = 3, kSalesTaxFree = 4, kVatLow = 12, kVatHigh = 13;

// Decides a lot's tax rate, tax account and sales account in the loop over kProducts; Exempt
// stands outside the regime's two rates.
enum class VatClass { Low, High, Exempt };

// One product together with its single opening lot. The rates are decimal texts that the server
// casts to numeric, so no amount passes through binary floating point.
struct SampleProduct {
  int mcode;
  const char* name;
  const char* packing;
  // Maker, category and rack are codes of rows that fill_sample_data inserts before the products;
  // a new code here needs its row there.
  int maker;
  int category;
  int rack;
  VatClass vat;
  const char* batch;
  int qty;
  // Free goods on top of qty: the first lot has 500 paid and 50 free.
  int free;
  const char* p_rate;  // purchase rate
  const char* s_rate;  // sale rate (dealer rate 5 % below)
  const char* mrp;
};

constexpr SampleProduct kProducts[] = {
    {1, "PARACIN 500 TAB", "10X10", 1, 1, 1, VatClass::Low, "PC2401", 500, 50, "14.20", "16.50", "22.00"},
    {2, "AMOXIL 250 CAP", "10X10", 1, 1, 1, VatClass::Low, "AX2407", 300, 0, "38.40", "44.00", "58.50"},
    {3, "COFREE SYRUP", "100ML", 2, 2, 2, VatClass::High, "CF2412", 200, 20, "41.00", "48.00", "65.00"},
    {4, "VITAPLUS TONIC", "200ML", 2, 2, 2, VatClass::High, "VT2403", 120, 12, "72.00", "84.00", "110.00"},
    {5, "CREPE BANDAGE 10CM", "1 ROLL", 3, 3, 3, VatClass::Exempt, "BD2409", 150, 0, "22.00", "26.00", "35.00"},
    {6, "COTTON ROLL 100G", "1 ROLL", 3, 3, 3, VatClass::Exempt, "CR2411", 100, 0, "18.00", "21.50", "28.00"},
};

void exec(pqxx::work& tx, const char* sql) { tx.exec(sql); }

}  // namespace

// Writes everything in one transaction, so a failure before the commit leaves none of it behind.
// The row in super must already be there: accounts, products and lots take their dates from its
// dt1 through "insert ... select ... from super", which would insert nothing, without an error, if
// super were empty.
void fill_sample_data(pqxx::connection& conn) {
  db::WorkThenSettings tx(conn, {});
  // The firm's own details, printed at the head of every bill.
  exec(tx,
       "update super set addr1 = 'DOOR 12/345, MARKET ROAD', addr2 = 'ERNAKULAM', city = 'KOCHI', pin = '682011', "
       "phone = '0484 2351234', kst = '32070012345', cst = '32070012345C', lis1 = 'KL-EKM-20B-1001', "
       "lis2 = 'KL-EKM-21B-1001', jurisdiction = 'ERNAKULAM'");
  exec(tx,
       "insert into city (code, name, std) values (1, 'KOCHI', '0484'), (2, 'THRISSUR', '0487'), "
       "(3, 'KOZHIKODE', '0495')");
  // Codes given explicitly do not move the column's sequence. With it set to 3, the next city gets
  // 4 instead of meeting code 1 again.
  exec(tx, "select setval(pg_get_serial_sequence('city', 'code'), 3)");
  exec(tx, "insert into area (code, name) values (1, 'TOWN'), (2, 'NORTH ROUTE')");
  exec(tx, "select setval(pg_get_serial_sequence('area', 'code'), 2)");
  exec(tx, "insert into salesman (code, name, ph_no) values (1, 'ANIL KUMAR', '9447000001')");
  exec(tx, "insert into reps (code, name, company) values (1, 'JOSE MATHEW', 1)");
  exec(tx, "insert into deliveryboy (code, name) values (1, 'SHIBU')");

  // Customers (Sundry Debtors, 24), suppliers (Sundry Creditors, 23), a
  // bank account (26), and the accounts a bill adds or deducts: income and
  // expense accounts above 100.
  struct SampleAccount {
    // One ledger account. City, area and salesman refer to the codes inserted above, and 0 matches
    // none of them; limit and disc are decimal texts, cast to numeric in the insert.
    int code;
    const char* name;
    int type;
    const char* addr1;
    const char* addr2;
    int city;
    int area;
    const char* ph;
    const char* tin;
    const char* licence;
    int days;
    const char* limit;
    const char* disc;
    int salesman;
  };
  static constexpr SampleAccount kAccounts[] = {
      {101, "CITY MEDICALS", 24, "MARKET ROAD", "ERNAKULAM", 1, 1, "0484 2370001", "32070000101", "KL-EKM-101", 30,
       "50000.00", "0.000", 1},
      {102, "GREEN CROSS PHARMACY", 24, "ROUND SOUTH", "THRISSUR", 2, 2, "0487 2420002", "32080000202", "KL-TSR-202",
       21, "25000.00", "2.000", 1},
      {103, "LAKEVIEW HOSPITAL STORE", 24, "BEACH ROAD", "KOZHIKODE", 3, 2, "0495 2760003", "32110000303",
       "KL-KKD-303", 45, "100000.00", "0.000", 1},
      {104, "ALPHA DRUG AGENCIES", 23, "MG ROAD", "ERNAKULAM", 1, 1, "0484 2380004", "32070000404", "KL-EKM-404", 30,
       "0.00", "0.000", 0},
      {105, "MEDILINE DISTRIBUTORS", 23, "NH BYPASS", "THRISSUR", 2, 0, "0487 2430005", "32080000505", "KL-TSR-505",
       30, "0.00", "0.000", 0},
      {106, "STATE BANK CURRENT A/C", 26, "-", "-", 0, 0, "-", "-", "-", 0, "0.00", "0.000", 0},
      {107, "FREIGHT COLLECTED", 30, "-", "-", 0, 0, "-", "-", "-", 0, "0.00", "0.000", 0},
      {108, "CASH DISCOUNT ALLOWED", 29, "-", "-", 0, 0, "-", "-", "-", 0, "0.00", "0.000", 0},
      {109, "FREIGHT INWARD", 20, "-", "-", 0, 0, "-", "-", "-", 0, "0.00", "0.000", 0},
      {110, "CASH DISCOUNT RECEIVED", 30, "-", "-", 0, 0, "-", "-", "-", 0, "0.00", "0.000", 0},
  };
  // Each account opens on the first day of the financial year, dt1, not on the day the file is
  // made.
  for (const SampleAccount& a : kAccounts)
    tx.exec_params0(
        "insert into ledger_acts (code, name, type, op_dt, addr1, addr2, city, area, ph, tin, licence1, "
        "credit_lmt_days, credit_lmt_amt, disc, sales_man) "
        "select $1, $2, $3, dt1, $4, $5, $6, $7, $8, $9, $10, $11, $12::numeric, $13::numeric, $14 from super",
        a.code, a.name, a.type, a.addr1, a.addr2, a.city, a.area, a.ph, a.tin, a.licence, a.days, a.limit, a.disc,
        a.salesman);

  exec(tx,
       "insert into manufactures (man_code, man_name, man_addr1, man_city, shortname) values "
       "(1, 'ASTRA REMEDIES', 'INDUSTRIAL ESTATE', 1, 'ASR'), (2, 'BLUE RIVER PHARMA', 'PHASE II', 2, 'BRP'), "
       "(3, 'CORAL HEALTHCARE', 'KINFRA PARK', 3, 'CRL')");
  exec(tx,
       "insert into prod_cat (prod_cat_code, prod_cat_name) values (1, 'TABLETS AND CAPSULES'), (2, 'SYRUPS'), "
       "(3, 'SURGICALS')");
  // Products store the packing's text, not its code, so these texts must stay spelled as in
  // kProducts.
  exec(tx,
       "insert into packing (code, packing) values (1, '10X10'), (2, '100ML'), (3, '200ML'), (4, '1 ROLL')");
  exec(tx, "insert into rak (code, name) values (1, 'A1'), (2, 'B1'), (3, 'C1')");

  // Lots at the rates of the file's regime, each as a purchase enters it:
  // tax on the purchase rate of the paid quantity ("1. TRP ON P.QTY") at
  // the lot's VAT rate.
  constexpr int kTaxOnPurchaseRate = 1;
  // The regime is asked for through this transaction and not taken from logon_state(), whose
  // vat_regime starts at 3 whatever the file holds.
  const auto rates = vat_rate_texts(data_file_vat_regime(tx));
  for (const SampleProduct& p : kProducts) {
    // The product goes in ahead of its lot, which refers to it by mcode.
    tx.exec_params0(
        "insert into medicines (mcode, mname, packing, manufacturer, category, rack_id, disc_app, item_cre) "
        "select $1, $2, $3, $4, $5, $6, 1, dt1 from super",
        p.mcode, p.name, p.packing, p.maker, p.category, p.rack);
    // Rate and both accounts must follow the same class. PARACIN (Low) gets the low rate, sales
    // account 2 and tax account 12; CREPE BANDAGE (Exempt) gets rate 0, sales account 4 and tax
    // account 0, meaning no tax account.
    const std::string tax = p.vat == VatClass::Low ? rates.low : p.vat == VatClass::High ? rates.high : "0";
    const int sale_act = p.vat == VatClass::Low ? kSalesLow : p.vat == VatClass::High ? kSalesHigh : kSalesTaxFree;
    const int tax_act = p.vat == VatClass::Low ? kVatLow : p.vat == VatClass::High ? kVatHigh : 0;
    // Unlike the fixed master codes, a lot's code is drawn from the file's own counter, inside
    // this transaction, so the counter already accounts for these lots when the next one is
    // entered.
    const long code = schema::take_number(tx, schema::Counter::InvCode);
    // The second sale rate is worked out by the server: 16.50 * 0.95 = 15.675, rounded to 15.68.
    // MRP and tax each fill two columns from one parameter, so the pairs start equal. Expiry is
    // two years after dt1, cast back to a date because adding an interval yields a timestamp. User
    // 1 is the administrator.
    tx.exec_params0(
        "insert into inventory (code, vno, mcode, op, vdate, pur_bill_dt, batch, exp_dt, p_sqty, p_fqty, p_rate, "
        "s_rate1, s_rate2, mrp, mrp_in, tax_rate, p_tax, tax_type, tax_act, sale_act, rak_id, userid, stk_status) "
        "select $1, 0, $2, 1, dt1, dt1, $3, (dt1 + interval '2 years')::date, $4, $5, $6::numeric, $7::numeric, "
        "round($7::numeric * 0.95, 2), $8::numeric, $8::numeric, $9::numeric, $9::numeric, $10, $11, $12, $13, 1, 1 "
        "from super",
        code, p.mcode, p.batch, p.qty, p.free, p.p_rate, p.s_rate, p.mrp, tax, kTaxOnPurchaseRate, tax_act, sale_act,
        p.rack);
  }
  tx.commit();
}

}  // namespace pelm::core
