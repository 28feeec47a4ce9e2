/*
 * Stores the lines of stock documents as rows of `inventory` or `bills` and keeps track of who
 * holds them through the marks `unsaved`, `modify` and `instance`. Adding, changing and deleting a
 * line each run in one transaction under db::with_retry: the policy's first step, a lock on the
 * counter or the line, the write, then the caller's extra work. Claiming locks all rows of a
 * document before marking them for a holder, and releasing clears the marks only where they are
 * still that holder's. The overloads that take a transaction leave the commit and any retry to the
 * caller.
 */
#include "document/line_store.h"

#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/phases.h"
#include "platform/db/retry.h"
#include "platform/db/row_writer.h"
#include "schema/counters.h"

namespace pelm::document {

namespace {

// Each table takes its codes from its own counter, so a code names a line only together with its
// table.
schema::Counter counter_of(LineTable table) {
  return table == LineTable::Inventory ? schema::Counter::InvCode : schema::Counter::BillsCode;
}

// The values as bound parameters: a null value as a null pointer.
std::vector<const char*> parameters(const std::vector<LineValues::Entry>& entries) {
  // The pointers lead into the strings of `entries`, which must therefore stay alive and unchanged
  // until the statement has run.
  std::vector<const char*> out;
  out.reserve(entries.size() + 1);
  for (const auto& e : entries) out.push_back(e.text ? e.text->c_str() : nullptr);
  return out;
}

// The line tables as the one row writer knows them: every column a line
// may be written in (createfile/1.sql); a column outside them is refused
// before any SQL is made.
const db::Table& writer_table(LineTable table) {
  // Column names cannot be bound as parameters and go into the SQL as text, so claim_lines() and
  // release_lines() pass each one through require() first. A column new to either table has to be
  // listed here before a line can be written or looked up by it.
  static const db::Table inventory(
      "inventory", "code",
      {
      "code", "vno", "mcode", "supcode", "vdate", "pur_bill_no", "pur_bill_dt", "p_sqty", "p_fqty", "exp_dt",
      "batch", "a_sqty", "a_fqty", "t_sqty", "t_fqty", "p_rate", "s_rate1", "s_rate2", "mrp", "mrp_in", "incl",
      "scheme", "op", "modify", "userid", "time_stamp", "p_tax", "p_excise", "disc", "tax_rate", "tax_act",
      "sale_act", "tag", "l_cost_tax", "l_cost_no_tax", "s_rep", "m_rep", "tax_type", "sale_prod", "checked",
      "stk_status", "short_sqty", "short_fqty", "link", "schm_disc", "rak_id", "cr_note_no", "schm_s_percent",
      "un_act", "old_vno", "unsaved", "instance", "vat4_pur", "vat12_pur", "te_pur", "vat4_amt", "vat12_amt",
      "tax_col_on", "cur_user", "out_state", "ca_sale", "m_lock", "ori_trp", "ori_tax"});
  static const db::Table bills(
      "bills", "code",
      {
      "code", "dn_no", "dn_date", "inv_no_cash", "inv_no_credit", "inv_date", "cuscode", "mcode", "batch", "exp_dt",
      "sqty", "fqty", "rate", "disc1", "disc2", "mrp", "mrp_in", "mrep", "srep", "invt_ref", "tax_act", "tax_rate",
      "sale_act", "op", "modify", "vno", "inv_no_debit", "del_boy", "userid", "time_stamp", "checked", "tax_type",
      "convert", "retail_cust", "tag", "transporter", "lr_no", "lr_dt", "disc_4", "disc_12", "disc_0", "vat4_amt",
      "vat12_amt", "incl", "link", "stk_status", "eff_sal_price_no_tax", "eff_sal_price_tax", "tax_col_on",
      "l_cost_no_tax", "l_cost_tax", "un_acc", "unsaved", "instance", "sale4_amt", "sale12_amt", "sale0_amt",
      "cur_user", "dealer_bill", "rate2", "ca_sale", "iss_sales", "is_sale", "cst", "iss_dis", "note", "m_lock"});
  return table == LineTable::Inventory ? inventory : bills;
}

db::Row row_of(const LineValues& values) {
  db::Row row;
  for (const auto& e : values.entries()) row.set(e.column, e.text);
  return row;
}

// One statement that had to touch exactly one row.
void expect_one_row(const pqxx::result& r, const std::string& what, const std::string& failure_text) {
  // No row is as much a failure as several: the throw keeps the caller from going on to its extra
  // work.
  if (r.affected_rows() != 1)
    throw db::DbError(failure_text, what + " touched " + std::to_string(r.affected_rows()) + " rows instead of one");
}

constexpr const char* kClaimFailedText = "DATA CAN NOT BE UPDATE. RETRY.";

pqxx::row locked_row(pqxx::transaction_base& tx, LineTable table, long code) {
  // The lock lasts until the transaction ends, so what a check reads in this row still holds when
  // the write follows. All columns are fetched because the check is the caller's and may need any
  // of them.
  auto r = tx.exec_params(std::string("select * from ") + table_name(table) + " where code = $1 for update", code);
  if (r.empty()) throw LineRefused(kLineGoneTitle, kLineGoneText);
  return r[0];
}

}  // namespace

const char* table_name(LineTable table) { return table == LineTable::Inventory ? "inventory" : "bills"; }

// The base class is initialised first and copies `text` before the member takes it by move.
LineRefused::LineRefused(std::string title, std::string text)
    : std::runtime_error(text), title_(std::move(title)), text_(std::move(text)) {}

long add_line(pqxx::connection& conn, const LineStorePolicy& policy, const LineHolder& holder,
              const LineValues& values, const ExtraWork& also) {
  // A copy, so that the marks and the code can be added without touching the caller's values.
  LineValues row = values;
  // unsaved_lines() looks for these same four marks; a line stored with other values would not be
  // brought back for this holder.
  row.set("unsaved", holder.unsaved).set("modify", holder.user).set("ca_sale", holder.ca_sale);
  row.set("instance", holder.instance);
  db::RetryPolicy retry{policy.add_attempts, policy.add_failure_text};
  // The body may run more than once, so policy.first and `also` should have no effect outside `tx`
  // that a second run would double.
  return db::with_retry(conn, retry, [&](pqxx::transaction_base& tx) {
    const db::Phase phase("line");
    if (policy.first) policy.first(tx);
    // The counter's row lock is held until this transaction ends: a second
    // workstation waits here and then reads the committed value.
    const long code = schema::take_number(tx, counter_of(policy.table));
    // Set inside the body, because each attempt takes its number anew.
    row.set("code", static_cast<std::int64_t>(code));
    db::insert_row(tx, writer_table(policy.table), row_of(row));
    // Works in the line's own transaction, so the extra writes and the line are kept or lost
    // together.
    if (also) also(tx, code);
    return code;
  });
}

void modify_line(pqxx::connection& conn, const LineStorePolicy& policy, long code, const LineValues& values,
                 const LockedCheck& check, const ExtraWork& also) {
  db::RetryPolicy retry{policy.change_attempts, policy.change_failure_text};
  db::with_retry(conn, retry, [&](pqxx::transaction_base& tx) {
    if (policy.first) policy.first(tx);
    const pqxx::row row = locked_row(tx, policy.table, code);
    // Sees the row as it stands before the change. Its result is not looked at, so throwing is its
    // way to refuse.
    if (check) check(row);
    // Without values no update is sent, but the lock, the check and the extra work still take
    // place.
    if (!values.entries().empty()) {
      const auto changed = db::update_row(tx, writer_table(policy.table), std::to_string(code), row_of(values));
      if (changed != 1)
        throw db::DbError(policy.change_failure_text,
                          "the changed line touched " + std::to_string(changed) + " rows instead of one");
    }
    if (also) also(tx, code);
  });
}

void delete_line(pqxx::connection& conn, const LineStorePolicy& policy, long code, const LockedCheck& check,
                 const ExtraWork& also) {
  db::RetryPolicy retry{policy.change_attempts, policy.change_failure_text};
  db::with_retry(conn, retry, [&](pqxx::transaction_base& tx) {
    // The check and the delete see the same locked row: a sale taking from
    // the lot in between waits for this transaction, and then finds no lot.
    if (policy.first) policy.first(tx);
    const pqxx::row row = locked_row(tx, policy.table, code);
    if (check) check(row);
    auto r = tx.exec_params(std::string("delete from ") + table_name(policy.table) + " where code = $1", code);
    expect_one_row(r, "the deleted line", policy.change_failure_text);
    // The row is already gone here: the extra work has the code, but can no longer read the line.
    if (also) also(tx, code);
  });
}

int claim_lines(pqxx::transaction_base& tx, LineTable table_kind, const LineHolder& holder,
                const LineValues& document, const ClaimCheck& check) {
  const auto& entries = document.entries();
  // Without a column the condition would be empty and name no document, so this is refused as a
  // caller's mistake before any SQL is built.
  if (entries.empty()) throw std::invalid_argument("claim_lines needs the columns that name the document");
  std::string where;
  // Entries for inv_no_cash and inv_date give "inv_no_cash = $1 and inv_date = $2".
  for (std::size_t i = 0; i < entries.size(); ++i) {
    writer_table(table_kind).require(entries[i].column);
    if (i) where += " and ";
    where += entries[i].column + " = $" + std::to_string(i + 1);
  }
  // A null value is bound as NULL, and "column = NULL" matches no row in SQL, so such a document
  // is never found and the claim returns 0.
  const auto params = parameters(entries);
  // The select below locks in `code` order, so two openers of one document meet at its first row
  // instead of each holding some rows and waiting for the other's.
  const std::string table = table_name(table_kind);
  // Locked first: a second opener waits here, then sees the marks.
  const auto rows = tx.exec_params("select unsaved, modify, instance from " + table + " where " + where +
                                       " order by code for update",
                                   pqxx::prepare::make_dynamic_params(params));
  // One line held elsewhere refuses the whole document, before any mark is written. A row with
  // unsaved 1, modify 7 and instance 2 is refused to user 7 in instance 3, but user 7 in instance
  // 2 may claim it again. as<int>() throws on null, so the three marks must be filled.
  for (const auto& r : rows) {
    const bool held = r[0].as<int>() != 0;
    const bool ours = r[1].as<int>() == holder.user && r[2].as<int>() == holder.instance;
    if (held && !ours) throw LineRefused(kHeldElsewhereTitle, kHeldElsewhereText);
  }
  if (rows.empty()) return 0;
  // A check that declines gives 0, the same as a document without rows, so the caller cannot tell
  // the two apart by the result. No marks are written in either case.
  if (check && !check(tx, rows)) return 0;
  auto marked = params;
  // Named strings, because `marked` holds only pointers: the text of a temporary would be gone
  // before the statement runs.
  const std::string unsaved = std::to_string(holder.unsaved), user = std::to_string(holder.user),
                    instance = std::to_string(holder.instance);
  marked.push_back(unsaved.c_str());
  marked.push_back(user.c_str());
  marked.push_back(instance.c_str());
  // The marks are numbered after the document's columns: with two columns the condition uses $1
  // and $2, and the marks $3, $4 and $5.
  const std::size_t n = entries.size();
  auto r = tx.exec_params("update " + table + " set unsaved = $" + std::to_string(n + 1) + ", modify = $" +
                              std::to_string(n + 2) + ", instance = $" + std::to_string(n + 3) + " where " + where,
                          pqxx::prepare::make_dynamic_params(marked));
  // The row locks do not keep out a line inserted since the select. Such a line also matches the
  // condition, so 6 rows updated against 5 read ends in the error instead of claiming a line that
  // was never checked.
  if (r.affected_rows() != rows.size())
    throw db::DbError(kClaimFailedText, "the document's rows changed while they were claimed");
  return static_cast<int>(rows.size());
}

int claim_lines(pqxx::connection& conn, const LineStorePolicy& policy, const LineHolder& holder,
                const LineValues& document, const ClaimCheck& check) {
  db::RetryPolicy retry{policy.change_attempts, policy.change_failure_text};
  return db::with_retry(conn, retry,
                        [&](pqxx::work& tx) { return claim_lines(tx, policy.table, holder, document, check); });
}

int release_lines(pqxx::transaction_base& tx, LineTable table, const LineHolder& holder, const LineValues& document) {
  const auto& entries = document.entries();
  if (entries.empty()) throw std::invalid_argument("release_lines needs the columns that name the document");
  std::string where;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    writer_table(table).require(entries[i].column);
    where += entries[i].column + " = $" + std::to_string(i + 1) + " and ";
  }
  // For a document named by vno alone the condition becomes "vno = $1 and unsaved = $2 and modify
  // = $3 and instance = $4", so rows claimed by someone else are left as they are.
  const std::size_t n = entries.size();
  where += "unsaved = $" + std::to_string(n + 1) + " and modify = $" + std::to_string(n + 2) + " and instance = $" +
           std::to_string(n + 3);
  const std::string unsaved = std::to_string(holder.unsaved), user = std::to_string(holder.user),
                    instance = std::to_string(holder.instance);
  auto params = parameters(entries);
  params.push_back(unsaved.c_str());
  params.push_back(user.c_str());
  params.push_back(instance.c_str());
  // Saved rows carry no unsaved mark and no drafting user, as SAVE leaves them.
  const auto r = tx.exec_params(std::string("update ") + table_name(table) + " set unsaved = 0, modify = 0 where " + where,
                                pqxx::prepare::make_dynamic_params(params));
  // Returns 0 when no row carries this holder's marks; that is not an error here, and the caller
  // decides what it means. `instance` keeps its old value in the released rows.
  return static_cast<int>(r.affected_rows());
}

