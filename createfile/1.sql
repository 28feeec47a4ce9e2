-- Tables of a Pelm data file (one firm, one financial year): every column with its default, keys and indexes.
-- Creates no rows; the fixed rows of a new data file come from 3.sql.

-- ---------------------------------------------------------------------------
-- Stock and transaction tables
-- ---------------------------------------------------------------------------

-- Stock lots: one row per batch received. The writer takes code from sequences.inv_code.
CREATE TABLE inventory (
    code            integer PRIMARY KEY,
    vno             integer NOT NULL DEFAULT 0,
    mcode           integer NOT NULL DEFAULT 0,
    supcode         integer NOT NULL DEFAULT 0,
    vdate           date,
    pur_bill_no     varchar(50) NOT NULL DEFAULT '-',
    pur_bill_dt     date,
    p_sqty          integer NOT NULL DEFAULT 0,
    p_fqty          integer NOT NULL DEFAULT 0,
    exp_dt          date,
    batch           varchar(50) NOT NULL DEFAULT '-',
    a_sqty          integer NOT NULL DEFAULT 0,
    a_fqty          integer NOT NULL DEFAULT 0,
    t_sqty          integer NOT NULL DEFAULT 0,
    t_fqty          integer NOT NULL DEFAULT 0,
    p_rate          numeric(15,2) NOT NULL DEFAULT 0,
    s_rate1         numeric(15,2) NOT NULL DEFAULT 0,
    s_rate2         numeric(15,2) NOT NULL DEFAULT 0,
    mrp             numeric(15,2) NOT NULL DEFAULT 0,
    mrp_in          numeric(15,2) NOT NULL DEFAULT 0,
    incl            smallint NOT NULL DEFAULT 0,
    scheme          varchar(50) NOT NULL DEFAULT '-',
    op              smallint NOT NULL DEFAULT 0,
    modify          integer NOT NULL DEFAULT 0,
    userid          integer NOT NULL DEFAULT 0,
    time_stamp      timestamp without time zone NOT NULL DEFAULT now(),
    p_tax           numeric(15,2) NOT NULL DEFAULT 0,
    p_excise        numeric(15,2) NOT NULL DEFAULT 0,
    disc            numeric(7,3) NOT NULL DEFAULT 0,
    tax_rate        numeric(7,3) NOT NULL DEFAULT 0,
    tax_act         integer NOT NULL DEFAULT 0,
    sale_act        integer NOT NULL DEFAULT 0,
    tag             varchar(255) NOT NULL DEFAULT '-',
    l_cost_tax      numeric(15,4) NOT NULL DEFAULT 0,
    l_cost_no_tax   numeric(15,4) NOT NULL DEFAULT 0,
    s_rep           integer NOT NULL DEFAULT 0,
    m_rep           integer NOT NULL DEFAULT 0,
    tax_type        smallint NOT NULL DEFAULT 0,
    sale_prod       integer NOT NULL DEFAULT 0,
    checked         smallint NOT NULL DEFAULT 0,
    stk_status      smallint NOT NULL DEFAULT 1,
    short_sqty      integer NOT NULL DEFAULT 0,
    short_fqty      integer NOT NULL DEFAULT 0,
    link            smallint NOT NULL DEFAULT 0,
    schm_disc       numeric(7,3) NOT NULL DEFAULT 0,
    rak_id          integer NOT NULL DEFAULT 0,
    cr_note_no      integer NOT NULL DEFAULT 0,
    schm_s_percent  numeric(7,3) NOT NULL DEFAULT 0,
    un_act          smallint NOT NULL DEFAULT 0,
    old_vno         integer NOT NULL DEFAULT 0,
    unsaved         smallint NOT NULL DEFAULT 0,
    instance        smallint NOT NULL DEFAULT 0,
    vat4_pur        numeric(15,2) NOT NULL DEFAULT 0,
    vat12_pur       numeric(15,2) NOT NULL DEFAULT 0,
    te_pur          numeric(15,2) NOT NULL DEFAULT 0,
    vat4_amt        numeric(15,2) NOT NULL DEFAULT 0,
    vat12_amt       numeric(15,2) NOT NULL DEFAULT 0,
    tax_col_on      numeric(15,2) NOT NULL DEFAULT 0,
    cur_user        smallint NOT NULL DEFAULT 1,
    out_state       smallint NOT NULL DEFAULT 0,
    ca_sale         smallint NOT NULL DEFAULT 0,
    m_lock          smallint NOT NULL DEFAULT 0,
    ori_trp         numeric(15,2) NOT NULL DEFAULT 0,
    ori_tax         numeric(15,2) NOT NULL DEFAULT 0,
    CONSTRAINT inventory_a_sqty_check CHECK (a_sqty > -1),
    CONSTRAINT inventory_a_fqty_check CHECK (a_fqty > -1)
);

