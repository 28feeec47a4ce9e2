// A report over the work table trial_bal, for the report window's tests.
#pragma once

namespace pelm::test {

inline constexpr const char* kWorkReport = R"([report]
paper = eight_by_twelve
sort = trial_bal.code

[formulas]
co_name = text
hd1 = text 'Work'

[fields]
trial_bal.code = number
trial_bal.debit = number

[query]
select code as "trial_bal.code", debit as "trial_bal.debit" from trial_bal

[columns]
code = 6 right
debit = 14 right

[page header]
center: {co_name}
center: {hd1}

[detail]
row: {trial_bal.code} | {trial_bal.debit:0.00}

[report footer]
row: Total | {sum(trial_bal.debit)}
)";

}  // namespace pelm::test
