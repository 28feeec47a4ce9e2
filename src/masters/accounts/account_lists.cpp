// Report choices of the account lists; see account_lists.h.
#include "masters/accounts/account_lists.h"

namespace pelm::masters::accounts {

// Both lists live beside the other master lists.
static constexpr const char* kFolder = "mas_rpts";

// Uses the format number as a row index, so the rows must keep the order of the radio buttons.
// Formats 0 and 4 share the layout "led_list"; only the selection on stop_billing and the heading
// make the last one the discontinued list.
ListChoice ledger_list_choice(int format, Display display) {
  static const struct {
    const char* name;
    bool tree;
    const char* selection;
    const char* hd1;
  } kFormats[] = {
      {"led_list", false, "", "'List Of Ledger Accounts, Alphabetical. Discontinued Accounts Are Marked With **'"},
      {"led_area_list", true, "{ledger_acts.code}>100",
       "'List Of Ledger Accounts Grouped By Area. Discontinued Accounts Are Marked With **'"},
      {"led_city_list", true, "{ledger_acts.code}>100",
       "'List Of Ledger Accounts Grouped By City. Discontinued Accounts Are Marked With **'"},
      {"led_grp_list", true, "",
       "'List Of Ledger Accounts Grouped By Account Type. Discontinued Accounts Are Marked With **.'"},
      {"led_list", false, "{ledger_acts.stop_billing}=1", "'List Of Discontinued Ledger Accounts.'"},
  };
  // A number outside 0 to 4, such as the -1 of a button group with nothing checked, falls back to
  // the alphabetical list.
  const auto& f = kFormats[format < 0 || format > 4 ? 0 : format];
  return {kFolder, f.name, display == Display::Screen, f.tree, f.selection, f.hd1};
}

ListChoice opbal_list_choice(int format, int selection, Display display) {
  // A credit balance is stored as a negative figure, so selection 1 (Credit) tests for less than
  // zero.
  static const char* kSelections[] = {"", "{ledger_acts.opbal}<0", "{ledger_acts.opbal}>0", "{ledger_acts.opbal}=0",
                                      "{ledger_acts.opbal}<>0"};
  const bool groupwise = format == 1;
  return {kFolder,
          groupwise ? "opbal_list_G" : "opbal_list_A",
          display == Display::Screen,
          true,
          kSelections[selection < 0 || selection > 4 ? 0 : selection],
          groupwise ? "'List Of Opening Balance - Groupwise.'" : "'List Of Opening Balance - Alphabetical.'"};
}

report::ReportJob make_list_job(const ListChoice& choice, const QString& firm_name) {
  auto job = report::ReportJob::open(choice.folder, choice.name, choice.laser);
  job.set_formula("co_name", report::Value::of_text(firm_name.toStdString()));
  // The heading already carries its own single quotes, so it is passed as a literal formula,
  // unlike the firm's name, which goes in as a text value.
  job.set_formula_literal("hd1", choice.hd1);
  job.set_selection(choice.selection);
  return job;
}

}  // namespace pelm::masters::accounts
