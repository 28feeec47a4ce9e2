// Ledger groups and accounts; see ledger_rows.h.
#include "masters/accounts/ledger_rows.h"

#include <QStringList>

#include "masters/master_sql.h"
#include "masters/simple_masters.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "schema/counter_rules.h"

namespace pelm::masters::accounts {
namespace {

// Reads, checks and writes ledger groups and ledger accounts in the database. Plain reads open a
// BoundedRead; changes run in a transaction under db::with_retry, which tests the user's right,
// takes a lock, validates against the locked data and then writes, returning an Outcome with a
// refusal or the code. Groups form a tree by name: d_type holds the name of the group above,
// p_type the primary type, and parent a code copied down from above. An account's group decides
// through kind_of which of its fields are required and stored. The delete tests are shared by the
// functions that ask beforehand and those that delete.
constexpr const char* kGroupColumns = "code, name, p_type, d_type, eff_pl_act, parent";

// Columns are read by position, so this must keep the order of kGroupColumns. eff_pl_act is an
// integer in the table and becomes true for anything but 0.
LedgerGroup group_of_row(const pqxx::row& r) {
  return {r[0].as<int>(), qtext(r[1]), qtext(r[2]), qtext(r[3]), r[4].as<int>() != 0, r[5].as<int>()};
}

// Works inside the caller's transaction, so a save sees the group under the locks it already
// holds. An unknown code gives nullopt.
std::optional<LedgerGroup> group_by_code(pqxx::transaction_base& tx, int code) {
  auto r = tx.exec_params(std::string("select ") + kGroupColumns + " from ledger_grps where code = $1", code);
  if (r.empty()) return std::nullopt;
  return group_of_row(r[0]);
}

// numeric(15,2) and numeric(7,3) columns get exact decimal text, rounded as they are stored.
std::string money(Money v) { return v.to_string(2); }
std::string number(Percent v, int decimals) { return v.to_string(decimals); }

// These refusals point at Field::List, the selection box, because the chosen group itself is the
// obstacle.
Refusal regret_deletion(const QString& text) {
  return {"Pelm : REGRET DELETION", text.toUpper(), Severity::Information, Field::List};
}

// Inserts or updates with a dynamic column list; values are bound.
struct Columns {
  // names and values run in parallel: values[i] belongs to names[i], and add keeps them the same
  // length. Names are pasted into the SQL text while values are bound, so a name must be a fixed
  // column name and never typed input.
  std::vector<std::string> names;
  std::vector<std::string> values;
  void add(const std::string& name, const std::string& value) {
    names.push_back(name);
    values.push_back(value);
  }
  void add(const std::string& name, const QString& value) { add(name, value.toStdString()); }
  // The number travels as text and PostgreSQL converts it to the column's type, which lets one
  // vector of strings carry every parameter.
  void add(const std::string& name, int value) { add(name, std::to_string(value)); }
};

// The codes of a group's whole branch below it (sub-groups name their group
// in d_type). A group whose d_type is its own name is a top group, not its
// own sub-group.
std::vector<int> branch_below(pqxx::transaction_base& tx, int code) {
  // Starts with the direct sub-groups and then follows names downwards. With 91 "North", 92 "East"
  // under North and 93 "Coast" under East, code 91 gives 92 and then 93. Plain union drops rows
  // already found, so the recursion ends even if names form a loop, and the last condition removes
  // the starting group should such a loop lead back to it.
  auto r = tx.exec_params(
      "with recursive below(code, name) as ("
      "  select g.code, g.name from ledger_grps g, ledger_grps top"
      "   where top.code = $1 and g.d_type = top.name and g.code <> top.code"
      "  union"
      "  select g.code, g.name from ledger_grps g join below b on g.d_type = b.name and g.code <> b.code"
      ") select distinct code from below where code <> $1",
      code);
  std::vector<int> out;
  for (const auto& row : r) out.push_back(row[0].as<int>());
  return out;
}

Refusal not_traced_account() {
  return {"Pelm : DATA NOT TRACED",
          "UNABLE TO RETRIEVE REQUIRED DATA. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " + support_text(),
          Severity::Critical, Field::List};
}

}  // namespace

QString support_text() { return support_phone(); }

// ---------------------------------------------------------------- groups

GroupKind kind_of(const LedgerGroup& g) {
  // The parent code is copied from group to sub-group, so this test holds at any depth of the
  // tree. Bank is tested first: a group with parent 26 is Bank even if its d_type is "Sundry
  // Debtors".
  if (g.parent == 26 || g.parent == 37 || g.parent == 38) return GroupKind::Bank;
  if (g.parent == 23 || g.parent == 24 || g.d_type == "Sundry Debtors") return GroupKind::Party;
  return GroupKind::Plain;
}

// The comparison is exact and case-sensitive, so these four names must be stored with this very
// spelling for primary_type_under to recognise them.
bool is_primary_type(const QString& name) {
  return name == "Asset" || name == "Liabilities" || name == "Income" || name == "Expense";
}

std::optional<LedgerGroup> load_group(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  return group_by_code(tx, code);
}

// If several groups bear the name, the one with the lowest code is returned; no match gives
// nullopt.
std::optional<LedgerGroup> group_named(pqxx::connection& conn, const QString& name) {
  db::BoundedRead tx(conn);
  auto r = tx.exec_params(std::string("select ") + kGroupColumns + " from ledger_grps where name = $1 order by code",
                          std_text(name));
  if (r.empty()) return std::nullopt;
  return group_of_row(r[0]);
}

// The query must select the code first and the name second; the Entry takes them the other way
// round. The SQL is run as given, without parameters, so callers pass fixed text.
static std::vector<Entry> entries(pqxx::connection& conn, const std::string& sql) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  for (const auto& row : tx.exec(sql)) out.push_back({qtext(row[1]), row[0].as<int>()});
  return out;
}

