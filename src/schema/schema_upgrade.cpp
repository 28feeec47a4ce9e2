#include "schema/schema_upgrade.h"

#include "platform/db/bounded.h"
#include "platform/db/db_error.h"
#include "platform/db/retry.h"
#include "schema/carried_items.h"
#include "schema/counter_rules.h"
#include "schema/file_rights.h"
#include "schema/firm_rows.h"
#include "schema/name_order.h"

namespace pelm::schema {
namespace {

// Whether the table named by $1 exists in the file's schema.
constexpr const char* kTableExists =
    "exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
    "where n.nspname = current_schema() and c.relname = $1 and c.relkind = 'r')";

UpgradeStep create_table(const std::string& table, const std::string& sql) {
  return {"create " + table, sql, std::string("select not ") + kTableExists, {table}};
}

// Whether table $1 exists without column $2. From the catalogue itself:
// information_schema.columns checks privileges on every column of the file
// and costs a log-on about 20 ms a question.
constexpr const char* kColumnMissing =
    "select exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
    "where n.nspname = current_schema() and c.relname = $1 and c.relkind = 'r') "
    "and not exists (select 1 from pg_attribute a join pg_class c on c.oid = a.attrelid "
    "join pg_namespace n on n.oid = c.relnamespace where n.nspname = current_schema() and c.relname = $1 "
    "and c.relkind = 'r' and a.attname = $2 and a.attnum > 0 and not a.attisdropped)";

UpgradeStep add_column(const std::string& table, const std::string& column, const std::string& type) {
  return {"add " + table + "." + column,
          "alter table " + table + " add column if not exists " + column + " " + type,
          kColumnMissing, {table, column}};
}

UpgradeStep create_index(const std::string& name, const std::string& table, const std::string& column) {
  return {"index " + name, "create index if not exists " + name + " on " + table + " (" + column + ")",
          "select not exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
          "where n.nspname = current_schema() and c.relname = $1)",
          {name}};
}

// Adds a check constraint only where it is missing; never drops one.
UpgradeStep ensure_check(const std::string& name, const std::string& condition) {
  return {"check " + name, "alter table inventory add constraint " + name + " check (" + condition + ")",
          "select not exists (select 1 from pg_constraint where conname = $1 and conrelid = 'inventory'::regclass)",
          {name}};
}

// The columns of the posting tables that name an account.
constexpr std::pair<const char*, const char*> kPostingAccountColumns[] = {
    {"daybok", "recact"}, {"daybok", "payact"}, {"outstandings", "party_act"}};

// Checks the rows already there against the keys; the codes of accounts
// that rows name and the file does not have are reported, and the keys stay
// unchecked for the old rows.
constexpr const char* kValidatePostingKeys = R"sql(
do $$
declare
  missing text;
begin
  select string_agg(code::text, ', ' order by code) into missing from (
    select recact as code from daybok union select payact from daybok union select party_act from outstandings
  ) named where not exists (select 1 from ledger_acts a where a.code = named.code);
  if missing is not null then
    raise exception 'postings or open items name accounts that do not exist: %', missing
      using hint = 'make the accounts again with these codes; the keys check every new posting meanwhile';
  end if;
  alter table daybok validate constraint daybok_recact_fkey;
  alter table daybok validate constraint daybok_payact_fkey;
  alter table outstandings validate constraint outstandings_party_act_fkey;
end $$)sql";

// Checks the day-book rows already there against the check that their
// amounts are numbers; the codes of the rows that are not are reported, and
// the check stays unchecked for them.
constexpr const char* kValidateDayBookAmounts = R"sql(
do $$
declare
  bad text;
begin
  select string_agg(code::text, ', ' order by code) into bad from daybok where amount = 'NaN';
  if bad is not null then
    raise exception 'day-book rows whose amounts are no number: %', bad
      using hint = 'write their amounts again; the check refuses every new one meanwhile';
  end if;
  alter table daybok validate constraint daybok_amount_number;
end $$)sql";

// Balances that a day-book row or an opening of NaN, written and taken back,
// left NaN: each is its opening plus its day book again, once these are
// numbers. The accounts are locked first, so that a save committing
// meanwhile is counted by the statement after.
constexpr const char* kBalancesAgainSql = R"sql(
select 1 from ledger_acts where clos_bal = 'NaN' or un_clos_bal = 'NaN' order by code for no key update;
update ledger_acts a
   set clos_bal = a.opbal + coalesce((select sum(case when d.recact = a.code then d.amount else -d.amount end)
                                        from daybok d where (d.recact = a.code or d.payact = a.code)
                                         and d.recact <> d.payact and d.unact <> 1), 0)
 where a.clos_bal = 'NaN' and a.opbal <> 'NaN' and a.un_opbal <> 'NaN';
