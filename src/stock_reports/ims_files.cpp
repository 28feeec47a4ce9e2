// The IMS files; see ims_files.h.
#include "stock_reports/ims_files.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>
#include <fstream>
#include <map>
#include <stdexcept>
#include <variant>
#include <vector>

#include "core/settings/settings_notice.h"
#include "core/shared/notice.h"
#include "platform/money/money_sql.h"
#include "platform/system/app_paths.h"

namespace pelm::stock_reports {
namespace {

// A value of a record: null, a whole number or a text.
using Cell = std::variant<std::monostate, long long, std::string>;

// One SQLite database held open inside a single transaction from construction to commit_and_close.
// Each failing call goes through fail and throws, so a caller that gets past a call knows it
// worked. Copying is deleted because two owners would close the same handle twice.
class SqliteFile {
 public:
  explicit SqliteFile(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      fail("open " + path.string());
    // The journal mode cannot be changed inside a transaction, so this comes before begin. Without
    // a journal SQLite cannot roll back, which is acceptable here because the database is built
    // under a temporary name that PendingFile removes on failure.
    exec("pragma journal_mode = off");
    // One transaction spans all inserts; otherwise SQLite would commit each record separately.
    exec("begin");
  }
  ~SqliteFile() {
    // Reached with a live handle only when commit_and_close did not finish, as when an insert
    // threw. After a normal close db_ is null and nothing is left to do.
    if (db_) sqlite3_close(db_);
  }
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  void exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  // Inserts one record into `table` (a name from this file only).
  void insert(const std::string& table, const std::vector<std::string>& columns, const std::vector<Cell>& values) {
    std::string names, marks;
    // Builds the column list and the placeholders in step: two columns stk_code and prod_code give
    // "stk_code, prod_code" and "?, ?". Table and column names are pasted into the SQL, so they
    // must be literals; values are bound.
    for (std::size_t i = 0; i < columns.size(); ++i) {
      names += (i ? ", " : "") + columns[i];
      marks += i ? ", ?" : "?";
    }
    sqlite3_stmt* st = nullptr;
    const std::string sql = "insert into " + table + " (" + names + ") values (" + marks + ")";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(sql);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // SQLite numbers its parameters from 1, the vector from 0.
      const int at = static_cast<int>(i) + 1;
      if (const auto* n = std::get_if<long long>(&values[i])) sqlite3_bind_int64(st, at, *n);
      else if (const auto* t = std::get_if<std::string>(&values[i]))
        sqlite3_bind_text(st, at, t->c_str(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
      else sqlite3_bind_null(st, at);
    }
    const int rc = sqlite3_step(st);
    // The statement is finalized before the result is judged, so a failed step does not leave it
    // open; sqlite3_close refuses a connection that still has statements.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail(sql);
  }
  // Must be the last call on the object. The handle is cleared only after a successful close, so
  // if the commit or the close fails the destructor still tries to close it.
  void commit_and_close() {
    exec("commit");
    if (sqlite3_close(db_) != SQLITE_OK) fail("close");
    db_ = nullptr;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("The IMS file could not be written (" + what + "): " +
                             (db_ ? sqlite3_errmsg(db_) : "no database"));
  }
  sqlite3* db_ = nullptr;
};

// A null column becomes an empty text, so these fields reach the file as '' and not as null.
std::string text_of(const pqxx::field& f) { return f.is_null() ? std::string() : f.as<std::string>(); }
// Turns an ISO date into month and year: 2026-04-30 gives "04/26". A null date gives an empty
// text, and so does one Qt cannot parse.
std::string mm_yy(const pqxx::field& date) {
  return date.is_null() ? std::string() : QDate::fromString(QString::fromStdString(date.as<std::string>()), Qt::ISODate)
                                              .toString("MM/yy")
                                              .toStdString();
}
// whole and text name the kind of each cell in the long insert lists; an int is widened to long
// long on the way in.
Cell whole(long long n) { return n; }
Cell text(std::string s) { return s; }

// The file under construction: removed unless it was completed and renamed.
class PendingFile {
 public:
  // The suffix is appended to the full name, so x.db is built as x.db.part in the same folder and
  // the later rename stays within one directory. A leftover from an interrupted run is removed
  // first, because its tables would make "create table" fail.
  explicit PendingFile(std::filesystem::path target) : target_(std::move(target)) {
    temp_ = target_;
    temp_ += ".part";
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
  ~PendingFile() {
    if (done_) return;
    // The error code form of remove does not throw for a file system error, which matters in a
    // destructor that may run while another exception is under way.
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
  const std::filesystem::path& temp() const { return temp_; }
  void finish() {
    // The rename replaces an older file of the same name. done_ is set only afterwards, so a
    // rename that throws still has the temporary file removed by the destructor.
    std::filesystem::rename(temp_, target_);
    done_ = true;
  }

 private:
  std::filesystem::path target_, temp_;
  bool done_ = false;
};

// Always leaves by throwing core::Refused, so code after a call may rely on the tested condition.
// focus carries the object name of the control to return to.
void refuse(const char* text, const char* title = "", core::NoticeIcon icon = core::NoticeIcon::None,
            const char* focus = "") {
  throw core::Refused(core::Notice{title, text, icon, focus, {}});
}

// Gives a code between 1 and kImsCodeMax or refuses. Zero and negative codes count as not set,
// larger ones as invalid: 0 gets the first message, 40000 the second.
int checked_code(pqxx::transaction_base& tx) {
  const auto r = tx.exec("select ims_code from super limit 1");
  if (r.empty()) refuse("Error Master Information. Contact Brask");
  const int code = r[0][0].as<int>();
  if (code <= 0) refuse("IMS CODE FOR THIS DISTRIBUTOR NOT SET IMS CODE.");
  if (code > kImsCodeMax) refuse("INVALID CODE");
  return code;
}

// The inner join yields no row when either the product or its manufacturer is missing, so both
// cases end in the same refusal and abandon the file.
std::string maker_of(pqxx::transaction_base& tx, int mcode) {
  const auto r = tx.exec_params(
      "select f.man_name from medicines m join manufactures f on f.man_code = m.manufacturer where m.mcode = $1", mcode);
  if (r.empty()) refuse(kImsDataNotTraced, "Pelm : CRITICAL ERROR", core::NoticeIcon::Critical);
  return text_of(r[0][0]);
}

// Writes s first and gathers from it the products and customers that p and c then describe, so
// those tables hold just the codes that occur in the sale lines. Counts go straight into out,
// which keeps them when a later lookup refuses.
void write_sale_file(pqxx::transaction_base& tx, SqliteFile& db, int code, int month, ImsResult& out) {
  db.exec("create table s (stk_code integer, cust_code integer, prod_code integer, tran_date text, inv_num integer,"
          " batch_num text, exp_date text, qty integer, free_units integer, tran_type text, sale_price numeric,"
          " sale_tax numeric, discounts numeric)");
  db.exec("create table p (stk_code integer, comp_code text, comp_name text, prod_code integer, prod_name text,"
          " pack_name text, price numeric)");
  db.exec("create table c (stk_code integer, cust_code integer, cust_name text, cust_add text, cust_add1 text,"
          " city integer, zip text, State text, tel text)");
  // Every invoice line of the month: cash and credit, both trades, converted
  // delivery notes; one record per customer, bill kind, product and batch.
  const auto lines = tx.exec_params(
      "select max(cuscode), max(mcode), max(inv_date), max(inv_no_cash), max(inv_no_credit), max(batch),"
      "       max(exp_dt), coalesce(sum(sqty), 0), coalesce(sum(fqty), 0), max(rate), max(tax_rate), max(disc1)"
      "  from bills where (inv_no_cash > 0 or inv_no_credit > 0) and extract(month from inv_date) = $1"
      " group by cuscode, op, mcode, batch order by cuscode, op, mcode, batch",
      month);
  std::map<int, Money> price_of;     // product: its highest sale price
  std::vector<int> customers;
  for (const auto& r : lines) {
    const int customer = r[0].as<int>();
    const int mcode = r[1].as<int>();
    const long long cash = r[3].as<long long>(), credit = r[4].as<long long>();
    const Money price = r[9].is_null() ? Money() : r[9].as<Money>();
    db.insert("s",
              {"stk_code", "cust_code", "prod_code", "tran_date", "inv_num", "batch_num", "exp_date", "qty",
               "free_units", "tran_type", "sale_price", "sale_tax", "discounts"},
              {whole(code), whole(customer), whole(mcode), text(text_of(r[2])), whole(cash > 0 ? cash : credit),
               text(text_of(r[5])), text(mm_yy(r[6])), whole(r[7].as<long long>()), whole(r[8].as<long long>()),
               text("SO"), text(price.to_string(2)), text(text_of(r[10])), text(text_of(r[11]))});
    // Counted but not refused here; the customer joins the list like the others and is looked up
    // in ledger_acts below.
    if (customer == 0) ++out.without_customer;
    // emplace leaves an existing entry alone, so the next line raises it when needed: prices
    // 95.00, 102.50 and 99.00 for one product leave 102.50.
    auto [it, added] = price_of.emplace(mcode, price);
    if (!added && price > it->second) it->second = price;
    if (std::find(customers.begin(), customers.end(), customer) == customers.end()) customers.push_back(customer);
    ++out.lines;
  }
  // A month without lines leaves all three tables created but empty, without trailers; the caller
  // still commits and renames the file.
  if (out.lines == 0) return;
  // With three sale lines the trailer carries 4 in prod_code. It is not added to out.lines, and
  // its other columns stay null.
  db.insert("s", {"stk_code", "prod_code"}, {whole(9999), whole(out.lines + 1)});

  for (const auto& [mcode, price] : price_of) {
    const std::string maker = maker_of(tx, mcode);
    // exec_params1 throws unless exactly one row comes back; maker_of has just found the product
    // through its join.
    const auto m = tx.exec_params1("select mname, packing from medicines where mcode = $1", mcode);
    db.insert("p", {"stk_code", "comp_code", "comp_name", "prod_code", "prod_name", "pack_name", "price"},
              {whole(code), text("-"), text(maker), whole(mcode), text(text_of(m[0])), text(text_of(m[1])),
               text(price.to_string(2))});
    ++out.products;
  }
  db.insert("p", {"stk_code", "prod_code"}, {whole(9999), whole(out.products + 1)});

  std::sort(customers.begin(), customers.end());
  for (int customer : customers) {
    const auto a = tx.exec_params("select name, addr1, addr2, city, pin, state, ph from ledger_acts where code = $1",
                                  customer);
    // A customer without a ledger account stops the whole file, although s and p are already
    // filled; the exception unwinds to PendingFile, which deletes them.
    if (a.empty()) refuse(kImsDataNotTraced, "Pelm : CRITICAL ERROR", core::NoticeIcon::Critical);
    db.insert("c", {"stk_code", "cust_code", "cust_name", "cust_add", "cust_add1", "city", "zip", "State", "tel"},
              {whole(code), whole(customer), text(text_of(a[0][0])), text(text_of(a[0][1])), text(text_of(a[0][2])),
               whole(a[0][3].as<long long>()), text(text_of(a[0][4])), text(text_of(a[0][5])),
               text(text_of(a[0][6]))});
    ++out.customers;
  }
  db.insert("c", {"stk_code", "cust_code"}, {whole(9999), whole(out.customers + 1)});
}

// Works like the sale file, but groups lots by expiry date as well, so one batch with two expiry
// dates gives two records in T. Products are collected on the way and written to D afterwards.
void write_purchase_file(pqxx::transaction_base& tx, SqliteFile& db, int code, int month, ImsResult& out) {
  db.exec("create table T (stk_code integer, Source text, prod_code integer, tran_date text, inv_num text,"
          " batch_num text, exp_date text, qty integer, free_units integer, tran_type text, pur_price numeric)");
  db.exec("create table D (stk_code integer, comp_name text, prod_code integer, prod_name text, pack_name text,"
          " price numeric)");
  // Every stock lot dated in the month: purchases, imported bills, opening
  // stock and credit-note returns, both trades.
  const auto lots = tx.exec_params(
      "select mcode, batch, exp_dt, max(pur_bill_no), max(p_rate), max(vdate), coalesce(sum(p_sqty), 0),"
      "       coalesce(sum(p_fqty), 0)"
      "  from inventory where extract(month from vdate) = $1 group by mcode, batch, exp_dt"
      " order by mcode, batch, exp_dt",
      month);
  struct Product {
    std::string source;
    Money price;
  };
  std::map<int, Product> products;
  for (const auto& r : lots) {
    const int mcode = r[0].as<int>();
    const std::string source = maker_of(tx, mcode);
    // The bill number is cut to ten characters, counted on the QString so that a multibyte
    // character is not split: "GST/2026/00417" becomes "GST/2026/0". A lot without a number gets
    // "OP".
    std::string bill = QString::fromStdString(text_of(r[3])).left(10).toStdString();
    if (bill.empty()) bill = "OP";
    const Money price = r[4].is_null() ? Money() : r[4].as<Money>();
    db.insert("T",
              {"stk_code", "Source", "prod_code", "tran_date", "inv_num", "batch_num", "exp_date", "qty", "free_units",
               "tran_type", "pur_price"},
              {whole(code), text(source), whole(mcode), text(text_of(r[5])), text(bill), text(text_of(r[1])),
               text(mm_yy(r[2])), whole(r[6].as<long long>()), whole(r[7].as<long long>()), text("P"),
               text(price.to_string(2))});
    auto [it, added] = products.emplace(mcode, Product{source, price});
    if (!added) {
      if (price > it->second.price) it->second.price = price;
      if (source > it->second.source) it->second.source = source;
    }
    ++out.lines;
  }
  if (out.lines == 0) return;
  // Only T gets a trailer; D ends with its last product.
  db.insert("T", {"stk_code", "prod_code"}, {whole(9999), whole(out.lines + 1)});
  for (const auto& [mcode, p] : products) {
    const auto m = tx.exec_params1("select mname, packing from medicines where mcode = $1", mcode);
    db.insert("D", {"stk_code", "comp_name", "prod_code", "prod_name", "pack_name", "price"},
              {whole(code), text(p.source), whole(mcode), text(text_of(m[0])), text(text_of(m[1])),
               text(p.price.to_string(2))});
    ++out.products;
  }
}

}  // namespace

// The first line with this key and a non-empty value wins, and later ones are not read. Keys are
// compared with case. A missing file, an absent key or an empty value falls through to the default
// folder, which is not created here.
std::filesystem::path export_folder(const std::string& key) {
  QFile file(QString::fromStdString(sys::beside_program("8.3txt/exports.txt").string()));
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString line = in.readLine().trimmed();
      const auto eq = line.indexOf('=');
      // Only the first equals sign separates, so a path may contain others: "ims = /srv/a=b" gives
      // "/srv/a=b". A line starting with the sign has no key and is skipped.
      if (eq > 0 && line.left(eq).trimmed() == QString::fromStdString(key) && !line.mid(eq + 1).trimmed().isEmpty())
        return line.mid(eq + 1).trimmed().toStdString();
    }
  }
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QDir::homePath();
  return std::filesystem::path(documents.toStdString()) / "pelm" / key;
}

std::filesystem::path ims_folder() { return export_folder("ims"); }

// Returns the stored number without a range check, so the window can show a code that checked_code
// would refuse.
int read_ims_code(pqxx::transaction_base& tx) {
  const auto r = tx.exec("select ims_code from super limit 1");
  return r.empty() ? 0 : r[0][0].as<int>();
}

// The text is checked before the permission, and both before the update, so a refusal changes
// nothing. Empty text, "12a" and numbers too big for an int all fail in toInt.
void change_ims_code(pqxx::transaction_base& tx, const QString& typed) {
  bool ok = false;
  const int code = typed.trimmed().toInt(&ok);
  if (!ok || code < 1 || code > kImsCodeMax) refuse("INVALID CODE", "", core::NoticeIcon::None, "Text1");
  if (!core::settings::connection_may_use_item(tx, kImsMenuItem)) throw core::Refused(core::settings::permission_denied());
  tx.exec_params0("update super set ims_code = $1", code);
}

// Code, month and year follow each other without separators: purchase, code 45, November, in 2026
// gives "imspurchase451126.db". The year is taken from today, and 2005 would add just "5".
std::string ims_file_name(ImsKind kind, int code, int month, const QDate& today) {
  return std::string(kind == ImsKind::Sale ? "imssales" : "imspurchase") + std::to_string(code) +
         QString("%1").arg(month, 2, 10, QChar('0')).toStdString() + std::to_string(today.year() % 100) + ".db";
}

// Checks month and code before touching the disk, so those refusals do not even create the folder.
// The file is then built under the temporary name, closed and renamed.
void make_ims_file(pqxx::transaction_base& tx, ImsKind kind, int month, const std::filesystem::path& folder,
                   const QDate& today, ImsResult& out) {
  // Clears what an earlier call left, so the counts and the path belong to this run even if it is
  // refused at once.
  out = ImsResult();
  if (month < 1 || month > 12)
    refuse("INVALID DATA", "Pelm : INVALID DATA", core::NoticeIcon::Information, "Combo2");
  const int code = checked_code(tx);
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / ims_file_name(kind, code, month, today);
  PendingFile pending(target);
  {
    SqliteFile db(pending.temp());
    if (kind == ImsKind::Sale) write_sale_file(tx, db, code, month, out);
    else write_purchase_file(tx, db, code, month, out);
    db.commit_and_close();
  }
  pending.finish();
  // Set last, so a path in out.file means the finished file is in place.
  out.file = target;
}

}  // namespace pelm::stock_reports
