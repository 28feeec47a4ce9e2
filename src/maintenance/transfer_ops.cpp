/*
 * Carries out the one-off transfers, each a function working inside the caller's transaction.
 * run_transfer is the way in: it checks for the administrator, marks the run and hands over to the
 * function for the chosen Transfer. Imports convert many fields while they are already writing, so
 * a refusal can come after some rows are written, and only dropping the transaction undoes those.
 * The two list imports share add_makers, add_product and refill_packings, and number new rows only
 * after require_above has locked the tables.
 */
#include "maintenance/transfer_ops.h"

#include <algorithm>
#include <map>

#include "core/shared/line_amounts.h"
#include "core/shared/notice.h"
#include "core/shared/short_date.h"
#include "maintenance/service_access.h"
#include "maintenance/transfer_csv.h"
#include "posting/open_item_repairs.h"
#include "schema/counters.h"

namespace pelm::maintenance {
namespace {

std::string s(const QString& q) { return q.toStdString(); }

// The widths of the text columns the transfers write or look up by.
constexpr int kNameWidth = 50;
constexpr int kVoucherTypeWidth = 5;

// `field` names the input the refusal belongs to; TransferDialog gives its widgets the same names,
// so the two must change together.
void require_date(const QDate& d, const char* field) {
  if (!d.isValid()) throw core::Refused("ENTER A VALID DATE.", field);
}

// Each new number must lie above every number in use.
void require_above(pqxx::transaction_base& tx, const char* table, const char* column, int first, const char* field) {
  // This lock mode shuts out other writers, and other holders of the same lock, until the
  // transaction ends, while plain reads go on. Without it another session could take a number
  // between this check and the inserts. Table and column are joined into the SQL as they stand, so
  // pass only fixed names.
  tx.exec(std::string("lock table ") + table + " in share row exclusive mode");
  // An empty table counts as 0, so the first number must then be at least 1. With 540 as the
  // largest, 541 is accepted and 540 refused.
  const int largest = tx.exec1(std::string("select coalesce(max(") + column + "), 0) from " + table)[0].as<int>();
  if (first <= largest)
    throw core::Refused(QString("THE FIRST NUMBER MUST BE ABOVE %1, THE LARGEST IN USE.").arg(largest), field);
}

// Looks up one open item for each exported row by bill number, voucher type and a bill date
// strictly before the cut-off, then sets its billed amount. A row without an item gives a warning
// and is not counted.
TransferOutcome old_bill_amounts(pqxx::transaction_base& tx, const TransferInput& in) {
  require_date(in.date, "txt_date");
  const CsvTable old = CsvTable::read(in.folder, "daybok");
  TransferOutcome out;
  for (int i = 0; i < old.rows(); ++i) {
    const QString type = old.text(i, "vouctype", kVoucherTypeWidth);
    const bool sale = type == "SR";
    const QString bill_no = old.text(i, "billno", kNameWidth);
    const Money amount = old.amount(i, "amount");
    // The party stands on the receiving side of an "SR" row and on the paying side of any other
    // type.
    const int account = old.code(i, sale ? "recact" : "payact");
    // If several items match, the lowest code is taken, and its row stays locked until the
    // transaction ends.
    const auto item = tx.exec_params(
        "select code, party_act from outstandings where bill_no = $1 and bill_dt < $2::date and v_type = $3 "
        "order by code limit 1 for update",
        s(bill_no), core::iso_date(in.date), s(type));
    if (item.empty()) {
      out.warnings.push_back(QString("NO OPEN ITEM FOR BILL %1 (%2)").arg(bill_no, type));
      continue;
    }
    // A differing account is only reported; the amount is still set and the row counted.
    if (account != item[0][1].as<int>())
      out.warnings.push_back(QString("%1: BILL %2").arg(sale ? "REC" : "pay", bill_no));
    posting::set_billed_amount(tx, item[0][0].as<int>(), sale, amount);
    ++out.count;
  }
  out.message = QString::number(out.count);
  return out;
}

// Works out each old account's closing balance and stores it as the opening balance of the account
// with the same code. All postings are summed first, because an account's postings may lie
// anywhere in the export.
TransferOutcome old_closing_balances(pqxx::transaction_base& tx, const TransferInput& in) {
  const CsvTable accounts = CsvTable::read(in.folder, "ledger_acts");
  const CsvTable postings = CsvTable::read(in.folder, "daybok");
  std::map<int, Money> moved;  // debits less credits per account
  for (int i = 0; i < postings.rows(); ++i) {
    const Money amount = postings.amount(i, "amount");
    // Each posting raises one account and lowers the other by the same amount. An account opening
    // at 1000 that receives 300 and pays 200 closes at 1100.
    moved[postings.code(i, "recact")] += amount;
    moved[postings.code(i, "payact")] -= amount;
  }
  TransferOutcome out;
  for (int i = 0; i < accounts.rows(); ++i) {
    const int code = accounts.code(i, "code");
    // An account without postings gets a zero entry from moved[code], so its opening balance is
    // carried over unchanged.
    const Money balance = accounts.amount(i, "opbal") + moved[code];
    // amount() has bounded each single field, but a sum of them can still pass the limit, so the
    // result is checked again.
    if (balance.abs() >= kAmountLimit)
      throw CsvError(("THE CLOSING BALANCE " + QString::fromStdString(balance.to_string(2)) + " OF THE ACCOUNT IN " +
                      accounts.place(i, "opbal") + " IS BEYOND WHAT THE DATA FILE HOLDS. NOTHING WAS TRANSFERRED.")
                         .toStdString());
    // An account that the data file lacks updates no row and adds nothing to the count.
    out.count += static_cast<long>(
        tx.exec_params("update ledger_acts set opbal = $1::numeric where code = $2", balance.to_string(2), code)
            .affected_rows());
  }
  out.message = "OVER";
  return out;
}

// Copies the salesman of each bill line's customer in one update. Lines whose customer has no
// salesman above 0 keep what they have; if no account has one, the transfer is refused rather than
// ending with a count of 0.
TransferOutcome salesman_to_bills(pqxx::transaction_base& tx) {
  if (tx.exec("select 1 from ledger_acts where sales_man > 0 limit 1").empty())
    throw core::Refused("NO SALES MAN FOUND", {});
  TransferOutcome out;
  out.count = static_cast<long>(tx.exec("update bills b set srep = a.sales_man from ledger_acts a "
                                        "where a.code = b.cuscode and a.sales_man > 0")
                                    .affected_rows());
  out.message = "OVER";
  return out;
}

TransferOutcome old_expiry_dates(pqxx::transaction_base& tx, const TransferInput& in) {
  require_date(in.date, "txt_date");
  if (in.months <= 0) throw core::Refused("ENTER THE MONTHS TO MOVE THE EXPIRY DATES ON.", "txt_months");
  TransferOutcome out;
  // PostgreSQL keeps a moved date within its month: 31 January plus one month is the last day of
  // February. A date moved on may still lie before the cut-off, and a second run would move it
  // again, so the run mark matters here.
  out.count = static_cast<long>(
      tx.exec_params("update inventory set exp_dt = (exp_dt + make_interval(months => $2))::date "
                     "where exp_dt < $1::date",
                     core::iso_date(in.date), in.months)
          .affected_rows());
  out.message = "END";
  return out;
}

// Repairs at most one bill line per batch. A batch rate of 4 or 5 is copied to the line and its
// tax worked out again; with any other batch rate, a line whose own rate is zero has its tax
// amounts cleared, and a line with a rate stays as it is.
TransferOutcome transferred_line_tax(pqxx::transaction_base& tx) {
  TransferOutcome out;
  // The first line of each batch (lowest code), with what the repair needs.
  const auto lines = tx.exec(
      "select f.code, i.tax_rate, i.mrp, f.tax_rate, f.rate, f.sqty, f.fqty, f.disc1, f.disc2, f.tax_type "
      "from inventory i join lateral (select * from bills b where b.invt_ref = i.code order by b.code limit 1) f "
      "on true order by i.code");
  // The whole result was fetched before this loop, so the updates below cannot change which lines
  // are visited. A batch without bill lines is not among them, as the lateral join drops it.
  for (const auto& r : lines) {
    const int code = r[0].as<int>();
    const Percent batch_rate = Percent::parse(r[1].c_str()).value_or(Percent());
    Percent line_rate = Percent::parse(r[3].c_str()).value_or(Percent());
    if (batch_rate == Percent::whole(5) || batch_rate == Percent::whole(4)) {
      // Set before the taxable amount is worked out, because both that amount and the tax must
      // follow the batch's rate. It also makes the rate non-zero, so the clearing branch below
      // cannot undo this update or count the line twice.
      line_rate = batch_rate;
      const core::LineInput line{.rate = Money::parse(r[4].c_str()).value_or(Money()),
                                 .sqty = r[5].as<std::int64_t>(),
                                 .fqty = r[6].as<std::int64_t>(),
                                 .disc1 = Percent::parse(r[7].c_str()).value_or(Percent()),
                                 .disc2 = Percent::parse(r[8].c_str()).value_or(Percent()),
                                 .mrp = Money::parse(r[2].c_str()).value_or(Money())};
      const Money taxable = core::line_taxable_amount(line, r[9].as<int>(), line_rate);
      tx.exec_params("update bills set tax_rate = $1::numeric, mrp = $2::numeric, tax_col_on = $3::numeric, "
                     "vat4_amt = $4::numeric where code = $5",
                     line_rate.to_string(4), r[2].c_str(), taxable.to_string(2),
                     taxable.percent(line_rate, 2).to_string(2), code);
      ++out.count;
    }
    if (line_rate.is_zero()) {
      tx.exec_params("update bills set tax_rate = 0, tax_col_on = 0, vat4_amt = 0, vat12_amt = 0 where code = $1",
                     code);
      ++out.count;
    }
  }
  out.message = "END";
  return out;
}

TransferOutcome old_mrp_in(pqxx::transaction_base& tx, const TransferInput& in) {
  const CsvTable old = CsvTable::read(in.folder, "inventory");
  TransferOutcome out;
  for (int i = 0; i < old.rows(); ++i) {
    // amount() reads an empty field as 0, so without this skip a batch with no new value would
    // have its mrp_in overwritten with zero.
    if (old.at(i, "new_mrp").isEmpty()) continue;
    out.count += static_cast<long>(tx.exec_params("update inventory set mrp_in = $1::numeric where code = $2",
                                                  old.amount(i, "new_mrp").to_string(2), old.code(i, "counter"))
                                       .affected_rows());
  }
  out.message = "OVER";
  return out;
}

// Gives 0 when no maker has the name. Where several share it, the lowest code wins, so an older
// maker comes before one that add_makers has just numbered.
int maker_code(pqxx::transaction_base& tx, const QString& name) {
  const auto r = tx.exec_params("select man_code from manufactures where man_name = $1 order by man_code limit 1",
                                s(name));
  return r.empty() ? 0 : r[0][0].as<int>();
}

// Makers named in the list, numbered from `first`.
long add_makers(pqxx::transaction_base& tx, const CsvTable& sheet, int first) {
  std::vector<QString> names;
  for (int i = 0; i < sheet.rows(); ++i) names.push_back(sheet.text(i, "mfg", kNameWidth));
  // Sorting brings equal names together for unique() and fixes the numbering: B, A, B from 500
  // gives A 500 and B 501. Names differing in letter case count as different.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  int code = first;
  for (const QString& name : names)
    tx.exec_params("insert into manufactures (man_code, man_name, shortname) values ($1, $2, $3)", code++, s(name),
                   s(name.left(4)));
  return static_cast<long>(names.size());
}

// A product of the list; false when the file has it already (the same name,
// maker and packing), and that row is passed over, as the list tools always
// did. Any other refusal ends the whole transfer, which then writes nothing.
bool add_product(pqxx::transaction_base& tx, const CsvTable& sheet, int row, int code) {
  // "on conflict do nothing" turns a clash into zero affected rows. A raised error would instead
  // leave the PostgreSQL transaction unusable for the rows that follow. Call add_makers first, or
  // maker_code finds no code for a new maker.
  return tx
             .exec_params("insert into medicines (mcode, mname, packing, manufacturer, disc_app) "
                          "values ($1, $2, $3, $4, 1) on conflict do nothing",
                          code, s(sheet.text(row, "mname", kNameWidth)), s(sheet.text(row, "pack", kNameWidth)),
                          maker_code(tx, sheet.text(row, "mfg", kNameWidth)))
             .affected_rows() == 1;
}

// Rebuilds the table from the packings now in medicines and numbers them from 1 in sorted order,
// so an existing packing may get another code. Run it after the products are in, or their packings
// are left out.
void refill_packings(pqxx::transaction_base& tx) {
  tx.exec("delete from packing");
  tx.exec("insert into packing (code, packing) select row_number() over (order by p), p "
          "from (select distinct packing as p from medicines) d");
}

// Builds a starting set of masters and stock from one sheet, whose rows each hold a party and a
// product. The order matters: accounts look up cities, products look up makers, batches need their
// product's code, and the packing list is drawn from the finished products.
TransferOutcome party_and_product_sheet(pqxx::transaction_base& tx, const TransferInput& in) {
  require_date(in.date, "txt_date");
  require_date(in.expiry, "txt_expiry");
  // product_sheet locks its two tables in this same order, so two imports running together wait
  // for each other instead of deadlocking on them.
  require_above(tx, "ledger_acts", "code", in.first_account, "txt_first_account");
  require_above(tx, "manufactures", "man_code", in.first_maker, "txt_first_maker");
  require_above(tx, "medicines", "mcode", in.first_product, "txt_first_product");
  const CsvTable sheet = CsvTable::read(in.folder, "sheet1");
  TransferOutcome out;
  std::vector<QString> cities;
  for (int i = 0; i < sheet.rows(); ++i) cities.push_back(sheet.text(i, "city", kNameWidth));
  std::sort(cities.begin(), cities.end());
  cities.erase(std::unique(cities.begin(), cities.end()), cities.end());
  for (const QString& c : cities)
    if (tx.exec_params("select 1 from city where name = $1", s(c)).empty())
      tx.exec_params("insert into city (name) values ($1)", s(c));

  std::vector<int> by_name(static_cast<size_t>(sheet.rows()));
  for (int i = 0; i < sheet.rows(); ++i) by_name[static_cast<size_t>(i)] = i;
  // Sorts row numbers, not rows, so that accounts are numbered by name while the sheet keeps its
  // order for the product loop. Rows with equal names stay in sheet order, and each still gets an
  // account of its own.
  std::stable_sort(by_name.begin(), by_name.end(),
                   [&](int a, int b) { return sheet.at(a, "name") < sheet.at(b, "name"); });
  int account = in.first_account;
  for (int i : by_name) {
    tx.exec_params("insert into ledger_acts (code, name, city, type, op_dt) values ($1, $2, "
                   "coalesce((select code from city where name = $3 order by code limit 1), 0), $4, "
                   "(select dt1 from super limit 1))",
                   account++, s(sheet.text(i, "name", kNameWidth)), s(sheet.text(i, "city", kNameWidth)),
                   sheet.at(i, "type") == "Sundry Creditors" ? 23 : 24);
  }
  add_makers(tx, sheet, in.first_maker);

  int product = in.first_product;
  for (int i = 0; i < sheet.rows(); ++i) {
    if (!add_product(tx, sheet, i, product)) {
      // The row's party already has its account from the loop above; only the product and its
      // batch are passed over.
      out.warnings.push_back("PASSED OVER: " + sheet.at(i, "mname"));
      continue;
    }
    const Money mrp_in = sheet.amount(i, "mrp");
    const Percent tax = sheet.rate(i, "tax");
    // A rate that is neither in a VAT class nor zero leaves both accounts at 0.
    int tax_act = 0, sale_act = 0;
    if (core::is_low_vat_class(tax)) tax_act = 12, sale_act = 2;
    else if (core::is_high_vat_class(tax)) tax_act = 13, sale_act = 3;
    else if (tax.is_zero()) sale_act = 4;
    // Taken only once the product is in, so a row passed over uses up no batch number.
    const long batch = schema::take_number(tx, schema::Counter::InvCode);
    // The sheet's mrp includes tax and goes to mrp_in as it is; mrp is worked back from it. At 5
    // percent, 105.00 gives 105 / 1.05 = 100.00.
    tx.exec_params(
        "insert into inventory (code, vno, mcode, supcode, vdate, exp_dt, p_sqty, p_rate, s_rate1, mrp_in, mrp, "
        "p_tax, tax_rate, incl, op, userid, tax_act, sale_act, tax_type) values ($1, 0, $2, 0, $3::date, $4::date, 1, "
        "$5::numeric, $6::numeric, $7::numeric, round($7::numeric / (1 + $8::numeric / 100), 2), $8::numeric, "
        "$8::numeric, 1, 1, 1, $9, $10, 3)",
        batch, product, core::iso_date(in.date), core::iso_date(in.expiry), sheet.amount(i, "p_rate").to_string(2),
        sheet.amount(i, "s_rate").to_string(2), mrp_in.to_string(2), tax.to_string(4), tax_act, sale_act);
    // Moves on only after an insert, so codes have no gaps: from 900, with the second of three
    // rows passed over, the products get 900 and 901.
    ++product;
    ++out.count;
  }
  refill_packings(tx);
  out.message = "over";
  return out;
}

TransferOutcome product_sheet(pqxx::transaction_base& tx, const TransferInput& in) {
  require_above(tx, "manufactures", "man_code", in.first_maker, "txt_first_maker");
  require_above(tx, "medicines", "mcode", in.first_product, "txt_first_product");
  const CsvTable sheet = CsvTable::read(in.folder, "sheet1");
  TransferOutcome out;
  add_makers(tx, sheet, in.first_maker);
  for (int i = 0; i < sheet.rows(); ++i) {
    // Here the code follows the row number, so a row passed over leaves a gap: from 900, with the
    // second of three rows refused, the products get 900 and 902.
    if (add_product(tx, sheet, i, in.first_product + i)) ++out.count;
    else out.warnings.push_back("UPDATE ERROR: " + sheet.at(i, "mname"));
  }
  refill_packings(tx);
  out.message = "over";
  return out;
}

}  // namespace

// These texts are stored in service_runs and compared there. Changing one would make a transfer
// that has already run look as if it had not.
const char* transfer_key(Transfer t) {
  switch (t) {
    case Transfer::OldBillAmounts: return "old bill amounts";
    case Transfer::OldClosingBalances: return "old closing balances";
    case Transfer::SalesmanToBills: return "salesman to bills";
    case Transfer::OldExpiryDates: return "old expiry dates";
    case Transfer::TransferredLineTax: return "transferred line tax";
    case Transfer::OldMrpIn: return "old mrp_in";
    case Transfer::PartyAndProductSheet: return "party and product sheet";
    case Transfer::ProductSheet: return "product sheet";
  }
  return "";
}

QString transfer_caption(Transfer t) {
  switch (t) {
    case Transfer::OldBillAmounts: return "OLD PENDING BILL AMOUNTS";
    case Transfer::OldClosingBalances: return "OLD CLOSING BALANCES";
    case Transfer::SalesmanToBills: return "SALESMAN TO BILLS";
    case Transfer::OldExpiryDates: return "EXTEND OLD EXPIRY DATES";
    case Transfer::TransferredLineTax: return "TAX OF TRANSFERRED LINES";
    case Transfer::OldMrpIn: return "change mrp_in from old edt";
    case Transfer::PartyAndProductSheet: return "PARTY AND PRODUCT LIST";
    case Transfer::ProductSheet: return "PRODUCT LIST";
  }
  return {};
}

// Takes no locks, so the numbers may be out of date by the time the transfer runs; require_above
// checks them again. With no accounts the first is 101, with 540 as the largest it is 541. Other
// fields keep their defaults.
TransferInput suggested_numbers(pqxx::transaction_base& tx) {
  const auto r = tx.exec1(
      "select greatest(coalesce((select max(code) from ledger_acts), 0) + 1, 101), "
      "coalesce((select max(man_code) from manufactures), 0) + 1, coalesce((select max(mcode) from medicines), 0) + 1");
  TransferInput in;
  in.first_account = r[0].as<int>();
  in.first_maker = r[1].as<int>();
  in.first_product = r[2].as<int>();
  return in;
}

// Only looks and refuses nothing; the insert in run_transfer is what decides when two runs meet.
bool transfer_has_run(pqxx::transaction_base& tx, Transfer t) {
  return !tx.exec_params("select 1 from service_runs where name = $1", transfer_key(t)).empty();
}

// The mark shares `tx` with the transfer's own writes, so both are kept or dropped together. After
// an exception the caller must not commit, or the mark would stay and block another try.
TransferOutcome run_transfer(pqxx::transaction_base& tx, Transfer t, const TransferInput& in) {
  require_administrator(tx);
  // The mark goes in first: a second run at the same moment waits on its key
  // and is then refused.
  const auto marked = tx.exec_params("insert into service_runs (name) values ($1) on conflict do nothing",
                                     transfer_key(t));
  if (marked.affected_rows() == 0)
    throw core::Refused("THIS TRANSFER HAS ALREADY BEEN RUN ON THIS DATA FILE.", {});
  try {
    switch (t) {
      case Transfer::OldBillAmounts: return old_bill_amounts(tx, in);
      case Transfer::OldClosingBalances: return old_closing_balances(tx, in);
      case Transfer::SalesmanToBills: return salesman_to_bills(tx);
      case Transfer::OldExpiryDates: return old_expiry_dates(tx, in);
      case Transfer::TransferredLineTax: return transferred_line_tax(tx);
      case Transfer::OldMrpIn: return old_mrp_in(tx, in);
      case Transfer::PartyAndProductSheet: return party_and_product_sheet(tx, in);
      case Transfer::ProductSheet: return product_sheet(tx, in);
    }
  } catch (const CsvError& e) {
    throw core::Refused(core::Notice{"Pelm", QString::fromStdString(e.what()), core::NoticeIcon::Critical,
                                     "txt_folder", {}});
  }
  return {};
}

}  // namespace pelm::maintenance
