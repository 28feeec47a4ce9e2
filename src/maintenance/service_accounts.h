// The account, open-item and document checks and repairs of the service
// tools. Checks list and change nothing; repairs run in the caller's one
// transaction after the window has listed and asked. Every operation first
// checks on the server that the caller is the administrator.
#pragma once

#include <QString>
#include <pqxx/pqxx>
#include <vector>

namespace pelm::maintenance {

// Sale open items ("SR") whose number has no posting at all. Items carried
// from the previous year (old_vno set) have their postings in that year's
// file and are left out.
struct UnpostedItem {
  int vno = 0;
  long rows = 0;  // open-item rows of that number (every kind goes)
  QString bill_no;
};
std::vector<UnpostedItem> check_unposted_sale_items(pqxx::transaction_base& tx);
// Deletes every open-item row of those numbers; returns the numbers deleted.
long delete_unposted_sale_items(pqxx::transaction_base& tx);
// "EXCESS OF  <n> RECORDS  FOUND IN OUTSTANDINGS ( NOT IN DAYBOOK ) WERE DELETED. "
QString unposted_items_deleted_text(long count);

// Account codes that postings name on the credited (payact) and the debited
// (recact) side and that no account has, as the messages to show.
std::vector<QString> check_posting_accounts(pqxx::transaction_base& tx);
// Group codes that accounts name and no group has, as the messages to show.
std::vector<QString> check_account_groups(pqxx::transaction_base& tx);

// Open items due after 31/03/2007 with no posting of their voucher and
// serial number; items whose party account is missing are not listed.
struct ItemWithoutPosting {
  QString party;
  int vno = 0;
  QString ori_dr, ori_cr, dr, cr;  // empty unless above 0
  QString v_type;
};
std::vector<ItemWithoutPosting> list_items_without_postings(pqxx::transaction_base& tx);

// Sale vouchers with a customer whose number has no open item.
struct SaleWithoutItem {
  QString customer;  // upper case; "ACCOUNT <code> MISSING" when there is none
  QString bill_no;
};
std::vector<SaleWithoutItem> list_sales_without_items(pqxx::transaction_base& tx);

// Accounts of income and expense groups with an opening balance.
struct AccountBalance {
  int code = 0;
  QString name;
  QString opbal;
};
std::vector<AccountBalance> check_income_expense_opening(pqxx::transaction_base& tx);
long zero_income_expense_opening(pqxx::transaction_base& tx);

// Voucher numbers used by more than one kind of voucher; a purchase and a
// debit note sharing a number (and only they) is in order.
struct DuplicateVno {
  int vno = 0;
  QString kinds;  // "PR, SR"
};
std::vector<DuplicateVno> check_duplicate_vno(pqxx::transaction_base& tx);

// Settling rows of receipts whose adj_no no longer names the bill the
// receipt line settles (daybok.adj1); the repair sets it again. No index is
// made on the shared table for it.
struct ReceiptLink {
  int vno = 0, sl_no = 0, adj_no = 0, adj1 = 0;
};
std::vector<ReceiptLink> check_receipt_links(pqxx::transaction_base& tx);
long relink_receipt_items(pqxx::transaction_base& tx);

// The six agent-trade accounts 28 to 33. Refused with "CAN NOT PROCEED."
// when account 28 exists; the others are added where missing.
std::vector<int> check_agent_accounts(pqxx::transaction_base& tx);  // codes to add
long add_agent_accounts(pqxx::transaction_base& tx);

// Accounts without a code (0, other than "UNDEFINED"), and the codes they
// would get: from the largest code plus one, at least 101, never a code in use.
struct UncodedAccount {
  QString name;
  int new_code = 0;
};
std::vector<UncodedAccount> check_uncoded_accounts(pqxx::transaction_base& tx);
long number_uncoded_accounts(pqxx::transaction_base& tx);

// The administrator's free statement, in the caller's own transaction; the
// server's error propagates. Returns the rows it touched or returned.
long execute_statement(pqxx::transaction_base& tx, const QString& statement);

// Accounted cash bills whose low-rate VAT differs from its postings to
// account 12.
struct CashBillVat {
  int vno = 0, bill_no = 0;
  QString vat, posted;
};
std::vector<CashBillVat> check_cash_bill_vat(pqxx::transaction_base& tx);

}  // namespace pelm::maintenance
