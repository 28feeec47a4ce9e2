// Report jobs of the utility lists and the main window's reports; see utility_lists.h.
#include "core/print/utility_lists.h"

namespace pelm::core {
namespace {

// Some sale or free quantity available (neither is ever negative, so their
// sum is above 0 exactly when one of them is) and a salable status.
constexpr const char* kInStock =
    "({inventory.a_sqty}>0 or {inventory.a_fqty}>0) and ({inventory.stk_status}<6)";

// Shared by every job built here. The paper is overridden on the loaded definition before it is
// moved into the job; after the move `def` is spent, so the formulas are looked up through
// job.definition(). Nothing is caught here: an exception while loading the layout goes to the
// caller.
report::ReportJob job_on_eight_by_twelve(const std::string& folder, const std::string& layout, bool laser,
                                         const std::string& heading, const QString& firm_name,
                                         const std::filesystem::path& reports_dir) {
  report::ReportDefinition def = report::load_report(folder, layout, laser, reports_dir);
  def.paper = "eight_by_twelve";
  report::ReportJob job(std::move(def));
  // Each formula is set if the layout has it, so layouts without a firm name or a heading can go
  // through the same steps.
  if (job.definition().formula("co_name")) job.set_formula("co_name", report::Value::of_text(firm_name.toStdString()));
  if (job.definition().formula("hd1")) job.set_formula("hd1", report::Value::of_text(heading));
  return job;
}

}  // namespace

// Both price lists use the layout price_list and differ in heading and selection alone. A value
// outside the enumeration gets an empty ListLayout.
ListLayout utility_list_layout(UtilityList which) {
  switch (which) {
    case UtilityList::MailingLabels:
      return {"mas_rpts", "mail_lab", "", ""};
    case UtilityList::PhoneList:
      return {"mas_rpts", "ph_list", "Alphabetical List Of Phone No.s Grouped By City.", ""};
    case UtilityList::PriceListAll:
      return {"mas_rpts", "price_list", "Price List Of All Products, Grouped By Manufacturer.", ""};
    case UtilityList::PriceListShelf:
      return {"mas_rpts", "price_list", "Price List Of Products In Stock, Grouped By Manufacturer.", kInStock};
    case UtilityList::SchemeList:
      return {"mas_rpts", "schm_list", "Alphabetical List Of Schemes  In Stock, Grouped By Manufacturer.", kInStock};
  }
  return {};
}

// For PriceListShelf this loads mas_rpts/price_list, sets the shelf-stock heading and then limits
// the rows to kInStock.
report::ReportJob utility_list_job(UtilityList which, bool laser, const QString& firm_name,
                                   const std::filesystem::path& reports_dir) {
  const ListLayout l = utility_list_layout(which);
  report::ReportJob job = job_on_eight_by_twelve(l.folder, l.layout, laser, l.heading, firm_name, reports_dir);
  // With no selection text the job keeps what it was loaded with, as for PhoneList.
  if (!l.selection.empty()) job.set_selection(l.selection);
  return job;
}

// Asks for the plain layout, as `laser` is fixed to false; stock_by_tax_job leaves that choice to
// its caller.
report::ReportJob manufacturer_list_job(const QString& firm_name, const std::filesystem::path& reports_dir) {
  return job_on_eight_by_twelve("mas_rpts", "man_list", false, "List Of Manufacturers.", firm_name, reports_dir);
}

report::ReportJob stock_by_tax_job(const QString& firm_name, bool laser, const std::filesystem::path& reports_dir) {
  return job_on_eight_by_twelve("stk_rpts", "cstk_man_tax", laser, "Stock Value Grouped By Tax.", firm_name,
                                reports_dir);
}

}  // namespace pelm::core