std::vector<Entry> group_list(pqxx::connection& conn) {
  return entries(conn, "select code, name from ledger_grps order by name");
}

std::vector<Entry> modifiable_groups(pqxx::connection& conn) {
  // The limit fits add_group, which numbers new groups from 91 upwards.
  return entries(conn, "select code, name from ledger_grps where code > 90 order by name");
}

// Describes where the group sits, as one sentence. The gross profit part appears only for income
// and expense: d_type "Income" with the flag set gives "Under Primary type Income.  Affects gross
// profit : Yes". Below an ordinary group, p_type decides whether it is added.
QString account_group_description(const LedgerGroup& g) {
  const QString gp = QString("  Affects gross profit : ") + (g.eff_pl_act ? "Yes" : "No");
  if (g.d_type == "Asset" || g.d_type == "Liabilities") return "Under Primary type " + g.d_type;
  if (g.d_type == "Expense" || g.d_type == "Income") return "Under Primary type " + g.d_type + "." + gp;
  QString out = "Under Group type " + g.d_type + ".";
  if (g.p_type == "Expense" || g.p_type == "Income") out += gp;
  return out;
}

// Gives the same facts as account_group_description, split over two labels; the second text is
// empty where gross profit does not apply.
std::pair<QString, QString> group_parent_description(const LedgerGroup& g) {
  const QString gp = QString("Affects gross profit : ") + (g.eff_pl_act ? "Yes" : "No");
  if (g.d_type == "Asset" || g.d_type == "Liabilities") return {"Under Primary type " + g.d_type, ""};
  if (g.d_type == "Expense" || g.d_type == "Income") return {"Under Primary type " + g.d_type, gp};
  return {"Under Group type " + g.d_type, (g.p_type == "Expense" || g.p_type == "Income") ? gp : QString()};
}

QString primary_type_under(const LedgerGroup& under) {
  // A primary type passes on its own name, any other group the type it inherited. Under "Income"
  // the result is "Income", and under a group whose p_type is "Income" it is "Income" again.
  return is_primary_type(under.name) ? under.name : under.p_type;
}

