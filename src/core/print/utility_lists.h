// The report jobs of the utility lists (mailing labels, phone list, price
// lists, scheme list) and of the two reports the main window prints itself
// (list of manufacturers, stock value by tax). No widgets: the windows pick
// the output (preview, printer) and send the fetched data there.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

#include "platform/report/report_job.h"

namespace pelm::core {

enum class UtilityList { MailingLabels, PhoneList, PriceListAll, PriceListShelf, SchemeList };

struct ListLayout {
  std::string folder;     // "mas_rpts"
  std::string layout;     // "ph_list"
  std::string heading;    // hd1; empty for the labels
  std::string selection;  // empty: every row
};

// The layout, heading and selection of a list. The shelf-stock price list
// and the scheme list keep the lots with some sale or free quantity
// available and a salable stock status (below 6).
ListLayout utility_list_layout(UtilityList which);

// Builds the job of a list on 8.5 x 12 inch paper (also the laser layout):
// co_name, hd1 and the selection set.
report::ReportJob utility_list_job(UtilityList which, bool laser, const QString& firm_name,
                                   const std::filesystem::path& reports_dir = report::default_reports_dir());

// "Listing" of the Manufacturers menu: mas_rpts/man_list, heading
// "List Of Manufacturers.", 8.5 x 12 inch paper, no selection.
report::ReportJob manufacturer_list_job(const QString& firm_name,
                                        const std::filesystem::path& reports_dir = report::default_reports_dir());

// "Stock wrt Taxation": stk_rpts/cstk_man_tax (the laser layout when
// `laser`), heading "Stock Value Grouped By Tax.", 8.5 x 12 inch paper.
report::ReportJob stock_by_tax_job(const QString& firm_name, bool laser,
                                   const std::filesystem::path& reports_dir = report::default_reports_dir());

}  // namespace pelm::core