-- Stock-out lines of delivery notes, invoices and debit notes. The writer takes code from
-- sequences.bills_code; batch, expiry, prices, status, accounts and costs come from the lot.
CREATE TABLE bills (
    code                 integer PRIMARY KEY,
    dn_no                integer NOT NULL DEFAULT 0,
    dn_date              date,
    inv_no_cash          integer NOT NULL DEFAULT 0,
    inv_no_credit        integer NOT NULL DEFAULT 0,
    inv_date             date,
    cuscode              integer NOT NULL DEFAULT 0,
    mcode                integer NOT NULL,                -- from the lot when left out
    batch                varchar(50) NOT NULL DEFAULT '-',
    exp_dt               date,
    sqty                 integer NOT NULL DEFAULT 0,
    fqty                 integer NOT NULL DEFAULT 0,
    rate                 numeric(15,2) NOT NULL,          -- 0 when left out
    disc1                numeric(7,3) NOT NULL DEFAULT 0,
    disc2                numeric(7,3) NOT NULL DEFAULT 0,
    mrp                  numeric(15,2) NOT NULL DEFAULT 0,
    mrp_in               numeric(15,2) NOT NULL DEFAULT 0,
    mrep                 integer NOT NULL DEFAULT 0,
    srep                 integer NOT NULL DEFAULT 0,
    invt_ref             integer NOT NULL DEFAULT 0,
    tax_act              integer NOT NULL DEFAULT 0,
    tax_rate             numeric(7,3) NOT NULL,           -- from the lot when left out
    sale_act             integer NOT NULL DEFAULT 0,
    op                   smallint NOT NULL DEFAULT 0,
    modify               integer NOT NULL DEFAULT 0,
    vno                  integer NOT NULL DEFAULT 0,
    inv_no_debit         integer NOT NULL DEFAULT 0,
    del_boy              integer NOT NULL DEFAULT 0,
    userid               integer NOT NULL DEFAULT 0,
    time_stamp           timestamp without time zone NOT NULL DEFAULT now(),
    checked              smallint NOT NULL DEFAULT 0,
    tax_type             smallint NOT NULL DEFAULT 0,
    convert              smallint NOT NULL DEFAULT 0,
    retail_cust          varchar(50) NOT NULL DEFAULT '-',
    tag                  varchar(255) NOT NULL DEFAULT '-',
    transporter          varchar(50) NOT NULL DEFAULT '-',
    lr_no                varchar(50) NOT NULL DEFAULT '-',
    lr_dt                date,
    disc_4               numeric(15,2) NOT NULL DEFAULT 0,
    disc_12              numeric(15,2) NOT NULL DEFAULT 0,
    disc_0               numeric(15,2) NOT NULL DEFAULT 0,
    vat4_amt             numeric(15,2) NOT NULL DEFAULT 0,
    vat12_amt            numeric(15,2) NOT NULL DEFAULT 0,
    incl                 smallint NOT NULL DEFAULT 0,
    link                 smallint NOT NULL DEFAULT 0,
    stk_status           smallint NOT NULL DEFAULT 0,
    eff_sal_price_no_tax numeric(15,4) NOT NULL DEFAULT 0,
    eff_sal_price_tax    numeric(15,4) NOT NULL DEFAULT 0,
    tax_col_on           numeric(15,2) NOT NULL DEFAULT 0,
    l_cost_no_tax        numeric(15,4) NOT NULL DEFAULT 0,
    l_cost_tax           numeric(15,4) NOT NULL DEFAULT 0,
    un_acc               smallint NOT NULL DEFAULT 0,
    unsaved              smallint NOT NULL DEFAULT 0,
    instance             smallint NOT NULL DEFAULT 0,
    sale4_amt            numeric(15,2) NOT NULL DEFAULT 0,
    sale12_amt           numeric(15,2) NOT NULL DEFAULT 0,
    sale0_amt            numeric(15,2) NOT NULL DEFAULT 0,
    cur_user             smallint NOT NULL DEFAULT 1,
    dealer_bill          smallint NOT NULL DEFAULT 0,
    rate2                numeric(15,2) NOT NULL DEFAULT 0,
    ca_sale              smallint NOT NULL DEFAULT 0,
    iss_sales            numeric(15,2) NOT NULL DEFAULT 0,
    is_sale              numeric(15,2) NOT NULL DEFAULT 0,
    cst                  numeric(15,2) NOT NULL DEFAULT 0,
    iss_dis              numeric(15,2) NOT NULL DEFAULT 0,
    note                 varchar(100) NOT NULL DEFAULT '0',
    m_lock               smallint NOT NULL DEFAULT 0
);