// Tests that need no data run before the transaction starts. The rest run under the lock, and the
// new code is returned in the Outcome.
Outcome add_group(pqxx::connection& conn, const GroupInput& input) {
  const QString name = input.name.trimmed();
  if (name.isEmpty() || !fits(name, 50)) return {invalid_data(Field::Name), 0};
  if (input.under == 0) return {invalid_data(Field::Second), 0};
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mled_grp_new"})) return {refusal, 0};
    // The lock precedes both the duplicate test and the reading of the highest code; without it
    // two stations could pass the test together or pick the same number.
    lock_master(tx, "ledger_grps");
    // Both sides are raised to capitals, so "Cash" also blocks "CASH".
    if (!tx.exec_params("select 1 from ledger_grps where upper(name) = upper($1) limit 1", std_text(name)).empty())
      return {Refusal{"Pelm : INVALID DATA", "DUPLICATE GROUP NAME.", Severity::Information, Field::Name}, 0};
    auto under = group_by_code(tx, input.under);
    // The list on the form may be older than the table, so the chosen parent can be gone by now.
    if (!under) return {invalid_data(Field::Second), 0};
    // Codes start at 91: an empty table gives 0 + 1 and is lifted to 91, a highest code of 90
    // gives 91, and 95 gives 96.
    const int code = tx.exec1("select greatest(coalesce(max(code), 0) + 1, 91) from ledger_grps")[0].as<int>();
    // The parent's name goes into d_type and its parent code is copied unchanged, which is what
    // lets kind_of classify the new group like the one above it.
    tx.exec_params(
        "insert into ledger_grps (code, name, d_type, p_type, parent, eff_pl_act) values ($1, $2, $3, $4, $5, $6)",
        code, std_text(name), std_text(under->name), std_text(primary_type_under(*under)), under->parent,
        input.affects_gross_profit.value_or(false) ? 1 : 0);
    return {std::nullopt, code};
  });
}

// Changes the group and carries the consequences through its whole branch in one transaction, so
// name links, primary types and parent codes change together or not at all.
Outcome modify_group(pqxx::connection& conn, int code, const GroupInput& input) {
  const QString name = input.name.trimmed();
  if (name.isEmpty() || !fits(name, 50)) return {invalid_data(Field::Name), code};
  if (input.under == 0)
    return {Refusal{"Pelm : INVALID DATA", "INVALID SELECTION.", Severity::Information, Field::Second}, code};
  // Putting a group under itself is refused here, because branch_below leaves out the group's own
  // code and the later test would not catch it.
  if (input.under == code) return {invalid_data(Field::Second), code};
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mlgm"})) return {refusal, code};
    lock_master(tx, "ledger_grps");
    auto self = group_by_code(tx, code);
    if (!self)
      return {Refusal{"Pelm : DATA NOT TRACED", "ERROR READING TABLE", Severity::Information, Field::List}, code};
    // The branch must be collected before the rename: it is found through names, and the
    // sub-groups still carry the old one in d_type.
    const auto below = branch_below(tx, code);
    // A group cannot sit under its own branch: the tree would lose its top.
    if (std::find(below.begin(), below.end(), input.under) != below.end()) return {invalid_data(Field::Second), code};
    // The group's own row is left out, so saving it with an unchanged name is not taken for a
    // duplicate.
    if (!tx.exec_params("select 1 from ledger_grps where code <> $1 and name = $2 limit 1", code, std_text(name)).empty())
      return {Refusal{"Pelm : REGRET", "DUPLICATE GROUP NAME.", Severity::Information, Field::Name}, code};
    auto under = group_by_code(tx, input.under);
    if (!under)
      return {Refusal{"Pelm : DATA NOT TRACED", "ERROR READING TABLE", Severity::Information, Field::Second}, code};
    const QString p_type = primary_type_under(*under);
    const bool profit_and_loss = p_type == "Income" || p_type == "Expense";
    // An unset flag means the form did not ask, and the stored value stays.
    if (input.affects_gross_profit)
      tx.exec_params("update ledger_grps set eff_pl_act = $2 where code = $1", code, *input.affects_gross_profit ? 1 : 0);
    tx.exec_params("update ledger_grps set name = $2, d_type = $3, p_type = $4, parent = $5 where code = $1", code,
                   std_text(name), std_text(under->name), std_text(p_type), under->parent);
    // The branch follows: sub-groups keep naming this group and take the new
    // top group and primary type; outside income and expense nothing affects
    // gross profit.
    if (name != self->name)
      tx.exec_params("update ledger_grps set d_type = $2 where d_type = $1 and code <> $3", std_text(self->name),
                     std_text(name), code);
    // The codes collected earlier remain valid after the rename. A sub-group with flag 1 keeps it
    // when the branch moves from Expense to Income, but gets 0 when the branch moves under Asset.
    for (int sub : below)
      tx.exec_params(
          "update ledger_grps set parent = $2, p_type = $3, eff_pl_act = case when $4 then eff_pl_act else 0 end "
          "where code = $1",
          sub, under->parent, std_text(p_type), profit_and_loss);
    return {std::nullopt, code};
  });
}

