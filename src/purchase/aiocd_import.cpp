/*
 * Turns a supplier's bill in CSV form into purchase lots in `inventory`. read_aiocd_file and
 * read_aiocd_bill split the text into a header and item lines; these come back, mapped to
 * products, as an ImportRequest. refused_bill holds the checks both savers share, and
 * refused_import adds the dates, the month lock and a trial build of the lots.
 * learn_supplier_codes saves the supplier's codes alone, while import_supplier_bill saves codes
 * and lots in one transaction under a lock per supplier. A fault in a line travels as LineFault
 * until refused_import turns it into an ImportRefusal.
 */
#include "purchase/aiocd_import.h"
#include "platform/db/advisory.h"

#include <QFile>

#include "core/settings/month_lock.h"
#include "platform/db/retry.h"
#include "platform/system/text.h"
#include "posting/grant.h"
#include "purchase/csv_reader.h"
#include "purchase/purchase_lines.h"
#include "schema/counters.h"

namespace pelm::purchase {

namespace {

constexpr std::size_t kLrNoLength = 40;
constexpr std::size_t kUpcLength = 20;     // medicines.com_code
constexpr std::size_t kTextLength = 50;    // inventory.batch and pur_bill_no
const Money kLargestAmount = Money::from_rupees(1'000'000'000'000);  // numeric(15,2)
const Percent kLargestPercent = Percent::whole(100);

// A record with no fields at all counts as blank too, so after a false answer fields[0] exists.
bool is_blank(const std::vector<std::string>& fields) {
  for (const auto& f : fields)
    if (!sys::trim(f).empty()) return false;
  return true;
}

bool digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Callers test the text with digits() first and pass at most four characters, so stoi neither
// throws nor overflows.
int number_of(std::string_view s) { return std::stoi(std::string(s)); }

QString q(const std::string& s) { return QString::fromStdString(s); }

// The checks of one line, each refusing with the line's number in the file.
class LineReader {
 public:
  // Keeps a reference, so the line must outlive the reader. `row` is the index among the request's
  // lines, from 0, while line.line is the place in the file; the header and blank lines make the
  // two differ.
  LineReader(const AiocdLine& line, int row) : line_(line), row_(row) {}

  // `what` is filled in last because it can quote text from the file: a "%1" in that text would be
  // replaced by any arg() that followed.
  [[noreturn]] void refuse(const QString& what) const {
    throw LineFault(row_, line_.line, "Pelm",
                    QString("ERROR IN FILE AT LINE %1: %2. UNABLE TO CONTINUE.").arg(line_.line).arg(what));
  }
  [[noreturn]] void refuse_tax() const {
    throw LineFault(row_, line_.line, "",
                    QString("%1\nLINE %2 OF THE FILE: Vat % \"%3\".")
                        .arg(kTaxFaultText)
                        .arg(line_.line)
                        .arg(q(line_.field(aiocd::kVat))));
  }

