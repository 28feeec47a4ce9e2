// The service-call and enquiry register: the lists its entry cells offer,
// the customer search of the service-call window and the saving of one
// entry as a row of `enquiry`. No widgets here.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

namespace pelm::maintenance {

struct ListItem {
  QString text;
  int code = 0;
};

// Every city by name, each with its code.
std::vector<ListItem> register_cities(pqxx::transaction_base& tx);

// Accounts above code 100 whose name holds `typed` (any letter case, taken
// literally: % and _ match only themselves), shown as "NAME" "City :"
// "CITY". Searches only for more than 3 characters (nullopt: no search).
std::optional<std::vector<ListItem>> search_customers(pqxx::transaction_base& tx, const QString& typed);

// What choosing a customer fills in: phone, city name and contact.
struct CustomerDetails {
  QString phone, city, contact;
};
std::optional<CustomerDetails> customer_details(pqxx::transaction_base& tx, int code);

// One entry of the register, as the cells hold it.
struct EnquiryEntry {
  QDate vdate;
  QString shop_name, addr1, addr2, phone, mobile;
  int city = 0;  // the chosen city's code
  QString contact;
  int type = 0;
  QString note, ref, user1;
  QDate fdate;
  int call_type = 0;
  QString price, t_price;  // the leading numbers of the cells
};

// The required cells in order (rows 1, 2, 7, 9, 12, 13): the first that
// fails, or nothing when the entry may be saved.
std::optional<int> first_missing_row(const EnquiryEntry& entry);

// Adds the row; empty optional texts are left to the table's defaults.
// Returns the code the table gave it.
int save_enquiry(pqxx::transaction_base& tx, const EnquiryEntry& entry);

}  // namespace pelm::maintenance
