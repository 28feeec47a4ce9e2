-- Fixed rows of a new Pelm data file: firm header, counters, options, administrator, code-0 masters, default chart of accounts.
-- Run once, by psql in the same transaction as the other scripts, with -v firm_name, fy_start, fy_end,
-- package1 and admin_name.

-- Firm header (one row). package1 is the VAT regime marker 1, 11, 111 or 1111.
INSERT INTO super (co_name, dt1, dt2, package1)
VALUES (:'firm_name', :'fy_start'::date, :'fy_end'::date, :'package1'::integer);

-- Counters (one row): every document counter starts at 1, the line and lot ids at 0.
INSERT INTO sequences DEFAULT VALUES;

-- Site options (one row), all at their defaults.
INSERT INTO cust_options DEFAULT VALUES;

-- The administrator. Names are kept in lower case like every user the program adds, since the
-- name is also the server role; the password hash is set by the program that makes the file.
INSERT INTO users (userid, user1, password)
VALUES (1, lower(btrim(:'admin_name')), '-');

-- "None" rows of the masters that documents and accounts refer to with code 0.
INSERT INTO salesman (code, name) VALUES (0, 'UNDEFINED');
INSERT INTO deliveryboy (code, name) VALUES (0, 'UNDEFINED');
INSERT INTO reps (code, name) VALUES (0, 'UNDEFINED');
INSERT INTO area (code) VALUES (0);
-- Accounts without a city (cash, capital, expenses ...) hold city 0; the reports join accounts to
-- city, so this row keeps them in the balance sheet and the profit and loss account.
INSERT INTO city (code) VALUES (0);

-- Server-given keys continue after the explicit rows above.
SELECT setval(pg_get_serial_sequence('area', 'code'), coalesce(max(code), 0) + 1, false) FROM area;
SELECT setval(pg_get_serial_sequence('city', 'code'), coalesce(max(code), 0) + 1, false) FROM city;

-- Default account groups (codes up to 90; user groups are numbered above).
-- A top group is its own parent; a sub-group carries the parent of the group it sits under.
-- p_type is one of 'Asset', 'Liabilities', 'Income', 'Expense' exactly as the reports compare it;
-- eff_pl_act 1 marks the direct (trading account) income and expense groups.
-- Parents the program tests: 23 suppliers, 24 customers, 25 cash, 26/37/38 banks,
-- 27 to 30 counter accounts of notes and vouchers.
INSERT INTO ledger_grps (code, name, p_type, d_type, eff_pl_act, parent) VALUES
    (0,  'Profit & Loss A/c',        'Liabilities', 'Liabilities',         0, 0),
    (1,  'Asset',                    'Asset',       'Asset',               0, 1),
    (2,  'Liabilities',              'Liabilities', 'Liabilities',         0, 2),
    (3,  'Income',                   'Income',      'Income',              0, 3),
    (4,  'Expense',                  'Expense',     'Expense',             0, 4),
    (5,  'Capital Account',          'Liabilities', 'Liabilities',         0, 5),
    (6,  'Reserves & Surplus',       'Liabilities', 'Capital Account',     0, 5),
    (7,  'Loans (Liability)',        'Liabilities', 'Liabilities',         0, 7),
    (8,  'Secured Loans',            'Liabilities', 'Loans (Liability)',   0, 7),
    (9,  'Unsecured Loans',          'Liabilities', 'Loans (Liability)',   0, 7),
    (10, 'Current Liabilities',      'Liabilities', 'Liabilities',         0, 10),
    (11, 'Provisions',               'Liabilities', 'Current Liabilities', 0, 10),
    (12, 'Fixed Assets',             'Asset',       'Asset',               0, 12),
    (13, 'Investments',              'Asset',       'Asset',               0, 13),
    (14, 'Current Assets',           'Asset',       'Asset',               0, 14),
    (15, 'Deposits (Asset)',         'Asset',       'Current Assets',      0, 14),
    (16, 'Loans & Advances (Asset)', 'Asset',       'Current Assets',      0, 14),
    (17, 'Stock-in-hand',            'Asset',       'Current Assets',      0, 14),
    (18, 'Misc. Expenses (Asset)',   'Asset',       'Asset',               0, 18),
    (19, 'Suspense A/c',             'Liabilities', 'Liabilities',         0, 19),
    (20, 'Direct Expenses',          'Expense',     'Expense',             1, 20),
    (21, 'Duties & Taxes',           'Liabilities', 'Current Liabilities', 0, 10),
    (22, 'Direct Incomes',           'Income',      'Income',              1, 22),
    (23, 'Sundry Creditors',         'Liabilities', 'Liabilities',         0, 23),
    (24, 'Sundry Debtors',           'Asset',       'Asset',               0, 24),
    (25, 'Cash-in-hand',             'Asset',       'Asset',               0, 25),
    (26, 'Bank Accounts',            'Asset',       'Asset',               0, 26),
    (27, 'Sales Accounts',           'Income',      'Income',              1, 27),
    (28, 'Purchase Accounts',        'Expense',     'Expense',             1, 28),
    (29, 'Indirect Expenses',        'Expense',     'Expense',             0, 29),
    (30, 'Indirect Incomes',         'Income',      'Income',              0, 30),
    (31, 'Discount On Sales',        'Income',      'Sales Accounts',      1, 27),
    (32, 'C.A. Sales Accounts',      'Income',      'Sales Accounts',      1, 27),
    (33, 'Discount On C.A. Sales',   'Income',      'Sales Accounts',      1, 27),
    (34, 'Purchase At Old 4%',       'Expense',     'Purchase Accounts',   1, 28),
    (37, 'Bank OCC A/c',             'Liabilities', 'Liabilities',         0, 37),
    (38, 'Bank OD A/c',              'Liabilities', 'Liabilities',         0, 38);

