-- The carry of the previous year into this file, called by the year end of
-- the next year's file: its open items as pelm_carry_open_items(items, write),
-- what the openings it set hold (carried_openings), and the file this one
-- was made from (made_from).
--
-- made_from: written by the year end into the file it makes, one row: the
-- database name of the closing year's file it was made from, that file's
-- firm (super.co_name) and the last day of its year. The carry reads that
-- file when it is still the firm's previous year. It is never copied into
-- the next year's file: each file names its own origin. A file made
-- otherwise (the sample, a restore of a first year, an earlier release)
-- has none.
create table if not exists made_from (
    one        boolean PRIMARY KEY DEFAULT true CHECK (one),
    data_file  varchar(63) NOT NULL,
    co_name    varchar(50) NOT NULL DEFAULT '-',
    dt2        date NOT NULL
);
--
-- carried_openings: written by the carry, one row an account and book
-- (unact 0 the accounts, 1 the "No Accounts" book), for each account given
-- its closing balance and each account the previous year's pending bills
-- were carried onto, whatever its opening here. on_account is the part of
-- its closing balance there that no carried item holds (what the previous
-- year's vouchers took on account), as the last carry read it. given 1
-- marks an opening the carry set to that closing balance; 0 one it left as
-- it stood (blank, typed, or of an account opened in this year). held_back 1
-- marks an account whose balance was not carried (the previous year's
-- account of its code has another name or group) while items carried into
-- this file stand on it: they are the previous year's party's, not part of
-- its opening. The check of the books reads it.
create table if not exists carried_openings (
    code        integer NOT NULL,
    unact       smallint NOT NULL,
    on_account  numeric(15,2) NOT NULL DEFAULT 0,
    held_back   smallint NOT NULL DEFAULT 0,
    PRIMARY KEY (code, unact)
);
-- Rows written before the column came are of openings the carry set (or
-- held back).
alter table carried_openings add column if not exists given smallint NOT NULL DEFAULT 1;
-- A file that already has its group (the log-on upgrade) lets it read the
-- tables; what its users may write of them is given with the file's rights,
-- which the upgrade runs after this script.
do $$
declare
  grp text;
begin
  if to_regprocedure('public.pelm_file_group()') is not null then
    execute 'select public.pelm_file_group()' into grp;
    if exists (select 1 from pg_roles where rolname = grp) then
      execute format('grant select on carried_openings, made_from to %I', grp);
    end if;
  end if;
end $$;

-- A file whose items and openings an earlier release carried has no record
-- of what its openings hold (the table comes empty with the upgrade), and
-- nothing here tells an opening that release carried from one a clerk typed:
-- the carry, which reads the previous year, takes an opening as carried only
-- where it is what the previous year would carry into it.

-- The items are those of the previous year's file still open (a balance not
-- 0), credit notes included, as
-- [{"code","vno","bill_no","bill_dt","due_dt","dr_amt","cr_amt","party_act","dn_act","v_type",
--   "info_credits","narration","not_to_list","dis_amt","type","unact","ca_sale",
--   "party_name","party_type"}, ...]
-- in the order they are to be numbered, each with the name and group its
-- party has in the previous year's file. An item is carried with what is left
-- of it as its billed amount too: the open-item rule works the balance out
-- again from the billed amount less the rows settling it in this file, so an
-- item carried with its original bill would come back to the whole bill at
-- its first settlement here. It keeps its number there in old_vno and its
-- row there in old_code.
--
-- The carry brings this file's carried items to the previous year's: each
-- item carried before is paired with the previous year's row it was carried
-- from, by that row's code (a second item carried from one row pairs with
-- nothing). An item an earlier release carried keeps no code: it is paired
-- by its number and kind, the n-th of them here with the n-th of the
-- previous year's rows of that number and kind that no item names by code.
-- Two lines of one voucher (two parties' advances of one receipt) are so
-- told apart whichever of them the previous year settled. One paired and alike is
-- left as it is; one whose amount, party, book or trade changed there is
-- written again, one no longer open there is removed, and an item not carried
-- yet is added with a new VNO, but only onto the account of this file of the
-- same code, name and group (whatever its opening date; the default
-- accounts, codes up to 100, named after the VAT rates, by code and group):
-- nothing of one party lands on another. An item already touched in this
-- file (settled here, or taken by a bill) is never written again: when the
-- previous year changed it, nothing is written and the item is named under
-- "touched". With write false nothing is written either (the carry of the
-- balances asks whether the items could follow).
--
-- Returns {"added": n, "changed": n, "removed": n, "touched": [{"vno", "v_type", "bill_no",
-- "party_act", "party_name"}, ...]}.
--
-- One carry at a time: both carry buttons decide under the same lock, taken
-- first, so a second workstation pressing either waits and then finds what
-- the first wrote.
--
-- The log-on upgrade runs this same text on a file that lacks the function or
-- carries an older one, told by the comment at the end: change the comment
-- whenever the function changes.
drop function if exists public.pelm_carry_open_items(json);
create or replace function public.pelm_carry_open_items(p_items json, p_write boolean) returns json
language plpgsql set search_path = public, pg_catalog, pg_temp
as $$
declare
  n_added integer := 0;
  n_changed integer := 0;
  n_removed integer := 0;
  touched json;
begin
  if not public.pelm_caller_may('mmyrend') then
    raise exception 'permission denied to carry open items' using errcode = '42501';
  end if;
  perform public.pelm_take_lock('pelm.year_carry', 0);
  -- The carried items, held against a settlement meanwhile: a workstation
  -- settling one waits for this carry, and one that settled it first is
  -- seen below.
  perform 1 from outstandings where old_vno <> 0 order by code for update;
  if p_write then
    -- The counters are held to the commit, through the view the file's
    -- users may lock them by.
    perform 1 from sequences for update;
  end if;

  drop table if exists pg_temp.carry_previous, pg_temp.carry_here, pg_temp.carry_pairs, pg_temp.carry_plan,
    pg_temp.carry_new;
  create temp table carry_previous on commit drop as
    select e.ord, t.*,
           exists (select 1 from ledger_acts a
                    where a.code = t.party_act and a.type = t.party_type
                      and (a.code <= 100 or upper(btrim(a.name)) = upper(btrim(t.party_name)))) as lands
      from json_array_elements(p_items) with ordinality as e(item, ord),
           json_to_record(e.item)
           as t(code integer, vno integer, bill_no text, bill_dt date, due_dt date, dr_amt numeric, cr_amt numeric,
                party_act integer, dn_act integer, v_type text, info_credits numeric, narration text,
                not_to_list smallint, dis_amt numeric, type integer, unact smallint, ca_sale smallint,
                party_name text, party_type integer);
  create temp table carry_here on commit drop as
    select o.code, o.vno, o.old_vno, o.old_code, o.v_type, o.bill_no, o.party_act, o.unact, o.ca_sale, o.ori_dr_amt,
           o.ori_cr_amt,
           o.adj_no <> 0 or exists (select 1 from outstandings s
                                     where s.adj_no <> 0 and (s.adj_code = o.code or (s.adj_code = 0 and s.adj_no = o.vno)))
             as touched
      from outstandings o where o.old_vno <> 0;
  -- Each item here with the previous year's row it came from: by the row's
  -- code, else (carried by an earlier release) by number, kind and order.
  create temp table carry_pairs on commit drop as
    select h.code, p.ord
      from (select code, old_code, row_number() over (partition by old_code order by code) as nth
              from carry_here where old_code <> 0) h
      join carry_previous p on p.code = h.old_code
     where h.nth = 1;
  insert into carry_pairs (code, ord)
    select h.code, p.ord
      from (select code, old_vno, v_type, row_number() over (partition by old_vno, v_type order by code) as nth
              from carry_here where old_code = 0) h
      join (select ord, vno, v_type, row_number() over (partition by vno, v_type order by ord) as nth
              from carry_previous p
             where not exists (select 1 from carry_here k where k.old_code <> 0 and k.old_code = p.code)) p
        on p.vno = h.old_vno and p.v_type = h.v_type and p.nth = h.nth;
  create temp table carry_plan on commit drop as
    select h.code, h.touched, p.ord,
           h.code is not null and p.ord is not null and p.party_act = h.party_act and p.unact = h.unact
             and p.ca_sale = h.ca_sale as same_item,
           h.code is not null and p.ord is not null and p.dr_amt = h.ori_dr_amt and p.cr_amt = h.ori_cr_amt
             as same_amount
      from carry_here h
      left join carry_pairs x on x.code = h.code
      full join carry_previous p on p.ord = x.ord;

  select coalesce(json_agg(json_build_object('vno', h.vno, 'v_type', h.v_type, 'bill_no', h.bill_no,
                                             'party_act', h.party_act,
                                             'party_name', (select a.name from ledger_acts a where a.code = h.party_act))
                           order by h.code), '[]'::json)
    into touched
    from carry_plan c join carry_here h on h.code = c.code
   where c.touched and not (c.same_item and c.same_amount);

  if p_write and json_array_length(touched) = 0 then
    -- The items to add, each under the VNO it takes now; then the carry's
    -- grant of every item it writes (the books' rule), those carried before
    -- and these.
    create temp table carry_new on commit drop as
      select nextval('vno_seq')::integer as new_vno, t.*
        from (select p.* from carry_plan c join carry_previous p on p.ord = c.ord
               where not c.same_item and p.lands order by p.ord) t;
    perform public.pelm_grant('year_carry', 0,
                              array(select h.vno from carry_here h union select n.new_vno from carry_new n), 'save');
    -- Gone there, or now another party's, book's or trade's.
    delete from outstandings o using carry_plan c where o.code = c.code and not c.touched and not c.same_item;
    get diagnostics n_removed = row_count;
    -- Changed there: an item settled here keeps its amount (it was alike).
    update outstandings o
       set bill_no = p.bill_no, bill_dt = p.bill_dt, due_dt = p.due_dt, ori_dr_amt = p.dr_amt, ori_cr_amt = p.cr_amt,
           dn_act = p.dn_act, info_credits = p.info_credits, narration = p.narration, not_to_list = p.not_to_list,
           dis_amt = p.dis_amt, type = p.type
      from carry_plan c join carry_previous p on p.ord = c.ord
     where o.code = c.code and c.same_item and (not c.touched or c.same_amount)
       and (o.bill_no, o.bill_dt, o.due_dt, o.ori_dr_amt, o.ori_cr_amt, o.dn_act, o.info_credits, o.narration,
            o.not_to_list, o.dis_amt, o.type)
           is distinct from
           (p.bill_no::varchar, p.bill_dt, p.due_dt, p.dr_amt::numeric(15,2), p.cr_amt::numeric(15,2), p.dn_act,
            p.info_credits::numeric(15,2), p.narration::varchar, p.not_to_list, p.dis_amt::numeric(15,2), p.type);
    get diagnostics n_changed = row_count;
    insert into outstandings (vno, bill_no, bill_dt, due_dt, dr_amt, cr_amt, ori_dr_amt, ori_cr_amt, party_act,
                              dn_act, v_type, adj_no, sl_no, info_credits, narration, not_to_list, dis_amt, type,
                              unact, old_vno, old_code, ca_sale)
    select t.new_vno, t.bill_no, t.bill_dt, t.due_dt, t.dr_amt, t.cr_amt, t.dr_amt, t.cr_amt, t.party_act,
           t.dn_act, t.v_type, 0, 0, t.info_credits, t.narration, t.not_to_list, t.dis_amt, t.type,
           t.unact, t.vno, t.code, t.ca_sale
      from carry_new t order by t.ord;
    get diagnostics n_added = row_count;
  elsif not p_write and json_array_length(touched) = 0 then
    select count(*) filter (where c.code is not null and not c.same_item),
           count(*) filter (where c.same_item and not c.same_amount),
           count(*) filter (where c.ord is not null and not c.same_item and p.lands)
      into n_removed, n_changed, n_added
      from carry_plan c left join carry_previous p on p.ord = c.ord;
  end if;
  return json_build_object('added', n_added, 'changed', n_changed, 'removed', n_removed, 'touched', touched);
end $$;

comment on function public.pelm_carry_open_items(json, boolean) is 'pelm carry 9';
