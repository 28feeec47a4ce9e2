// Tax categories; see tax_category_rows.h.
#include "masters/tax_category_rows.h"

#include <QRegularExpression>

#include "masters/master_sql.h"
#include "masters/simple_masters.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"

namespace pelm::masters {
namespace {

// tax_rate is numeric(7,3): at most four digits before the point.
std::optional<Percent> rate_value(const QString& typed) {
  // Blanks around the number, a plus sign and a point with digits on one side only are accepted:
  // "5", "5.", ".5" and "+12.125" match. A minus sign, an empty text, "12345" and "1.2345" do not,
  // so the column never has to round or refuse a rate that passed.
  static const QRegularExpression number(R"(^\s*\+?(\d{1,4}(\.\d{0,3})?|\.\d{1,3})\s*$)");
  if (!number.match(typed).hasMatch()) return std::nullopt;
  return Percent::parse(typed.trimmed().toStdString());
}

}  // namespace

std::optional<QString> formatted_rate(const QString& typed) {
  auto v = rate_value(typed);
  if (!v) return std::nullopt;
  return QString::fromStdString(v->to_string(2));
}

std::vector<Entry> tax_category_list(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  for (const auto& row : tx.exec("select tax_cat_code, tax_cat_name from tax_category order by tax_cat_name"))
    out.push_back({qtext(row[1]), row[0].as<int>()});
  return out;
}

// The rate comes back as the column's text with its three decimals, so a stored 5 loads as
// "5.000", which rate_value() accepts again on saving.
std::optional<TaxCategory> load_tax_category(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  auto r = tx.exec_params("select tax_cat_name, tax_rate, tax_cat_tag from tax_category where tax_cat_code = $1", code);
  if (r.empty()) return std::nullopt;
  return TaxCategory{qtext(r[0][0]).trimmed(), qtext(r[0][1]).trimmed(), qtext(r[0][2]).trimmed()};
}

// The typed texts are tested first, in the order of the boxes and without touching the server. The
// right, the name clash and the row itself are tested inside the transaction.
Outcome modify_tax_category(pqxx::connection& conn, int code, const TaxCategory& t) {
  const QString name = t.name.trimmed(), notes = t.notes.trimmed();
  if (name.isEmpty() || !fits(name, 50)) return {invalid_data(Field::Name), code};
  const auto rate = rate_value(t.rate);
  if (!rate) return {invalid_data(Field::Rate), code};
  if (!fits(notes, 255)) return {invalid_data(Field::Notes), code};
  // The block can run more than once, so it must only read what it captures and leave every effect
  // to the transaction.
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mnu_tax_mod"})) return {refusal, code};
    lock_master(tx, "tax_category");
    // The category's own code is excluded, so a save that keeps the name is not refused as a
    // duplicate of itself.
    if (!tx.exec_params("select 1 from tax_category where tax_cat_name = $1 and tax_cat_code <> $2 limit 1", std_text(name),
                        code)
             .empty())
      return {Refusal{"Pelm : DUPLICATE DATA", "THIS TAX  CATEGORY ALREADY EXISTS.", Severity::Information, Field::Name},
              code};
    auto r = tx.exec_params(
        "update tax_category set tax_cat_name = $2, tax_rate = $3::numeric, tax_cat_tag = $4 where tax_cat_code = $1",
        code, std_text(name), *rate, std_text(notes));
    // No row carries this code any more; without this test the save would be reported as done
    // though nothing was written.
    if (r.affected_rows() == 0)
      return {not_traced("DATA NOT TRACED. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " + support_phone()), code};
    return {std::nullopt, code};
  });
}

}  // namespace pelm::masters