// Returns the first obstacle found, or nullopt if the group may go: a protected code, then
// accounts in the group, then sub-groups. It takes an open transaction so that the early question
// and the delete itself apply the same tests.
static std::optional<Refusal> group_refusal(pqxx::transaction_base& tx, int code) {
  if (code <= kLastProtectedGroup)
    return Refusal{"Pelm : PERMISSION DENIED", "DEFAULT GROUP. DELETION NOT PERMITTED", Severity::Critical, Field::List};
  if (!tx.exec_params("select 1 from ledger_acts where type = $1 limit 1", code).empty())
    return regret_deletion("A/c under this Group exist in Ledger and hence it cannot be deleted.");
  // Sub-groups are found by name through d_type. A top group that names itself must not count as
  // its own sub-group, hence the comparison of codes.
  if (!tx.exec_params("select 1 from ledger_grps g, ledger_grps me where me.code = $1 and g.d_type = me.name "
                      "and g.code <> me.code limit 1",
                      code)
           .empty())
    return regret_deletion("Sub Groups exisits under this Group, hence cannot be deleted.");
  return std::nullopt;
}

// The answer holds only for the moment of reading, since no lock is kept; delete_group repeats the
// tests.
std::optional<Refusal> group_delete_refusal(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  return group_refusal(tx, code);
}

Outcome delete_group(pqxx::connection& conn, int code) {
  return db::with_retry(conn, {kSaveAttempts, kDeleteFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mlgm"})) return {refusal, code};
    lock_master(tx, "ledger_grps");
    // Accounts placed into the group meanwhile are seen: the account windows
    // read the group under the same lock.
    lock_master(tx, "ledger_acts");
    // Repeated under both locks, as an account or a sub-group may have been added since the user
    // was asked.
    if (auto refusal = group_refusal(tx, code)) return {refusal, code};
    tx.exec_params("delete from ledger_grps where code = $1", code);
    return {std::nullopt, code};
  });
}

// ---------------------------------------------------------------- accounts

Money signed_balance(Money amount, Side side) { return side == Side::Cr ? -amount.abs() : amount.abs(); }

