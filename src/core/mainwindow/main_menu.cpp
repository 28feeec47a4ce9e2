/*
 * Holds the menu bar as one constant table and answers questions about it: lookup by name, the
 * list of rights items, an item's number, and the underlined letters of a drop-down menu. The
 * order of the rows carries meaning twice. A parent stands before its children, because the main
 * window looks the parent up while it adds the child, and a row's position is the number that
 * control_number() gives. with_access_letters() does not read the table; it works on the captions
 * it is handed, which the main window collects menu by menu once the menus are built.
 */
#include "core/mainwindow/main_menu.h"

#include <QSet>
#include <algorithm>

namespace pelm::core {

namespace {
using Kind = MenuItemDef::Kind;

// name, caption, shortcut, parent, depth, level, off at start, kind, target
const std::vector<MenuItemDef> kItems = {
    {"mfile", "S&ystem", "", "", 0, 0, false, Kind::Submenu, ""},
    {"mnu_backup", "Back Up", "", "mfile", 1, 1, false, Kind::Show, "backup"},
    {"mnu_cus_opt", "Master`s", "", "mfile", 1, 1, false, Kind::Submenu, ""},
    {"mmaster", "Firm Details", "", "mnu_cus_opt", 2, 2, false, Kind::ShowModal, "master"},
    {"mnu_opt", "Customer Options", "", "mnu_cus_opt", 2, 2, false, Kind::Submenu, ""},
    {"mnu_cust_prt_opt", "Print / Display Options", "", "mnu_opt", 3, 3, false, Kind::Show, "cust_prt_opt"},
    {"mnu_cust_tax_opt", "Taxation Options", "", "mnu_opt", 3, 3, false, Kind::Show, "cust_tax_opt"},
    {"mnu_conf", "Configurations", "", "mnu_opt", 3, 3, false, Kind::ShowBehind, "conf"},
    {"mmv_def", "Voucher Defaults", "", "mnu_opt", 3, 3, false, Kind::Show, "vouc_def"},
    {"mmstart", "Reset Invoice Numbers", "", "mnu_cus_opt", 2, 2, false, Kind::Show, "max_inv"},
    {"mnu_m_lock", "Month Lock", "", "mfile", 1, 0, false, Kind::ShowBehind, "month_lock"},
    {"mnu_fy", "Make Data File For New Financial Year", "", "mfile", 1, 1, true, Kind::Nothing, ""},
    {"mmx", "Release Locked Data", "", "mfile", 1, 1, false, Kind::NoLongerRequired, ""},
    {"mmyrend", "Move to New Year", "", "mfile", 1, 1, false, Kind::ShowBehind, "fin_year"},
    {"mnu_usr", "Users", "", "mfile", 1, 1, false, Kind::Submenu, ""},
    {"mnu_usr_add", "Add New", "", "mnu_usr", 2, 2, false, Kind::Show, "user"},
    {"mnu_usr_mod", "Modify", "", "mnu_usr", 2, 2, false, Kind::Show, "usr_mod"},
    {"mnu_rest", "Reset All Users", "", "mnu_usr", 2, 2, true, Kind::Command, ""},
    {"pelmmm", "About  Pelm", "", "mfile", 1, 1, false, Kind::ShowModal, "pelm"},
    {"mnu_brask", "Brask Service Tools", "", "mfile", 1, 1, false, Kind::ShowModal, "service"},
    {"mnu_set_scr", "Set  Display Properties (Min Requirements)", "", "mfile", 1, 1, false, Kind::Command, ""},
    {"mnu_prt", "Printer Utilities", "", "mfile", 1, 1, false, Kind::Show, "Form1"},
    {"mmsec", "Security Center", "", "mfile", 1, 1, false, Kind::Show, "permissions"},
    {"mnu_trapl", "Transfer to P & L Act", "", "mfile", 1, 1, false, Kind::Show, "tra_pl"},
    {"mnu_four", "Change Tax from 4 to 5", "", "mfile", 1, 1, false, Kind::Command, ""},
    {"mnu_ch_rates", "Change Rates And Tax", "", "mfile", 1, 1, false, Kind::Command, "rate_change"},
    {"mexit", "E&xit", "", "mfile", 1, 1, false, Kind::Exit, ""},
    {"mledac", "&Account Masters", "", "", 0, 0, false, Kind::Submenu, ""},
    {"mled_grp", "Ledger &Groups", "", "mledac", 1, 1, false, Kind::Submenu, ""},
    {"mled_grp_new", "Add New", "", "mled_grp", 2, 2, false, Kind::Show, "led_grps_add"},
    {"mlgm", "Modify", "", "mled_grp", 2, 2, false, Kind::Show, "led_grps_mod"},
    {"mled_acts", "Ledger Accounts", "", "mledac", 1, 1, false, Kind::Submenu, ""},
    {"maddnewl", "Add New ", "", "mled_acts", 2, 2, false, Kind::Show, "led_act"},
    {"moddell", "Modify", "", "mled_acts", 2, 2, false, Kind::Show, "led_act_mod"},
    {"macct_list", "List", "", "mled_acts", 2, 2, false, Kind::Show, "led_list"},
    {"mnu_bill_op_bal", "Bill to Bill Op Bal", "", "mled_acts", 2, 2, false, Kind::Show, "outstanding"},
    {"mnu_city", "City", "", "mledac", 1, 1, false, Kind::Submenu, ""},
    {"mnu_city_add", "Addnew", "", "mnu_city", 2, 2, false, Kind::Show, "city"},
    {"mnu_city_mod", "Modify", "", "mnu_city", 2, 2, false, Kind::Show, "city_mod"},
    {"mnuarea", "Area", "", "mledac", 1, 1, false, Kind::Submenu, ""},
    {"mnuareaadd", "Add New", "", "mnuarea", 2, 2, false, Kind::Show, "area"},
    {"mnuareamod", "Modify", "", "mnuarea", 2, 2, false, Kind::Show, "area_mod"},
    {"mnu_mas", "&Inventory Masters", "", "", 0, 0, false, Kind::Submenu, ""},
    {"mnu_man", "Manufacturers", "", "mnu_mas", 1, 1, false, Kind::Submenu, ""},
    {"mnu_addman", "Add New", "", "mnu_man", 2, 2, false, Kind::Show, "manf"},
    {"mnu_modman", "Modify", "", "mnu_man", 2, 2, false, Kind::Show, "manf_mod"},
    {"mnu_man_list", "Listing", "", "mnu_man", 2, 2, false, Kind::Command, ""},
    {"mmgrp", "Group Manufactures", "", "mnu_man", 2, 2, false, Kind::ShowAtTopLeft, "man_grp"},
    {"mnu_med", "Product", "", "mnu_mas", 1, 1, false, Kind::Submenu, ""},
    {"mnu_addmed", "Add New", "", "mnu_med", 2, 2, false, Kind::Show, "prod"},
    {"mnu_modmed", "Modify", "", "mnu_med", 2, 2, false, Kind::Show, "Prod_mod"},
    {"mnu_med_list", "Listing", "", "mnu_med", 2, 2, false, Kind::Show, "prod_list"},
    {"mnu_homeo", "Add New For Homeo / Generic", "", "mnu_med", 2, 2, false, Kind::Show, "prod_homeo"},
    {"mnu_cat", "Product Category", "", "mnu_mas", 1, 1, false, Kind::Submenu, ""},
    {"mnu_catadd", "Add New", "", "mnu_cat", 2, 2, false, Kind::Show, "cat"},
    {"mnu_catmod", "Modify", "", "mnu_cat", 2, 2, false, Kind::Show, "cat_mod"},
    {"mnu_tax", "Tax Category", "", "mnu_mas", 1, 1, true, Kind::Submenu, ""},
    {"mnu_tax_add", "Add New", "", "mnu_tax", 2, 2, false, Kind::Nothing, ""},
    {"mnu_tax_mod", "Modify", "", "mnu_tax", 2, 2, false, Kind::Show, "mod_cat"},
    {"mnupac", "Packing", "", "mnu_mas", 1, 1, false, Kind::Submenu, ""},
    {"mnu_add_p", "Add New", "", "mnupac", 2, 2, false, Kind::Show, "cre_pack"},
    {"mnu_pac_m", "Modify", "", "mnupac", 2, 2, false, Kind::Show, "mod_pak"},
    {"mnu_rak", "Rack", "", "mnu_mas", 1, 1, false, Kind::Submenu, ""},
    {"mnu_rak_add", "Addnew", "", "mnu_rak", 2, 2, false, Kind::Show, "rak"},
    {"mnu_rak_mod", "Modify", "", "mnu_rak", 2, 2, false, Kind::Show, "rak_mod"},
    {"mnu_doc", "Doctors", "", "mnu_mas", 1, 1, false, Kind::Submenu, ""},
    {"mnu_doc_addnew", "Add New", "", "mnu_doc", 2, 2, false, Kind::Show, "doctors"},
    {"mnu_doc_mod", "Modify", "", "mnu_doc", 2, 2, false, Kind::Show, "doctors_mod"},
    {"mrepm", "Medical Representatives", "", "mnu_mas", 1, 1, false, Kind::Submenu, ""},
    {"repsmm", "Add New", "", "mrepm", 2, 2, false, Kind::Show, "mr_addnew"},
    {"mmm", "Modify", "", "mrepm", 2, 2, false, Kind::Show, "mr_mod"},
    {"mnumr", "Salesman", "", "mnu_mas", 1, 1, false, Kind::Submenu, ""},
    {"mnusradd", "Addnew", "", "mnumr", 2, 2, false, Kind::Show, "salesman"},
    {"mnusrmod", "Modify", "", "mnumr", 2, 2, false, Kind::Show, "salesman_mod"},
    {"mnu_sr_list", "Listing", "", "mnumr", 2, 2, true, Kind::Nothing, ""},
    {"mnu_are_allot", "Area Allotment", "", "mnumr", 2, 2, false, Kind::Show, "det_get"},
    {"mnu_tarsal", "Target Allotment", "", "mnumr", 2, 2, true, Kind::Nothing, ""},
    {"mnu_dc", "Delivery Boy", "", "mnu_mas", 1, 1, false, Kind::Submenu, ""},
    {"mnu_del_add", "Add New", "", "mnu_dc", 2, 2, false, Kind::Show, "del_boy"},
    {"mnu_del_mod", "Modify", "", "mnu_dc", 2, 2, false, Kind::Show, "del_boy_mod"},
    {"mnu_del_area", "Delivery Area Allotment", "", "mnu_dc", 2, 2, false, Kind::ShowBehind, "del_get"},
    {"mdaybok", "&Vouchers", "", "", 0, 0, false, Kind::Submenu, ""},
    {"mmul_rv", "Receipt", "Ctrl+R", "mdaybok", 1, 1, false, Kind::Show, "Receipts"},
    {"mmul_pv", "Payment", "Ctrl+P", "mdaybok", 1, 1, false, Kind::Show, "payments"},
    {"mmul_ce", "Contra", "Ctrl+E", "mdaybok", 1, 1, false, Kind::Show, "contra"},
    {"mmul_jv", "Journal", "Ctrl+J", "mdaybok", 1, 1, false, Kind::Show, "Journal"},
    {"mmul_cn", "Credit Note", "Ctrl+N", "mdaybok", 1, 1, false, Kind::Show, "credit"},
    {"mmul_dn", "Debit Note", "Ctrl+D", "mdaybok", 1, 1, false, Kind::Show, "debit"},
    {"mnu_sr", "Sales", "Ctrl+T", "mdaybok", 1, 1, false, Kind::Show, "Sale_vouch"},
    {"mmul_pr", "Purchase", "Ctrl+I", "mdaybok", 1, 1, false, Kind::Nothing, ""},
    {"mnu_cr_vat", "Credit Note Vat", "", "mdaybok", 1, 1, false, Kind::Nothing, ""},
    {"mnu_dr_vat", "Debit Note Vat", "", "mdaybok", 1, 1, false, Kind::Show, "debit_note_vat"},
    {"mmpur", "&Stock Manager", "", "", 0, 0, false, Kind::Submenu, ""},
    {"stkinmm", "Stock In", "", "mmpur", 1, 1, false, Kind::Submenu, ""},
    {"mnu_pur", "Purchase Invoice", "F5", "stkinmm", 2, 2, false, Kind::Show, "purchase"},
    {"mnu_cn_note", "Credit Note", "F6", "stkinmm", 2, 2, false, Kind::Show, "credit_note"},
    {"mnu_openeing", "Opening Stock", "F7", "stkinmm", 2, 2, false, Kind::Show, "opening"},
    {"ocd_imp", "AIOCD Import", "", "stkinmm", 2, 0, false, Kind::Show, "aiocd_imp"},
    {"stkoutmm", "Stock Out", "", "mmpur", 1, 1, false, Kind::Submenu, ""},
    {"mnu_sale", "Sale Invoice", "F1", "stkoutmm", 2, 2, false, Kind::Instance, "Invoice"},
    {"mnu_cst", "Sale Invoice CST", "", "stkoutmm", 2, 2, false, Kind::Instance, "Invoice_cform"},
    {"mnu_del", "Delivery Note", "F3", "stkoutmm", 2, 2, false, Kind::Instance, "delivery"},
    {"mnu_dnote", "Debit Note", "F2", "stkoutmm", 2, 2, false, Kind::Instance, "debit_note"},
    {"mnu_dcconvert", "Convert D.C", "F9", "mmpur", 1, 1, false, Kind::ShowNormalSize, "convert_dnotes"},
    {"mnu_sin_dc", "Convert Single D.C", "", "mmpur", 1, 1, false, Kind::Show, "convert_single"},
    {"mnu_qtyconvert", "Quantity Convertions", "", "mmpur", 1, 1, false, Kind::Show, "qty_convert"},
    {"mnu_stk_others", "Others", "", "mmpur", 1, 1, false, Kind::Submenu, ""},
    {"mminvp", "Continuous - Invoice Prints", "", "mnu_stk_others", 2, 2, false, Kind::Show, "Inv_prt_cont"},
    {"mreport", "&Reports", "", "", 0, 0, false, Kind::Submenu, ""},
    {"mnuacts", "Accounts", "", "mreport", 1, 1, false, Kind::Submenu, ""},
    {"mdbreps", "Cash / Bank  Book", "", "mnuacts", 2, 2, false, Kind::Show, "daybok"},
    {"mlnd", "Ledger ", "", "mnuacts", 2, 2, false, Kind::Show, "ledger"},
    {"mnu_act_bok", "Account Books", "", "mnuacts", 2, 2, false, Kind::Submenu, ""},
    {"mnu_led_prt", "Ledger Printing", "", "mnu_act_bok", 3, 3, false, Kind::Show, "ledger_prt"},
    {"mnujv", "J V Printing", "", "mnu_act_bok", 3, 3, false, Kind::Show, "jv_list"},
    {"mnut_bal", "Trial Balance", "", "mnu_act_bok", 3, 3, false, Kind::Show, "trial_bal"},
    {"tpf", "Profit And Loss A/c", "", "mnu_act_bok", 3, 3, false, Kind::Show, "trading"},
    {"mbs", "Balance Sheet", "", "mnu_act_bok", 3, 3, false, Kind::Show, "bal_sheet"},
    {"mnu_mon_bal", "Mothly Closing Balances", "", "mnu_act_bok", 3, 3, false, Kind::Show, "mon_bal"},
    {"mm_biill", "Bill To Bill Statements", "", "mnuacts", 2, 2, false, Kind::Show, "bill_to_bill"},
    {"mnu_vat", "VAT Reports", "", "mnuacts", 2, 2, false, Kind::Show, "sal_reg"},
    {"mmstate", "Statement of Accounts", "", "mnuacts", 2, 2, false, Kind::Submenu, ""},
    {"mnu_pay", "Payable`s List", "", "mmstate", 3, 3, false, Kind::Show, "payables"},
    {"mnu_rec", "Receivable`s List", "", "mmstate", 3, 3, false, Kind::Show, "receivables"},
    {"mnu_int", "Interest Report", "", "mmstate", 3, 3, false, Kind::Show, "int_rpt"},
    {"mnu_ref", "Reference", "", "mnuacts", 2, 2, false, Kind::Submenu, ""},
    {"mnu_cn_adj", "CN List ( Adjustments )", "", "mnu_ref", 3, 3, false, Kind::Show, "CN_Adj_List"},
    {"mnu_inv_adj_lst", "Invoice List ( Adjustments )", "", "mnu_ref", 3, 3, false, Kind::Show, "INV_Adj_List"},
    {"mmop", "Opening Balance List", "", "mnu_ref", 3, 3, false, Kind::Show, "opbal_list"},
    {"mdn", "Voucher Listings", "", "mnu_ref", 3, 3, true, Kind::Nothing, ""},
    {"mnu_inv", "Inventory ", "", "mreport", 1, 1, false, Kind::Submenu, ""},
    {"mnu_stk", "Stock", "", "mnu_inv", 2, 2, false, Kind::Submenu, ""},
    {"mnu_stk_rpt", "Current Shelf Stock", "", "mnu_stk", 3, 3, false, Kind::Show, "stk_cur"},
    {"mnustkdt", "Shelf Stock As On", "", "mnu_stk", 3, 3, false, Kind::Show, "stk_as_on"},
    {"mnu_stl_val_bank", "Stock Statement For Bank", "", "mnu_stk", 3, 3, false, Kind::Show, "stk_bnk"},
    {"mnu_stk_stmt_man", "Stock Statement ( Man )", "", "mnu_stk", 3, 3, false, Kind::Show, "stk_stmt_man"},
    {"mnu_exp", "Non Salable Stock", "", "mnu_stk", 3, 3, false, Kind::Show, "stk_non_sal"},
    {"mnu_min", "Min Max Stock", "", "mnu_stk", 3, 3, false, Kind::Show, "min_stk"},
    {"mnu_stk_in", "Purchases / Stock In", "", "mnu_inv", 2, 2, false, Kind::Submenu, ""},
    {"mnu_prod_in", "Productwise Input", "", "mnu_stk_in", 3, 3, false, Kind::Show, "prod_input"},
    {"mnu_sal", "Sales / Stock Out", "", "mnu_inv", 2, 2, false, Kind::Submenu, ""},
    {"mnu_med_sal", "Batchwise", "", "mnu_sal", 3, 3, false, Kind::Show, "sales_batch"},
    {"mnu_dsale", "Day Sales", "", "mnu_sal", 3, 3, false, Kind::Show, "day_sales"},
    {"mnu_dn_list", "Debit Note List", "", "mnu_sal", 3, 3, false, Kind::Show, "dblist"},
    {"mmarea", "Areawise", "", "mnu_sal", 3, 3, false, Kind::Show, "sal_areawise"},
    {"mnu_area_rtns", "Areawise Returns", "", "mnu_sal", 3, 3, false, Kind::Show, "sal_rtn_areawise"},
    {"mnu_itm_lst", "Products Sold", "", "mnu_sal", 3, 3, false, Kind::Show, "ItemList"},
    {"mnu_itm_lst_db", "Product Sold (Del. Boy)", "", "mnu_sal", 3, 3, false, Kind::Show, "ItemList_del_boy"},
    {"mnu_area_graph", "Areawise Graph", "", "mnu_sal", 3, 3, false, Kind::Show, "sales_area_graph"},
    {"mnu_inv_ref", "Reference", "", "mnu_inv", 2, 2, false, Kind::Submenu, ""},
    {"mnu_ch_dn", "Check D.N", "", "mnu_inv_ref", 3, 3, false, Kind::Show, "dn_check"},
    {"mnudnlist", "Delivery Note List", "", "mnu_inv_ref", 3, 3, false, Kind::Show, "dnlist"},
    {"mnu_adv", "Advance Reports", "", "mreport", 1, 1, false, Kind::Submenu, ""},
    {"mmgsales", "GRID SQL - SALES", "", "mnu_adv", 2, 2, false, Kind::Show, "sales_grid"},
    {"mnu_pl", "Product Ledger", "", "mnu_adv", 2, 2, false, Kind::Show, "pro_led"},
    {"stk_tax", "Stock wrt Taxation", "", "mnu_adv", 2, 2, false, Kind::Command, ""},
    {"mmcon", "Quantity Conversions", "", "mnu_adv", 2, 2, false, Kind::Show, "Qty_conv_list"},
    {"mnu_pro", "Profit Analysis", "", "mnu_adv", 2, 2, false, Kind::Submenu, ""},
    {"mnu_pro_bil", "Billwise", "", "mnu_pro", 3, 3, false, Kind::Show, "profits_billwise"},
    {"mnu_pro_prod", "Productwise", "", "mnu_pro", 3, 3, false, Kind::Show, "profits_prodwise"},
    {"mnu_negetive", "Trace Negetive Profits", "", "mnu_pro", 3, 3, false, Kind::Show, "prof_negetive"},
    {"mnu_sal_per", "Salesman Performance", "", "mnu_adv", 2, 2, false, Kind::Show, "sal_man_per"},
    {"mnu_sal_salesman", "Sales WRT Salesman", "", "mnu_adv", 2, 0, false, Kind::Show, "Sal_man_sales"},
    {"mnu_sal_mr", "Sales WRT M.R.", "", "mnu_adv", 2, 0, false, Kind::Show, "mr_sale"},
    {"mnu_mr_g1_sales", "M.R. Grid Sales", "", "mnu_adv", 2, 0, false, Kind::Show, "mr_grid_sales"},
    {"mmunpur", "Unaccounted", "", "mnu_adv", 2, 2, true, Kind::Nothing, ""},
    {"mnu_misc", "Misc", "", "", 0, 0, false, Kind::Submenu, ""},
    {"mnu_pa", "Purchases to be Accounted", "", "mnu_misc", 1, 1, false, Kind::Show, "pur_unacc"},
    {"mnu_mis", "Others", "", "mnu_misc", 1, 1, false, Kind::Submenu, ""},
    {"mmlable", "Lists", "", "mnu_mis", 2, 2, false, Kind::Show, "lists"},
    {"mmcalc", "Calculator", "", "mnu_mis", 2, 2, false, Kind::Calculator, ""},
    {"mnu_pri", "Printer Selection", "", "mnu_mis", 2, 2, true, Kind::Nothing, ""},
    {"mnu_unarea", "Unalloted Areas", "", "mnu_mis", 2, 2, false, Kind::Nothing, ""},
    {"mnu_party", "Unalloted Customers", "", "mnu_mis", 2, 2, false, Kind::Nothing, ""},
    {"mmaw", "Arrange &Windows", "", "mnu_misc", 1, 1, false, Kind::Submenu, ""},
    {"mmcas", "Cascade", "", "mmaw", 2, 2, false, Kind::Cascade, ""},
    {"mmhor", "Horzintal", "", "mmaw", 2, 2, false, Kind::TileHorizontal, ""},
    {"mmver", "Up", "", "mmaw", 2, 2, false, Kind::TileVertical, ""},
    {"mnu_c_vprint", "Cont Voucher Printing", "", "mnu_misc", 1, 1, false, Kind::Show, "v_print"},
    {"mmmenu", "Menu", "Ctrl+B", "mnu_misc", 1, 1, true, Kind::Nothing, ""},
    {"mmlock", "Lock Package", "Shift+Del", "mnu_misc", 1, 1, false, Kind::Lock, ""},
    {"mnu_miss_out", "MISSING ENTRIES OUTSTANDINGS", "", "mnu_misc", 1, 1, false, Kind::Show, "mis_bill"},
    {"mmims", "FOR IMS", "", "mnu_misc", 1, 1, false, Kind::Show, "ims"},
    {"mnu_qv", "Quick View", "Ctrl+Q", "mnu_misc", 1, 1, false, Kind::Show, "QuickView"},
    {"mnu_co_stmt", "Company Statements", "", "mnu_misc", 1, 1, false, Kind::Show, "com_stmt"},
    {"mnu_aiocd", "FOR AIOCD", "", "mnu_misc", 1, 1, false, Kind::Nothing, ""},
    {"mnu_doc_sal", "Doctorwise Sales", "", "mnu_misc", 1, 1, false, Kind::Show, "doc_sales"},
    {"mnu_stks_sales", "Stockistwise Sales", "", "mnu_misc", 1, 1, false, Kind::Show, "stokist"},
    {"mnu_ca", "For C. Agent", "", "", 0, 0, false, Kind::Submenu, ""},
    {"mnu_ca_stkin", "Stock In", "", "mnu_ca", 1, 1, false, Kind::Submenu, ""},
    {"mnu_purCA", "Purchase CA", "", "mnu_ca_stkin", 2, 2, false, Kind::Show, "purchase_CA"},
    {"mnu_cr_note_ca", "Credit Note CA", "", "mnu_ca_stkin", 2, 2, false, Kind::Show, "credit_note_CA"},
    {"prod_led_ca", "Product Ledger CA", "", "mnu_ca_stkin", 2, 0, false, Kind::Show, "pro_led_CA"},
    {"mnu_opstk_CA", "Opening Stock CA", "", "mnu_ca_stkin", 2, 2, false, Kind::Show, "opening_CA"},
    {"mnu_stkout", "Stock Out", "", "mnu_ca", 1, 1, false, Kind::Submenu, ""},
    {"mnu_CA_bill", "Sale Bill", "", "mnu_stkout", 2, 2, false, Kind::Instance, "Invoice_CA"},
    {"mnu_debit_note_CA", "Debit Note CA", "", "mnu_stkout", 2, 2, false, Kind::Instance, "debit_note_CA"},
    {"mnu_stk_CA", "Stock/Sales Reports", "", "mnu_ca", 1, 1, false, Kind::Submenu, ""},
    {"mnu_cur_stk_CA", "Current Shelf Stock", "", "mnu_stk_CA", 2, 2, false, Kind::Show, "stk_cur_CA"},
    {"mnu_as_stk_CA", "Shelf Stock As On", "", "mnu_stk_CA", 2, 2, false, Kind::Show, "stk_as_on_CA"},
    {"mnu_stk_stmt_CA", "Stock Statement (Man) CA", "", "mnu_stk_CA", 2, 2, false, Kind::Show, "stk_stmt_man_CA"},
    {"mnu_batch_sal_CA", "Batchwise Sales CA", "", "mnu_stk_CA", 2, 2, false, Kind::Show, "sales_batch_CA"},
    {"mnu_ca_areawise", "Areawise", "", "mnu_stk_CA", 2, 2, false, Kind::Show, "sal_areawise_ca"},
    {"mnu_no_sal_ca", "Non Salable Stocks", "", "mnu_stk_CA", 2, 2, false, Kind::ShowBehind, "stk_non_sal_ca"},
    {"mnu_prod_CA", "Prouctwise Input Details", "", "mnu_stk_CA", 2, 2, false, Kind::Show, "prod_input_CA"},
    {"mnu_CA_VAT", "VAT Reports", "", "mnu_ca", 1, 1, false, Kind::Show, "sal_reg_CA"},
    {"mnu_sec_op", "Secured Operations", "", "", 0, 0, false, Kind::Submenu, ""},
    {"mnu_sale_mod", "Sale Invoice Modification", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_del_note_mod", "Delivery Note Modification", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_cr_note_mod", "Credit Note Modification", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_debit_note_mod", "Debit Note Modification", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_pur_mod", "Purchase Bill Modification", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_vouc_mod", "Voucher Modification", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_adv_stk", "Closing Stock Values In Reports", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_op_mod", "Opening Stock Modification", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_CA_sale_mod", "CA Sale Modification", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_CA_pur_mod", "CA Purchase Modification", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_CA_cr_mod", "CA Credit Note Modification", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_lock_dis", "Discount In Stock Out", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_lock_sdis", "Scheme Discount", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_rate", "Rate Changes", "", "mnu_sec_op", 1, 1, false, Kind::Right, ""},
    {"mnu_logoff", "BRASK ONLY", "", "", 0, 0, false, Kind::Submenu, ""},
    {"mnu_enq", "Enquiry Registration", "", "mnu_logoff", 1, 1, false, Kind::Show, "enq"},
    {"mnu_ser", "Service Calls", "", "mnu_logoff", 1, 1, false, Kind::Show, "ser_calls"},
};

}  // namespace

// Hands out the table itself, so the addresses of its rows stay good while the program runs.
// build_menu() relies on this: it keeps a pointer to the row of an item that can be chosen and
// uses it when the item is triggered. The vector must therefore stay constant; adding a row at run
// time could move the rows and leave those pointers dangling.
const std::vector<MenuItemDef>& main_menu_items() { return kItems; }

// Searches from the first row and gives back a pointer into the table, which the caller must not
// free. The comparison is exact, upper and lower case included, so "mnu_stk_CA" is found and
// "mnu_stk_ca" is not. Two rows must not share a name: the second would be out of reach here, and
// the main window keys its menus and actions by the same name.
const MenuItemDef* find_menu_item(std::string_view name) {
  auto it = std::find_if(kItems.begin(), kItems.end(), [&](const MenuItemDef& item) { return item.name == name; });
  // The end iterator must not be dereferenced, so an unknown name becomes nullptr here and the
  // caller has to test for it.
  return it == kItems.end() ? nullptr : &*it;
}

// Picks the rows by their kind and not by their parent, so a row becomes a right by being given
// Kind::Right, wherever it stands. The list starts with "mnu_sale_mod" and ends with "mnu_rate".
// The submenu "mnu_sec_op" that holds them is not in it, as its kind is Submenu.
const std::vector<std::string_view>& rights_item_names() {
  // Built once, on the first call, even when several threads call together; later calls return the
  // same vector. The first call must not come from a static initialiser in another file: the table
  // could still be unfilled then, and an empty list would be kept for good.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    // Walking the table from the front gives the list its menu order without a sort. The names
    // pushed are views of string literals, which live as long as the program, so no text is
    // copied.
    for (const auto& item : kItems)
      if (item.kind == Kind::Right) out.push_back(item.name);
    return out;
  }();
  return names;
}

// The number is the zero-based row, with top menus and submenus counted like other rows: "mfile"
// is 0, "mnu_backup" 1, "mnu_cus_opt" 2 and "mmaster" 3. Inserting, removing or moving a row
// shifts the numbers of the rows behind it. With a row put in just before "mmaster", that item
// would become 4 and a stored 3 would mean the new row. Adding at the very end leaves the existing
// numbers alone.
int control_number(std::string_view name) {
  for (std::size_t i = 0; i < kItems.size(); ++i)
    if (kItems[i].name == name) return static_cast<int>(i);
  // Row numbers start at 0, so -1 cannot be mistaken for a row. A caller must test for it before
  // storing the number or using it as an index.
  return -1;
}

namespace {

// The position of the character an "&" marks in `caption`, or -1.
qsizetype access_mark(const QString& caption) {
  // The loop stops one short of the end, so the look at the next character stays inside the text.
  // An empty caption, or one whose single "&" is its last character, therefore gives -1.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // The answer is the position of the letter behind the "&", not of the "&" itself, because
    // with_access_letters() reads the letter there. For "S&ystem" the "&" is at 1 and the result
    // is 2, the "y". The first mark found wins.
    if (caption[i + 1] != '&') return i + 1;
    // This step and the loop's own together pass over both characters of the pair. Without it the
    // second "&" would be taken for a mark, and in "P && L" it would point at the blank. In "&&&x"
    // the pair is skipped, the third "&" is looked at next and the result is 3.
    ++i;  // "&&": a literal "&"
  }
  return -1;
}

}  // namespace

