// Layouts, headings and selections of the open-item lists; see payables_lists.h.
#include "account_reports/ledgers/payables_lists.h"

#include "core/shared/text_helpers.h"

namespace pelm::ledgers {
// Turns the criteria a list window has gathered into a run for the print engine: a layout name, a
// heading, a paper and a selection written as text. The payables and receivables functions return
// either a run or a refusal, never both, and check the criterion before they hand back a run. The
// adjustment list has no way to refuse and uses its two dates as given. All three write dates
// through one helper, and an inclusive last day becomes "less than the next day".
std::string selection_date(const QDate& d) {
  return "date(" + std::to_string(d.year()) + "," + std::to_string(d.month()) + "," + std::to_string(d.day()) + ")";
}

// Only the two date criteria are accepted here. None and DaysAfterDue are refused before the date
// is looked at, with the focus on the due date box.
ListChoice payables_run(const PayablesCriteria& c) {
  ListChoice out;
  if (c.by != ItemDate::DueOnOrBefore && c.by != ItemDate::BilledOnOrBefore) {
    out.refusal = core::Notice{"", "INVALID DATE", core::NoticeIcon::HelpLine, "tex1"};
    return out;
  }
  const bool due = c.by == ItemDate::DueOnOrBefore;
  if (!c.date.isValid()) {
    out.refusal = core::Notice{"", "INVALID DATE", core::NoticeIcon::HelpLine, due ? "tex1" : "tex2"};
    return out;
  }
  ListRun run;
  run.paper = "eight_by_four";
  // For 31 March 2026 the bound is date(2026,4,1). An item dated on the 31st still passes the
  // strict less-than, even if its field carries a time of day.
  const std::string bound = selection_date(c.date.addDays(1));
  run.selection = std::string("({outstandings.ori_cr_amt}>0) and ({outstandings.adj_no}=0) and ({outstandings.") +
                  (due ? "due_dt" : "bill_dt") + "}<" + bound + ") and ({outstandings.cr_amt}>0)";
  if (c.party_billwise) {
    run.layout = "payable_party";
    run.heading = "List Of Payables Grouped By Ledger A/c With Billwise Payment Details , Which  Are Due On " +
                  c.due_text + ".";
    // The party chosen limits the list to its items.
    if (c.party > 0) run.selection += " and ({outstandings.party_act}=" + std::to_string(c.party) + ")";
  } else {
    run.layout = "payable_group";
    run.heading = due ? "List Of Payables Grouped By Ledger A/c Type, Which Are Due On Or Before " + c.due_text + "."
                      : "List Of Payables Grouped By Ledger A/c Type, Which Were Billed On Or Before " + c.bill_text +
                            ".";
  }
  out.run = run;
  return out;
}

// The switch writes the date condition and the common conditions are appended after it, starting
// with " and ". A case that does not return must therefore leave a condition in the selection, or
// the text would begin with "and".
ListChoice receivables_run(const ReceivablesCriteria& c, const QDate& today) {
  ListChoice out;
  ListRun run;
  switch (c.by) {
    case ItemDate::None:
      out.refusal = core::Notice{"", "SELECT A CRITERION", core::NoticeIcon::HelpLine, "Check1"};
      return out;
    // With today 30 June 2026 and 60 days the bound is 1 May 2026: an item due on 30 April is
    // listed, one due on 1 May is exactly 60 days old and left out.
    case ItemDate::DaysAfterDue:
      // A negative count is refused without a text, so the window only moves the focus. Zero is
      // accepted and lists what was due before today.
      if (c.days < 0) {
        out.refusal = core::Notice{"", "", core::NoticeIcon::HelpLine, "Text1"};
        return out;
      }
      // Overdue by more than `days`: due before today less `days`.
      run.selection = "{outstandings.due_dt}<" + selection_date(today.addDays(-c.days));
      break;
    case ItemDate::DueOnOrBefore:
    case ItemDate::BilledOnOrBefore: {
      const bool due = c.by == ItemDate::DueOnOrBefore;
      if (!c.date.isValid()) {
        out.refusal = core::Notice{"", "INVALID DATE", core::NoticeIcon::HelpLine, due ? "tex1" : "tex2"};
        return out;
      }
      run.selection = std::string("{outstandings.") + (due ? "due_dt" : "bill_dt") + "}<" +
                      selection_date(c.date.addDays(1));
      break;
    }
  }
  run.selection += " and ({outstandings.dr_amt}>0) and ({outstandings.adj_no}=0)";

  QString by_what;
  switch (c.grouping) {
    case Grouping4::Area: run.layout = "receivable_area"; by_what = "Grouped By Area"; break;
    case Grouping4::Group: run.layout = "receivable_group"; by_what = "Grouped By Ledger A/c Type"; break;
    case Grouping4::Party: run.layout = "receivable_party"; by_what = "Grouped By Ledger A/c Type"; break;
    case Grouping4::City: run.layout = "receivable_city"; by_what = "Grouped By City"; break;
  }
  if (c.by == ItemDate::DueOnOrBefore)
    run.heading = "List Of Receivables, " + by_what + ", Which Are Due On Or Before " + c.due_text + ".";
  else if (c.by == ItemDate::BilledOnOrBefore)
    run.heading = "List Of Receivables, " + by_what + ", Which Were Billed On Or Before " + c.bill_text + ".";
  // The suffix goes on after the grouping has set the layout name: Area with summary gives
  // receivable_area_sum. A new grouping thus needs a layout under both names.
  if (c.summary) run.layout += "_sum";
  run.paper = c.grouping == Grouping4::Party ? "eight_by_four" : "eight_by_twelve";
  out.run = run;
  return out;
}

ListRun adjustment_list_run(const AdjustmentCriteria& c) {
  ListRun run;
  run.paper = "eight_by_twelve";
  std::string extra;
  QString heading;
  // Invoices are tested first, so the choice of credit notes has no effect on an invoice list.
  if (c.invoices) {
    run.layout = "inv_adj_list";
    heading = "List Of Invoices From ";
  } else if (c.notes == CreditNotes::Adjusted) {
    run.layout = "CN_list_adj";
    // The text ends in " and " so that it can stand directly before the next condition. It stays
    // empty for invoices and for all credit notes, and the selection then starts without it.
    extra = "{outstandings.adj_no}>0 and ";
    heading = "List Of Adjusted Credit Notes From ";
  } else if (c.notes == CreditNotes::NotAdjusted) {
    run.layout = "CN_list_unadj";
    extra = "{outstandings.adj_no}=0 and ";
    heading = "List Of Not Adjusted Credit Notes From ";
  } else {
    run.layout = "CN_list_all";
    heading = "List Of All Credit Notes From ";
  }
  const std::string period = std::string("({outstandings.v_type}='") + (c.invoices ? "SR" : "CN") +
                             "' and ({outstandings.bill_dt}>=" + selection_date(c.from) +
                             " and {outstandings.bill_dt}<" + selection_date(c.to.addDays(1)) + "))";
  heading += c.from_text + " To " + c.to_text;
  // A customer code below 1 means every customer: no account condition is added and the heading
  // names nobody.
  if (c.customer < 1) {
    run.selection = extra + period;
    run.heading = heading + ".";
  } else {
    run.selection = extra + " {ledger_acts.code}=" + std::to_string(c.customer) + " and  " + period;
    run.heading = heading + " Of " + c.customer_name.trimmed() + ".";
  }
  return run;
}

}  // namespace pelm::ledgers