namespace {

// The tests of an account save that read the data file; `code` is nullopt on adding.
std::optional<Refusal> check_account(pqxx::work& tx, const Account& a, std::optional<int> code,
                                     std::optional<LedgerGroup>& group) {
  // When this returns nullopt, group holds the account's group; both callers rely on that and
  // dereference it without a test. The order of the tests decides which message the user sees
  // first, and it differs between adding and modifying.
  const QString name = a.name.trimmed();
  if (!code) {
    // The assignment inside the condition stores the group for the caller. A zero code is refused
    // without a query.
    if (a.group == 0 || !(group = group_by_code(tx, a.group)))
      return Refusal{"Pelm : INVALID DATA", "INVALID DATA.", Severity::Information, Field::Second};
    if (kind_of(*group) == GroupKind::Party && a.area_text.trimmed().isEmpty())
      return Refusal{"Pelm : INVALID DATA", "INVALID SELECTION", Severity::Information, Field::Notes};
    if (name.isEmpty()) return invalid_data(Field::Name);
    if (!tx.exec_params("select 1 from ledger_acts where upper(name) = upper($1) limit 1", std_text(name)).empty())
      return Refusal{"Pelm : DUPLICATE DATA", "THIS ACCOUNT EXISTS.", Severity::Information, Field::Name};
  } else {
    // A missing group is only noted here and refused after the name tests, so the Party test must
    // check that group has a value first.
    group = a.group == 0 ? std::nullopt : group_by_code(tx, a.group);
    if (group && kind_of(*group) == GroupKind::Party && a.area == 0) return invalid_data(Field::Notes);
    // The account's own row is excluded, so an unchanged name passes.
    if (!tx.exec_params("select 1 from ledger_acts where upper(name) = upper($1) and code <> $2 limit 1", std_text(name),
                        *code)
             .empty())
      return Refusal{"Pelm : DUPLICATE DATA", "THIS LEDGER A/C ALREADY EXISTS.", Severity::Information, Field::Name};
    if (name.isEmpty()) return invalid_data(Field::List);
    if (a.group == 0 || !group)
      return Refusal{" Pelm : DATA NOT TRACED.",
                     "ERROR IN SELECTING GROUP TYPE. RETRY IF PROBLEM PERSISTS CONTACT BRASK ON " + support_text() + ".",
                     Severity::Critical, Field::Second};
  }
  if (!fits(name, 50)) return invalid_data(Field::Name);
  // Each text is paired with the length allowed for it. A longer one is refused as invalid data
  // before the insert or update is attempted.
  const std::pair<const QString*, int> widths[] = {{&a.tin, 25},      {&a.cst, 25},    {&a.addr1, 50},   {&a.addr2, 50},
                                                   {&a.state, 50},    {&a.pin, 10},    {&a.ph, 50},      {&a.fax, 50},
                                                   {&a.e_mail, 50},   {&a.licence1, 20}, {&a.licence2, 20}, {&a.contact, 25}};
  for (const auto& [value, width] : widths)
    if (!fits(value->trimmed(), width)) return invalid_data(Field::None);
  // What the columns hold once rounded: numeric(15,2) below 10^13, numeric(7,3) below 10^4;
  // an opening no further from zero than the largest balance the books keep.
  const Money money_limit = Money::from_rupees(10'000'000'000'000);
  // Parsed once, at the first check. The result is dereferenced directly, so the constant in the
  // schema must be a valid amount.
  static const Money largest_balance = *Money::parse(schema::kLargestBalance);
  for (Money m : {a.opbal, a.un_opbal})
    if (round_to_paisa(m).abs() > largest_balance) return invalid_data(Field::None);
  // Rounding comes before the comparison because the rounded amount is what gets stored, and an
  // amount just below the limit can round up to it.
  if (round_to_paisa(a.credit_amount).abs() >= money_limit) return invalid_data(Field::None);
  // 9999.9996 is below 10000 as typed but rounds to 10000.000, so it is refused. Negative
  // discounts are refused too.
  if (a.disc.rounded(3) >= Percent::whole(10000) || a.disc < Percent()) return invalid_data(Field::None);
  return std::nullopt;
}

}  // namespace

