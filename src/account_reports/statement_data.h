// What the two-sided statements read: every account with its group, name,
// city and accounted balance before a bound (one grouped statement), and
// the groups by side of the books.
#pragma once

#include <QDate>
#include <QString>
#include <map>
#include <pqxx/pqxx>
#include <vector>

#include "platform/money/money.h"

namespace pelm::account_reports {

struct StatementAccount {
  int code = 0;
  int type = 0;
  QString name, city;  // the city empty when the account's city has no row
  Money balance;       // accounted book, before the bound
};

struct StatementGroup {
  int code = 0;
  QString name;
  QString p_type;  // as stored
  int eff_pl_act = 0;
};

struct StatementData {
  std::vector<StatementGroup> groups;                       // by name
  std::map<int, std::vector<StatementAccount>> by_group;    // accounts by group, each by name
  Money opening_sum;                                        // the sum of every account's opbal
};

StatementData read_statement_data(pqxx::transaction_base& tx, const QDate& bound);

// The sum of the balances of every account of the groups whose p_type,
// in upper case, is `upper_type` (EXPENSE, INCOME), optionally only those
// of one kind (direct: eff_pl_act other than 0).
enum class GroupKind { Any, Direct };
Money type_balance(const StatementData& data, const QString& upper_type, GroupKind kind);

}  // namespace pelm::account_reports
