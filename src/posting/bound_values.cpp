#include "posting/bound_values.h"

#include <set>

#include "posting/posting_error.h"

namespace pelm::posting {
namespace {

const std::set<std::string>& columns_of(const std::string& table) {
  static const std::set<std::string> daybok = {
      "vno",      "vdate",     "recact",     "amount",      "payact",   "chqno",       "recons",  "v_type",
      "narration", "rec_no",   "chq_clr",    "chq_dt",      "bill_no",  "pur_bill_no", "bill_dt", "lr_no",
      "lr_date",  "checked",   "userid",     "due_dt",      "modify",   "srno",        "chq_clrd_dt", "post",
      "c_act",    "pre_fix",   "locked",     "nar_cont",    "unact",    "pur_act",     "cn_act",  "mrp_tot_4",
      "mrp_tot_12", "p_act",   "pay_id",     "rec_id",      "del_boy",  "m_rep",       "s_rep",   "sl_no",
      "adj_bill_no", "dn_act", "tax_type",   "old_vno",     "adj1",     "adj1_vtype",  "jv_act",  "jv_cr",
      "out_state", "ca_sale",  "vat_dn",     "is_sale",     "m_lock",   "mrp_tot_4old"};
  static const std::set<std::string> outstandings = {
      "vno",        "bill_no",     "bill_dt", "dr_amt",     "cr_amt",  "party_act", "v_type",  "adj_no",
      "info_credits", "due_dt",    "narration", "not_to_list", "ori_dr_amt", "ori_cr_amt", "dis_amt", "sl_no",
      "type",       "unact",       "old_vno", "ca_sale",    "dn_act",  "adj_code"};
  static const std::set<std::string> none;
  if (table == "daybok") return daybok;
  if (table == "outstandings") return outstandings;
  return none;
}


}  // namespace

Value::Value(const QDate& date) {
  if (date.isValid()) text_ = date.toString(Qt::ISODate).toStdString();
}

void require_column(const std::string& table, const std::string& column) {
  if (!columns_of(table).count(column))
    throw PostingError(PostingFault::BadColumn, table + " has no column " + column);
}

std::int64_t insert_row(pqxx::transaction_base& tx, const std::string& table, const Columns& columns) {
  std::string names;
  std::string places;
  std::vector<Value> values;
  for (const auto& c : columns) {
    require_column(table, c.name);
    values.push_back(c.value);
    if (!names.empty()) {
      names += ", ";
      places += ", ";
    }
    names += c.name;
    places += "$" + std::to_string(values.size());
  }
  require_column(table, "vno");  // the table itself is one of ours
  const std::string sql = "insert into " + table + " (" + names + ") values (" + places + ") returning code";
  return tx.exec_params1(sql, pqxx::prepare::make_dynamic_params(values))[0].as<std::int64_t>();
}

bool update_row(pqxx::transaction_base& tx, const std::string& table, std::int64_t code, const Columns& columns) {
  require_column(table, "vno");
  if (columns.empty())
    return !tx.exec_params("select 1 from " + table + " where code = $1", code).empty();
  std::string sets;
  std::vector<Value> values;
  for (const auto& c : columns) {
    require_column(table, c.name);
    values.push_back(c.value);
    if (!sets.empty()) sets += ", ";
    sets += c.name + " = $" + std::to_string(values.size());
  }
  values.emplace_back(code);
  const std::string sql = "update " + table + " set " + sets + " where code = $" + std::to_string(values.size());
  return tx.exec_params0(sql, pqxx::prepare::make_dynamic_params(values)).affected_rows() == 1;
}

}  // namespace pelm::posting
