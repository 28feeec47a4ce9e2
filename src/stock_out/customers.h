// The customer side of a sale invoice: the lists the window offers, what a
// chosen customer brings (panel, salesman, credit days, discount), the
// credit control (billing stopped, overdue bills), the customer's pending
// delivery notes and the monthly chart of billing, receipts and sales.
// Reads only; every value is bound.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "document/document_checks.h"
#include "platform/money/money.h"

namespace pelm::sale {

struct ListItem {
  int code = 0;
  QString text;
};

// Customers (accounts of a group whose parent is 24): "NAME >> CITY".
std::vector<ListItem> customer_list(pqxx::transaction_base& tx);
// Accounts above 100 of the income and expense groups (other debit/credit).
std::vector<ListItem> other_account_list(pqxx::transaction_base& tx);
// reps, salesman, deliveryboy, manufactures: upper-case names by name.
enum class SmallList { Reps, Salesmen, DeliveryBoys, Manufacturers };
std::vector<ListItem> small_list(pqxx::transaction_base& tx, SmallList which);

// Every list a bill's window offers, read together.
struct BillLists {
  std::vector<ListItem> customers, other_accounts, reps, salesmen, delivery_boys, manufacturers;
};
BillLists bill_lists(pqxx::transaction_base& tx);

struct Customer {
  int code = 0;
  QString addr1, addr2, phone, contact, city;
  Percent discount;
  bool stop_billing = false;
  Money closing_balance, credit_limit;
  int credit_days = 0;
  int salesman = 0;  // 0: none
  // The lines of the customer panel, in order.
  QStringList panel_lines() const;
};
std::optional<Customer> read_customer(pqxx::transaction_base& tx, int code);
// Whether billing is stopped for `code`, an account of a customers' group
// (under 24); nothing when it is no such account. SAVE checks it.
std::optional<bool> billing_stopped(pqxx::transaction_base& tx, int code);
// What SAVE checks of a bill's date and customer: the file's financial
// year, and billing_stopped(customer).
struct BillingCheck {
  document::FinancialYear year;
  std::optional<bool> stopped;
};
// Its columns in another read (billing_dt1, billing_dt2,
// billing_stop; the customer is its parameter $<param>), and read back from
// one of its rows: SAVE takes them with its lines, in one round trip.
std::string billing_check_columns(int param);
BillingCheck billing_check_of(const pqxx::row& row);

struct OverdueBill {
  int vno = 0;
  QString bill_no;
  QDate bill_dt, due_dt;
  Money open;
  int days_overdue = 0;  // from the due date to `today`
};
// Open items of the customer with something open, due on or before the
// invoice date, earliest due first.
std::vector<OverdueBill> overdue_bills(pqxx::transaction_base& tx, int customer, const QDate& invoice_date,
                                       const QDate& today);

// What the credit control says when the focus leaves the customer box.
enum class CreditVerdict {
  Pass,
  Stop,  // "PAYMENTS NOT RECEIVED AGAINST PREVIOUS BILL(S)." and credit stopped
  Ask,   // "PAYMENTS NOT RECEIVED AGAINST PREVIOUS BILL(S). CONTINUE?"
};
// A bill due on the invoice date itself is listed but not overdue.
CreditVerdict credit_verdict(const std::vector<OverdueBill>& bills, const QDate& invoice_date, int user_id,
                             int opt_lock_bill, int opt_p_inv);

struct DeliveryNote {
  int dn_no = 0;
  Money value;
  QDate date;
};
std::vector<DeliveryNote> pending_delivery_notes(pqxx::transaction_base& tx, int customer);

// Rows "OP", "APR" .. "MAR"; columns billed, received, sales.
struct ChartRow {
  Money billed, received, sales;
};
using MonthlyChart = std::array<ChartRow, 13>;
MonthlyChart monthly_chart(pqxx::transaction_base& tx, int customer, const QDate& fy_start);
inline constexpr std::array<const char*, 13> kChartLabels = {"OP",  "APR", "MAY", "JUN", "JUL", "AUG", "SEP",
                                                             "OCT", "NOV", "DEC", "JAN", "FEB", "MAR"};

}  // namespace pelm::sale
