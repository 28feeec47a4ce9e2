-- Server-side rules of a data file: stock availability, landing costs, the
-- values a sale line takes from its lot, open items, ledger balances, and the
-- views payables and all_tables. Windows rely on these: none of them
-- computes what is kept here.
-- A rule that reads or writes another table names it with its schema
-- (public.inventory): the writer's session looks in its own temporary
-- schema first, and a table of his of the same name is never the file's.

-- lot_cost_rule -------------------------------------------------------------
-- Landing cost of one paid sale unit of a lot.
--   s   = p_rate x schm_disc / 100                      scheme discount
--   d   = s + (p_rate - s) x disc / 100                  purchases (op 2): the
--         discounts compound, as the purchase line costs them
--   d   = p_rate x (disc + schm_disc) / 100              opening stock and
--         credit-note lots (op 1, 3) add them
--   l_cost_no_tax = p_rate - d + p_excise
--   l_cost_tax    = l_cost_no_tax + B x p_tax / 100, where B is the taxable
--         value of one paid unit by purchase tax type:
--           1 net + excise (own purchases; otherwise net)
--           2 net x (p_sqty + p_fqty) / p_sqty
--           3 mrp
--           4 mrp x (p_sqty + p_fqty) / p_sqty   (5 likewise, on returns only)
-- Free quantity is not given a share of the cost: l_cost x p_sqty is what
-- the purchase posted for the line (before per-line rounding), and margins,
-- profits and "excluding free" stock values all count paid units.
create or replace function lot_cost_rule() returns trigger language plpgsql as $$
declare
  s numeric;
  d numeric;
  net numeric;
  k numeric;
  base numeric;
begin
  s := new.p_rate * new.schm_disc / 100;
  if new.op = 2 then
    d := s + (new.p_rate - s) * new.disc / 100;
  else
    d := new.p_rate * (new.disc + new.schm_disc) / 100;
  end if;
  net := new.p_rate - d;
  k := case when new.p_sqty > 0 then (new.p_sqty + new.p_fqty)::numeric / new.p_sqty else 1 end;
  base := case new.tax_type
            when 1 then case when new.op = 2 and new.ca_sale = 0 then net + new.p_excise else net end
            when 2 then net * k
            when 3 then new.mrp
            when 4 then new.mrp * k
            when 5 then case when new.op = 3 then new.mrp * k else 0 end
            else 0
          end;
  new.l_cost_no_tax := round(net + new.p_excise, 4);
  new.l_cost_tax := round(net + new.p_excise + base * new.p_tax / 100, 4);
  return new;
end $$;

drop trigger if exists lot_cost_rule on inventory;
create trigger lot_cost_rule before insert or update of p_rate, schm_disc, disc, p_excise, p_tax, tax_type, mrp,
  p_sqty, p_fqty, op, ca_sale, l_cost_no_tax, l_cost_tax on inventory
  for each row execute function lot_cost_rule();

-- lot_stock_rule --------------------------------------------------------------
-- t_sqty/t_fqty: received quantity after conversions between sale and free
-- quantity; a_sqty/a_fqty: what is left after every bills line naming the lot,
-- unsaved lines included. The check constraints (a_sqty > -1, a_fqty > -1)
-- refuse the write that would take more than is there; the row lock taken by
-- the update makes two workstations taking from one lot wait for each other.
-- A new lot's own rule (lot_stock_on_new_lot, the trigger lot_stock_rule on
-- inventory) is made by the program right after these scripts, with the
-- counters (schema/ledger_rules.cpp).

create or replace function lot_stock_on_lot_change() returns trigger language plpgsql as $$
begin
  -- A changed received quantity moves the converted quantity with it,
  -- unless the writer set the converted quantity itself.
  if new.t_sqty = old.t_sqty and new.p_sqty <> old.p_sqty then
    new.t_sqty := new.t_sqty + (new.p_sqty - old.p_sqty);
  end if;
  if new.t_fqty = old.t_fqty and new.p_fqty <> old.p_fqty then
    new.t_fqty := new.t_fqty + (new.p_fqty - old.p_fqty);
  end if;
  -- Available quantity follows the converted quantity; issues move it
  -- through the lines' own triggers.
  new.a_sqty := new.a_sqty + (new.t_sqty - old.t_sqty);
  new.a_fqty := new.a_fqty + (new.t_fqty - old.t_fqty);
  return new;