-- Postings: each row moves amount from payact (credited) to recact (debited).
CREATE TABLE daybok (
    code          serial PRIMARY KEY,
    vno           integer NOT NULL DEFAULT 0,
    vdate         date,
    recact        integer NOT NULL DEFAULT 0,
    amount        numeric(15,2) NOT NULL DEFAULT 0,
    payact        integer NOT NULL DEFAULT 0,
    chqno         varchar(50) NOT NULL DEFAULT '-',
    recons        smallint NOT NULL DEFAULT 0,
    v_type        varchar(5) NOT NULL DEFAULT '-',
    narration     varchar(255) NOT NULL DEFAULT '-',
    rec_no        varchar(50) NOT NULL DEFAULT '-',
    chq_clr       smallint NOT NULL DEFAULT 0,
    chq_dt        date,
    bill_no       varchar(50) NOT NULL DEFAULT '-',
    pur_bill_no   varchar(50) NOT NULL DEFAULT '-',
    bill_dt       date,
    lr_no         varchar(50) NOT NULL DEFAULT '-',
    lr_date       date,
    checked       smallint NOT NULL DEFAULT 0,
    userid        integer NOT NULL DEFAULT 0,
    due_dt        date,
    modify        integer NOT NULL DEFAULT 0,
    srno          integer NOT NULL DEFAULT 0,
    chq_clrd_dt   date,
    post          smallint NOT NULL DEFAULT 0,
    c_act         integer NOT NULL DEFAULT 0,
    pre_fix       varchar(50) NOT NULL DEFAULT '-',
    locked        smallint NOT NULL DEFAULT 0,
    nar_cont      varchar(255) NOT NULL DEFAULT '-',
    unact         smallint NOT NULL DEFAULT 0,
    pur_act       integer NOT NULL DEFAULT 0,
    cn_act        integer NOT NULL DEFAULT 0,
    mrp_tot_4     numeric(15,2) NOT NULL DEFAULT 0,
    mrp_tot_12    numeric(15,2) NOT NULL DEFAULT 0,
    p_act         integer NOT NULL DEFAULT 0,
    pay_id        integer NOT NULL DEFAULT 0,
    rec_id        integer NOT NULL DEFAULT 0,
    del_boy       integer NOT NULL DEFAULT 0,
    m_rep         integer NOT NULL DEFAULT 0,
    s_rep         integer NOT NULL DEFAULT 0,
    sl_no         integer NOT NULL DEFAULT 0,
    adj_bill_no   varchar(50) NOT NULL DEFAULT '-',
    dn_act        integer NOT NULL DEFAULT 0,
    tax_type      smallint NOT NULL DEFAULT 0,
    old_vno       integer NOT NULL DEFAULT 0,
    adj1          integer NOT NULL DEFAULT 0,
    adj1_vtype    varchar(5) NOT NULL DEFAULT '-',
    jv_act        integer NOT NULL DEFAULT 0,
    jv_cr         smallint NOT NULL DEFAULT 0,
    out_state     smallint NOT NULL DEFAULT 0,
    ca_sale       smallint NOT NULL DEFAULT 0,
    vat_dn        smallint NOT NULL DEFAULT 0,
    is_sale       smallint NOT NULL DEFAULT 0,
    m_lock        smallint NOT NULL DEFAULT 0,
    mrp_tot_4old  numeric(15,2) NOT NULL DEFAULT 0
);

-- Bill-wise open items (adj_no 0) and the rows that settle them (adj_no = the settled vno;
-- adj_code = the settled item's code, which tells apart two items of one voucher; 0 on
-- rows written before it was kept, which settle by adj_no alone). credit_taken is 1 on a credit
-- that a bill took whole (the credit's own item became the row settling the bill), 0 on a row
-- that a voucher wrote to settle.
CREATE TABLE outstandings (
    code          serial PRIMARY KEY,
    vno           integer NOT NULL DEFAULT 0,
    bill_no       varchar(50) NOT NULL DEFAULT '-',
    bill_dt       date,
    dr_amt        numeric(15,2) NOT NULL DEFAULT 0,
    cr_amt        numeric(15,2) NOT NULL DEFAULT 0,
    party_act     integer NOT NULL DEFAULT 0,
    v_type        varchar(5) NOT NULL DEFAULT '-',
    adj_no        integer NOT NULL DEFAULT 0,
    info_credits  numeric(15,2) NOT NULL DEFAULT 0,
    due_dt        date,
    narration     varchar(255) NOT NULL DEFAULT '-',
    not_to_list   smallint NOT NULL DEFAULT 0,
    ori_dr_amt    numeric(15,2) NOT NULL DEFAULT 0,
    ori_cr_amt    numeric(15,2) NOT NULL DEFAULT 0,
    dis_amt       numeric(15,2) NOT NULL DEFAULT 0,
    sl_no         integer NOT NULL DEFAULT 0,
    type          integer NOT NULL DEFAULT 0,
    unact         smallint NOT NULL DEFAULT 0,
    old_vno       integer NOT NULL DEFAULT 0,
    ca_sale       smallint NOT NULL DEFAULT 0,
    dn_act        integer NOT NULL DEFAULT 0,
    adj_code      integer NOT NULL DEFAULT 0,
    credit_taken  smallint NOT NULL DEFAULT 0,
    -- An item carried from the previous year's file: its code there (with
    -- old_vno, its VNO there), by which the carry pairs it with its own row.
    old_code      integer NOT NULL DEFAULT 0
);
-- The upgrade at log-on marks the credits taken before the column was kept, and says so here.
COMMENT ON COLUMN outstandings.credit_taken IS 'pelm credits taken 1';

