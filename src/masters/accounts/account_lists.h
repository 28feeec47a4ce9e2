// The account lists (`led_list`) and the opening-balance list (`opbal_list`):
// which report file, heading and record selection the user's choices make,
// and the job that the print engine runs from them.
#pragma once

#include <QString>
#include <string>

#include "platform/report/report_job.h"

namespace pelm::masters::accounts {

enum class Display { Screen, Preview, Print };  // "_s" layout in the preview; plain in the preview; plain to the printer

struct ListChoice {
  std::string folder;     // mas_rpts
  std::string name;       // the layout without "_s"
  bool laser = false;     // the "_s" layout
  bool group_tree = false;
  std::string selection;  // empty for none
  std::string hd1;        // the heading formula, a quoted text
};

// format: 0 Alphabetical, 1 Areawise, 2 Citywise, 3 Groupwise, 4 Discontinued A/cs.
ListChoice ledger_list_choice(int format, Display display);
// format: 0 Alphabetical, 1 Groupwise; selection: 0 All, 1 Credit, 2 Debit, 3 = Zero, 4 Not = Zero.
ListChoice opbal_list_choice(int format, int selection, Display display);

// The job with co_name (the firm's name) and hd1 set and the selection given.
report::ReportJob make_list_job(const ListChoice& choice, const QString& firm_name);

}  // namespace pelm::masters::accounts
