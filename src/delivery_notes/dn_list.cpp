// The delivery note listing's choices; see dn_list.h.
#include "delivery_notes/dn_list.h"

#include "core/shared/text_helpers.h"

namespace pelm::delivery {

namespace {

// Writes a date in the form the selection formula reads, with month and day padded to two digits.
std::string date_literal(const QDate& d) {
  return "date(" + d.toString("yyyy,MM,dd").toStdString() + ")";
}

std::string text(const QString& s) { return s.toStdString(); }

}  // namespace

core::PickList listing_customers(pqxx::transaction_base& tx) {
  return core::account_list(tx, {{core::kCustomersGroup}, false, false});
}

core::PickList listing_areas(pqxx::transaction_base& tx) {
  core::PickList out;
  for (const auto& r : tx.exec("select code, name from area order by name, code"))
    out.push_back({r[0].as<int>(), core::qtext(r[1])});
  return out;
}

// The name is put together from the arrangement, "_sel" when one customer or area is chosen, and
// "_det" or "_sum". Area with code 7 and no detail gives "dn_list_area_sel_sum". The delivery boy
// layout exists here only as a summary, so `detail` has no effect on it.
std::string listing_report(const ListChoice& c) {
  switch (c.arrangement) {
    case ListArrangement::DeliveryBoy: return "dn_list_del_boy_sum";
    case ListArrangement::Number: return c.detail ? "dn_list_no_det" : "dn_list_no_sum";
    case ListArrangement::Customer: return std::string(c.code ? "dn_list_cus_sel" : "dn_list_cus") + (c.detail ? "_det" : "_sum");
    case ListArrangement::Area: break;
  }
  return std::string(c.code ? "dn_list_area_sel" : "dn_list_area") + (c.detail ? "_det" : "_sum");
}

// Only the customer and area headings name the criteria and the period; the other two arrangements
// return a fixed text before those are looked at.
std::string listing_heading(const ListChoice& c) {
  if (c.arrangement == ListArrangement::DeliveryBoy)
    return "List Of  Delivery Notes ( Without Product Details ) Grouped By Delivery Boy.";
  if (c.arrangement == ListArrangement::Number)
    return c.detail ? "List Of Delivery Notes ( With Product Details ) Ordered By DC No."
                    : "List Of Delivery Notes ( Without Product Details ) Ordered By DC No.";
  const char* which = c.criteria == ListCriteria::All         ? "ALL"
                      : c.criteria == ListCriteria::Converted ? "CONVERTED"
                                                              : "NOT CONVERTED";
  std::string hd = std::string("List Of ") + which + " Delivery Notes From " + text(c.from_text) + " To " +
                   text(c.to_text);
  // The entry is printed only when `code` is not 0, so the " ALL " entry never reaches the
  // heading.
  const std::string entry = text(c.entry.trimmed());
  if (c.arrangement == ListArrangement::Customer)
    return hd + (c.code ? " Of " + entry + "." : " Grouped By Customers.");
  return hd + (c.code ? " Of  All Customers Of Area " + entry + "." : " Of All Customers, Grouped By Area .");
}

std::string listing_selection(const ListChoice& c) {
  // The upper bound is the day after `to`, exclusive: a period ending on 31 March tests for less
  // than 1 April, which keeps notes of the 31st even if the field carries a time.
  std::string s = "({bills.dn_date}>=" + date_literal(c.from) + " and {bills.dn_date}<" +
                  date_literal(c.to.addDays(1)) + ")";
  // Pending lines have `op` 1 and converted ones 2 or 3. The test on `dn_no` keeps out rows of
  // those kinds that carry no delivery note number.
  switch (c.criteria) {
    case ListCriteria::All: s += " and (({bills.op}<4) AND {bills.dn_no}>0)"; break;
    case ListCriteria::Converted: s += " and (({bills.op}=2 or {bills.op}=3) AND {bills.dn_no}>0)"; break;
    case ListCriteria::NotConverted: s += " and ({bills.op}=1) "; break;
  }
  // The code means a customer or an area depending on the arrangement, so it is tied to the
  // matching field; with the other two arrangements it is ignored.
  if (c.arrangement == ListArrangement::Customer && c.code) s += " and {ledger_acts.code}=" + std::to_string(c.code);
  if (c.arrangement == ListArrangement::Area && c.code) s += " and {area.code}=" + std::to_string(c.code);
  return s;
}

// Layout, heading and selection all come from the same choice, so the printed title agrees with
// the records selected.
report_window::ReportRequest listing_request(const ListChoice& choice, bool laser) {
  report_window::ReportRequest req{"sal_rpts", listing_report(choice), laser};
  req.formulas.push_back({"hd1", report::Value::of_text(listing_heading(choice))});
  req.selection = listing_selection(choice);
  return req;
}

// A tree is shown only when the customer or area layout covers more than one group; with one of
// them chosen there would be nothing to navigate.
bool listing_group_tree(const ListChoice& c) {
  return (c.arrangement == ListArrangement::Customer || c.arrangement == ListArrangement::Area) && c.code == 0;
}

}  // namespace pelm::delivery