-- Counters, exactly one row. vno and the document counters hold the next number to give;
-- bills_code and inv_code hold the last id given.
CREATE TABLE sequences (
    one               boolean PRIMARY KEY DEFAULT true CHECK (one),
    vno               integer NOT NULL DEFAULT 1,
    cash_bill_no      integer NOT NULL DEFAULT 1,
    credit_bill_no    integer NOT NULL DEFAULT 1,
    del_note_no       integer NOT NULL DEFAULT 1,
    credit_note_no    integer NOT NULL DEFAULT 1,
    debit_note_no     integer NOT NULL DEFAULT 1,
    bills_code        integer NOT NULL DEFAULT 0,
    inv_code          integer NOT NULL DEFAULT 0,
    inv_no_cash_ca    integer NOT NULL DEFAULT 1,
    inv_no_credit_ca  integer NOT NULL DEFAULT 1,
    inv_no_debit_ca   integer NOT NULL DEFAULT 1,
    cr_note_no_ca     integer NOT NULL DEFAULT 1
);

-- Locked calendar months (1 January .. 12 December), one row each.
CREATE TABLE datalock (
    month  smallint NOT NULL DEFAULT 0
);

-- Purchase orders, one row per ordered product.
CREATE TABLE orders (
    code       serial PRIMARY KEY,
    ord_type   smallint NOT NULL DEFAULT 0,
    ord_no     integer NOT NULL DEFAULT 0,
    mcode      integer NOT NULL DEFAULT 0,
    qty1       integer NOT NULL DEFAULT 0,
    sup_date1  timestamp without time zone NOT NULL DEFAULT now(),
    qty2       integer NOT NULL DEFAULT 0,
    sup_date2  timestamp without time zone NOT NULL DEFAULT now(),
    qty3       integer NOT NULL DEFAULT 0,
    sup_date3  timestamp without time zone NOT NULL DEFAULT now(),
    qty4       integer NOT NULL DEFAULT 0,
    sup_date4  timestamp without time zone NOT NULL DEFAULT now(),
    qty5       integer NOT NULL DEFAULT 0,
    sup_date5  timestamp without time zone NOT NULL DEFAULT now(),
    supcode    integer NOT NULL DEFAULT 0,
    ord_date   timestamp without time zone NOT NULL DEFAULT now(),
    tag        varchar(250) NOT NULL DEFAULT '-'
);

-- ---------------------------------------------------------------------------
-- Master tables
-- ---------------------------------------------------------------------------

CREATE TABLE medicines (
    mcode         integer PRIMARY KEY,
    mname         varchar(50) NOT NULL DEFAULT '-',
    packing       varchar(50) NOT NULL DEFAULT '-',
    manufacturer  integer NOT NULL DEFAULT 0,
    discontinue   smallint NOT NULL DEFAULT 0,
    box           integer NOT NULL DEFAULT 0,
    category      integer NOT NULL DEFAULT 0,
    item_cre      date DEFAULT current_date,
    rack_id       integer NOT NULL DEFAULT 0,
    old_code      integer NOT NULL DEFAULT 0,
    disc_app      smallint NOT NULL DEFAULT 0,
    link          smallint NOT NULL DEFAULT 0,
    exp_app       smallint NOT NULL DEFAULT 1,
    com_code      varchar(20) NOT NULL DEFAULT '-',
    min_stk       integer NOT NULL DEFAULT 0,
    max_stk       integer NOT NULL DEFAULT 0,
    UNIQUE (mname, manufacturer, packing)
);

CREATE TABLE manufactures (
    man_code     integer PRIMARY KEY,
    man_name     varchar(50) NOT NULL DEFAULT '-',
    man_addr1    varchar(50) NOT NULL DEFAULT '-',
    man_addr2    varchar(50) NOT NULL DEFAULT '-',
    man_city     integer NOT NULL DEFAULT 0,
    man_state    varchar(50) NOT NULL DEFAULT '-',
    man_pin      varchar(15) NOT NULL DEFAULT '-',
    man_phone    varchar(50) NOT NULL DEFAULT '-',
    man_contact  varchar(50) NOT NULL DEFAULT '-',
    man_lis1     varchar(25) NOT NULL DEFAULT '-',
    man_lis2     varchar(25) NOT NULL DEFAULT '-',
    shortname    varchar(4) NOT NULL DEFAULT '-',
    e_mail       varchar(30) NOT NULL DEFAULT '-',
    fax          varchar(25) NOT NULL DEFAULT '-',
    old_code     integer NOT NULL DEFAULT 0,
    link         smallint NOT NULL DEFAULT 0,
    group_id     smallint NOT NULL DEFAULT 0
);

CREATE TABLE prod_cat (
    prod_cat_code  integer PRIMARY KEY,
    prod_cat_name  varchar(50) NOT NULL DEFAULT '-',
    prod_cat_tag   varchar(255) NOT NULL DEFAULT '-',
    link           smallint NOT NULL DEFAULT 0
);