// Works in two passes: the letters already marked are collected from the whole menu, then the
// captions without a mark take a free letter in menu order. For "Back Up", "Master`s", "Month
// Lock" and "E&xit" the first pass takes X; then come "&Back Up", "&Master`s" and, as M is gone,
// "Month &Lock". A literal "&" must already be doubled in the input. The result has the length and
// order of the input, which build_menu() needs to write the texts back by index.
QStringList with_access_letters(const QStringList& captions) {
  // Letters are kept in upper case because an access key is matched without regard to case:
  // "&Modify" and "Su&m" would compete for the same key.
  QSet<QChar> used;
  // This pass must end before a letter is handed out. A mark further down, such as the one in
  // "E&xit" at the end of its menu, would otherwise be unknown while the items above it choose,
  // and one of them could take the same letter. Two captions that come with the same mark both
  // keep it; the set just holds the letter once.
  for (const QString& c : captions)
    if (const qsizetype at = access_mark(c); at >= 0) used.insert(c[at].toUpper());
  QStringList shown = captions;
  for (QString& caption : shown) {
    // A caption with its own mark is left alone; its letter has been in the set since the first
    // pass. A caption with nothing but a doubled "&&" counts as unmarked and goes on to get a
    // letter.
    if (access_mark(caption) >= 0) continue;
    // The first letters of the words, then the other letters and digits.
    std::vector<qsizetype> candidates;
    // A word starts at a letter or digit that is first in the caption or follows a character that
    // is neither. Blanks, hyphens, brackets and backticks thus end a word, so "Master`s" has two
    // word starts, the M at 0 and the s at 7. An "&" is neither letter nor digit and cannot become
    // a candidate.
    for (qsizetype i = 0; i < caption.size(); ++i)
      if (caption[i].isLetterOrNumber() && (i == 0 || !caption[i - 1].isLetterOrNumber())) candidates.push_back(i);
    // The second run is the fallback, from left to right. "Printer Utilities" comes after items of
    // its menu that took P, U and R, so its word starts and the "r" are passed over and it becomes
    // "Pr&inter Utilities". Word starts are listed twice this way, which changes nothing: a letter
    // refused the first time is refused again.
    for (qsizetype i = 0; i < caption.size(); ++i)
      if (caption[i].isLetterOrNumber()) candidates.push_back(i);
    // If no candidate is free, or the caption has no letter or digit, the loop runs out and the
    // caption stays without a mark.
    for (const qsizetype i : candidates) {
      if (used.contains(caption[i].toUpper())) continue;
      // The letter must be recorded before the insertion below: afterwards position i holds the
      // "&" and the letter has moved to i + 1.
      used.insert(caption[i].toUpper());
      // For "Month Lock" with i at 6 the text becomes "Month &Lock". A letter right behind a
      // literal "&&" works too: "A&&B" with i at 3 becomes "A&&&B", which is read as the pair
      // followed by a mark on the B.
      caption.insert(i, '&');
      // One mark per caption is enough. The remaining candidates are also positions in the text
      // before the insertion, so they would be off by one for the letters behind the mark.
      break;
    }
  }
  // In a menu with more items than free letters some captions come back unmarked; those items can
  // still be reached with the arrow keys or the mouse.
  return shown;
}

}  // namespace pelm::core