update ledger_acts a
   set un_clos_bal = a.un_opbal + coalesce((select sum(case when d.recact = a.code then d.amount else -d.amount end)
                                              from daybok d where (d.recact = a.code or d.payact = a.code)
                                               and d.recact <> d.payact and d.unact = 1), 0)
 where a.un_clos_bal = 'NaN' and a.opbal <> 'NaN' and a.un_opbal <> 'NaN';
)sql";

// The mark of the credits a bill took whole, kept as the comment of
// outstandings.credit_taken once the rows written before the mark are marked
// (a new file's creation script sets it).
#define PELM_CREDITS_TAKEN_MARK "pelm credits taken 1"
constexpr const char* kCreditsTakenMark = PELM_CREDITS_TAKEN_MARK;

// Credits a bill took before the mark was kept: a credit's own row set
// against a sale bill (adj_no its VNO). A voucher's settlement of the bill
// is a row its line wrote of its own, naming the bill by the bill's number;
// a credit keeps its own number ("ADVANCE", a credit note's number), and a
// stock credit note's item or an item without a voucher line (an opening or
// carried credit) is never a settlement. The bills they settle are then
// counted again, each credit by what was left of it.
constexpr const char* kMarkCreditsTakenSql = R"sql(
update outstandings s set credit_taken = 1
 where s.adj_no <> 0 and s.credit_taken = 0
   and exists (select 1 from daybok b where b.vno = s.adj_no and b.v_type = 'SR')
   and ((s.v_type = 'CN' and exists (select 1 from inventory i where i.vno = s.vno and i.op = 3))
        or not exists (select 1 from daybok d where d.vno = s.vno and d.v_type = s.v_type and d.sl_no = s.sl_no)
        or not exists (select 1 from outstandings t where t.adj_no = 0 and t.vno = s.adj_no
                       and (s.adj_code = 0 or t.code = s.adj_code) and trim(t.bill_no) = trim(s.bill_no)));
update outstandings t set dr_amt = t.dr_amt
 where t.adj_no = 0 and exists (select 1 from outstandings s where s.adj_no <> 0 and s.credit_taken = 1
                                and (s.adj_code = t.code or (s.adj_code = 0 and s.adj_no = t.vno)));
)sql" "comment on column outstandings.credit_taken is '" PELM_CREDITS_TAKEN_MARK "';\n";