// Inserts only the columns that carry a value, so the remaining ones take the defaults of the
// table.
Outcome add_account(pqxx::connection& conn, const Account& a) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"maddnewl"})) return {refusal, 0};
    // Held from here to the end of the transaction, the lock covers the duplicate name test as
    // well as the choice of the next code.
    lock_master(tx, "ledger_acts");
    std::optional<LedgerGroup> group;
    if (auto refusal = check_account(tx, a, std::nullopt, group)) return {refusal, 0};
    const GroupKind kind = kind_of(*group);
    // Numbering starts at 101: an empty table gives 101, and a highest code of 250 gives 251.
    const int code = tx.exec1("select greatest(coalesce(max(code), 0) + 1, 101) from ledger_acts")[0].as<int>();
    Columns c;
    c.add("code", code);
    c.add("name", a.name.trimmed());
    c.add("type", a.group);
    // The opening date comes from dt1 in super. exec1 throws unless exactly one row comes back, so
    // that table must hold a single row.
    c.add("op_dt", tx.exec1("select to_char(dt1, 'YYYY-MM-DD') from super")[0].as<std::string>());
    // Every typed text is kept, shown by the group or not; empty ones keep the default.
    auto optional_text = [&](const char* column, const QString& value, bool trim = true) {
      const QString v = trim ? value.trimmed() : value;
      if (!v.isEmpty()) c.add(column, v);
    };
    optional_text("tin", a.tin);
    optional_text("cst", a.cst);
    optional_text("addr1", a.addr1);
    optional_text("addr2", a.addr2);
    // Only Bank and Party groups keep a city; other accounts store 0, whatever the input holds.
    c.add("city", kind != GroupKind::Plain ? a.city : 0);
    optional_text("state", a.state, false);
    optional_text("pin", a.pin);
    optional_text("ph", a.ph);
    optional_text("fax", a.fax);
    optional_text("licence1", a.licence1);
    optional_text("licence2", a.licence2);
    // The area is stored for Party accounts only, and a code of 0 leaves the column at its
    // default.
    if (kind == GroupKind::Party && a.area > 0) c.add("area", a.area);
    optional_text("contact", a.contact);
    if (a.disc > Percent()) c.add("disc", number(a.disc, 3));
    optional_text("e_mail", a.e_mail);
    // clos_bal and un_clos_bal start at the opening balances: the server's rule.
    c.add("opbal", money(a.opbal));
    c.add("un_opbal", money(a.un_opbal));
    if (a.del_boy > 0) c.add("del_boy", a.del_boy);
    if (a.credit_days > 0) c.add("credit_lmt_days", a.credit_days);
    if (a.credit_amount > Money()) c.add("credit_lmt_amt", money(a.credit_amount));
    c.add("stop_billing", 0);
    std::string names, places;
    // Builds the column list and the placeholders in step: the first column gets $1 and the second
    // ", $2", so placeholder i + 1 always matches values[i].
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      names += (i ? ", " : "") + c.names[i];
      places += (i ? ", $" : "$") + std::to_string(i + 1);
    }
    tx.exec_params("insert into ledger_acts (" + names + ") values (" + places + ")",
                   pqxx::prepare::make_dynamic_params(c.values));
    return {std::nullopt, code};
  });
}

// Rewrites every column in its list, unlike add_account, which leaves out empty ones. The
// account's group therefore decides what is kept and what is reset.
Outcome modify_account(pqxx::connection& conn, int code, const Account& input) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"moddell"})) return {refusal, code};
    lock_master(tx, "ledger_acts");
    // The row stays locked until the transaction ends, so no one else can change this account
    // between the tests and the update.
    auto stored = tx.exec_params("select name, type from ledger_acts where code = $1 for update", code);
    if (stored.empty()) return {not_traced_account(), code};
    // The input is const, so a copy is made in which the name and group of a default account can
    // be replaced before the checks run.
    Account a = input;
    if (code <= kLastDefaultAccount) {
      // The default chart keeps its names and groups: postings find them by code and class.
      a.name = qtext(stored[0][0]);
      a.group = stored[0][1].as<int>();
    }
    std::optional<LedgerGroup> group;
    if (auto refusal = check_account(tx, a, code, group)) return {refusal, code};
    const GroupKind kind = kind_of(*group);
    const bool party = kind == GroupKind::Party, addressed = kind != GroupKind::Plain;
    // A field the group does not show is overwritten with "-", even if it held text before. A
    // shown field left empty is stored as an empty text. Moving an account from a Party group to a
    // Plain one thus resets its tax, address and licence texts.
    auto shown = [](bool visible, const QString& v) { return visible ? v.trimmed() : QString("-"); };
    Columns c;
    c.add("name", a.name.trimmed().toUpper());
    c.add("type", a.group);
    // The current balances move with the opening ones: the server's rule.
    c.add("opbal", money(a.opbal));
    c.add("un_opbal", money(a.un_opbal));
    c.add("tin", shown(addressed, a.tin));
    c.add("cst", shown(party, a.cst));
    c.add("addr1", shown(addressed, a.addr1));
    c.add("addr2", shown(addressed, a.addr2));
    c.add("pin", shown(addressed, a.pin));
    c.add("ph", shown(addressed, a.ph));
    c.add("fax", shown(party, a.fax));
    c.add("licence1", shown(party, a.licence1));
    c.add("licence2", shown(party, a.licence2));
    c.add("contact", shown(party, a.contact));
    c.add("e_mail", shown(addressed, a.e_mail));
    c.add("city", addressed ? a.city : 0);
    c.add("state", shown(addressed, a.state));
    // Area, credit limits and the billing stop belong to Party accounts; for other kinds they go
    // back to 0.
    c.add("area", party ? a.area : 0);
    c.add("credit_lmt_days", party ? a.credit_days : 0);
    c.add("credit_lmt_amt", money(party ? a.credit_amount : Money()));
    c.add("disc", number(a.disc > Percent() ? a.disc : Percent(), 3));
    c.add("stop_billing", party && a.stop_billing ? 1 : 0);
    c.add("del_boy", a.del_boy);
    // The code takes $1 for the where clause, so the columns start at $2.
    std::vector<std::string> params{std::to_string(code)};
    std::string sets;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      // The value is pushed first, so the new size is its placeholder number: after the first push
      // the size is 2, giving "name = $2".
      params.push_back(c.values[i]);
      sets += (i ? ", " : "") + c.names[i] + " = $" + std::to_string(params.size());
    }
    tx.exec_params("update ledger_acts set " + sets + " where code = $1", pqxx::prepare::make_dynamic_params(params));
    return {std::nullopt, code};
  });
}