end $$;

-- The WHEN clause keeps the trigger out of the way of the many updates that
-- only move the available quantity (every line added or removed).
drop trigger if exists lot_stock_change_rule on inventory;
create trigger lot_stock_change_rule before update on inventory
  for each row when (new.p_sqty <> old.p_sqty or new.p_fqty <> old.p_fqty
                     or new.t_sqty <> old.t_sqty or new.t_fqty <> old.t_fqty)
  execute function lot_stock_on_lot_change();

create or replace function lot_stock_on_line() returns trigger language plpgsql as $$
begin
  if tg_op in ('UPDATE', 'DELETE') and old.invt_ref is not null then
    if tg_op = 'DELETE' or new.invt_ref is distinct from old.invt_ref
       or new.sqty <> old.sqty or new.fqty <> old.fqty then
      update public.inventory set a_sqty = a_sqty + old.sqty, a_fqty = a_fqty + old.fqty
       where code = old.invt_ref;
    end if;
  end if;
  if tg_op = 'UPDATE' and new.invt_ref is not null then
    if new.invt_ref is distinct from old.invt_ref or new.sqty <> old.sqty or new.fqty <> old.fqty then
      update public.inventory set a_sqty = a_sqty - new.sqty, a_fqty = a_fqty - new.fqty
       where code = new.invt_ref;
    end if;
  end if;
  return null;
end $$;

-- A new line takes its stock in bill_line_fill_rule below, in the same
-- statement that reads its lot; changed and deleted lines are settled here.
drop trigger if exists lot_stock_rule on bills;
create trigger lot_stock_rule after delete or update of invt_ref, sqty, fqty on bills
  for each row execute function lot_stock_on_line();

-- bill_line_fill_rule -----------------------------------------------------------
-- A new sale line takes batch, expiry, prices, status, accounts and landing
-- costs from its lot; product and VAT rate too when the writer left them out
-- (the non-salable debit note writes quantities only). Effective prices:
--   eff_sal_price_no_tax = rate - rate x (disc1 + disc2) / 100
--   eff_sal_price_tax    = eff_sal_price_no_tax + (vat4_amt + vat12_amt + cst) / sqty
--                          (sqty = 0: eff_sal_price_no_tax x (1 + tax_rate / 100))
-- so that sqty x eff_sal_price_tax is the net value plus the VAT the line bills.
-- They are worked out again when a later change (a bill discount, a delivery
-- note turned into an invoice) rewrites the rate, discounts or tax amounts.
create or replace function bill_line_fill() returns trigger language plpgsql as $$
declare
  lot record;
  net numeric;
begin
  if tg_op = 'INSERT' then
    -- Taking the stock and reading the lot is one statement: the row lock it
    -- takes also makes a second workstation wait for this one's commit.
    update public.inventory set a_sqty = a_sqty - new.sqty, a_fqty = a_fqty - new.fqty
     where code = new.invt_ref
    returning batch, exp_dt, mrp, mrp_in, incl, stk_status, tax_act, sale_act, l_cost_no_tax, l_cost_tax,
              mcode, tax_rate
      into lot;
    if found then
      new.batch := lot.batch;
      new.exp_dt := lot.exp_dt;
      new.mrp := lot.mrp;
      new.mrp_in := lot.mrp_in;
      new.incl := lot.incl;
      new.stk_status := lot.stk_status;
      new.tax_act := lot.tax_act;
      new.sale_act := lot.sale_act;
      new.l_cost_no_tax := lot.l_cost_no_tax;
      new.l_cost_tax := lot.l_cost_tax;
      if new.mcode is null or new.mcode = 0 then new.mcode := lot.mcode; end if;
      if new.tax_rate is null then new.tax_rate := lot.tax_rate; end if;
    end if;
    new.mcode := coalesce(new.mcode, 0);
    new.tax_rate := coalesce(new.tax_rate, 0);
    new.rate := coalesce(new.rate, 0);
  end if;
  net := new.rate - new.rate * (new.disc1 + new.disc2) / 100;
  new.eff_sal_price_no_tax := round(net, 4);
  if new.sqty > 0 then
    new.eff_sal_price_tax := round(net + (new.vat4_amt + new.vat12_amt + new.cst) / new.sqty, 4);
  else
    new.eff_sal_price_tax := round(net * (1 + new.tax_rate / 100), 4);
  end if;
  return new;