std::vector<UpgradeStep> make_steps() {
  std::vector<UpgradeStep> s;
  s.push_back(create_table("orders",
               "create table if not exists orders (code serial primary key, ord_type smallint not null default 0, "
               "ord_no integer not null default 0, mcode integer not null default 0, "
               "qty1 integer not null default 0, sup_date1 timestamp without time zone not null default now(), "
               "qty2 integer not null default 0, sup_date2 timestamp without time zone not null default now(), "
               "qty3 integer not null default 0, sup_date3 timestamp without time zone not null default now(), "
               "qty4 integer not null default 0, sup_date4 timestamp without time zone not null default now(), "
               "qty5 integer not null default 0, sup_date5 timestamp without time zone not null default now(), "
               "supcode integer not null default 0, ord_date timestamp without time zone not null default now(), "
               "tag character varying(250) not null default '-')"));
  s.push_back(create_table("protect",
               "create table if not exists protect (code serial primary key, "
               "mnu_name character varying(50) not null default '-', user_id integer not null default 0, "
               "permit smallint not null default 0, control_num smallint not null default 0, "
               "mnu_caption character varying(50) not null default '-', level smallint not null default 0, "
               "unique (user_id, mnu_name))"));
  for (const char* c : {"inv_no_cash_ca", "inv_no_credit_ca", "inv_no_debit_ca", "cr_note_no_ca"})
    s.push_back(add_column("sequences", c, "integer not null default 1"));
  // Files whose counter row is still the table `sequences` (the rules at
  // the end of the list move it to counter_series and vno_seq).
  s.push_back({"default sequences.vno", "alter table sequences alter column vno set default 1",
               std::string("select ") + kTableExists + " and coalesce((select column_default from information_schema.columns "
               "where table_schema = current_schema() and table_name = 'sequences' and column_name = 'vno'), '') "
               "<> '1'", {"sequences"}});
  s.push_back(add_column("outstandings", "ca_sale", "smallint not null default 0"));
  s.push_back(add_column("bills", "cur_user", "smallint not null default 1"));
  s.push_back(add_column("bills", "dealer_bill", "smallint not null default 0"));
  s.push_back(add_column("bills", "rate2", "numeric(15,2) not null default 0"));
  s.push_back(add_column("bills", "ca_sale", "smallint not null default 0"));
  for (const char* c : {"iss_sales", "is_sale", "cst", "iss_dis"})
    s.push_back(add_column("bills", c, "numeric(15,2) not null default 0"));
  s.push_back(add_column("bills", "note", "varchar(100) not null default '0'"));
  s.push_back(add_column("protect", "control_num", "smallint not null default 0"));
  s.push_back(add_column("protect", "mnu_caption", "varchar(50) not null default '-'"));
  s.push_back(add_column("protect", "level", "smallint not null default 0"));
  s.push_back(add_column("bills", "m_lock", "smallint not null default 0"));
  s.push_back(add_column("inventory", "cur_user", "smallint not null default 1"));
  s.push_back(add_column("inventory", "out_state", "smallint not null default 0"));
  s.push_back(add_column("inventory", "ca_sale", "smallint not null default 0"));
  s.push_back(add_column("inventory", "m_lock", "smallint not null default 0"));
  s.push_back(add_column("ledger_acts", "un_opbal", "numeric(15,2) not null default 0"));
  s.push_back(add_column("ledger_acts", "un_clos_bal", "numeric(15,2) not null default 0"));
  s.push_back(add_column("ledger_acts", "sales_man", "smallint not null default 0"));
  s.push_back(add_column("ledger_acts", "del_boy", "smallint not null default 0"));
  s.push_back(add_column("super", "ims_code", "integer not null default 0"));
  s.push_back(add_column("super", "package1", "integer not null default 1"));
  s.push_back(add_column("super", "to_taxed", "varchar(100) not null default '1'"));
  s.push_back(add_column("super", "web_list", "integer not null default 0"));
  s.push_back(add_column("daybok", "jv_act", "integer not null default 0"));
  for (const char* c : {"jv_cr", "out_state", "ca_sale", "vat_dn", "is_sale", "m_lock"})
    s.push_back(add_column("daybok", c, "smallint not null default 0"));
  s.push_back(add_column("daybok", "mrp_tot_4old", "numeric(15,2) not null default 0"));
  s.push_back({"type daybok.mrp_tot_4old",
               "alter table daybok alter column mrp_tot_4old type numeric(15,2) using mrp_tot_4old::numeric(15,2)",
               "select exists (select 1 from information_schema.columns where table_schema = current_schema() "
               "and table_name = 'daybok' and column_name = 'mrp_tot_4old' "
               "and (data_type <> 'numeric' or numeric_precision <> 15 or numeric_scale <> 2))"});
  s.push_back(add_column("cust_options", "conv_qty", "smallint not null default 0"));
  s.push_back(add_column("cust_options", "use_exp", "smallint not null default 0"));
  s.push_back(add_column("cust_options", "auto_back", "varchar not null default '-'"));
  s.push_back(add_column("cust_options", "back_int", "numeric(5,2) not null default 120"));
  for (const char* c : {"no_accounts", "tot_ban", "lock_bill", "auto_batch", "p_inv", "d_inv", "inc_width"})
    s.push_back(add_column("cust_options", c, "smallint not null default 0"));
  s.push_back(add_column("manufactures", "group_id", "smallint not null default 0"));
  s.push_back(add_column("outstandings", "dn_act", "integer not null default 0"));
  s.push_back(add_column("outstandings", "adj_code", "integer not null default 0"));
  s.push_back(add_column("outstandings", "credit_taken", "smallint not null default 0"));
  s.push_back(add_column("outstandings", "old_code", "integer not null default 0"));
  s.push_back(add_column("medicines", "exp_app", "smallint not null default 1"));
  s.push_back(add_column("medicines", "com_code", "character varying(20) not null default '-'"));
  s.push_back(add_column("medicines", "min_stk", "integer not null default 0"));
  s.push_back(add_column("medicines", "max_stk", "integer not null default 0"));
  s.push_back(ensure_check("inventory_a_sqty_check", "a_sqty > -1"));
  s.push_back(ensure_check("inventory_a_fqty_check", "a_fqty > -1"));
  s.push_back({"width orders.tag", "alter table orders alter column tag type character varying(250)",
               "select exists (select 1 from information_schema.columns where table_schema = current_schema() "
               "and table_name = 'orders' and column_name = 'tag' "
               "and coalesce(character_maximum_length, 0) < 250)"});
  s.push_back(add_column("reps", "usr_nm", "varchar(25) not null default '-'"));
  s.push_back(add_column("reps", "pas_wd", "varchar(200) not null default '-'"));

  // bills_code, day_code, recact and payact of older files are dropped
  // further down: keys and the *_lines indexes serve what they served.
  const char* indexes[][3] = {
      {"bills_invt_ref", "bills", "invt_ref"},
      {"bills_mcode", "bills", "mcode"},         {"bills_modify", "bills", "modify"},
      {"bills_mrep", "bills", "mrep"},           {"bills_srep", "bills", "srep"},
      {"bills_unsaved", "bills", "unsaved"},     {"bills_user", "bills", "userid"},
      {"bills_vno", "bills", "vno"},             {"cus_code", "bills", "cuscode"},
      {"dn_date", "bills", "dn_date"},           {"dn_no", "bills", "dn_no"},
      {"inv_no_cash", "bills", "inv_no_cash"},   {"inv_no_credit", "bills", "inv_no_credit"},
      {"inv_no_debit", "bills", "inv_no_debit"}, {"bills_date", "bills", "inv_date"},
      {"day_modify", "daybok", "modify"},
      {"day_vno", "daybok", "vno"},              {"day_vtype", "daybok", "v_type"},
      {"inv_code", "inventory", "code"},         {"inv_mcode", "inventory", "mcode"},
      {"inv_modify", "inventory", "modify"},     {"inv_mrep", "inventory", "m_rep"},
      {"inv_srep", "inventory", "s_rep"},        {"inv_stk_status", "inventory", "stk_status"},
      {"inv_vno", "inventory", "vno"},           {"out_adj", "outstandings", "adj_no"},
      {"out_adj_code", "outstandings", "adj_code"},
      {"out_party", "outstandings", "party_act"}, {"out_vno", "outstandings", "vno"},
      {"medicines_upper_mname", "medicines", "upper(mname) text_pattern_ops"},
  };
  for (const auto& ix : indexes) s.push_back(create_index(ix[0], ix[1], ix[2]));

  for (const char* t : {"salesman", "deliveryboy", "reps"})
    s.push_back({std::string("row 0 of ") + t, std::string("insert into ") + t +
                                                    " (code, name) select 0, 'UNDEFINED' where not exists "
                                                    "(select 1 from " + t + " where code = 0)"});
  s.push_back({"row 0 of area", "insert into area (code) select 0 where not exists (select 1 from area where code = 0)"});
  s.push_back({"accounts of the old 4 % rate",
               "insert into ledger_acts (code, name, type, op_dt) select v.code, v.name, v.type, "
               "(select dt1 from super limit 1) "
               "from (values (34, 'PURCAHSE 4%', 34), (35, 'I.P. VAT4%', 21)) as v(code, name, type) "
               "where not exists (select 1 from ledger_acts where code = 34) "
               "and not exists (select 1 from ledger_acts a where a.code = v.code)"});
  s.push_back({"group of account 35", "update ledger_acts set type = 21 where code = 35 and type <> 21"});
  s.push_back(create_table("datalock", "create table if not exists datalock (month smallint not null default 0)"));
  s.push_back({"extension pgstattuple", "create extension if not exists pgstattuple",
               "select not exists (select 1 from pg_extension where extname = 'pgstattuple')"});
  // One account's postings by date, with what a ledger's outline sums:
  // the interactive ledger reads its pages' bounds and balances from
  // these indexes alone, however large the day book grows.
  for (const char* side : {"recact", "payact"}) {
    const std::string name = std::string("daybok_") + side + "_lines";
    s.push_back({"index " + name,
                 "create index if not exists " + name + " on daybok (" + side +
                     ", vdate, vno) include (amount, unact, v_type)",
                 "select not exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                 "where n.nspname = current_schema() and c.relname = $1)",
                 {name}});
  }
  // Indexes that repeat a primary key or lead another index: every save
  // writes them for nothing. Dropped once, the *_lines indexes made; a
  // workstation saving meanwhile makes the step give up and try again at
  // the next log-on rather than hold the others up.
  s.push_back({"indexes others cover",
               "set local lock_timeout = '2s'; drop index if exists bills_code, day_code, recact, payact",
               "select exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
               "where n.nspname = current_schema() and c.relname in ('bills_code', 'day_code', 'recact', 'payact')) "
               "and to_regclass('daybok_recact_lines') is not null and to_regclass('daybok_payact_lines') is not null",
               {},
               true});
  // Keys from the posting accounts to the accounts, as a new file has them.
  // They are added unchecked (NOT VALID) first, which is quick and guards
  // every posting from then on; the rows already there are checked by the
  // next step. A file whose old rows name accounts that no longer exist
  // keeps the keys unchecked for those rows and reports the codes at every
  // log-on until the accounts are made again: the rows are not changed or
  // dropped here, and the books are not made to balance by guesswork.
  for (const auto& [table, column] : kPostingAccountColumns) {
    const std::string key = std::string(table) + "_" + column + "_fkey";
    s.push_back({"key " + key,
                 "alter table " + std::string(table) + " add constraint " + key + " foreign key (" + column +
                     ") references ledger_acts (code) not valid",
                 "select not exists (select 1 from pg_constraint where conname = $1 and conrelid = $2::regclass)",
                 {key, table}});
  }
  s.push_back({"check the keys of the posting accounts", kValidatePostingKeys,
               "select exists (select 1 from pg_constraint where conname in "
               "('daybok_recact_fkey', 'daybok_payact_fkey', 'outstandings_party_act_fkey') and not convalidated)"});
  // The check that day-book amounts are numbers, added unchecked (NOT
  // VALID) as the keys are: it refuses every new NaN at once; the rows
  // already there are checked by the next step, and a file that holds a NaN
  // row keeps the check unchecked for it, reported at every log-on until the
  // row is written again. Nothing is guessed for it.
  s.push_back({"check daybok_amount_number",
               "alter table daybok add constraint daybok_amount_number check (amount <> 'NaN') not valid",
               "select not exists (select 1 from pg_constraint where conname = 'daybok_amount_number' "
               "and conrelid = 'daybok'::regclass)"});
  s.push_back({"check the day book's amounts", kValidateDayBookAmounts,
               "select exists (select 1 from pg_constraint where conname = 'daybok_amount_number' "
               "and conrelid = 'daybok'::regclass and not convalidated)"});
  s.push_back({"balances that are no number", kBalancesAgainSql,
               "select exists (select 1 from ledger_acts where clos_bal = 'NaN' or un_clos_bal = 'NaN')"});
  s.push_back({"case-blind order of names", case_blind_names_sql(), case_blind_names_needed_sql()});
  // VNO, line and lot codes from sequences, a row for each document
  // series, the ledger balances once per transaction, open items matched by
  // code: see counter_rules.h.
  s.push_back({"counters and posting rules", counter_rules_sql(), counter_rules_needed_sql(),
               {counter_rules_version()}});
  // The firm's row and the options row, changed by a user only where he
  // holds the right of the window that writes the column: see firm_rows.h.
  s.push_back({"rules of the firm's row and the options", firm_rows_functions_sql(), firm_rows_needed_sql(),
               {firm_rows_version()}});
  s.push_back({.name = "rights on the firm's row and the options",
               .sql = firm_rows_guard_sql(),
               .needed = firm_rows_needed_sql(),
               .needed_params = {firm_rows_version()},
               .sql_params = firm_rows_guard_params()});
  // After the rules: they count a marked credit by what was left of it.
  s.push_back({"credits taken before the mark",
               kMarkCreditsTakenSql,
               "select coalesce(col_description('outstandings'::regclass, (select a.attnum from pg_attribute a "
               "where a.attrelid = 'outstandings'::regclass and a.attname = 'credit_taken' and not a.attisdropped)), "
               "'') <> $1",
               {kCreditsTakenMark}});
  // Delivery-note lines not yet billed, by customer: what the conversion reads.
  {
    UpgradeStep pending = create_index("bills_pending_notes", "bills", "cuscode, dn_date");
    pending.sql += " where op = 1";
    s.push_back(std::move(pending));
  }
  // Saved doctor-wise reports: quantities beyond a smallint and rates as
  // exact decimals.
  s.push_back({"doc_details quantity and rate",
               "alter table doc_details alter column sqty type integer, "
               "alter column rate type numeric(15,2) using round(rate::numeric, 2)",
               "select exists (select 1 from pg_attribute a join pg_class c on c.oid = a.attrelid "
               "join pg_namespace n on n.oid = c.relnamespace where n.nspname = current_schema() "
               "and c.relname = 'doc_details' and c.relkind = 'r' and not a.attisdropped and "
               "((a.attname = 'sqty' and a.atttypid <> 'integer'::regtype) or "
               "(a.attname = 'rate' and a.atttypid <> 'numeric'::regtype)))"});
  // The one-off transfers of the service tools mark their run here.
  s.push_back({"service runs",
               "create table if not exists service_runs (name varchar(50) primary key, "
               "ran_at timestamp without time zone not null default now(), "
               "ran_by varchar(50) not null default session_user, note varchar(255) not null default '-'); "
               "do $$ begin execute format('grant select, insert on service_runs to %I', public.pelm_file_group()); end $$",
               "select to_regclass('service_runs') is null"});
  // A reopened credit note's lots as they stood, to go back to.
  s.push_back({"reopened lots",
               "create table if not exists reopened_lots (code integer primary key, vno integer not null, "
               "ca_sale smallint not null default 0, lot jsonb not null); "
               "create index if not exists reopened_lots_vno on reopened_lots (vno); "
               "do $$ begin execute format('grant select, insert, update, delete on reopened_lots to %I', "
               "public.pelm_file_group()); end $$",
               "select to_regclass('reopened_lots') is null"});
  // Agent purchases saved before their postings carried the trade: their
  // day-book rows (the purchase and the returns netted on it) and their open
  // item are marked as the agent trade's, told by their lots.
  s.push_back({"trade of agent purchases",
               "update daybok d set ca_sale = 1 where d.v_type in ('PR', 'DN') and d.ca_sale = 0 and d.vno > 0 "
               "and exists (select 1 from inventory i where i.vno = d.vno and i.op = 2 and i.ca_sale = 1); "
               "update outstandings o set ca_sale = 1 where o.v_type = 'PR' and o.adj_no = 0 and o.ca_sale = 0 "
               "and o.vno > 0 and exists (select 1 from inventory i where i.vno = o.vno and i.op = 2 and i.ca_sale = 1)",
               "select exists (select 1 from daybok d where d.v_type in ('PR', 'DN') and d.ca_sale = 0 and d.vno > 0 "
               "and exists (select 1 from inventory i where i.vno = d.vno and i.op = 2 and i.ca_sale = 1)) "
               "or exists (select 1 from outstandings o where o.v_type = 'PR' and o.adj_no = 0 and o.ca_sale = 0 "
               "and o.vno > 0 and exists (select 1 from inventory i where i.vno = o.vno and i.op = 2 and i.ca_sale = 1))"});
  // The carry of the previous year's open items, the record of what the
  // openings it set hold and of the file this one was made from, which files
  // made before them or not by the year end lack.
  s.push_back({"carry of open items", carried_items_sql(), carried_items_needed_sql(),
               {carried_items_version()}});
  // Last: what the steps above made belongs to the role that ran them; the file's
  // group gets its rights on it, older files move from the shared group
  // pelm_users to their own, and the functions that keep users are made or
  // replaced. Needs a role that may make roles (SYSTEM); otherwise the step
  // fails and is reported, and the file keeps the rights it had.
  s.push_back({"rights of the data file", server_functions_sql() + file_group_sql(), file_rights_needed_sql(),
               {file_rights_version()}});
  return s;
}

}  // namespace

