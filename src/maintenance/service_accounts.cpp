/*
 * Checks of the accounts, day book and outstanding items, several paired with a repair. Each
 * operation passes require_administrator before its own SQL, directly, through admin_list or
 * admin_change, or by calling its check first. Where a check and its repair must agree on the
 * rows, they share a condition held in a constant, so a change there moves both. Everything runs
 * in the caller's transaction, and the repairs return a count for the user.
 */
#include "maintenance/service_accounts.h"

#include "core/shared/notice.h"
#include "maintenance/service_access.h"
#include "posting/open_item_repairs.h"

namespace pelm::maintenance {
namespace {

QString text(const pqxx::field& f) { return f.is_null() ? QString() : QString::fromStdString(f.as<std::string>()); }
// A money column shown only when above 0.
QString positive(const pqxx::field& f) {
  // Null, zero and negative amounts all become empty text; 150.50 comes back just as the server
  // wrote it.
  if (f.is_null()) return {};
  const QString t = text(f);
  return t.toDouble() > 0 ? t : QString();
}

// Shared by the check and the delete. The inner query finds voucher numbers with an unposted SR
// item, while the outer one takes all outstandings rows with those numbers, whatever their own
// v_type or old_vno.
constexpr const char* kUnposted =
    "from outstandings o where o.vno in (select s.vno from outstandings s where s.v_type = 'SR' and s.vno > 0 "
    "and s.old_vno = 0 and not exists (select 1 from daybok d where d.vno = s.vno))";

// The fixed accounts of the agent trade.
struct AgentAccount {
  int code;
  const char* name;
  int type;
};
constexpr AgentAccount kAgentAccounts[] = {
    {28, "C.S. SALES 4%", 22}, {29, "C.S. SALES 12.5%", 22}, {30, "C.S. SALES T.E", 22},
    {31, "DIS C.S 4%", 21},    {32, "DIS C.S 12.5%", 21},    {33, "DIS C.S T.E", 21},
};

}  // namespace

std::vector<UnpostedItem> check_unposted_sale_items(pqxx::transaction_base& tx) {
  return admin_list(tx, std::string("select o.vno, count(*), max(o.bill_no) ") + kUnposted + " group by o.vno order by o.vno",
                    [](const pqxx::row& r) { return UnpostedItem{r[0].as<int>(), r[1].as<long>(), text(r[2])}; });
}

// Returns voucher numbers, not rows: three items under number 5 and one under number 9 give 2. The
// check has to run first, both because the rows are gone afterwards and because it brings the
// administrator test.
long delete_unposted_sale_items(pqxx::transaction_base& tx) {
  const long numbers = static_cast<long>(check_unposted_sale_items(tx).size());
  tx.exec(std::string("delete ") + kUnposted);
  return numbers;
}

QString unposted_items_deleted_text(long count) {
  return QString("EXCESS OF  %1 RECORDS  FOUND IN OUTSTANDINGS ( NOT IN DAYBOOK ) WERE DELETED. ").arg(count);
}

std::vector<QString> check_posting_accounts(pqxx::transaction_base& tx) {
  require_administrator(tx);
  std::vector<QString> out;
  // Column names cannot be bound as parameters, so they are joined into the SQL from these
  // constants. An account missing in both columns is reported twice, once under each label.
  for (const auto& [column, label] : {std::pair{"payact", "PAY_ACT"}, std::pair{"recact", "REC_ACT"}}) {
    for (const auto& r : tx.exec(std::string("select distinct d.") + column + " from daybok d where not exists "
                                 "(select 1 from ledger_acts a where a.code = d." + column + ") order by 1"))
      out.push_back(QString("%1 FOUND IN DAYBOK ABSENT IN LEDGER : ACT CODE: %2").arg(label, text(r[0])));
  }
  return out;
}

// Gives one line for each missing group, however many accounts use it.
std::vector<QString> check_account_groups(pqxx::transaction_base& tx) {
  return admin_list(tx,
                    "select distinct a.type from ledger_acts a where not exists "
                    "(select 1 from ledger_grps g where g.code = a.type) order by 1",
                    [](const pqxx::row& r) { return "TYPE FOUND IN ledger_acts ABSENT IN LEDGER GRPS : TYPE CODE: " + text(r[0]); });
}

// An item counts as posted only when both vno and sl_no match, so it is listed even if other lines
// of its voucher are in daybok. Items whose party has no account drop out at the join. The date
// limit is exclusive.
std::vector<ItemWithoutPosting> list_items_without_postings(pqxx::transaction_base& tx) {
  return admin_list(
      tx,
      "select a.name, o.vno, o.ori_dr_amt, o.ori_cr_amt, o.dr_amt, o.cr_amt, o.v_type "
      "from outstandings o join ledger_acts a on a.code = o.party_act "
      "where o.due_dt > $1::date and not exists "
      "(select 1 from daybok d where d.vno = o.vno and d.sl_no = o.sl_no) order by o.party_act, o.code",
      [](const pqxx::row& r) {
        return ItemWithoutPosting{text(r[0]),     r[1].as<int>(), positive(r[2]), positive(r[3]),
                                  positive(r[4]), positive(r[5]), text(r[6])};
      },
      std::string("2007-03-31"));
}

// Folds the SR lines of a voucher into one row first, then looks for outstandings with that vno.
// The left join keeps a sale whose account is gone: with c_act 512 it shows as ACCOUNT 512
// MISSING.
std::vector<SaleWithoutItem> list_sales_without_items(pqxx::transaction_base& tx) {
  return admin_list(
      tx,
      "select upper(a.name), s.c_act, s.bno from (select d.vno, max(d.c_act) as c_act, max(d.bill_no) as bno "
      "from daybok d where d.v_type = 'SR' and d.c_act > 0 group by d.vno) s "
      "left join ledger_acts a on a.code = s.c_act "
      "where not exists (select 1 from outstandings o where o.vno = s.vno) order by s.vno",
      [](const pqxx::row& r) {
        const QString customer = r[0].is_null() ? QString("ACCOUNT %1 MISSING").arg(r[1].as<int>()) : text(r[0]);
        return SaleWithoutItem{customer, text(r[2])};
      });
}

namespace {
// Income and expense accounts, found through the p_type of their group in any letter case. Used by
// the check and the repair below.
constexpr const char* kIncomeExpense =
    "type in (select code from ledger_grps where upper(p_type) = 'EXPENSE' or upper(p_type) = 'INCOME')";
}

std::vector<AccountBalance> check_income_expense_opening(pqxx::transaction_base& tx) {
  return admin_list(tx,
                    std::string("select code, name, opbal from ledger_acts where opbal <> 0 and ") + kIncomeExpense +
                        " order by code",
                    [](const pqxx::row& r) { return AccountBalance{r[0].as<int>(), text(r[1]), text(r[2])}; });
}

// The test for a balance other than 0 keeps the count to accounts really changed, so a second run
// returns 0.
long zero_income_expense_opening(pqxx::transaction_base& tx) {
  return admin_change(tx, std::string("update ledger_acts set opbal = 0 where opbal <> 0 and ") + kIncomeExpense);
}

// The inner distinct reduces a voucher's many lines to one per type, so a count above 1 means
// different types share the number. Exactly DN with PR is accepted; DN, PR and SR together are
// still reported.
std::vector<DuplicateVno> check_duplicate_vno(pqxx::transaction_base& tx) {
  return admin_list(tx,
                    "select vno, string_agg(v_type, ', ' order by v_type) from (select distinct vno, v_type from daybok) d "
                    "group by vno having count(*) > 1 "
                    "and array_agg(v_type order by v_type) <> array['DN', 'PR']::varchar[] order by vno",
                    [](const pqxx::row& r) { return DuplicateVno{r[0].as<int>(), text(r[1])}; });
}

namespace {
// Pairs a receipt's item with its day book line by vno and sl_no. A null on either side of the
// comparison does not count as a difference, so such a pair is not listed.
constexpr const char* kReceiptLinks =
    "from outstandings o join daybok d on d.v_type = 'RV' and d.vno = o.vno and d.sl_no = o.sl_no "
    "where o.adj_no <> d.adj1";
}

std::vector<ReceiptLink> check_receipt_links(pqxx::transaction_base& tx) {
  return admin_list(tx, std::string("select o.vno, o.sl_no, o.adj_no, d.adj1 ") + kReceiptLinks + " order by o.vno, o.sl_no",
                    [](const pqxx::row& r) {
                      return ReceiptLink{r[0].as<int>(), r[1].as<int>(), r[2].as<int>(), r[3].as<int>()};
                    });
}

long relink_receipt_items(pqxx::transaction_base& tx) {
  require_administrator(tx);
  return posting::relink_receipt_items(tx);
}

// Account 28 serves as the mark that the set was already added: if it exists, the check refuses.
// Past that test 28 itself is among the missing, so if 30 and 31 are taken the result is 28, 29,
// 32, 33.
std::vector<int> check_agent_accounts(pqxx::transaction_base& tx) {
  require_administrator(tx);
  if (!tx.exec("select 1 from ledger_acts where code = 28").empty()) throw core::Refused("CAN NOT PROCEED.", {});
  std::vector<int> out;
  for (const auto& a : kAgentAccounts)
    if (tx.exec_params("select 1 from ledger_acts where code = $1", a.code).empty()) out.push_back(a.code);
  return out;
}

// The check supplies the administrator test and the refusal too, so a second run throws instead of
// returning 0. Codes already in use are passed over and their accounts left unchanged.
long add_agent_accounts(pqxx::transaction_base& tx) {
  const auto missing = check_agent_accounts(tx);
  long added = 0;
  for (const auto& a : kAgentAccounts) {
    if (std::find(missing.begin(), missing.end(), a.code) == missing.end()) continue;
    // The opening date comes from super; limit 1 keeps the subquery to a single value, and an
    // empty table gives null.
    tx.exec_params("insert into ledger_acts (code, name, type, op_dt) values ($1, $2, $3, "
                   "(select dt1 from super limit 1))",
                   a.code, a.name, a.type);
    ++added;
  }
  return added;
}

namespace {
// The account named UNDEFINED is meant to stay at code 0, so neither the list nor the numbering
// touches it.
constexpr const char* kUncoded = "from ledger_acts where code = 0 and name <> 'UNDEFINED'";
}

// Shows the codes that number_uncoded_accounts would give, so the two expressions must stay alike.
// With 57 as the largest code, two accounts get 101 and 102; with 340 they get 341 and 342.
std::vector<UncodedAccount> check_uncoded_accounts(pqxx::transaction_base& tx) {
  // Numbered in name order from the largest code plus one, at least 101.
  return admin_list(tx,
                    std::string("select name, greatest((select max(code) from ledger_acts) + 1, 101) + "
                                "row_number() over (order by name) - 1 ") +
                        kUncoded + " order by name",
                    [](const pqxx::row& r) { return UncodedAccount{text(r[0]), r[1].as<int>()}; });
}

long number_uncoded_accounts(pqxx::transaction_base& tx) {
  require_administrator(tx);
  // Other workstations adding accounts wait until the new codes are in.
  tx.exec("lock table ledger_acts in share row exclusive mode");
  // Rows are matched by ctid, their physical place, because they all share code 0 and their names
  // may repeat. That holds here since the ctid is read and used within one statement.
  return static_cast<long>(
      tx.exec(std::string("update ledger_acts a set code = n.new_code from (select ctid as id, "
                          "greatest((select max(code) from ledger_acts) + 1, 101) + row_number() over (order by name) "
                          "- 1 as new_code ") +
              kUncoded + ") n where a.ctid = n.id")
          .affected_rows());
}

long execute_statement(pqxx::transaction_base& tx, const QString& statement) {
  require_administrator(tx);
  // The administrator's own statement: the text is the whole point, so it
  // is sent as typed, in a transaction of its own.
  const auto r = tx.exec(statement.toStdString());
  // A statement that reports no affected rows falls back to the size of its result, so an update
  // that matches nothing returns 0.
  return r.affected_rows() > 0 ? static_cast<long>(r.affected_rows()) : static_cast<long>(r.size());
}

// Adds up the VAT of all bills sharing a cash number and compares it with the postings to account
// 12 under the highest of their vouchers. If vouchers 7, 8 and 9 carry 10, 20 and 5, voucher 9
// must hold 35; a total of 30 is listed. A bill whose voucher has no such posting drops out at the
// join.
std::vector<CashBillVat> check_cash_bill_vat(pqxx::transaction_base& tx) {
  return admin_list(
      tx,
      "select b.mvno, b.bill, b.vat, p.amt from (select max(vno) as mvno, inv_no_cash as bill, "
      "sum(vat4_amt) as vat from bills where inv_no_cash > 0 and un_acc = 0 group by inv_no_cash) b "
      "join (select vno, sum(amount) as amt from daybok where payact = 12 group by vno) p on p.vno = b.mvno "
      "where p.amt <> b.vat order by b.bill",
      [](const pqxx::row& r) { return CashBillVat{r[0].as<int>(), r[1].as<int>(), text(r[2]), text(r[3])}; });
}

}  // namespace pelm::maintenance