  // A number field: empty reads as 0; anything but a plain number, or a
  // negative one, is refused (a thousands comma would otherwise cut 1,000 to 1).
  Money amount(int field, const char* name) const {
    const std::string text = sys::trim(line_.field(field));
    if (text.empty()) return Money();
    const auto m = Money::parse(text);
    if (!m || m->is_negative() || *m >= kLargestAmount)
      refuse(QString("%1 \"%2\" IS NO AMOUNT").arg(name).arg(q(text)));
    return *m;
  }
  // Goes through amount(), so empty reads as 0 and a negative is refused there. The remainder by
  // kScale finds a fraction: 10 and 10.00 pass, 10.5 is refused.
  std::int64_t quantity(int field, const char* name) const {
    const Money m = amount(field, name);
    if (m.raw() % Money::kScale != 0 || m > Money::from_rupees(1'000'000'000))
      refuse(QString("%1 \"%2\" IS NO WHOLE QUANTITY").arg(name).arg(q(line_.field(field))));
    return m.raw() / Money::kScale;
  }
  Percent percent(int field, const char* name) const {
    const std::string text = sys::trim(line_.field(field));
    if (text.empty()) return Percent();
    const auto p = Percent::parse(text);
    // Both ends are allowed: 0 and 100 pass, 101 is refused.
    if (!p || *p < Percent() || *p > kLargestPercent)
      refuse(QString("%1 \"%2\" IS NO PERCENTAGE").arg(name).arg(q(text)));
    return *p;
  }

 private:
  const AiocdLine& line_;
  int row_;
};

// tax_type from "Vat App On" and "Vat On F": tax on the purchase rate (1,
// 2) or on MRP (3, 4), on the sale quantity alone (1, 3) or with the free.
int purchase_tax_type(bool on_rate, bool on_free) {
  if (on_rate) return on_free ? 1 : 2;
  return on_free ? 3 : 4;
}

// MRP divided by 1.05, to the paisa (half away from zero).
Money mrp_without_tax(Money mrp) {
  // Adding half the divisor before the integer division does the rounding. An MRP of 10.00 is raw
  // 100000: (200000 + 105) / 210 gives 952 paise, so 9.52.
  const std::int64_t paise = (mrp.raw() * 2 + 105) / 210;  // raw / 105 paise, rounded; mrp is not negative
  return Money::from_paise(paise);
}

void insert_lot(pqxx::work& tx, const document::LineValues& values) {
  std::string columns;
  std::string placeholders;
  std::vector<const char*> params;
  int n = 0;
  // Column names go into the SQL text and values are bound, a missing text as null. Entries p_sqty
  // and batch give "(p_sqty, batch) values ($1, $2)". A column that was not set is left out, so
  // the table's default applies to it.
  for (const auto& e : values.entries()) {
    if (n) columns += ", ", placeholders += ", ";
    columns += e.column;
    placeholders += "$" + std::to_string(++n);
    params.push_back(e.text ? e.text->c_str() : nullptr);
  }
  auto r = tx.exec_params("insert into inventory (" + columns + ") values (" + placeholders + ")",
                          pqxx::prepare::make_dynamic_params(params));
  if (r.affected_rows() != 1) throw db::DbError(kImportFailedText, "a lot of the bill was not written");
}

// A `row` of -1 means the refusal concerns the bill as a whole and not one of its lines.
ImportRefusal refusal(const QString& title, const QString& text, core::NoticeIcon icon, const QString& focus,
                      int row = -1) {
  return {core::Notice{title, text, icon, focus, {}}, row};
}

// The supplier's codes of the bill's lines taught to their products: one
// code belongs to one product at most, and the later line of two with one
// code wins. A product gone since the bill was mapped refuses the line.
void learn_codes(pqxx::transaction_base& tx, const ImportRequest& request) {
  for (std::size_t i = 0; i < request.lines.size(); ++i) {
    const MappedLine& m = request.lines[i];
    const auto upc = learnable_upc(m.line);
    // The code is taken from other products before this one gets it. If two lines carry code A1
    // for products 5 and 9, the first gives it to 5; the second sets 5 back to '-' and gives it to
    // 9.
    if (upc) tx.exec_params("update medicines set com_code = '-' where com_code = $1 and mcode <> $2", *upc, m.mcode);
    const auto r = upc ? tx.exec_params("update medicines set com_code = $1 where mcode = $2", *upc, m.mcode)
                       : tx.exec_params("select 1 from medicines where mcode = $1", m.mcode);
    // Either statement touches the one product row: none means the
    // product went away while the bill was being mapped.
    if ((upc ? r.affected_rows() : r.size()) != 1)
      throw ImportRefused(refusal("", kNoProductText, core::NoticeIcon::None, "fg1", static_cast<int>(i)));
  }
}

}  // namespace

// `n` counts from 1, as the aiocd:: field numbers do. A line too short for the field reads as
// empty, and the static string keeps the returned reference valid.
const std::string& AiocdLine::field(int n) const {
  static const std::string none;
  return n >= 1 && n <= static_cast<int>(fields.size()) ? fields[n - 1] : none;
}

AiocdBill read_aiocd_bill(std::string_view text) {
  const CsvText csv = read_csv(text);
  if (csv.fault) throw BillFileFault(csv.fault->line, csv.fault->what);
  AiocdBill bill;
  // An empty file gives a bill without lines and no fault here; refused_bill later answers it with
  // kNothingToSaveText.
  if (csv.records.empty()) return bill;
  AiocdLine header{csv.records[0].line, csv.records[0].fields};
  bill.bill_no = header.field(3);
  bill.bill_date = aiocd_date(header.field(4));
  bill.lr_no = sys::trim(header.field(12).substr(0, kLrNoLength));
  bill.lr_date = aiocd_date(header.field(13));
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const CsvRecord& r = csv.records[i];
    if (is_blank(r.fields)) continue;
    // The first record that is neither blank nor starts with 'T' ends the bill, and later records
    // are not looked at, even if they start with 'T'. The test is on the untrimmed field, so a
    // leading space ends it too.
    if (r.fields[0].empty() || r.fields[0][0] != 'T') break;  // the bill's lines end here
    // The record's own line number is kept because skipped blank lines would make a count of the
    // items differ from the file.
    bill.lines.push_back({r.line, r.fields});
  }
  return bill;
}

AiocdBill read_aiocd_file(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw BillFileFault(0, "THE FILE CAN NOT BE OPENED: " + path.toStdString());
  const QByteArray content = file.readAll();
  return read_aiocd_bill(std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
}

// Reads DDMMYYYY: 05032024 is 5 March 2024. Anything but eight digits, or a day that does not
// exist such as 31022024, gives an invalid QDate, which the caller must test for.
QDate aiocd_date(std::string_view field) {
  const std::string s = sys::trim(std::string(field));
  if (s.size() != 8 || !digits(s)) return {};
  return QDate(number_of(s.substr(4, 4)), number_of(s.substr(2, 2)), number_of(s.substr(0, 2)));
}

// The day is ignored and the first of the month used, so 31022025 is a valid expiry of 1 February
// 2025, where aiocd_date would give an invalid date.
QDate aiocd_expiry(std::string_view field) {
  const std::string s = sys::trim(std::string(field));
  if (s.size() != 8 || !digits(s)) return {};
  return QDate(number_of(s.substr(4, 4)), number_of(s.substr(2, 2)), 1);
}

// Cuts the text without checking it, so a wrong expiry is still shown as the file has it: 00132025
// gives "13/2025", which aiocd_expiry rejects.
QString aiocd_expiry_text(std::string_view field) {
  const QString s = q(sys::trim(std::string(field)));
  return s.mid(2, 2) + "/" + s.mid(4, 4);
}

std::vector<ImportProduct> import_products(pqxx::transaction_base& tx) {
  std::vector<ImportProduct> out;
  for (const auto& r : tx.exec("select mcode, upper(mname) || ' > ' || upper(packing) from medicines order by mname"))
    out.push_back({r[0].as<int>(), QString::fromUtf8(r[1].c_str())});
  return out;
}

// When several products hold the same code, emplace keeps the first one met, and the order by
// mcode makes that the lowest mcode.
std::map<std::string, ImportProduct> products_by_upc(pqxx::transaction_base& tx) {
  std::map<std::string, ImportProduct> out;
  for (const auto& r : tx.exec("select trim(com_code), mcode, upper(mname) || ' > ' || upper(packing) from medicines "
                               "where trim(com_code) not in ('', '-') order by mcode"))
    out.emplace(r[0].c_str(), ImportProduct{r[1].as<int>(), QString::fromUtf8(r[2].c_str())});
  return out;
}

// A code longer than the column is passed over, not cut, and the line can still be imported;
// learn_codes then just checks that its product exists.
std::optional<std::string> learnable_upc(const AiocdLine& line) {
  std::string upc = sys::trim(line.field(aiocd::kUpc));
  if (upc.empty() || upc == "-" || upc.size() > kUpcLength) return std::nullopt;
  return upc;
}

std::optional<Percent> aiocd_vat_rate(Percent v, int vat_regime) {
  const auto p = [](const char* t) { return Percent::parse(t).value(); };
  const bool regime3 = vat_regime == 3;
  if (v >= Percent() && v < p("1")) return Percent();
  if (v > p("4.5") && v < p("5.5")) return p("5");
  if (v > p("11.1") && v < p("12.55")) return p("12.5");
  // From 12.55 up the regime decides: 13.5 is accepted outside regime 3 and refused in it, while
  // 14 is accepted in regime 3 and refused elsewhere.
  if (v >= p("12.55") && v < p("13.55")) return regime3 ? std::nullopt : std::optional(p("13.5"));
  if (v >= p("13.55") && v < p("14.9")) return regime3 ? std::optional(p("14")) : std::nullopt;
  return std::nullopt;
}

// Builds the columns that come from the line itself and throws LineFault at the first bad field.
// It touches no database, so refused_import can run it as a trial; import_supplier_bill adds the
// codes, dates and supplier.
document::LineValues aiocd_lot_values(const AiocdLine& line, int row, int vat_regime) {
  const LineReader in(line, row);
  const std::int64_t qty = in.quantity(aiocd::kSaleQty, "S. Qty");
  const std::int64_t free = in.quantity(aiocd::kFreeQty, "F. Qty");
  const QDate expiry = aiocd_expiry(line.field(aiocd::kExpiry));
  if (!expiry.isValid()) in.refuse(QString("THE EXPIRY \"%1\" IS NO DATE").arg(q(line.field(aiocd::kExpiry))));
  const std::string batch = sys::trim(line.field(aiocd::kBatch));
  if (batch.size() > kTextLength) in.refuse("THE BATCH IS LONGER THAN 50 CHARACTERS");
  const Money ptr = round_to_paisa(in.amount(aiocd::kPtr, "PTR"));
  const Money pts = round_to_paisa(in.amount(aiocd::kPts, "PTS"));
  const Money mrp = round_to_paisa(in.amount(aiocd::kMrp, "MRP"));
  // Zero or empty in this field means that the MRP includes tax. An MRP of 105.00 is then stored
  // as mrp_in 105.00, mrp 100.00 and incl 1; otherwise both columns hold 105.00.
  const bool mrp_inclusive = in.amount(aiocd::kMrpIn, "MRP IN").is_zero();
  const bool on_rate = !in.amount(aiocd::kVatAppOn, "Vat App On").is_zero();
  const bool on_free = !in.amount(aiocd::kVatOnF, "Vat On F").is_zero();
  const Percent disc = in.percent(aiocd::kPtrDisc, "PTR Dis %");
  const Percent special = in.percent(aiocd::kSpecialDisc, "Sp. Dis");

  const std::string vat_text = sys::trim(line.field(aiocd::kVat));
  const auto v = vat_text.empty() ? std::optional(Percent()) : Percent::parse(vat_text);
  if (!v) in.refuse_tax();
  const auto rate = aiocd_vat_rate(*v, vat_regime);
  if (!rate) in.refuse_tax();

  document::LineValues lot;
  lot.set("p_sqty", qty).set("p_fqty", free).set("exp_dt", expiry).set("batch", batch);
  // PTS is the purchase rate when it is above 0, and the PTR discount is then not stored. Without
  // a PTS the rate is PTR and the discount goes with it. The discount is checked in both cases.
  lot.set("p_rate", pts > Money() ? pts : ptr);
  if (!(pts > Money())) lot.set("disc", disc);
  lot.set("s_rate1", ptr)
      .set("mrp_in", mrp)
      .set("mrp", mrp_inclusive ? mrp_without_tax(mrp) : mrp)
      .set("incl", mrp_inclusive ? 1 : 0)
      .set("p_tax", *rate)
      .set("tax_rate", *rate);
  const LotAccounts acts = lot_accounts(*rate, PurchaseKind::Own);
  if (acts.tax_act) lot.set("tax_act", *acts.tax_act);
  if (acts.sale_act) lot.set("sale_act", *acts.sale_act);
  // `op` 2 is what the duplicate check in refused_bill searches for, so the two must stay the
  // same.
  lot.set("tax_type", purchase_tax_type(on_rate, on_free)).set("stk_status", 1).set("schm_disc", special).set("op", 2);
  return lot;
}

// Reads and writes nothing, and returns the first refusal in the order of the tests. A bill
// without a number skips the duplicate check, so it can be imported more than once.
std::optional<ImportRefusal> refused_bill(pqxx::transaction_base& tx, const ImportRequest& request) {
  using core::NoticeIcon;
  if (request.lines.empty()) return refusal("", kNothingToSaveText, NoticeIcon::None, "");
  for (std::size_t i = 0; i < request.lines.size(); ++i)
    if (request.lines[i].mcode <= 0)
      return refusal("", kNoProductText, NoticeIcon::None, "fg1", static_cast<int>(i));
  // The texts are empty here: the refusal carries just the field to go to.
  if (request.supplier <= 0) return refusal("", "", NoticeIcon::None, "combo_accounts");
  const std::string bill_no = sys::trim(request.bill_no);
  if (bill_no.size() > kTextLength) return refusal("", "INVALID BILL NO.", NoticeIcon::None, "txt_bill_no");
  // Bills typed in the purchase window count too: they are `op` 2 lots of
  // the supplier as well.
  if (!bill_no.empty() &&
      !tx.exec_params("select 1 from inventory where supcode = $1 and op = 2 and trim(pur_bill_no) = $2 limit 1",
                      request.supplier, bill_no)
           .empty())
    return refusal("Pelm", kDuplicateBillText, NoticeIcon::Critical, "combo_accounts");
  return std::nullopt;
}

std::optional<ImportRefusal> refused_import(pqxx::transaction_base& tx, const ImportRequest& request) {
  using core::NoticeIcon;
  if (auto r = refused_bill(tx, request)) return r;
  if (!request.bill_date.isValid()) return refusal("", kInvalidDateText, NoticeIcon::None, "tex1");
  const QDate ip = request.ip_date;
  if (!ip.isValid() || ip < request.fy_start || ip > request.fy_end)
    return refusal("", kInvalidDateText, NoticeIcon::None, "tex");
  if (core::settings::month_locked(tx, ip.month()))
    return refusal("Pelm", kMonthLockedText, NoticeIcon::Critical, "tex");
  // The lots built here are thrown away. Building them all first means that a bad last line is
  // found before a number is taken or a row written.
  for (std::size_t i = 0; i < request.lines.size(); ++i) {
    try {
      aiocd_lot_values(request.lines[i].line, static_cast<int>(i), request.vat_regime);
    } catch (const LineFault& f) {
      return refusal(f.title, f.text, NoticeIcon::None, "fg1", f.row);
    }
  }
  return std::nullopt;
}

// A refusal from refused_bill can be returned normally because nothing has been written yet.
// learn_codes may have changed products by the time it finds one gone, so it throws, which leaves
// the transaction by exception, and the refusal is unpacked outside the retry.
std::optional<ImportRefusal> learn_supplier_codes(pqxx::connection& conn, const ImportRequest& request) {
  try {
    return db::with_retry(conn, {76, kImportFailedText}, [&](pqxx::work& tx) -> std::optional<ImportRefusal> {
      if (auto r = refused_bill(tx, request)) return r;
      learn_codes(tx, request);
      return std::nullopt;
    });
  } catch (const ImportRefused& e) {
    return e.refusal;
  }
}

// Unlike learn_supplier_codes, this lets ImportRefused reach the caller. `bill` is made inside the
// lambda so that a repeated attempt starts with fresh numbers.
ImportedBill import_supplier_bill(pqxx::connection& conn, const ImportRequest& request,
                                  const ImportProgress& progress) {
  const int total = static_cast<int>(request.lines.size());
  return db::with_retry(conn, {76, kImportFailedText}, [&](pqxx::work& tx) {
    ImportedBill bill;
    // One import of a supplier's bills at a time: a second import of the
    // same bill at another workstation waits here, and then sees this one's
    // lots.
    tx.exec_params(db::kNamedXactLock, "pelm.supplier_bills", request.supplier);
    // The checks must come after the lock: run before it, they could miss the lots of an import
    // that was still under way.
    if (auto r = refused_import(tx, request)) throw ImportRefused(*r);
    learn_codes(tx, request);
    bill.vno = static_cast<int>(schema::take_number(tx, schema::Counter::Vno));
    posting::take_grant(tx, "purchase", 0, {bill.vno}, posting::How::Save);
    const std::string bill_no = sys::trim(request.bill_no);
    for (int i = 0; i < total; ++i) {
      const MappedLine& m = request.lines[i];
      document::LineValues lot = aiocd_lot_values(m.line, i, request.vat_regime);
      const long code = schema::take_number(tx, schema::Counter::InvCode);
      if (i == 0) bill.first_code = code;
      bill.last_code = code;
      // These columns are the same for the whole bill, apart from the lot's own code and product.
      lot.set("code", static_cast<std::int64_t>(code))
          .set("supcode", request.supplier)
          .set("vdate", request.ip_date)
          .set("pur_bill_dt", request.bill_date)
          .set("mcode", m.mcode)
          .set("userid", request.user)
          .set("vno", bill.vno);
      if (!bill_no.empty()) lot.set("pur_bill_no", bill_no);
      insert_lot(tx, lot);
      // Called while the transaction is still open, so the count is of rows written, not yet
      // committed, and it starts again from 1 if the save is retried. A slow callback holds the
      // supplier's lock longer.
      if (progress) progress(i + 1, total);
    }
    return bill;
  });
}

}  // namespace pelm::purchase