end $$;

drop trigger if exists bill_line_fill_rule on bills;
create trigger bill_line_fill_rule before insert or update of rate, disc1, disc2, sqty, tax_rate, vat4_amt,
  vat12_amt, cst, eff_sal_price_no_tax, eff_sal_price_tax on bills
  for each row execute function bill_line_fill();

-- open_item_rule ------------------------------------------------------------------
-- An open item (adj_no 0) has left open its billed amount less what the rows
-- settling it carry: a receivable (ori_dr_amt) falls by their credit amounts,
-- a payable (ori_cr_amt) by their debit amounts. A settling row names its
-- item by the item's code in adj_code (beside the item's VNO in adj_no), so
-- two items of one voucher (two advances) are settled apart; a row with
-- adj_code 0, written before the code was kept, settles by adj_no alone.
-- Deleting a settling row, or setting its adj_no back to 0, gives the amount
-- back.
-- open_item_balance (the item's own balance) is made by the program right
-- after these scripts, with the counters (schema/counter_rules.cpp).

create or replace function open_item_settle() returns trigger language plpgsql as $$
begin
  -- Touching the settled items makes their own trigger above count again.
  if tg_op in ('UPDATE', 'DELETE') and old.adj_no <> 0 then
    update public.outstandings set dr_amt = dr_amt
     where adj_no = 0 and (code = old.adj_code or (old.adj_code = 0 and vno = old.adj_no));
  end if;
  if tg_op in ('INSERT', 'UPDATE') and new.adj_no <> 0
     and (tg_op = 'INSERT' or new.adj_no <> old.adj_no or new.adj_code <> old.adj_code
          or new.ori_dr_amt <> old.ori_dr_amt or new.ori_cr_amt <> old.ori_cr_amt) then
    update public.outstandings set dr_amt = dr_amt
     where adj_no = 0 and (code = new.adj_code or (new.adj_code = 0 and vno = new.adj_no));
  end if;
  return null;
end $$;

drop trigger if exists open_item_settle_rule on outstandings;
create trigger open_item_settle_rule after insert or delete or update of adj_no, adj_code, ori_dr_amt, ori_cr_amt
  on outstandings for each row execute function open_item_settle();

-- ledger_balance_rule ---------------------------------------------------------------
-- clos_bal (and un_clos_bal for the "No Accounts" book, rows with unact 1) is
-- the opening balance plus what the day book debits (recact) less what it
-- credits (payact); debit balances are positive. An account starts at its
-- opening balance, and a changed opening balance moves the current one by
-- the same amount.
-- Both sides of the rule, the day book's (ledger_balance_insert_rule and its
-- update and delete companions, applied once per transaction as it commits)
-- and the openings' (ledger_opening_rule), are made by the program right
-- after these scripts (schema/counter_rules.cpp), with the bound no balance
-- goes past.

-- Views ------------------------------------------------------------------------
-- payables: the open items with what was billed and what has been paid; its
-- not_to_list can be changed through the view.
create or replace view payables as
  select code, vno, sl_no, bill_no, bill_dt, due_dt, party_act, v_type, narration, not_to_list,
         unact, ca_sale, dn_act, dis_amt,
         (ori_dr_amt + ori_cr_amt) as bill_payable_amt,
         ((ori_dr_amt - dr_amt) + (ori_cr_amt - cr_amt)) as paid_amt
    from outstandings
   where adj_no = 0;

-- all_tables: the tables of the data file, as the maintenance at log-on lists them.
create or replace view all_tables as
  select tablename::text as table_name, tableowner::text as owner
    from pg_tables
   where schemaname = 'public';

-- pgstattuple: pgstatindex tells the table maintenance which indexes have
-- grown sparse enough to be worth rebuilding.
create extension if not exists pgstattuple;
