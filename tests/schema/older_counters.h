// The counters as files made before the counter rules keep them: the single
// row of the table `sequences`, every counter a column, with today's values.
#pragma once

namespace pelm::test {

inline constexpr const char* kOlderCountersSql = R"sql(
create temporary table older_counters as select * from sequences;
drop view sequences;
drop function sequences_write();
drop table sequences_row, counter_series;
drop sequence bills_code_seq, inv_code_seq, vno_seq;
create table sequences (
    one               boolean primary key default true check (one),
    vno               integer not null default 1,
    cash_bill_no      integer not null default 1,
    credit_bill_no    integer not null default 1,
    del_note_no       integer not null default 1,
    credit_note_no    integer not null default 1,
    debit_note_no     integer not null default 1,
    bills_code        integer not null default 0,
    inv_code          integer not null default 0,
    inv_no_cash_ca    integer not null default 1,
    inv_no_credit_ca  integer not null default 1,
    inv_no_debit_ca   integer not null default 1,
    cr_note_no_ca     integer not null default 1
);
insert into sequences
select one, vno, cash_bill_no, credit_bill_no, del_note_no, credit_note_no, debit_note_no, bills_code, inv_code,
       inv_no_cash_ca, inv_no_credit_ca, inv_no_debit_ca, cr_note_no_ca
  from older_counters;
drop table older_counters;
)sql";

}  // namespace pelm::test
