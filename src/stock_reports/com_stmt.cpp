// The daily company statement; see com_stmt.h.
#include "stock_reports/com_stmt.h"

#include <errno.h>
#include <iconv.h>

#include <QFile>
#include <QTextStream>
#include <system_error>

#include "core/shared/notice.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/system/app_paths.h"
#include "platform/system/replacing_file.h"
#include "stock_reports/ims_files.h"

namespace pelm::stock_reports {
namespace {

// Writes a maker's statement for one day as a text file: a date line, then one line per product
// with receipts, net billed and closing quantities. write_company_statement runs the chain of
// query, text and code-page conversion. Each stage finishes in memory before the folder or file is
// touched, so a refused name or character leaves an earlier file unchanged. The remaining
// functions supply the makers to choose from, the members of a group, the target folder and the
// code page. Null text columns are read as empty strings.
std::string text_of(const pqxx::field& f) { return f.is_null() ? std::string() : f.as<std::string>(); }

// Looks up `key` in a file of key=value lines, read afresh on each call. The first matching line
// wins, the key is case-sensitive, and blanks around key and value are dropped. The split is at
// the first "=", so a value may contain more of them. A missing file and a missing key both give
// an empty string.
std::string config_value(const std::string& key) {
  QFile file(QString::fromStdString(sys::beside_program("8.3txt/exports.txt").string()));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    const auto eq = line.indexOf('=');
    if (eq > 0 && line.left(eq).trimmed() == QString::fromStdString(key)) return line.mid(eq + 1).trimmed().toStdString();
  }
  return {};
}

}  // namespace

core::PickList statement_maker_list(pqxx::transaction_base& tx) {
  core::PickList list;
  for (const auto& r : tx.exec("select man_code, upper(man_name) from manufactures order by man_name, man_code"))
    list.push_back({r[0].as<int>(), QString::fromStdString(text_of(r[1]))});
  return list;
}

QStringList group_member_names(pqxx::transaction_base& tx, int man_code) {
  QStringList names;
  // The self-join returns the maker along with the others of its group. Group 0 means no group,
  // and without that condition every ungrouped maker would be listed as a member; such a maker
  // gets an empty list.
  for (const auto& r : tx.exec_params(
           "select upper(o.man_name) from manufactures m join manufactures o on o.group_id = m.group_id"
           " where m.man_code = $1 and m.group_id <> 0 order by o.man_name, o.man_code",
           man_code))
    names << QString::fromStdString(text_of(r[0]));
  return names;
}

// Lots and bills are each summed to one row per product before they are joined; joining the raw
// rows would multiply the sums. The left joins keep products without movement, with zeros. Returns
// are taken off the billed quantity, so 10 billed and 12 returned give -2. The closing sum has no
// date condition: it is the stock as the query finds it, whatever `day` is.
std::vector<CompanyStatementLine> company_statement_lines(pqxx::transaction_base& tx, int man_code, const QDate& day) {
  // The maker's set (its group, or itself) and its products; the figures in
  // one grouped pass over the lots and one over the stock-out lines.
  const auto rows = tx.exec_params(
      "with makers as (select o.man_code from manufactures m join manufactures o"
      "                  on o.man_code = m.man_code or (m.group_id <> 0 and o.group_id = m.group_id)"
      "                where m.man_code = $1),"
      "     products as (select mcode, mname, packing from medicines where manufacturer in (select man_code from makers)),"
      "     lots as (select i.mcode,"
      "                     coalesce(sum(i.p_sqty + i.p_fqty) filter (where i.op = 2 and i.vdate = $2::date), 0) as receipts,"
      "                     coalesce(sum(i.p_sqty + i.p_fqty) filter (where i.op = 3 and i.vdate = $2::date), 0) as returns,"
      "                     coalesce(sum(i.a_sqty + i.a_fqty) filter (where i.op < 4), 0) as closing"
      "                from inventory i where i.stk_status < 6 and i.mcode in (select mcode from products)"
      "               group by i.mcode),"
      "     billed as (select b.mcode, coalesce(sum(b.sqty + b.fqty), 0) as qty from bills b"
      "                 where b.op < 4 and b.stk_status < 6 and b.dn_date = $2::date"
      "                   and b.mcode in (select mcode from products) group by b.mcode)"
      " select p.mcode, upper(p.mname) || ' ' || p.packing, coalesce(l.receipts, 0),"
      "        coalesce(b.qty, 0) - coalesce(l.returns, 0), coalesce(l.closing, 0)"
      "   from products p left join lots l on l.mcode = p.mcode left join billed b on b.mcode = p.mcode"
      "  order by p.mname, p.mcode",
      man_code, core::iso_date(day));
  std::vector<CompanyStatementLine> lines;
  for (const auto& r : rows)
    lines.push_back({r[0].as<int>(), text_of(r[1]), r[2].as<long long>(), r[3].as<long long>(), r[4].as<long long>()});
  return lines;
}

