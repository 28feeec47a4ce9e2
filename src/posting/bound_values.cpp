#include "posting/bound_values.h"

#include <set>

#include "platform/db/row_writer.h"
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
      "type",       "unact",       "old_vno", "ca_sale",    "dn_act",  "adj_code", "credit_taken"};
  static const std::set<std::string> none;
  if (table == "daybok") return daybok;
  if (table == "outstandings") return outstandings;
  return none;
}

// The file's keys from the posting tables to the accounts (createfile/1.sql
// and the upgrade): a row naming an account that does not exist, or one
// another workstation is deleting, is refused by the server at its insert
// or update. The key's name, which the server's message quotes in any
// language, tells which column was refused.
struct AccountKey {
  const char* table;
  const char* column;
  const char* constraint;
};
constexpr AccountKey kAccountKeys[] = {
    {"daybok", "recact", "daybok_recact_fkey"},
    {"daybok", "payact", "daybok_payact_fkey"},
    {"outstandings", "party_act", "outstandings_party_act_fkey"},
};

}  // namespace

Value::Value(const QDate& date) {
  if (date.isValid()) text_ = date.toString(Qt::ISODate).toStdString();
}

void require_column(const std::string& table, const std::string& column) {
  if (!columns_of(table).count(column))
    throw PostingError(PostingFault::BadColumn, table + " has no column " + column);
}

void refuse_missing_account(const pqxx::foreign_key_violation& e, const std::vector<WrittenRow>& rows) {
  const std::string message = e.what();
  std::int32_t account = 0;
  for (const auto& key : kAccountKeys) {
    if (message.find(key.constraint) == std::string::npos) continue;
    // The server names the refused value as "(column)=(value)" in every
    // language; where it does not, a single value of the column across
    // the rows is the one.
    const auto at = message.find(std::string("(") + key.column + ")=(");
    if (at != std::string::npos) {
      const auto from = at + std::string(key.column).size() + 4;
      const auto to = message.find(')', from);
      try {
        account = static_cast<std::int32_t>(std::stol(message.substr(from, to - from)));
      } catch (const std::exception&) {
        account = 0;
      }
      if (account) break;
    }
    std::set<std::string> values;
    for (const auto& row : rows)
      if (row.table == key.table)
        for (const auto& c : *row.columns)
          if (c.name == key.column && c.value.text()) values.insert(*c.value.text());
    if (values.size() == 1) account = static_cast<std::int32_t>(std::stol(*values.begin()));
  }
  throw PostingError(PostingFault::MissingAccount, message, missing_account_text(account), account);
}

namespace {

// The posting tables as the one row writer knows them, with the same
// columns as the checks above.
const db::Table& writer_table(const std::string& table) {
  require_column(table, "vno");  // the table itself is one of ours
  // The key is written by the server; it is listed for `returning code`.
  const auto listed = [](const std::string& name) {
    std::vector<std::string> columns(columns_of(name).begin(), columns_of(name).end());
    columns.push_back("code");
    return columns;
  };
  static const db::Table daybok("daybok", "code", listed("daybok"));
  static const db::Table outstandings("outstandings", "code", listed("outstandings"));
  return table == "daybok" ? daybok : outstandings;
}

db::Row row_of(const std::string& table, const Columns& columns) {
  db::Row row;
  for (const auto& c : columns) {
    require_column(table, c.name);
    row.set(c.name, c.value.text());
  }
  return row;
}

}  // namespace

std::int64_t insert_row(pqxx::transaction_base& tx, const std::string& table, const Columns& columns) {
  const db::Table& target = writer_table(table);
  const db::Row row = row_of(table, columns);
  try {
    return std::stoll(db::insert_row(tx, target, row, "code").value());
  } catch (const pqxx::foreign_key_violation& e) {
    refuse_missing_account(e, {{table, &columns}});
  }
}

bool update_row(pqxx::transaction_base& tx, const std::string& table, std::int64_t code, const Columns& columns) {
  const db::Table& target = writer_table(table);
  if (columns.empty())
    return !tx.exec_params("select 1 from " + target.name() + " where code = $1", code).empty();
  const db::Row row = row_of(table, columns);
  try {
    return db::update_row(tx, target, std::to_string(code), row) == 1;
  } catch (const pqxx::foreign_key_violation& e) {
    refuse_missing_account(e, {{table, &columns}});
  }
}

}  // namespace pelm::posting
