// Record selections as the printing windows write them, e.g.
//   {bills.vno}=123
//   {daybok.date} in date(2024,4,1) to date(2024,6,30) and {daybok.payact}<>2
//   {ledger_acts.name}='D''Souza' or ({daybok.amount}>=1000 and not {daybok.unact}=1)
// turned into a condition over the report's declared fields whose values
// are all bound parameters. Operators: = <> < <= > >=, `in a to b`, and, or,
// not, parentheses. A field the report does not declare, or a value of the
// wrong type for its field, is refused with a ReportError.
#pragma once

#include <string>
#include <vector>

#include "platform/report/report_file.h"

namespace pelm::report {

struct SqlCondition {
  std::string sql;                  // e.g. (q."bills.vno" = $3::numeric); empty: no condition
  std::vector<std::string> params;  // the values of $first.. in order, as text
};

// `relation` is the alias the fields are columns of; parameters are numbered
// from `first_param`.
SqlCondition selection_to_sql(const std::string& selection, const ReportDefinition& report,
                              const std::string& relation, int first_param);

// A group selection keeps or drops whole groups of the outermost group:
//   sum({daybok.amount}) <> 0 and count >= 2
// Besides sum(number field) and count it may name the group's own field.
// The condition is a window expression over the window `pelm_group`
// (partition by the group field). A report without groups refuses it.
SqlCondition group_selection_to_sql(const std::string& selection, const ReportDefinition& report,
                                    const std::string& relation, int first_param);

// A text as a value of a selection: 'D''Souza' for D'Souza. The selection
// binds it as a parameter; this only keeps its quotes from ending it.
std::string selection_text(const std::string& text);

// A declared name as a quoted SQL identifier ("bills.vno").
std::string quoted_column(const std::string& name);

// The SQL cast of a value type: numeric, date or text.
const char* sql_type(ValueType type);

}  // namespace pelm::report