const std::vector<UpgradeStep>& upgrade_steps() {
  static const std::vector<UpgradeStep> steps = make_steps();
  return steps;
}

UpgradeReport upgrade_schema(pqxx::connection& conn) {
  UpgradeReport report;
  // The steps' checks read the catalogue in queries the JIT compiler would
  // spend seconds on: they run in milliseconds without it.
  db::BoundedStatements(conn).exec("set jit = off");
  for (const auto& step : upgrade_steps()) {
    ++report.steps_run;
    try {
      db::BoundedTransaction tx(conn, {});
      if (!step.needed.empty() &&
          !tx.exec_params1(step.needed, pqxx::prepare::make_dynamic_params(step.needed_params))[0].as<bool>())
        continue;
      if (step.sql_params.empty())
        tx.exec(step.sql);
      else
        tx.exec_params(step.sql, pqxx::prepare::make_dynamic_params(step.sql_params));
      tx.commit();
    } catch (const pqxx::sql_error& e) {
      // Held by another session past the bound: the log-on says so rather
      // than run on into the next step that needs the same table.
      if (e.sqlstate() == db::kLockHeldState && !step.gives_way)
        throw db::DbError(db::kLockHeldText, step.name + ": " + e.what(), db::kLockHeldState);
      report.failures.push_back(step.name + ": " + e.what());
    }
  }
  return report;
}

}  // namespace pelm::schema
