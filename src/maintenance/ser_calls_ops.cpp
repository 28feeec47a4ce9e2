/*
 * Reads and writes the register's data inside a transaction the caller supplies; nothing here
 * commits. The list queries give text and code pairs for the entry cells, and customer_details
 * fills in what belongs to a chosen account. An entry is expected to pass first_missing_row before
 * save_enquiry turns it into a row.
 */
#include "maintenance/ser_calls_ops.h"

#include "core/shared/short_date.h"
#include "maintenance/service_stock.h"

namespace pelm::maintenance {
namespace {

QString text(const pqxx::field& f) { return f.is_null() ? QString() : QString::fromStdString(f.as<std::string>()); }

// A LIKE pattern that finds `typed` literally.
std::string contains_pattern(const QString& typed) {
  // Upper case, because the query compares with upper(a.name). Typing a_b gives %A\_B%, where the
  // backslash makes the underscore an ordinary character.
  QString escaped;
  for (const QChar c : typed.toUpper()) {
    if (c == '\\' || c == '%' || c == '_') escaped += '\\';
    escaped += c;
  }
  return ("%" + escaped + "%").toStdString();
}

// Text of blanks alone counts as empty and becomes an SQL null, which the coalesce calls in
// save_enquiry replace with '-'.
std::optional<std::string> optional_text(const QString& s) {
  const QString t = s.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t.toStdString();
}

}  // namespace

std::vector<ListItem> register_cities(pqxx::transaction_base& tx) {
  std::vector<ListItem> out;
  for (const auto& r : tx.exec("select code, name from city order by name"))
    out.push_back({text(r[1]), r[0].as<int>()});
  return out;
}

// No search (nullopt) and no match (an empty list) are different answers: the window keeps its old
// items on the first and empties the list on the second. An account whose city has no row in city
// is dropped by the join.
std::optional<std::vector<ListItem>> search_customers(pqxx::transaction_base& tx, const QString& typed) {
  if (typed.size() <= 3) return std::nullopt;
  std::vector<ListItem> out;
  for (const auto& r : tx.exec_params(
           "select a.code, upper(a.name), upper(c.name) from ledger_acts a join city c on a.city = c.code "
           "where a.code > 100 and upper(a.name) like $1 escape '\\' order by a.name",
           contains_pattern(typed)))
    out.push_back({text(r[1]) + "City :" + text(r[2]), r[0].as<int>()});
  return out;
}

// Gives nullopt when the account is missing and also when its city has no row, since the join then
// yields nothing.
std::optional<CustomerDetails> customer_details(pqxx::transaction_base& tx, int code) {
  const auto r = tx.exec_params(
      "select a.ph, c.name, a.contact from ledger_acts a join city c on a.city = c.code where a.code = $1", code);
  if (r.empty()) return std::nullopt;
  return CustomerDetails{text(r[0][0]), text(r[0][1]), text(r[0][2])};
}

// The numbers are grid rows of the entry window, which moves the focus there. City is judged by
// its code, so a city name typed without choosing it from the list still gives 7.
std::optional<int> first_missing_row(const EnquiryEntry& e) {
  if (!e.vdate.isValid()) return 1;
  if (e.shop_name.trimmed().isEmpty()) return 2;
  if (e.city == 0) return 7;
  if (e.type == 0) return 9;
  if (e.user1.trimmed().isEmpty()) return 12;
  if (!e.fdate.isValid()) return 13;
  return std::nullopt;
}

// Shop name and user go in without a coalesce, as first_missing_row has already turned away blank
// ones.
int save_enquiry(pqxx::transaction_base& tx, const EnquiryEntry& e) {
  // coalesce keeps the table's own default for a cell left empty.
  const auto r = tx.exec_params1(
      "insert into enquiry (vdate, shop_name, addr1, addr2, phone, mobile, city, contact, type, note, ref, user1, "
      "fdate, call_type, price, t_price) values ($1::date, $2, coalesce($3, '-'), coalesce($4, '-'), "
      "coalesce($5, '-'), coalesce($6, '-'), $7, coalesce($8, '-'), $9, coalesce($10, '-'), coalesce($11, '-'), "
      "$12, $13::date, $14, $15::numeric, $16::numeric) returning code",
      core::iso_date(e.vdate), e.shop_name.trimmed().toStdString(), optional_text(e.addr1),
      optional_text(e.addr2), optional_text(e.phone), optional_text(e.mobile), e.city, optional_text(e.contact), e.type,
      optional_text(e.note), optional_text(e.ref), e.user1.trimmed().toStdString(),
      core::iso_date(e.fdate), e.call_type, leading_number(e.price).toStdString(),
      leading_number(e.t_price).toStdString());
  return r[0].as<int>();
}

}  // namespace pelm::maintenance
