// Account balances as the reports compute them: an account's opening
// balance plus the day-book postings that debit it less those that credit
// it, dated before a bound. A balance is positive in debit and negative in
// credit. The accounted book takes `opbal` and the postings with unact 0,
// the No Accounts book `un_opbal` and unact 1, All both. Agent-trade
// postings (ca_sale) count like all others.
//
// Whole reports read every account at once from one grouped statement over
// the day book (figures_of_all_accounts), never a statement per account.
#pragma once

#include <QDate>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/money/money.h"

namespace pelm::account_reports {

enum class Book { Accounted, Unaccounted, All };

struct Movements {
  Money debit, credit;
};

// The balance of one account over the postings dated before `bound`.
Money account_balance(pqxx::transaction_base& tx, int account, const QDate& bound, Book book);
// Debits and credits of one account dated from `from` up to (not including) `end`.
Movements account_movements(pqxx::transaction_base& tx, int account, const QDate& from, const QDate& end, Book book);
// The accounted balance before `bound` of every account whose group is `group`
// (not of its subgroups), in one sum.
Money group_balance(pqxx::transaction_base& tx, int group, const QDate& bound);
// The sum of every account's opbal: 0 in a consistent data file, positive
// when the debit openings are larger.
Money opening_difference(pqxx::transaction_base& tx);

// One account's figures for a period: its balance at the start and its
// debits and credits in the period.
struct AccountFigures {
  int code = 0;
  int type = 0;  // the account's group
  Money opening, debit, credit;
  Money closing() const { return opening + debit - credit; }
};

// Every account, ordered by code, in one statement: opening before `from`
// and movements from `from` up to `end`. An account without postings has
// its opening balance and no movements.
std::vector<AccountFigures> figures_of_all_accounts(pqxx::transaction_base& tx, Book book, const QDate& from,
                                                    const QDate& end);

// The statement behind figures_of_all_accounts, for reports that insert its
// rows into a work table: its columns are code, type, opening, debit,
// credit; $1 is the from date, $2 the end bound. Book decides the filter.
std::string figures_sql(Book book);

}  // namespace pelm::account_reports
