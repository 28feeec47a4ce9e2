// What the payables, receivables and adjustment-list windows hand to the
// print engine: the layout, its heading and the record selection (whose
// values the engine binds). The windows read their boxes into these
// criteria; every date is checked by the window before.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <string>

#include "core/shared/notice.h"

namespace pelm::ledgers {

struct ListRun {
  std::string layout;   // in acc_rpts, before the output suffix
  QString heading;      // the formula hd1 (text)
  std::string selection;
  std::string paper;    // the paper of the run
};

// Which criterion chooses the items. Payables always have one; the
// receivables window may leave all three unticked, which is refused
// ("at least one criterion").
enum class ItemDate { None, DueOnOrBefore, BilledOnOrBefore, DaysAfterDue };

struct PayablesCriteria {
  ItemDate by = ItemDate::DueOnOrBefore;
  QDate date;                 // of the ticked box
  QString due_text, bill_text;  // the two boxes as typed, for the heading
  bool party_billwise = false;  // "Party, Billwise" (else "Groupwise")
  int party = 0;              // the party chosen with "Party, Billwise"; 0 "ALL"
};

enum class Grouping4 { Area, Group, Party, City };

struct ReceivablesCriteria {
  ItemDate by = ItemDate::DueOnOrBefore;
  QDate date;
  int days = 60;
  QString due_text, bill_text;
  Grouping4 grouping = Grouping4::Area;
  bool summary = true;
};

// A refusal names the control that takes the focus.
struct ListChoice {
  std::optional<ListRun> run;
  std::optional<core::Notice> refusal;
};

ListChoice payables_run(const PayablesCriteria& c);
// `today`: the day the overdue criterion counts back from.
ListChoice receivables_run(const ReceivablesCriteria& c, const QDate& today);

enum class CreditNotes { All, Adjusted, NotAdjusted };
struct AdjustmentCriteria {
  bool invoices = false;  // INV_Adj_List; else CN_Adj_List
  CreditNotes notes = CreditNotes::All;
  QDate from, to;
  QString from_text, to_text;
  int customer = 0;  // 0: " ALL "
  QString customer_name;
};
ListRun adjustment_list_run(const AdjustmentCriteria& c);

// A date as the selections write it: date(2026,4,1).
std::string selection_date(const QDate& d);

}  // namespace pelm::ledgers
