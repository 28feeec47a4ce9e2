// The rate and tax change; see rate_change.h.
#include "masters/products/rate_change.h"

#include <vector>

#include "masters/master_sql.h"
#include "platform/db/db_error.h"
#include "platform/db/retry.h"

namespace pelm::masters {
namespace {

// Runs `sql` on the lots of one manufacturer (or all), the parameters bound in order.
pqxx::result on_lots(pqxx::work& tx, std::string sql, std::optional<int> manufacturer,
                     std::vector<std::string> params) {
  if (manufacturer) {
    params.push_back(std::to_string(*manufacturer));
    sql += " and mcode in (select mcode from medicines where manufacturer = $" + std::to_string(params.size()) +
           "::integer)";
  }
  return tx.exec_params(sql, pqxx::prepare::make_dynamic_params(params));
}

// One transaction of the retry pattern: what another workstation holds is
// waited for no longer than a save waits (then DbError kLockHeldText,
// nothing changed).
template <typename Work>
auto in_one_transaction(pqxx::connection& conn, const char* failure, Work&& work) {
  return db::with_retry(conn, {5, failure}, work);
}

}  // namespace

bool save_original_values(pqxx::connection& conn) {
  return in_one_transaction(conn, "THE ORIGINAL VALUES COULD NOT BE SAVED.", [](pqxx::work& tx) -> long {
    require_right(tx, {"mnu_ch_rates"});
    // Two workstations opening at once take the values once.
    tx.exec("lock table inventory in share row exclusive mode");
    if (!tx.exec("select 1 from inventory where ori_trp <> 0 or ori_tax <> 0 limit 1").empty()) return 0;
    tx.exec0("update inventory set ori_trp = s_rate1, ori_tax = tax_rate");
    return 1;
  }) != 0;
}

long change_rates(pqxx::connection& conn, std::optional<int> manufacturer, const std::string& vat_class,
                  const std::string& percent) {
  return in_one_transaction(conn, "RATES COULD NOT BE CHANGED. NOTHING IS CHANGED.", [&](pqxx::work& tx) -> long {
    require_right(tx, {"mnu_ch_rates"});
    auto r = on_lots(tx,
                     "update inventory set s_rate1 = round(s_rate1 / (1 + 0.01 * $2::numeric), 4) "
                     "where s_rate1 > 0 and tax_rate = $1::numeric",
                     manufacturer, {vat_class, percent});
    return static_cast<long>(r.affected_rows());
  });
}

long restore_rates(pqxx::connection& conn, std::optional<int> manufacturer) {
  return in_one_transaction(conn, "RATES COULD NOT BE RESTORED. NOTHING IS CHANGED.", [&](pqxx::work& tx) -> long {
    require_right(tx, {"mnu_ch_rates"});
    auto r = on_lots(tx, "update inventory set s_rate1 = ori_trp where s_rate1 > 0 and tax_rate <> 0 and ori_trp <> 0",
                     manufacturer, {});
    return static_cast<long>(r.affected_rows());
  });
}

long change_tax(pqxx::connection& conn, std::optional<int> manufacturer, const std::string& old_rate,
                const std::string& new_rate) {
  return in_one_transaction(conn, "TAX RATES COULD NOT BE CHANGED. NOTHING IS CHANGED.", [&](pqxx::work& tx) -> long {
    require_right(tx, {"mnu_ch_rates"});
    // Only a lot entered inclusive holds the tax in its mrp_in; an exclusive
    // lot's mrp_in is its MRP before tax and its mrp stays as it is, as the
    // main window's change of 4 to 5 % keeps it.
    auto r = on_lots(tx,
                     "update inventory set mrp = case when incl = 1 then round(mrp_in / (1 + $2::numeric / 100), 4) "
                     "else mrp end, tax_rate = $2::numeric where tax_rate = $1::numeric and s_rate1 > 0",
                     manufacturer, {old_rate, new_rate});
    return static_cast<long>(r.affected_rows());
  });
}

long restore_tax(pqxx::connection& conn) {
  return in_one_transaction(conn, "TAX RATES COULD NOT BE RESTORED. NOTHING IS CHANGED.", [&](pqxx::work& tx) -> long {
    require_right(tx, {"mnu_ch_rates"});
    // An inclusive lot's MRP before tax is worked out again as the purchase
    // works it out (to the paisa); an exclusive lot's was never changed.
    auto r = tx.exec(
        "update inventory set tax_rate = ori_tax, "
        "mrp = case when incl = 1 then round(mrp_in / (1 + ori_tax / 100), 2) else mrp end "
        "where ori_tax <> 0 and tax_rate <> ori_tax");
    return static_cast<long>(r.affected_rows());
  });
}

QString switch_vat_regime(pqxx::connection& conn, int regime) {
  return in_one_transaction(conn, "THE DATABASE SERVER COULD NOT DO THIS.", [&](pqxx::work& tx) -> QString {
    require_right(tx, {"mnu_ch_rates"});
    auto r = tx.exec("select kst from super");
    const QString tin =
        r.empty() || r[0][0].is_null() ? QString() : QString::fromStdString(r[0][0].as<std::string>());
    if (tin.size() != 11)
      return "CHANGE YOUR TIN IN MASTER DETALS AS SAME IS INCORRECT. ACTUAL TIN IS REQUIRED TO SET NEW RULES";
    if (regime == 11 && !tin.startsWith("29")) return "THIS IS FOR KARNATAKA STATE. CHANGES NOT POSSIBLE";
    if (regime == 111 && tin.trimmed().startsWith("29")) return "THIS IS FOR MAHARASHTRA STATE. CHANGES NOT POSSIBLE";
    tx.exec_params("update super set package1 = $1", regime);
    return "CHANGES DONE";
  });
}

}  // namespace pelm::masters