int release_lines(pqxx::connection& conn, const LineStorePolicy& policy, const LineHolder& holder,
                  const LineValues& document) {
  // Checked here as well, so that a caller's mistake throws before a transaction is started.
  if (document.entries().empty()) throw std::invalid_argument("release_lines needs the columns that name the document");
  db::RetryPolicy retry{policy.change_attempts, policy.change_failure_text};
  return db::with_retry(conn, retry, [&](pqxx::transaction_base& tx) {
    return release_lines(tx, policy.table, holder, document);
  });
}

pqxx::result unsaved_lines(pqxx::transaction_base& tx, LineTable table, const LineHolder& holder) {
  // Unlike release_lines(), this also compares ca_sale. claim_lines() does not write that column,
  // so a claimed line is found only if its stored ca_sale equals the holder's. The rows are read
  // without a lock.
  return tx.exec_params(std::string("select * from ") + table_name(table) +
                            " where unsaved = $1 and modify = $2 and ca_sale = $3 and instance = $4 order by code",
                        holder.unsaved, holder.user, holder.ca_sale, holder.instance);
}

bool holds_other_lines(pqxx::transaction_base& tx, LineTable table, const LineHolder& holder, int vno) {
  // One row is enough for the answer. With vno 12, a line of this holder under 13 gives true; a
  // line whose vno is null is not counted, since "<>" against null is not true in SQL.
  return !tx.exec_params(std::string("select 1 from ") + table_name(table) +
                             " where unsaved = $1 and modify = $2 and ca_sale = $3 and instance = $4 and vno <> $5 "
                             "limit 1",
                         holder.unsaved, holder.user, holder.ca_sale, holder.instance, vno)
              .empty();
}

}  // namespace pelm::document
