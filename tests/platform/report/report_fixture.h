// A small ledger-like report over a table of the test's own, used by the
// output tests: two accounts as groups with subtotals, a grand total, page
// headers and footers with page numbers.
#pragma once

#include <string>

namespace pelm::report::test {

inline const std::string kLedgerReport = R"(# a ledger of bills per account
[report]
paper = eight_by_twelve
lines = 14
sort = t.vno

[formulas]
co_name = text
hd1 = text 'Sales Ledger'
from_date = date date(2024,4,1)

[fields]
t.acc = text
t.vno = number
t.dt = date
t.amount = number

[query]
select acc as "t.acc", vno as "t.vno", dt as "t.dt", amount as "t.amount"
  from rpt_lines
 where dt >= :from_date   -- a value, never SQL

[columns]
vno = 6 right
date = 12
acc = 20
amount = 12 right

[page header]
bold center: {co_name}
center: {hd1}
row: Vno | Date | Account | Amount
rule: -

[page footer]
right: Page {page} of {pages}

[group 1]
by = t.acc

[group 1 header]
bold text: {t.acc}

[group 1 footer]
row: | | Total {t.acc} | {sum(t.amount)}
blank

[detail]
row: {t.vno} | {t.dt:dd/MM/yyyy} | {t.acc} | {t.amount:0.00}

[report footer]
rule: =
row: *3 <Grand total ({count} bills) | {sum(t.amount)}
)";

inline const std::string kLedgerTable = R"(
create table rpt_lines (acc text, vno integer, dt date, amount numeric(15,2));
insert into rpt_lines values
  ('D''Souza & Co', 1, '2024-04-02', 100.50),
  ('Ram Traders',   2, '2024-04-03', 10.10),
  ('D''Souza & Co', 3, '2024-04-05', 20.25),
  ('Ram Traders',   4, '2024-04-06', 0.05),
  ('Ram Traders',   5, '2024-05-01', 5.00),
  ('Old Account',   9, '2024-03-31', 999.99);
)";

}  // namespace pelm::report::test