CREATE TABLE tax_category (
    tax_cat_code  integer PRIMARY KEY,
    tax_cat_tag   varchar(255) NOT NULL DEFAULT '-',
    tax_cat_name  varchar(50) NOT NULL DEFAULT '-',
    tax_rate      numeric(7,3) NOT NULL DEFAULT 0,
    old_code      integer NOT NULL DEFAULT 0,
    link          smallint NOT NULL DEFAULT 0
);

CREATE TABLE packing (
    code     integer PRIMARY KEY,
    packing  varchar(50) NOT NULL DEFAULT '-',
    tag      varchar(255) NOT NULL DEFAULT '-',
    link     smallint NOT NULL DEFAULT 0
);

CREATE TABLE rak (
    code  integer PRIMARY KEY,
    name  varchar(50) NOT NULL DEFAULT '-',
    tag   varchar(255) NOT NULL DEFAULT '-'
);

-- Cities and areas take their code from the server.
CREATE TABLE city (
    code  serial PRIMARY KEY,
    name  varchar(50) NOT NULL DEFAULT '-',
    std   varchar(50) NOT NULL DEFAULT '-',
    tag   varchar(255) NOT NULL DEFAULT '-'
);

CREATE TABLE area (
    code  serial PRIMARY KEY,
    name  varchar(50) NOT NULL DEFAULT '-',
    tag   varchar(255) NOT NULL DEFAULT '-',
    link  smallint NOT NULL DEFAULT 0
);

CREATE TABLE salesman (
    code        integer PRIMARY KEY,
    name        varchar(50) NOT NULL DEFAULT '-',
    addr1       varchar(50) NOT NULL DEFAULT '-',
    addr2       varchar(50) NOT NULL DEFAULT '-',
    ph_no       varchar(50) NOT NULL DEFAULT '-',
    commission  numeric(7,3) NOT NULL DEFAULT 0,
    joining_dt  date,
    tar_apr     numeric(15,2) NOT NULL DEFAULT 0,
    tar_may     numeric(15,2) NOT NULL DEFAULT 0,
    tar_jun     numeric(15,2) NOT NULL DEFAULT 0,
    tar_jul     numeric(15,2) NOT NULL DEFAULT 0,
    tar_aug     numeric(15,2) NOT NULL DEFAULT 0,
    tar_sep     numeric(15,2) NOT NULL DEFAULT 0,
    tar_oct     numeric(15,2) NOT NULL DEFAULT 0,
    tar_nov     numeric(15,2) NOT NULL DEFAULT 0,
    tar_dec     numeric(15,2) NOT NULL DEFAULT 0,
    tar_jan     numeric(15,2) NOT NULL DEFAULT 0,
    tar_feb     numeric(15,2) NOT NULL DEFAULT 0,
    tar_mar     numeric(15,2) NOT NULL DEFAULT 0
);

-- Medical representatives.
CREATE TABLE reps (
    code     integer PRIMARY KEY,
    name     varchar(50) NOT NULL DEFAULT '-',
    ph_no    varchar(50) NOT NULL DEFAULT '-',
    company  integer NOT NULL DEFAULT 0,
    link     smallint NOT NULL DEFAULT 0,
    usr_nm   varchar(25) NOT NULL DEFAULT '-',
    pas_wd   varchar(200) NOT NULL DEFAULT '-'
);

CREATE TABLE deliveryboy (
    code  integer PRIMARY KEY,
    name  varchar(50) NOT NULL DEFAULT '-',
    tag   varchar(255) NOT NULL DEFAULT '-'
);

CREATE TABLE doctors (
    code        integer PRIMARY KEY,
    name        varchar(50) NOT NULL DEFAULT '-',
    address     varchar(50) NOT NULL DEFAULT '-',
    phone       varchar(50) NOT NULL DEFAULT '-',
    speciality  varchar(50) NOT NULL DEFAULT '-'
);

-- Account groups. parent is the top group of the group's branch (a top group is its own parent);
-- d_type names the group it was made under, p_type its primary type.
CREATE TABLE ledger_grps (
    code        integer PRIMARY KEY,
    name        varchar(50) NOT NULL DEFAULT '-',
    p_type      varchar(50) NOT NULL DEFAULT '-',
    d_type      varchar(50) NOT NULL DEFAULT '-',
    eff_pl_act  smallint NOT NULL DEFAULT 0,
    parent      integer NOT NULL DEFAULT 0,
    old_code    integer NOT NULL DEFAULT 0,
    link        smallint NOT NULL DEFAULT 0,
    clos_bal    numeric(15,2) NOT NULL DEFAULT 0
);