std::optional<Account> load_account(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  // The fields are picked by position below, so a column added or moved here shifts the numbers
  // that follow. as<T>() throws on NULL, so the numeric columns must hold a value.
  auto r = tx.exec_params(
      "select name, type, opbal, un_opbal, tin, cst, addr1, addr2, city, state, pin, ph, fax, e_mail, licence1, "
      "licence2, area, contact, disc, del_boy, credit_lmt_days, credit_lmt_amt, stop_billing "
      "from ledger_acts where code = $1",
      code);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  // Trims surrounding blanks from the detail texts; the name is taken as it is stored.
  auto t = [&](int i) { return qtext(row[i]).trimmed(); };
  Account a;
  a.name = qtext(row[0]);
  a.group = row[1].as<int>();
  a.opbal = row[2].as<Money>();
  a.un_opbal = row[3].as<Money>();
  a.tin = t(4);
  a.cst = t(5);
  a.addr1 = t(6);
  a.addr2 = t(7);
  a.city = row[8].as<int>();
  a.state = t(9);
  a.pin = t(10);
  a.ph = t(11);
  a.fax = t(12);
  a.e_mail = t(13);
  a.licence1 = t(14);
  a.licence2 = t(15);
  a.area = row[16].as<int>();
  a.contact = t(17);
  a.disc = row[18].as<Percent>();
  a.del_boy = row[19].as<int>();
  a.credit_days = row[20].as<int>();
  a.credit_amount = row[21].as<Money>();
  a.stop_billing = row[22].as<int>() != 0;
  return a;
}

namespace {

// One place where an account can be referred to, with the title of the message shown if it is.
// Table and column are pasted into the query text, so they must be constants from the code.
struct AccountUse {
  const char* table;
  const char* column;
  const char* title;
};
// Postings, open items, stock-out lines, stock lots and orders name the account.
const AccountUse kUses[] = {
    {"daybok", "recact", " Pelm : REGRET."},       {"daybok", "payact", " Pelm : REGRET."},
    {"outstandings", "party_act", " Pelm : REGRET."}, {"bills", "cuscode", " Pelm : REGRET."},
    {"inventory", "supcode", " Pelm : REGRET"},    {"orders", "supcode", " Pelm : REGRET"},
};

// Returns the first obstacle, or nullopt if the account may go. Default accounts are refused by
// code alone, without searching the tables.
std::optional<Refusal> account_refusal(pqxx::transaction_base& tx, int code) {
  if (code <= kLastDefaultAccount)
    return Refusal{"Pelm : REGRET REQUESTED OPERATION.", "DEFAULT ACCOUNT. DELETION NOT PERMITTED.", Severity::Critical,
                   Field::List};
  // limit 1 is enough because a single reference blocks the delete. A new table that refers to
  // accounts must be added to kUses, or its rows will not block it.
  for (const auto& use : kUses)
    if (!tx.exec_params(std::string("select 1 from ") + use.table + " where " + use.column + " = $1 limit 1", code)
             .empty())
      return Refusal{use.title, "TRANSACTIONS BELONGING TO THIS PARTY EXIST IN RECORDS. THIS A/C CANNOT BE DELETED.",
                     Severity::Critical, Field::List};
  return std::nullopt;
}

}  // namespace

