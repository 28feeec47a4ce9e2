// Doctor-wise sales; see doc_sales.h.
#include "stock_reports/doc_sales.h"

#include <map>

#include "core/shared/notice.h"
#include "core/shared/short_date.h"
#include "platform/db/advisory.h"
#include "platform/money/money_sql.h"

namespace pelm::stock_reports {
namespace {

// A null field becomes an empty string here, because converting a null with as<std::string>()
// throws.
QString text_of(const pqxx::field& f) { return f.is_null() ? QString() : QString::fromStdString(f.as<std::string>()); }

// The one lock that numbers saved doctor-wise reports (a transaction-level
// advisory lock of the report's writers, ending with the transaction that
// stored the rows).
constexpr const char* kNumberLock = "pelm.doc_details";

// A text[] literal of `items`, bound as one parameter: every element quoted,
// its quotes and backslashes escaped.
std::string text_array(const std::vector<std::string>& items) {
  // Items 5 and 12 give {"5","12"}, and an empty list gives {}, which "= any" matches to no row.
  // Because each element is quoted, an empty string stays an empty text and a name such as NULL
  // stays a word.
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i ? ",\"" : "\"";
    for (char c : items[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

}  // namespace

core::PickList doctor_product_list(pqxx::transaction_base& tx) {
  core::PickList list;
  // Sorting is by the stored name with the code as tie-break. A product without packing ends in a
  // bare " > ", unlike in doctor_sales_lines, where a "-" takes its place.
  for (const auto& r : tx.exec("select mcode, upper(mname), packing from medicines order by mname, mcode"))
    list.push_back({r[0].as<int>(), text_of(r[1]) + " > " + text_of(r[2])});
  return list;
}

core::PickList doctor_party_list(pqxx::transaction_base& tx) {
  core::PickList list;
  // The city shows by name, or by its raw code when the city table has no such entry, so the left
  // join keeps the account in the list.
  for (const auto& r : tx.exec_params(
           "select a.code, a.name, coalesce(c.name, a.city::text) from ledger_acts a"
           "  join ledger_grps g on g.code = a.type left join city c on c.code = a.city"
           " where g.parent = $1 order by a.name, a.code",
           core::kCustomersGroup))
    list.push_back({r[0].as<int>(), text_of(r[1]) + " > " + text_of(r[2])});
  return list;
}

std::vector<QString> doctor_names(pqxx::transaction_base& tx) {
  std::vector<QString> names;
  for (const auto& r : tx.exec("select upper(name) from doctors order by name, code")) names.push_back(text_of(r[0]));
  return names;
}

std::vector<DoctorLine> doctor_sales_lines(pqxx::transaction_base& tx, const std::vector<int>& parties,
                                           const QDate& from, const QDate& to) {
  std::vector<std::string> codes;
  for (int p : parties) codes.push_back(std::to_string(p));
  // Both dates are inclusive. The left joins keep sales whose account or product has no master
  // row: a missing product shows as "- > -", while a missing account leaves the name null for the
  // check in the loop below. The order by party code keeps each party's products together, which
  // the loop relies on.
  const auto sums = tx.exec_params(
      "select b.cuscode, b.mcode, coalesce(sum(b.sqty), 0), max(b.rate), a.name,"
      "       upper(coalesce(m.mname, '-')) || ' > ' || coalesce(m.packing, '-')"
      "  from bills b left join ledger_acts a on a.code = b.cuscode left join medicines m on m.mcode = b.mcode"
      " where b.cuscode = any($1::int[]) and b.dn_date >= $2::date and b.dn_date <= $3::date"
      " group by b.cuscode, b.mcode, a.name, m.mname, m.packing order by b.cuscode, b.mcode",
      text_array(codes), core::iso_date(from), core::iso_date(to));
  // An empty `parties` also ends here, since it matches no sale.
  if (sums.empty()) throw core::Refused(kDoctorDataNotFound, "", "Pelm");
  std::vector<DoctorLine> lines;
  // Holds the party of the previous row. Whenever the code changes, a party row goes in first, so
  // two parties with three and two products give seven lines.
  int party = -1;
  for (const auto& r : sums) {
    if (r[4].is_null())
      throw core::Refused(core::Notice{"Pelm ", kDoctorAccessError, core::NoticeIcon::Critical, {}, {}});
    if (r[0].as<int>() != party) {
      party = r[0].as<int>();
      lines.push_back({true, text_of(r[4]), 0, Money(), true});
    }
    // The rate is null only when no sale in the group has one, and it then counts as zero.
    lines.push_back({false, text_of(r[5]), r[2].as<long long>(), r[3].is_null() ? Money() : r[3].as<Money>(), true});
  }
  return lines;
}

int save_doctor_report(pqxx::transaction_base& tx, const DoctorReport& report) {
  if (report.lines.empty())
    throw core::Refused(core::Notice{"Pelm : INVALID DATA", kDoctorNothingToSave, core::NoticeIcon::Information, {}, {}});
  // The lock has to come before the maximum is read; taken later, two saves could both read 7 and
  // both store as 8.
  tx.exec_params(db::kNamedXactLock, kNumberLock, 0);
  const int number = tx.exec1("select coalesce(max(prno), 0) + 1 from doc_details")[0].as<int>();
  // Five parallel arrays, one element each per line. They must stay the same length, as unnest
  // pairs them by position and fills a shorter one with nulls.
  std::vector<std::string> party, product, print, qty, rate;
  QString current;
  for (const DoctorLine& line : report.lines) {
    // The lines must be in display order: a product row carries no party of its own and is stored
    // under the last party row before it.
    if (line.party) current = line.text;
    party.push_back(current.toStdString());
    product.push_back(line.party ? std::string() : line.text.toStdString());
    // A party row is stored as 1 whatever its mark, so the filter on print=1 in
    // doctor_report_request keeps the party rows and drops only unmarked products.
    print.push_back(!line.party && !line.marked ? "0" : "1");
    qty.push_back(std::to_string(line.party ? 0 : line.qty));
    rate.push_back(line.party ? "0" : line.rate.to_string(2));
  }
  // One statement for every row; a quantity beyond the column's range
  // fails the save (nothing stored), it is never cut.
  tx.exec_params0(
      "insert into doc_details (prno, sqty, rate, print, from1, to1, party, product, doctor)"
      " select $1, q::integer, r::numeric, p::smallint, $2::date, $3::date, pa, pr, $4"
      "   from unnest($5::text[], $6::text[], $7::text[], $8::text[], $9::text[]) with ordinality"
      "        as u(pa, pr, p, q, r, n) order by n",
      number, core::iso_date(report.from), core::iso_date(report.to),
      report.doctor.toStdString(), text_array(party), text_array(product), text_array(print), text_array(qty),
      text_array(rate));
  return number;
}

QString doctor_heading(const QString& from_text, const QString& to_text, const QString& doctor) {
  return "Doctorwise Sales Report From " + from_text + " To " + to_text + " Of Dr. " + doctor;
}

report_window::ReportRequest doctor_report_request(int number, bool marked_only, const QString& heading) {
  report_window::ReportRequest request{"sal_rpts", "docs", false};
  request.paper = "ten_by_twelve";
  request.selection = "{doc_details.prno}=" + std::to_string(number);
  if (marked_only) {
    request.selection += " and {doc_details.print}=1";
    request.formulas.push_back({"hd", report::Value::of_text(heading.toStdString())});
  }
  return request;
}

int typed_report_number(const QString& text) {
  bool ok = false;
  // Blanks around the number are accepted: " 12 " gives 12, while "12a", "-3" and an empty text
  // give 0.
  const int n = text.trimmed().toInt(&ok);
  return ok && n > 0 ? n : 0;
}

}  // namespace pelm::stock_reports