-- Accounts. Balances hold debit positive, credit negative.
CREATE TABLE ledger_acts (
    code             integer PRIMARY KEY,
    name             varchar(50) NOT NULL DEFAULT '-',
    type             integer NOT NULL DEFAULT 0,
    tin              varchar(25) NOT NULL DEFAULT '-',
    cst              varchar(25) NOT NULL DEFAULT '-',
    opbal            numeric(15,2) NOT NULL DEFAULT 0,
    op_dt            date,
    addr1            varchar(50) NOT NULL DEFAULT '-',
    addr2            varchar(50) NOT NULL DEFAULT '-',
    city             integer NOT NULL DEFAULT 0,
    state            varchar(50) NOT NULL DEFAULT '-',
    pin              varchar(10) NOT NULL DEFAULT '-',
    ph               varchar(50) NOT NULL DEFAULT '-',
    clos_bal         numeric(15,2) NOT NULL DEFAULT 0,
    fax              varchar(50) NOT NULL DEFAULT '-',
    licence1         varchar(20) NOT NULL DEFAULT '-',
    licence2         varchar(20) NOT NULL DEFAULT '-',
    area             integer NOT NULL DEFAULT 0,
    contact          varchar(25) NOT NULL DEFAULT '-',
    disc             numeric(7,3) NOT NULL DEFAULT 0,
    credit_lmt_days  integer NOT NULL DEFAULT 0,
    credit_lmt_amt   numeric(15,2) NOT NULL DEFAULT 0,
    e_mail           varchar(50) NOT NULL DEFAULT '-',
    stop_billing     smallint NOT NULL DEFAULT 0,
    stock_acts       integer NOT NULL DEFAULT 0,
    old_code         integer NOT NULL DEFAULT 0,
    link             smallint NOT NULL DEFAULT 0,
    un_opbal         numeric(15,2) NOT NULL DEFAULT 0,
    un_clos_bal      numeric(15,2) NOT NULL DEFAULT 0,
    sales_man        smallint NOT NULL DEFAULT 0,
    del_boy          smallint NOT NULL DEFAULT 0
);

-- ---------------------------------------------------------------------------
-- Firm, configuration, user and register tables
-- ---------------------------------------------------------------------------

-- The data-file header, exactly one row.
CREATE TABLE super (
    one           boolean PRIMARY KEY DEFAULT true CHECK (one),
    password      varchar(50) NOT NULL DEFAULT '-',
    co_name       varchar(50) NOT NULL DEFAULT '-',
    dt1           date,
    dt2           date,
    octroi_rate   numeric(7,3) NOT NULL DEFAULT 0,
    sales_tax     numeric(7,3) NOT NULL DEFAULT 0,
    lis1          varchar(50) NOT NULL DEFAULT '-',
    lis2          varchar(50) NOT NULL DEFAULT '-',
    kst           varchar(50) NOT NULL DEFAULT '-',
    cst           varchar(50) NOT NULL DEFAULT '-',
    addr1         varchar(75) NOT NULL DEFAULT '-',
    addr2         varchar(75) NOT NULL DEFAULT '-',
    city          varchar(50) NOT NULL DEFAULT '-',
    pin           varchar(8) NOT NULL DEFAULT '-',
    phone         varchar(50) NOT NULL DEFAULT '-',
    wish          varchar(150) NOT NULL DEFAULT '-',
    fax           varchar(50) NOT NULL DEFAULT '-',
    extra1        varchar(50) NOT NULL DEFAULT '-',
    extra2        varchar(50) NOT NULL DEFAULT '-',
    e_mail        varchar(50) NOT NULL DEFAULT '-',
    jurisdiction  varchar(50) NOT NULL DEFAULT '-',
    link          smallint NOT NULL DEFAULT 0,
    ims_code      integer NOT NULL DEFAULT 0,
    package1      integer NOT NULL DEFAULT 1,
    to_taxed      varchar(100) NOT NULL DEFAULT '1',
    web_list      integer NOT NULL DEFAULT 0
);

-- Site options, exactly one row.
CREATE TABLE cust_options (
    one                  boolean PRIMARY KEY DEFAULT true CHECK (one),
    cr_inv_copies        smallint NOT NULL DEFAULT 1,
    ca_inv_copies        smallint NOT NULL DEFAULT 1,
    dc_copies            smallint NOT NULL DEFAULT 1,
    db_no_copies         smallint NOT NULL DEFAULT 1,
    cr_no_copies         smallint NOT NULL DEFAULT 1,
    disp_pre_sale_rate   smallint NOT NULL DEFAULT 0,
    ret_typ_inv          smallint NOT NULL DEFAULT 0,
    ign_mrp              smallint NOT NULL DEFAULT 0,
    disp_low_profit_msg  smallint NOT NULL DEFAULT 0,
    low_profit           numeric(7,3) NOT NULL DEFAULT 0,
    sort_fifo            smallint NOT NULL DEFAULT 0,
    cash_printer         varchar(255) NOT NULL DEFAULT '-',
    cr_printer           varchar(255) NOT NULL DEFAULT '-',
    db_printer           varchar(255) NOT NULL DEFAULT '-',
    dc_printer           varchar(255) NOT NULL DEFAULT '-',
    cash_paper           varchar(50) NOT NULL DEFAULT 'ten_by_twelve',
    cr_paper             varchar(50) NOT NULL DEFAULT 'ten_by_twelve',
    db_paper             varchar(50) NOT NULL DEFAULT 'ten_by_twelve',
    dc_paper             varchar(50) NOT NULL DEFAULT 'ten_by_four',
    bill_format          smallint NOT NULL DEFAULT 1,
    cr_format            smallint NOT NULL DEFAULT 1,
    db_format            smallint NOT NULL DEFAULT 1,
    dc_format            smallint NOT NULL DEFAULT 1,
    ask_paper_bef_print  smallint NOT NULL DEFAULT 1,
    sort_batch           smallint NOT NULL DEFAULT 0,
    inkjet_printer       varchar(255) NOT NULL DEFAULT '-',
    taxation_type        smallint NOT NULL DEFAULT 1,
    conv_qty             smallint NOT NULL DEFAULT 0,
    use_exp              smallint NOT NULL DEFAULT 0,
    auto_back            varchar NOT NULL DEFAULT '-',
    back_int             numeric(5,2) NOT NULL DEFAULT 120,
    no_accounts          smallint NOT NULL DEFAULT 0,
    tot_ban              smallint NOT NULL DEFAULT 0,
    lock_bill            smallint NOT NULL DEFAULT 0,
    auto_batch           smallint NOT NULL DEFAULT 0,
    p_inv                smallint NOT NULL DEFAULT 0,
    d_inv                smallint NOT NULL DEFAULT 0,
    inc_width            smallint NOT NULL DEFAULT 0
);