-- Default accounts (codes up to 100; user accounts are numbered above). The low and high VAT
-- rates in the names follow the regime: 1 -> 4 % and 12.5 %, 11 -> 5 % and 13.5 %,
-- 111 -> 5 % and 12.5 %, 1111 -> 5 % and 14 %. Account 100 sits in group 0, the only account
-- of group 0, which the removal of the year-end transfer looks for.
INSERT INTO ledger_acts (code, name, type, op_dt)
SELECT a.code,
       replace(replace(a.name, '{LOW}', r.low_rate), '{HIGH}', r.high_rate),
       a.type,
       :'fy_start'::date
FROM (VALUES
        (1,   'CASH',                       25),
        (2,   'VAT SALES {LOW} %',          27),
        (3,   'VAT SALES {HIGH} %',         27),
        (4,   'TAX FREE SALES',             27),
        (6,   'INTER STATE SALES',          27),
        (7,   'DIS ON {LOW} %',             31),
        (8,   'DIS ON {HIGH} %',            31),
        (9,   'DIS ON TAX FREE SALES',      31),
        (11,  'DIS ON INTER STATE SALES',   31),
        (12,  'O/p VAT {LOW} %',            21),
        (13,  'O/p VAT {HIGH} %',           21),
        (14,  'C.S.T. ON SALES',            21),
        (16,  'PURCHASE {LOW} %',           28),
        (17,  'PURCHASE {HIGH} %',          28),
        (18,  'TAX FREE PURCHASE',          28),
        (19,  'INTER STATE PURCHASE',       28),
        (20,  'I/P VAT {LOW} %',            21),
        (21,  'I/P VAT {HIGH} %',           21),
        (22,  'C.S.T. ON PURCHASE',         28),
        (23,  'PURCHASE ROUND OFF',         28),
        (24,  'SALES ROUND OFF',            27),
        (26,  'NON VAT PURCHASE RETURN',    28),
        (27,  'NON VAT SALES RETURN',       27),
        (28,  'C.A. VAT SALES {LOW} %',     32),
        (29,  'C.A. VAT SALES {HIGH} %',    32),
        (30,  'C.A. TAX FREE SALES',        32),
        (31,  'C.A. DIS ON {LOW} %',        33),
        (32,  'C.A. DIS ON {HIGH} %',       33),
        (33,  'C.A. DIS ON TAX FREE SALES', 33),
        (34,  'PURCAHSE 4%',                34),
        (35,  'I.P. VAT4%',                 21),
        (100, 'PROFIT & LOSS A/C',          0)
     ) AS a (code, name, type)
CROSS JOIN (
    SELECT CASE :'package1'::integer WHEN 1 THEN '4' ELSE '5' END AS low_rate,
           CASE :'package1'::integer WHEN 11 THEN '13.5' WHEN 1111 THEN '14' ELSE '12.5' END AS high_rate
) AS r;