// An early test for the window, made without a lock; delete_account repeats it before deleting.
std::optional<Refusal> account_delete_refusal(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  return account_refusal(tx, code);
}

Outcome delete_account(pqxx::connection& conn, int code) {
  return db::with_retry(conn, {kSaveAttempts, kDeleteFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"moddell"})) return {refusal, code};
    // Locking the row first: a posting on another workstation moves this
    // account's balance, so it waits for us, and one committed before is
    // seen by the tests below.
    if (tx.exec_params("select 1 from ledger_acts where code = $1 for update", code).empty())
      return {not_traced_account(), code};
    // Runs in the transaction that holds the row lock, so the result still applies when the delete
    // follows.
    if (auto refusal = account_refusal(tx, code)) return {refusal, code};
    tx.exec_params("delete from ledger_acts where code = $1", code);
    return {std::nullopt, code};
  });
}

std::optional<AccountLiveList> account_live_list(pqxx::connection& conn, const QString& typed) {
  // Fewer than four characters after trimming give nullopt, which differs from an empty list: "abc
  // " counts as three and starts no search, while "abcd" with no match returns a list without
  // rows.
  if (typed.trimmed().size() < 4) return std::nullopt;
  db::BoundedRead tx(conn);
  // Left joins keep accounts whose city or group row is missing. The city then shows as "-", and
  // the fourth column marks the missing group. The escape clause names the backslash as the
  // character that makes a wildcard in the pattern literal.
  auto r = tx.exec_params(
      "select a.name, coalesce(c.name, '-'), g.name, g.code is null from ledger_acts a "
      "left join city c on c.code = a.city left join ledger_grps g on g.code = a.type "
      "where upper(a.name) like upper($1) escape '\\' order by a.name",
      like_contains(typed));
  AccountLiveList out;
  for (const auto& row : r) {
    // The first account without a group ends the list: missing is set, and the rows gathered
    // before it stay in the result.
    if (row[3].as<bool>()) {
      out.missing = Refusal{"Pelm : DATA NOT TRACED",
                            "REQUIRED DATA NOT TRACED. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " + support_text() + ".",
                            Severity::Information, Field::Name};
      break;
    }
    // rows and groups grow together, so an entry's group name is found at the same index.
    out.rows.push_back({qtext(row[0]).toUpper(), qtext(row[1])});
    out.groups << qtext(row[2]);
  }
  return out;
}

std::vector<Entry> account_list(pqxx::connection& conn) {
  // Accounts may be listed under equal names, and the city code then settles their order.
  return entries(conn, "select code, name from ledger_acts order by name, city");
}
std::vector<Entry> area_list(pqxx::connection& conn) { return entries(conn, "select code, name from area order by name"); }
std::vector<Entry> delivery_boy_list(pqxx::connection& conn) {
  return entries(conn, "select code, name from deliveryboy order by name");
}

std::vector<QString> account_states(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<QString> out;
  // "-" is what modify_account writes for a state its group does not show, so it is left out along
  // with blank ones, and each remaining state appears once.
  for (const auto& row : tx.exec("select distinct state from ledger_acts where state <> '-' and trim(state) <> '' "
                                 "order by state"))
    out.push_back(qtext(row[0]));
  return out;
}

}  // namespace pelm::masters::accounts