-- Default voucher narrations: count 1/2 receipts (cash/other), 20/21 payments (cash/other).
CREATE TABLE narrations (
    count    integer NOT NULL DEFAULT 0,
    memo     varchar(255) NOT NULL DEFAULT '-',
    vtype    varchar(5) NOT NULL DEFAULT '-',
    def_deb  integer NOT NULL DEFAULT 0,
    deb_act  integer NOT NULL DEFAULT 0,
    pay_act  integer NOT NULL DEFAULT 0,
    def_pay  integer NOT NULL DEFAULT 0,
    link     smallint NOT NULL DEFAULT 0
);

-- Application users; user 1 is the administrator. password holds a hash, never clear text.
CREATE TABLE users (
    userid    integer PRIMARY KEY,
    user1     varchar(50) NOT NULL UNIQUE,
    password  varchar(200) NOT NULL DEFAULT '-',
    logged    smallint NOT NULL DEFAULT 0,
    link      smallint NOT NULL DEFAULT 0
);

-- Menu rights: one row per user and menu item; permit -1 allows, 0 denies.
CREATE TABLE protect (
    code         serial PRIMARY KEY,
    mnu_name     varchar(50) NOT NULL DEFAULT '-',
    user_id      integer NOT NULL DEFAULT 0,
    permit       smallint NOT NULL DEFAULT 0,
    control_num  smallint NOT NULL DEFAULT 0,
    mnu_caption  varchar(50) NOT NULL DEFAULT '-',
    level        smallint NOT NULL DEFAULT 0,
    UNIQUE (user_id, mnu_name)
);

-- Service-call and enquiry register.
CREATE TABLE enquiry (
    code       serial PRIMARY KEY,
    vdate      date,
    shop_name  varchar(50) NOT NULL DEFAULT '-',
    addr1      varchar(50) NOT NULL DEFAULT '-',
    addr2      varchar(50) NOT NULL DEFAULT '-',
    phone      varchar(50) NOT NULL DEFAULT '-',
    mobile     varchar(50) NOT NULL DEFAULT '-',
    city       integer NOT NULL DEFAULT 0,
    contact    varchar(50) NOT NULL DEFAULT '-',
    type       smallint NOT NULL DEFAULT 0,
    note       varchar(255) NOT NULL DEFAULT '-',
    ref        varchar(255) NOT NULL DEFAULT '-',
    user1      varchar(50) NOT NULL DEFAULT '-',
    fdate      date,
    call_type  smallint NOT NULL DEFAULT 0,
    price      numeric(15,2) NOT NULL DEFAULT 0,
    t_price    numeric(15,2) NOT NULL DEFAULT 0
);

-- The lots of a saved credit note as they stood when it was reopened for
-- change, one row a lot, each row of `inventory` whole: what the note goes
-- back to when it may no longer be saved (its month locked, or taken up by
-- another document, while it was open).
CREATE TABLE reopened_lots (
    code     integer PRIMARY KEY,
    vno      integer NOT NULL,
    ca_sale  smallint NOT NULL DEFAULT 0,
    lot      jsonb NOT NULL
);
CREATE INDEX reopened_lots_vno ON reopened_lots (vno);

-- One-off data transfers and repairs of the service tools that have run on
-- this file, one row each: a second run is refused.
CREATE TABLE service_runs (
    name    varchar(50) PRIMARY KEY,
    ran_at  timestamp without time zone NOT NULL DEFAULT now(),
    ran_by  varchar(50) NOT NULL DEFAULT session_user,
    note    varchar(255) NOT NULL DEFAULT '-'
);

-- Saved lines of the doctor-wise sales report.
CREATE TABLE doc_details (
    code     serial PRIMARY KEY,
    prno     integer,
    sqty     integer,
    rate     numeric(15,2),
    print    smallint DEFAULT 0,
    from1    date,
    to1      date,
    party    varchar(250),
    product  varchar(250),
    doctor   varchar(250)
);

