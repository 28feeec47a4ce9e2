// The delivery note listing `dnlist`: the notes of a period, all, converted
// or pending, arranged by customer, by area, by delivery boy or by number,
// in detail or as a summary. The layouts under sal_rpts (dn_list_*) share
// one query and its fields; the window passes the heading, the firm name
// and the record selection.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <string>

#include "core/shared/pick_lists.h"
#include "report_window/report_run.h"

namespace pelm::delivery {

enum class ListCriteria { All, Converted, NotConverted };
enum class ListArrangement { Customer, Area, DeliveryBoy, Number };

struct ListChoice {
  QDate from, to;
  QString from_text, to_text;  // as typed, for the heading
  ListCriteria criteria = ListCriteria::All;
  ListArrangement arrangement = ListArrangement::Customer;
  int code = 0;      // the customer or area chosen; 0: " ALL "
  QString entry;     // its list entry as shown
  bool detail = false;
};

// Customers (accounts of groups under 24) by name; areas by name.
core::PickList listing_customers(pqxx::transaction_base& tx);
core::PickList listing_areas(pqxx::transaction_base& tx);

// The report's base name in sal_rpts (without "_s").
std::string listing_report(const ListChoice& choice);
// The heading formula hd1 as it prints (the text between its quotes).
std::string listing_heading(const ListChoice& choice);
// The record selection.
std::string listing_selection(const ListChoice& choice);
// The listing's run: its layout (the laser one with `laser`), heading and
// record selection.
report_window::ReportRequest listing_request(const ListChoice& choice, bool laser);
// Whether the preview shows its group tree.
bool listing_group_tree(const ListChoice& choice);

}  // namespace pelm::delivery
