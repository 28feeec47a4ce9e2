// The chart of accounts: ledger groups (`ledger_grps`) and ledger accounts
// (`ledger_acts`). Plain operations, no widgets; the windows read their
// controls into the structs below and show what these return.
//
// Groups form a tree by name: a group's `d_type` names the group it sits
// under, `Parent` is the top group of its branch (the rest of the program
// classifies accounts by it) and `p_type` its primary type. Renaming or
// moving a group carries its whole branch along in the same transaction.
//
// Balances: debit positive, credit negative. The server's balance rule keeps
// `clos_bal`/`un_clos_bal` equal to the opening balance plus the day book, so
// these operations write only the opening balances.
//
// Focus of a refusal: Field::Name the name, Field::List the selection list,
// Field::Second the group ("A/c Type" / "Under") list, Field::Notes the area list.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "masters/master_rows.h"
#include "platform/money/money.h"

namespace pelm::masters::accounts {

inline constexpr int kLastDefaultAccount = 100;  // accounts up to here are the default chart
inline constexpr int kLastDefaultGroup = 90;     // groups up to here are the default chart
inline constexpr int kLastProtectedGroup = 100;  // groups up to here cannot be deleted

// ---------------------------------------------------------------- groups

struct LedgerGroup {
  int code = 0;
  QString name, p_type, d_type;
  bool eff_pl_act = false;
  int parent = 0;
};

// Which fields an account of the group asks for.
enum class GroupKind { Bank, Party, Plain };
GroupKind kind_of(const LedgerGroup& g);  // bank: Parent 26/37/38; party: 23/24 or under "Sundry Debtors"
bool is_primary_type(const QString& name);  // "Asset", "Liabilities", "Income", "Expense"

std::optional<LedgerGroup> load_group(pqxx::connection& conn, int code);
std::optional<LedgerGroup> group_named(pqxx::connection& conn, const QString& name);
std::vector<Entry> group_list(pqxx::connection& conn);         // every group by name
std::vector<Entry> modifiable_groups(pqxx::connection& conn);  // groups above 90 by name

// The description line of the account windows for the chosen group.
QString account_group_description(const LedgerGroup& g);
// The two description lines of the group add window for the chosen parent.
std::pair<QString, QString> group_parent_description(const LedgerGroup& under);
// The primary type a group placed under `under` takes.
QString primary_type_under(const LedgerGroup& under);

struct GroupInput {
  QString name;
  int under = 0;                         // CODE of the group chosen in "Under"; 0 for none
  std::optional<bool> affects_gross_profit;  // nullopt: box hidden, the flag is not written
};

// Adds a group: blank name, no parent, duplicate name (any case) refused. The
// new code is the largest plus 1, never below 91, taken under a table lock.
Outcome add_group(pqxx::connection& conn, const GroupInput& input);
// Renames and/or moves group `code` with its sub-groups: the sub-groups keep
// naming it (d_type follows the new name) and the whole branch takes the new
// Parent and primary type. Refused: no parent, the group itself or one of
// its own sub-groups as parent, another group of exactly the same name.
Outcome modify_group(pqxx::connection& conn, int code, const GroupInput& input);
// The refusal that blocks deleting the group, if any (default group, accounts
// in it, sub-groups under it).
std::optional<Refusal> group_delete_refusal(pqxx::connection& conn, int code);
Outcome delete_group(pqxx::connection& conn, int code);  // tests again, inside the transaction

// ---------------------------------------------------------------- accounts

enum class Side { Cr, Dr };
// An amount typed as positive with its side, as stored (CR negative).
Money signed_balance(Money amount, Side side);

struct Account {
  QString name;
  int group = 0;       // ledger_grps.CODE; 0 for none chosen
  Money opbal;     // signed
  Money un_opbal;  // signed
  QString tin, cst, addr1, addr2;
  int city = 0;        // chosen city, 0 for none
  QString state, pin, ph, fax, e_mail, licence1, licence2;
  int area = 0;        // chosen area, 0 for none
  QString area_text;   // what the area box shows (a party account needs one)
  QString contact;
  Percent disc;
  int del_boy = 0;
  int credit_days = 0;
  Money credit_amount;
  bool stop_billing = false;
};

// Adds an account: group chosen, area given for a party, name not used (any
// case, outer blanks ignored). The code is the largest plus 1, never below
// 101. Empty texts are not written; the current balances start at the
// opening balances (the server's rule).
Outcome add_account(pqxx::connection& conn, const Account& a);
// Changes account `code`. Texts that the group hides become "-", hidden
// numbers 0. The default accounts keep their name (upper-cased) and group.
Outcome modify_account(pqxx::connection& conn, int code, const Account& a);
std::optional<Account> load_account(pqxx::connection& conn, int code);
// Default account, or used by postings, open items, bills, stock lots or orders.
std::optional<Refusal> account_delete_refusal(pqxx::connection& conn, int code);
Outcome delete_account(pqxx::connection& conn, int code);  // tests again, inside the transaction

// Live list of similar accounts: nullopt while the trimmed name has fewer
// than 4 characters. Rows: name in capitals, city ("-" for none), group.
struct AccountLiveList {
  std::vector<ListRow> rows;
  QStringList groups;              // the third column
  std::optional<Refusal> missing;  // an account whose group is gone; the list stops there
};
std::optional<AccountLiveList> account_live_list(pqxx::connection& conn, const QString& typed);

std::vector<Entry> account_list(pqxx::connection& conn);  // by name, city
std::vector<Entry> area_list(pqxx::connection& conn);
std::vector<Entry> delivery_boy_list(pqxx::connection& conn);
std::vector<QString> account_states(pqxx::connection& conn);  // distinct, without "-" and blanks

QString support_text();  // the support telephone number as the messages end with it

}  // namespace pelm::masters::accounts