CREATE TABLE printers (
    p_name   varchar(255) NOT NULL DEFAULT '-',
    status   smallint NOT NULL DEFAULT 0,
    use_def  smallint NOT NULL DEFAULT 0,
    link     smallint NOT NULL DEFAULT 0
);

-- ---------------------------------------------------------------------------
-- Indexes on what is searched most. A line's and a posting's code are
-- found by their primary keys, an account's postings by the two *_lines
-- indexes below: no index of its own repeats them, since every index is
-- written again by each save.
-- ---------------------------------------------------------------------------

CREATE INDEX IF NOT EXISTS bills_invt_ref ON bills (invt_ref);
CREATE INDEX IF NOT EXISTS bills_mcode ON bills (mcode);
CREATE INDEX IF NOT EXISTS bills_modify ON bills (modify);
CREATE INDEX IF NOT EXISTS bills_mrep ON bills (mrep);
CREATE INDEX IF NOT EXISTS bills_srep ON bills (srep);
CREATE INDEX IF NOT EXISTS bills_unsaved ON bills (unsaved);
CREATE INDEX IF NOT EXISTS bills_user ON bills (userid);
CREATE INDEX IF NOT EXISTS bills_vno ON bills (vno);
CREATE INDEX IF NOT EXISTS cus_code ON bills (cuscode);
CREATE INDEX IF NOT EXISTS dn_date ON bills (dn_date);
CREATE INDEX IF NOT EXISTS dn_no ON bills (dn_no);
CREATE INDEX IF NOT EXISTS inv_no_cash ON bills (inv_no_cash);
CREATE INDEX IF NOT EXISTS inv_no_credit ON bills (inv_no_credit);
CREATE INDEX IF NOT EXISTS inv_no_debit ON bills (inv_no_debit);
CREATE INDEX IF NOT EXISTS bills_date ON bills (inv_date);
-- Delivery-note lines not yet billed, by customer: what the conversion reads.
CREATE INDEX IF NOT EXISTS bills_pending_notes ON bills (cuscode, dn_date) WHERE op = 1;
CREATE INDEX IF NOT EXISTS day_modify ON daybok (modify);
CREATE INDEX IF NOT EXISTS day_vno ON daybok (vno);
CREATE INDEX IF NOT EXISTS day_vtype ON daybok (v_type);
CREATE INDEX IF NOT EXISTS daybok_recact_lines ON daybok (recact, vdate, vno) INCLUDE (amount, unact, v_type);
CREATE INDEX IF NOT EXISTS daybok_payact_lines ON daybok (payact, vdate, vno) INCLUDE (amount, unact, v_type);
CREATE INDEX IF NOT EXISTS inv_code ON inventory (code);
CREATE INDEX IF NOT EXISTS inv_mcode ON inventory (mcode);
CREATE INDEX IF NOT EXISTS inv_modify ON inventory (modify);
CREATE INDEX IF NOT EXISTS inv_mrep ON inventory (m_rep);
CREATE INDEX IF NOT EXISTS inv_srep ON inventory (s_rep);
CREATE INDEX IF NOT EXISTS inv_stk_status ON inventory (stk_status);
CREATE INDEX IF NOT EXISTS inv_vno ON inventory (vno);
CREATE INDEX IF NOT EXISTS out_adj ON outstandings (adj_no);
CREATE INDEX IF NOT EXISTS out_adj_code ON outstandings (adj_code);
CREATE INDEX IF NOT EXISTS out_party ON outstandings (party_act);
CREATE INDEX IF NOT EXISTS out_vno ON outstandings (vno);
-- The product list of the sale invoice: names beginning with the typed text, in any case.
CREATE INDEX IF NOT EXISTS medicines_upper_mname ON medicines (upper(mname) text_pattern_ops);

-- Every posting and open item names accounts that exist. An account that
-- postings or open items name cannot be deleted, and a posting to an account
-- deleted meanwhile at another workstation (or one never made) is refused at
-- its insert: the key's check holds the account's row against deletion until
-- the posting commits. The upgrade at log-on adds the same keys to older files.
ALTER TABLE daybok ADD CONSTRAINT daybok_recact_fkey FOREIGN KEY (recact) REFERENCES ledger_acts (code);
ALTER TABLE daybok ADD CONSTRAINT daybok_payact_fkey FOREIGN KEY (payact) REFERENCES ledger_acts (code);
ALTER TABLE outstandings ADD CONSTRAINT outstandings_party_act_fkey FOREIGN KEY (party_act) REFERENCES ledger_acts (code);

-- Every day-book amount is a number. The server's decimal also holds NaN,
-- and a balance moved by one stays NaN whatever moves it after (NaN less
-- NaN is NaN again). The openings and the open items are held to the same
-- by their rules (schema/counter_rules.cpp). The upgrade at log-on adds the
-- same check to older files.
ALTER TABLE daybok ADD CONSTRAINT daybok_amount_number CHECK (amount <> 'NaN');
