-- The carry of the previous year's open items into this file, called by the
-- year end of the next year's file as pelm_carry_open_items(items).
--
-- An item is carried with what is left of it as its billed amount too: the
-- open-item rule works the balance out again from the billed amount less the
-- rows settling it in this file, so an item carried with its original bill
-- would come back to the whole bill at its first settlement here.
-- The items are those of the previous year's file, as
-- [{"vno","bill_no","bill_dt","due_dt","dr_amt","cr_amt","party_act","dn_act","v_type",
--   "info_credits","narration","not_to_list","dis_amt","type","unact","ca_sale",
--   "party_name","party_type"}, ...]
-- in the order they are to be numbered, each with the name and group its
-- party has in the previous year's file. An item goes to the account of this
-- file of the same code, name and group that was opened before this year
-- began (an empty opening date counts as before; the default accounts, codes
-- up to 100, named after the VAT rates, by code and group); an item whose party this
-- file lacks, or holds under another name or group, is not written, so that
-- nothing of one party lands on another. Returns the number of items
-- written, or -1 when this file holds one of them already (a second carry).
--
-- The log-on upgrade runs this same text on a file that lacks the function or
-- carries an older one, told by the comment at the end: change the comment
-- whenever the function changes.
create or replace function public.pelm_carry_open_items(p_items json) returns integer
language plpgsql set search_path = public, pg_catalog, pg_temp
as $$
declare
  n integer;
  year_start date;
begin
  if not public.pelm_caller_may('mmyrend') then
    raise exception 'permission denied to carry open items' using errcode = '42501';
  end if;
  -- The counters are held to the commit, through the view the file's users
  -- may lock them by: a second carry waits here and then finds the items of
  -- the first.
  perform 1 from sequences for update;
  if exists (select 1 from outstandings o
             join json_to_recordset(p_items) as t(vno integer, v_type text)
               on o.old_vno = t.vno and o.v_type = t.v_type
             where o.old_vno <> 0 and o.adj_no = 0 and o.v_type <> 'CN') then
    return -1;
  end if;
  select dt1 into year_start from super limit 1;
  insert into outstandings (vno, bill_no, bill_dt, due_dt, dr_amt, cr_amt, ori_dr_amt, ori_cr_amt, party_act,
                            dn_act, v_type, adj_no, sl_no, info_credits, narration, not_to_list, dis_amt, type,
                            unact, old_vno, ca_sale)
  select nextval('vno_seq'), t.bill_no, t.bill_dt, t.due_dt, t.dr_amt, t.cr_amt, t.dr_amt, t.cr_amt, t.party_act,
         t.dn_act, t.v_type, 0, 0, t.info_credits, t.narration, t.not_to_list, t.dis_amt, t.type,
         t.unact, t.vno, t.ca_sale
    from (select t.*
            from json_array_elements(p_items) with ordinality as e(item, ord),
                 json_to_record(e.item)
                 as t(vno integer, bill_no text, bill_dt date, due_dt date, dr_amt numeric, cr_amt numeric,
                      party_act integer, dn_act integer, v_type text, info_credits numeric, narration text,
                      not_to_list smallint, dis_amt numeric, type integer, unact smallint, ca_sale smallint,
                      party_name text, party_type integer)
           where exists (select 1 from ledger_acts a
                          where a.code = t.party_act and a.type = t.party_type
                            and (a.code <= 100 or upper(btrim(a.name)) = upper(btrim(t.party_name)))
                            and (a.op_dt is null or a.op_dt < year_start))
           order by e.ord) t;
  get diagnostics n = row_count;
  return n;
end $$;

comment on function public.pelm_carry_open_items(json) is 'pelm carry 4';