namespace {

// A product name or packing holding the field separator or a line break
// would give its line extra fields or split it: the product is named and
// nothing is written.
void refuse_field_breaks(const CompanyStatementLine& l) {
  // Here `name` is the product name and packing already joined, so one test covers both. If it
  // holds a separator and a control character, the message names the separator.
  const QString name = QString::fromStdString(l.name);
  const bool separator = name.contains('|');
  if (!separator && !core::has_control_characters(name)) return;
  throw core::Refused(core::Notice{
      "Pelm : ERROR",
      QString("THE NAME OF PRODUCT %1 HOLDS %2, WHICH THE STATEMENT CANNOT CARRY IN A FIELD. CORRECT THE PRODUCT. "
              "NO FILE WAS WRITTEN.")
          .arg(l.mcode)
          .arg(separator ? "\"|\"" : "A LINE BREAK OR A CONTROL CHARACTER"),
      core::NoticeIcon::Critical, {}, "The product: " + name});
}

}  // namespace

std::string company_statement_text(const QDate& day, const std::vector<CompanyStatementLine>& lines) {
  // Every line is checked before any text is built, so one bad name refuses the whole statement.
  for (const CompanyStatementLine& l : lines) refuse_field_breaks(l);
  // The date line is written even when there are no products. A product line reads like
  // "412|SAMPLE 10 TAB|50|-2|130": code, name, receipts, net billed, closing.
  std::string text = day.toString("dd/MM/yyyy").toStdString() + "\r\n";
  for (const CompanyStatementLine& l : lines)
    text += std::to_string(l.mcode) + "|" + l.name + "|" + std::to_string(l.receipts) + "|" +
            std::to_string(l.net_billed) + "|" + std::to_string(l.closing) + "\r\n";
  return text;
}

std::string encode_single_byte(const std::string& utf8, const std::string& code_page) {
  iconv_t cd = iconv_open(code_page.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error("The code page " + code_page + " is not known to this system.");
  // A character takes at least one byte in UTF-8 and exactly one in a single-byte page, so the
  // result cannot outgrow the input. The extra byte keeps the buffer from being empty for an empty
  // text.
  std::string out(utf8.size() + 1, '\0');
  // iconv takes a non-const pointer to its input but does not write through it.
  char* in_ptr = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  // Saved at once, because iconv_close may overwrite errno.
  const int error = errno;
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) {
    // On failure iconv leaves the input pointer at the start of the sequence it could not convert,
    // which gives the offset of the bad character.
    const std::size_t at = static_cast<std::size_t>(in_ptr - utf8.data());
    if (error == EILSEQ || error == EINVAL) {
      // The character and the line it stands in, for the message.
      const std::size_t begin = utf8.rfind('\n', at) == std::string::npos ? 0 : utf8.rfind('\n', at) + 1;
      // Lines end in CR LF, so the CR bounds the quoted line; without one the quote runs to the
      // end of the text.
      const std::size_t end = utf8.find('\r', at);
      // A UTF-8 character is at most four bytes long; the minimum keeps the read inside the text
      // near its end.
      const QString bad = QString::fromUtf8(utf8.data() + at, static_cast<int>(std::min<std::size_t>(4, utf8.size() - at))).left(1);
      const QString line = QString::fromUtf8(utf8.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
      throw core::Refused(core::Notice{"Pelm : ERROR",
                                       "THE CHARACTER \"" + bad + "\" CANNOT BE WRITTEN IN THE CODE PAGE " +
                                           QString::fromStdString(code_page) + ". NO FILE WAS WRITTEN.",
                                       core::NoticeIcon::Critical, {}, "In the line: " + line});
    }
    throw std::system_error(error, std::generic_category(), "converting the company statement");
  }
  // Cuts off the unused tail: a 3-byte input that becomes 2 characters has a buffer of 4 with 2
  // left over, so 2 bytes remain.
  out.resize(out.size() - out_left);
  return out;
}

// The name is built from the day alone, such as 05032024.txt for 5 March 2024, so statements of
// different makers for one day share it within a folder.
std::string company_statement_file_name(const QDate& day) { return day.toString("ddMMyyyy").toStdString() + ".txt"; }

std::filesystem::path write_company_statement(pqxx::transaction_base& tx, int man_code, const QDate& day,
                                              const std::filesystem::path& folder, const std::string& code_page) {
  const std::string bytes = encode_single_byte(company_statement_text(day, company_statement_lines(tx, man_code, day)),
                                               code_page);
  // A folder that already exists is no error here. A failure to create it leaves as a
  // filesystem_error, outside the try block below.
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / company_statement_file_name(day);
  try {
    sys::ReplacingFile file(QString::fromStdString(target.string()));
    file.commit(QByteArray::fromStdString(bytes));
  } catch (const sys::FileError&) {
    throw std::runtime_error("The company statement could not be written to " + target.string());
  }
  return target;
}

std::filesystem::path company_statement_folder() { return export_folder("com_stmt"); }

// A missing or empty setting gives CP1252. The name is not checked here; an unknown one makes
// encode_single_byte throw when the statement is written.
std::string company_statement_code_page() {
  const std::string page = config_value("code_page");
  return page.empty() ? "CP1252" : page;
}

}  // namespace pelm::stock_reports
