// The map of what a user's role may do; see access_map.h.
#include "schema/access_map.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "schema/firm_rows.h"
#include "schema/sql_text.h"

namespace pelm::schema {

namespace {

using Items = std::vector<const char*>;

// Joins two lists without repeating an item. Each item of b is compared with a as text, since
// equal literals need not share an address, and new ones go to the end, so a keeps its order: {x,
// y} + {y, z} gives {x, y, z}. The text is compared whole, so mnu_sale and mnu_sale:a_sqty count
// as two items.
Items operator+(Items a, const Items& b) {
  for (const char* i : b)
    if (std::find_if(a.begin(), a.end(), [i](const char* x) { return std::string_view(x) == i; }) == a.end())
      a.push_back(i);
  return a;
}

// The windows that write the books, by what they write. A window's
// modification right is the right of its reopened documents' changes.
const Items kSales = {"mnu_sale", "mnu_cst", "mnu_CA_bill"};
const Items kSaleChanges = {"mnu_sale_mod", "mnu_CA_sale_mod"};
const Items kDeliveries = {"mnu_del"};
const Items kDeliveryChanges = {"mnu_del_note_mod"};
// The conversions may change lines of bills but neither insert nor delete them in table_map(),
// while they have all three rights on the day book through kPostings.
const Items kConversions = {"mnu_dcconvert", "mnu_sin_dc"};
const Items kDebitNotes = {"mnu_dnote", "mnu_debit_note_CA"};
const Items kDebitNoteChanges = {"mnu_debit_note_mod"};
const Items kPurchases = {"mnu_pur", "mnu_purCA", "ocd_imp"};
const Items kPurchaseChanges = {"mnu_pur_mod", "mnu_CA_pur_mod"};
const Items kCreditNotes = {"mnu_cn_note", "mnu_cr_note_ca"};
const Items kCreditNoteChanges = {"mnu_cr_note_mod", "mnu_CA_cr_mod"};
// Part of kLots but not of kPostings, so these windows write inventory and hold no right on daybok
// or outstandings from table_map().
const Items kOpeningStock = {"mnu_openeing", "mnu_opstk_CA"};
// The vouchers: receipt, payment, contra, journal, the account notes, the
// sale voucher, the purchase return, their modification, and the year's
// transfer to the profit and loss account.
const Items kVouchers = {"mmul_rv", "mmul_pv", "mmul_ce", "mmul_jv", "mmul_cn", "mmul_dn",
                         "mnu_sr",  "mnu_dr_vat", "mnu_vouc_mod", "mnu_trapl"};
// The bill-wise openings and the year's carry of the open items.
const Items kOpenItems = {"mnu_bill_op_bal", "mmyrend"};

// The joined lists are made when the program starts, top to bottom within this file, so the lists
// they add must be defined above them. An item put into a small list reaches each table that uses
// a joined one: one more in kSales gives rights on bills, daybok and outstandings.
const Items kSaleLines = kSales + kSaleChanges + kDeliveries + kDeliveryChanges + kDebitNotes + kDebitNoteChanges;
const Items kLots = kPurchases + kPurchaseChanges + kCreditNotes + kCreditNoteChanges + kOpeningStock;
const Items kPostings = kSaleLines + kConversions + kPurchases + kPurchaseChanges + kCreditNotes + kCreditNoteChanges +
                        kVouchers;
// A sale-side window turns a lot's free quantity into sale quantity (and
// Quantity Convertions does nothing else); the stock its lines take is the
// lots' own rule's. The debit notes' FILL takes the non-salable stock; the
// service command's tax change from 4 to 5 % moves the lots' rates and tax.
const Items kLotQuantities = {"mnu_sale:a_sqty,a_fqty,t_sqty,t_fqty", "mnu_cst:a_sqty,a_fqty,t_sqty,t_fqty",
                              "mnu_CA_bill:a_sqty,a_fqty,t_sqty,t_fqty", "mnu_qtyconvert:a_sqty,a_fqty,t_sqty,t_fqty",
                              "mnu_dnote:a_sqty,a_fqty,t_sqty,t_fqty", "mnu_debit_note_CA:a_sqty,a_fqty,t_sqty,t_fqty",
                              "mnu_debit_note_mod:a_sqty,a_fqty,t_sqty,t_fqty", "mnu_four:s_rate1,tax_rate,mrp"};

Writes all_of(const Items& items) { return {items, items, items}; }
// The add item may insert and no more; the modification items change and delete. A user who is to
// do all of it needs both rights.
Writes masters(const char* add, const Items& modify) { return {Items{add}, modify, modify}; }

}  // namespace

// Built on the first call and kept for the program's life, so the references it gives stay good.
// map_json() turns it into the wanted grants. A table left out of it gets none, and what the group
// or a right's role holds on such a table in schema public is taken away by make_map_sql(). A
// table listed here that a file does not have is skipped.
const std::vector<TableAccess>& table_map() {
  using W = Writer;
  // A row reads: table, kind of writer, the items that add, change and delete, the description,
  // the columns nobody reads, the columns no right updates, the lock mark and the further lockers.
  // ledger_acts lets maddnewl insert, moddell update each column but clos_bal and un_clos_bal, and
  // mnu_are_allot update sales_man alone. A column added to that table later is open to moddell
  // until it is listed as unwritten.
  static const std::vector<TableAccess> map = {
      // The documents and the day book: their windows' saves, changes and
      // deletes (an item "m:c1,c2" changes those columns alone).
      {"bills", W::Rights, {kSaleLines, kSaleLines + kConversions + Items{"mnu_ch_dn:checked"}, kSaleLines},
       "the sale documents' windows (invoices, delivery notes, debit notes), their conversions and changes"},
      {"inventory", W::Rights, {kLots, kLots + kLotQuantities + Items{"mnu_ch_rates"}, kLots},
       "the purchases', credit notes' and opening stock's windows; the rate changes"},
      {"daybok", W::Rights, all_of(kPostings), "every document's and voucher's posting"},
      {"outstandings", W::Rights, all_of(kPostings + kOpenItems),
       "the postings' open items, the bill-wise openings, the year's carry"},
      {"payables", W::Rights, {{}, {"mnu_sr", "mmul_rv", "mmul_pv"}, {}}, "the open items' view: the LIST mark",
       {}, {"code", "vno", "sl_no", "bill_no", "bill_dt", "due_dt", "party_act", "v_type", "narration", "unact",
            "ca_sale", "dn_act", "dis_amt", "bill_payable_amt", "paid_amt"}},
      {"reopened_lots", W::Rights, all_of(kCreditNotes + kCreditNoteChanges), "a credit note reopened for change"},
      {"orders", W::Rights, all_of({"mnu_min"}), "Min Max Stock's purchase orders"},
      {"doc_details", W::Rights, all_of({"mnu_doc_sal"}), "the doctor-wise sales report's saved lines"},
      {"enquiry", W::Rights, all_of({"mnu_enq", "mnu_ser"}), "the enquiry registration and the service calls"},
      // The masters: their windows' saves.
      // An account is changed whole in its own window alone; the
      // allotments give it its salesman or delivery boy, the year's carry
      // its openings.
      {"ledger_acts", W::Rights, {{"maddnewl"}, {"moddell", "mnu_are_allot:sales_man", "mnu_del_area:del_boy",
                                                 "mmyrend:opbal,un_opbal"},
                                  {"moddell"}},
       "the accounts' windows, the area allotments, the year's closing balances; the balances are the rules' alone",
       {}, {"clos_bal", "un_clos_bal"}, false, {"mlgm"}},
      {"ledger_grps", W::Rights, masters("mled_grp_new", {"mlgm"}), "the ledger groups' windows"},
      {"medicines", W::Rights, {{"mnu_addmed", "mnu_homeo"}, {"mnu_modmed", "mnu_min", "ocd_imp", "mnu_ch_rates"},
                                {"mnu_modmed"}},
       "the products' windows, Min Max Stock's levels, the supplier's bill file, the rate changes"},
      {"manufactures", W::Rights, {{"mnu_addman"}, {"mnu_modman", "mmgrp"}, {"mnu_modman"}},
       "the manufacturers' windows"},
      {"prod_cat", W::Rights, masters("mnu_catadd", {"mnu_catmod"}), "the product categories' windows"},
      {"tax_category", W::Rights, {{}, {"mnu_tax_mod"}, {}}, "the tax categories' window"},
      {"packing", W::Rights, masters("mnu_add_p", {"mnu_pac_m"}), "the packings' windows"},
      {"rak", W::Rights, masters("mnu_rak_add", {"mnu_rak_mod"}), "the racks' windows"},
      {"city", W::Rights, masters("mnu_city_add", {"mnu_city_mod"}), "the cities' windows"},
      {"area", W::Rights, masters("mnuareaadd", {"mnuareamod"}), "the areas' windows"},
      {"salesman", W::Rights, {{"mnusradd"}, {"mnusrmod", "mnu_are_allot"}, {"mnusrmod"}},
       "the salesmen's windows, Area Allotment"},
      {"deliveryboy", W::Rights, {{"mnu_del_add"}, {"mnu_del_mod", "mnu_del_area"}, {"mnu_del_mod"}},
       "the delivery boys' windows, Delivery Area Allotment"},
      {"doctors", W::Rights, masters("mnu_doc_addnew", {"mnu_doc_mod"}), "the doctors' windows"},
      // A representative's password is written by his window and proved by
      // the server (pelm_rep_has_password); nobody reads it.
      {"reps", W::Rights, {{"repsmm"}, {"repsmm", "mmm"}, {"repsmm", "mmm"}}, "the medical representatives' windows",
       {"pas_wd"}},
      // What governs the others.
      {"datalock", W::Rights, all_of({"mnu_m_lock"}), "Month Lock"},
      {"narrations", W::Rights, all_of({"mmv_def"}), "Voucher Defaults"},
      {"carried_openings", W::Rights, all_of({"mmyrend"}),
       "Move to New Year: GET PREVIOUS PENDING BILLS and CLOSING BALANCES"},
      {"service_runs", W::Rights, all_of({kAdministratorItem}), "the service tools' one-off transfers, the administrator's"},
      {"super", W::ByColumn, {}, "Firm Details, Change Rates And Tax, FOR IMS"},
      {"cust_options", W::ByColumn, {}, "Print / Display Options, Taxation Options, Configurations"},
      {"made_from", W::System, {}, "the year end, into the file it makes"},
      {"printers", W::System, {}, "nobody: kept from older files"},
      {"users", W::Rules, {}, "the users' functions (Users > Add New, Modify; the log-on's mark)", {"password"}},
      {"protect", W::Rules, {}, "the rights' functions (Security Center; a user's own missing rows)"},
      {"counter_series", W::Rules, {}, "the series' functions (a save's number, Reset Invoice Numbers)"},
      {"sequences_row", W::Rules, {}, "the counters' view, by the server's superuser"},
      {"ledger_moves", W::Rules, {}, "the day book's rules, as a save commits"},
      {"pelm_grants", W::Rules, {}, "the books' rule's grants, by its functions alone"},
      {"pelm_callers", W::Rules, {}, "the users row each session signs on as, by its function alone"},
      // Locked (UPDATE on the view; writing through it is the rules'
      // alone) by the year-end transfer, the start numbers' reset and the
      // year's carry.
      {"sequences", W::Rules, {{}, {"mnu_trapl", "mmstart", "mmyrend"}, {}},
       "the counters' view: read, and locked by the year-end transfer, Reset Invoice Numbers and the year's carry",
       {}, {}, true},
      {"all_tables", W::Rules, {}, "the list of the file's tables"},
  };
  return map;
}

// Only the rows marked Everyone reach the database: map_json() drops the Nobody rows, and a
// function that is missing here ends up without a grant just as they do. Triggers still fire with
// their functions closed, because PostgreSQL checks EXECUTE when a trigger is created and not when
// it runs. The grant goes by name without arguments, so every overload of a listed name in schema
// public is opened.
const std::vector<FunctionAccess>& function_map() {
  using C = Caller;
  static const std::vector<FunctionAccess> map = {
      // Called by the program on a user's behalf; each asks its own right.
      {"pelm_take_series_number", C::Everyone, "the right of a window that saves the series' documents"},
      {"pelm_set_start_number", C::Everyone, "Reset Invoice Numbers"},
      {"pelm_log_on_disk", C::Everyone, nullptr},
      {"pelm_take_log_on", C::Everyone, "the caller's own log-on alone"},
      {"pelm_add_user", C::Everyone, "Users > Add New"},
      {"pelm_user_salt", C::Everyone, nullptr},
      {"pelm_change_password", C::Everyone, "Users > Modify; without the old password, user 1 alone"},
      {"pelm_rename_user", C::Everyone, "Users > Modify"},
      {"pelm_drop_user", C::Everyone, "Users > Modify"},
      {"pelm_end_user_sessions", C::Everyone, "Users > Modify, and the password he set"},
      // The checks of a name; the users windows' own check asks the refusal.
      {"pelm_name_refusal", C::Everyone, nullptr},
      {"pelm_name_capital_skeleton", C::Everyone, nullptr},
      {"pelm_name_small_skeleton", C::Everyone, nullptr},
      {"pelm_name_reserved", C::Everyone, nullptr},
      {"pelm_name_well_formed", C::Everyone, nullptr},
      {"pelm_check_user_name", C::Everyone, "the right it is given"},
      {"pelm_name_in_new_set", C::Everyone, nullptr},
      {"pelm_make_rights_rows", C::Everyone, "the user's own rows, or Security Center"},
      {"pelm_set_permission", C::Everyone, "Security Center"},
      {"pelm_remove_permissions", C::Everyone, "Security Center"},
      {"pelm_reset_logged", C::Everyone, "user 1"},
      {"pelm_rep_has_password", C::Everyone, nullptr},
      {"pelm_carry_open_items", C::Everyone, "Move to New Year"},
      {"pelm_holds_right", C::Everyone, nullptr},
      {"pelm_caller_may", C::Everyone, nullptr},
      {"pelm_caller_id", C::Everyone, nullptr},
      {"pelm_user_role", C::Everyone, nullptr},
      {"pelm_file_group", C::Everyone, nullptr},
      // The books' rule's checks, which it runs as the user who writes.
      {"pelm_caller_may_any", C::Everyone, nullptr},
      {"pelm_month_locked", C::Everyone, nullptr},
      {"pelm_number_given", C::Everyone, nullptr},
      {"pelm_refuse", C::Everyone, nullptr},
      {"pelm_refuse_locked", C::Everyone, nullptr},
      {"pelm_grant_rights", C::Everyone, nullptr},
      {"pelm_held_by_other", C::Everyone, nullptr},
      {"pelm_held_by", C::Everyone, nullptr},
      {"pelm_document_locked", C::Everyone, nullptr},
      {"pelm_note_caller", C::Everyone, "the caller's own session alone"},
      {"pelm_grant_in", C::Everyone, nullptr},
      {"pelm_locked_in", C::Everyone, nullptr},
      {"pelm_grant_check", C::Everyone, nullptr},
      {"pelm_number_held", C::Everyone, nullptr},
      // The grant of a document its window's operation writes.
      {"pelm_grant", C::Everyone, "the right of a window that does what is asked with the document"},
      {"pelm_take_document", C::Everyone, "the right of a window that saves the document"},
      {"pelm_give_back", C::Everyone, "the document's holder alone"},
      // The log-on's own write, and the windows' save locks.
      {"pelm_clear_account_five_opening", C::Everyone, nullptr},
      {"pelm_take_lock", C::Everyone, "the right of a window that writes what the lock guards"},
      {"pelm_hold_bills_for_reps", C::Everyone, "the medical representatives' windows"},
      // The users' functions' own.
      {"pelm_group_mark", C::Nobody, nullptr},
      {"pelm_is_file_login", C::Nobody, nullptr},
      {"pelm_make_user_role", C::Nobody, nullptr},
      {"pelm_end_role_sessions", C::Nobody, nullptr},
      // The log-on's own, as the program's superuser.
      {"pelm_password_proved", C::Nobody, nullptr},
      {"pelm_restore_role_passwords", C::Nobody, nullptr},
      {"pelm_take_rights", C::Nobody, nullptr},
      // The rules' own: triggers and what they call.
      {"pelm_bills_rule", C::Nobody, nullptr},
      {"pelm_inventory_rule", C::Nobody, nullptr},
      {"pelm_daybok_rule", C::Nobody, nullptr},
      {"pelm_outstandings_rule", C::Nobody, nullptr},
      {"pelm_firm_rows_rule", C::Nobody, nullptr},
      {"pelm_firm_rows_guard", C::Nobody, nullptr},
      {"sequences_write", C::Nobody, nullptr},
      {"super_keeps_its_row", C::Nobody, nullptr},
      {"open_item_balance", C::Nobody, nullptr},
      {"open_item_settle", C::Nobody, nullptr},
      {"ledger_balance_apply", C::Nobody, nullptr},
      {"ledger_balance_on_account", C::Nobody, nullptr},
      {"ledger_balance_on_insert", C::Nobody, nullptr},
      {"ledger_balance_on_delete", C::Nobody, nullptr},
      {"ledger_balance_on_update", C::Nobody, nullptr},
      {"ledger_moves_apply", C::Nobody, nullptr},
      {"bill_line_fill", C::Nobody, nullptr},
      {"lot_cost_rule", C::Nobody, nullptr},
      {"lot_stock_on_line", C::Nobody, nullptr},
      {"lot_stock_on_lot_change", C::Nobody, nullptr},
      {"lot_stock_on_new_lot", C::Nobody, nullptr},
  };
  return map;
}

// A sequence follows its tables: each item that may add rows to one of them gets USAGE and SELECT
// on it. doc_details_code_seq names doc_details, whose adder is mnu_doc_sal, so that role can draw
// its numbers. A table whose key default calls nextval needs its sequence here, or its inserts
// fail even where INSERT is granted.
const std::vector<SequenceAccess>& sequence_map() {
  static const std::vector<SequenceAccess> map = {
      // An opening bill and the year's carry (open items of their own)
      // number themselves from it too.
      {"vno_seq", "the documents', vouchers' and open items' VNO", {"daybok", "bills", "inventory", "outstandings"}},
      {"bills_code_seq", "the sale documents' lines", {"bills"}},
      {"inv_code_seq", "the lots and the purchase documents' lines", {"inventory"}},
      {"daybok_code_seq", "the day book's rows", {"daybok"}},
      {"outstandings_code_seq", "the open items", {"outstandings"}},
      {"doc_details_code_seq", "the doctor-wise report's lines", {"doc_details"}},
      {"orders_code_seq", "the purchase orders' lines", {"orders"}},
      {"enquiry_code_seq", "the enquiries", {"enquiry"}},
      {"area_code_seq", "the areas", {"area"}},
      {"city_code_seq", "the cities", {"city"}},
  };
  return map;
}

// Says which items may take which step with a document. A row reads: kind, trade, step, items,
// month lock. The trade is 0 on the own rows, 1 on the agent ones and -1 on rows that do not part
// the two. Several rows can speak of one step: saving a sale is named for 0, for 1 and, for the
// conversions, for -1.
const std::vector<DocumentGrant>& grant_map() {
  // The sale bills of the own trade: the VAT and central-sales-tax
  // invoices; a bill is reopened by any user of its
  // window and changed by him, its saved lines deleted with the
  // modification right alone.
  const Items own_sales = {"mnu_sale", "mnu_cst", "mnu_sale_mod"};
  const Items agent_sales = {"mnu_CA_bill", "mnu_CA_sale_mod"};
  // Used for the delete row too, so whoever may save a delivery note may delete it; sale bills and
  // debit notes ask the modification item for that.
  const Items notes = kDeliveries + kDeliveryChanges;
  const Items debit_notes = kDebitNotes + kDebitNoteChanges;
  const Items own_purchases = {"mnu_pur", "ocd_imp", "mnu_pur_mod"};
  const Items agent_purchases = {"mnu_purCA", "mnu_CA_pur_mod"};
  const Items own_credit_notes = {"mnu_cn_note", "mnu_cr_note_mod"};
  const Items agent_credit_notes = {"mnu_cr_note_ca", "mnu_CA_cr_mod"};
  // The opening stock's lots are changed in its own window, which asks
  // the sale modification right too; it tests no month lock.
  const Items opening = kOpeningStock + Items{"mnu_sale_mod"};
  using M = MonthLock;
  // A step without a row has no items: delivery alone has convert, and the vouchers have save and
  // delete but no hold. An item that stands only here still gets its role, since items_of_map()
  // reads this list too.
  static const std::vector<DocumentGrant> map = {
      {"sale", 0, "hold", own_sales},
      {"sale", 0, "save", own_sales, M::SavedDocuments},
      {"sale", 0, "delete", {"mnu_sale_mod"}, M::SavedDocuments},
      {"sale", 1, "hold", agent_sales},
      {"sale", 1, "save", agent_sales, M::SavedDocuments},
      {"sale", 1, "delete", {"mnu_CA_sale_mod"}, M::SavedDocuments},
      // The invoice a conversion makes of delivery notes, in an open month;
      // the notes themselves are taken whatever their month.
      {"sale", -1, "save", kConversions, M::SavedDocuments},
      {"delivery", -1, "hold", notes},
      {"delivery", -1, "save", notes, M::SavedDocuments},
      {"delivery", -1, "delete", notes, M::SavedDocuments},
      {"delivery", -1, "convert", kConversions, M::None},
      {"debit_note", -1, "hold", debit_notes},
      {"debit_note", -1, "save", debit_notes, M::SavedDocuments},
      {"debit_note", -1, "delete", kDebitNoteChanges, M::SavedDocuments},
      // The own purchase window tests the month lock only when a saved
      // bill is opened: a bill of a locked month opens with its lines and
      // heads fixed, and its DELETE and SAVE still write it.
      {"purchase", 0, "hold", own_purchases},
      {"purchase", 0, "save", own_purchases, M::None},
      {"purchase", 0, "delete", {"mnu_pur_mod"}, M::None},
      // The agent purchase window tests no month lock.
      {"purchase", 1, "hold", agent_purchases},
      {"purchase", 1, "save", agent_purchases, M::None},
      {"purchase", 1, "delete", {"mnu_CA_pur_mod"}, M::None},
      {"credit_note", 0, "hold", own_credit_notes},
      {"credit_note", 0, "save", own_credit_notes, M::SavedDocuments},
      {"credit_note", 0, "delete", {"mnu_cr_note_mod"}, M::SavedDocuments},
      {"credit_note", 1, "hold", agent_credit_notes},
      {"credit_note", 1, "save", agent_credit_notes, M::SavedDocuments},
      {"credit_note", 1, "delete", {"mnu_CA_cr_mod"}, M::SavedDocuments},
      {"opening", -1, "hold", opening, M::None},
      {"opening", -1, "save", opening, M::None},
      {"opening", -1, "delete", opening, M::None},
      // The vouchers, by type: each window its own, and their modification.
      {"voucher:RV", -1, "save", {"mmul_rv", "mnu_vouc_mod"}},
      {"voucher:PV", -1, "save", {"mmul_pv", "mnu_vouc_mod"}},
      {"voucher:CE", -1, "save", {"mmul_ce", "mnu_vouc_mod"}},
      {"voucher:JV", -1, "save", {"mmul_jv", "mnu_vouc_mod"}},
      {"voucher:CN", -1, "save", {"mmul_cn", "mnu_vouc_mod"}},
      // The purchase return posts a debit note of its own (VAT marked).
      {"voucher:DN", -1, "save", {"mmul_dn", "mnu_dr_vat", "mnu_vouc_mod"}},
      {"voucher:SR", -1, "save", {"mnu_sr", "mnu_vouc_mod"}},
      {"voucher:RV", -1, "delete", {"mnu_vouc_mod"}},
      {"voucher:PV", -1, "delete", {"mnu_vouc_mod"}},
      {"voucher:CE", -1, "delete", {"mnu_vouc_mod"}},
      {"voucher:JV", -1, "delete", {"mnu_vouc_mod"}},
      {"voucher:CN", -1, "delete", {"mnu_vouc_mod"}},
      {"voucher:DN", -1, "delete", {"mnu_vouc_mod"}},
      {"voucher:SR", -1, "delete", {"mnu_vouc_mod"}},
      // The year's transfer to the profit and loss account: made and made
      // again whatever the months' locks.
      {"transfer", -1, "save", {"mnu_trapl"}, M::None},
      {"transfer", -1, "delete", {"mnu_trapl"}, M::None},
      {"bill_openings", -1, "save", kOpenItems, M::None},
      {"bill_openings", -1, "delete", kOpenItems, M::None},
      {"year_carry", -1, "save", {"mmyrend"}, M::None},
      {"service", -1, "save", {kAdministratorItem}, M::None},
      {"service", -1, "delete", {kAdministratorItem}, M::None},
  };
  return map;
}

// Names, for each number counter, the items whose windows may take a number from it. An item may
// stand under several counters, as mnu_debit_note_CA does under debit_note_no and inv_no_debit_ca.
const std::vector<SeriesTakers>& series_takers() {
  // The sale bills: the invoice windows, the sale voucher, the conversions
  // of delivery notes, and a bill's modification.
  static const std::vector<const char*> kSaleBills = {"mnu_sale", "mnu_cst", "mnu_sr", "mnu_dcconvert", "mnu_sin_dc",
                                                      "mnu_sale_mod"};
  static const std::vector<SeriesTakers> takers = {
      {"cash_bill_no", kSaleBills},
      {"credit_bill_no", kSaleBills},
      {"inv_no_cash_ca", {"mnu_CA_bill", "mnu_CA_sale_mod"}},
      {"inv_no_credit_ca", {"mnu_CA_bill", "mnu_CA_sale_mod"}},
      {"del_note_no", {"mnu_del", "mnu_del_note_mod"}},
      {"credit_note_no", {"mnu_cn_note", "mnu_cr_note_mod"}},
      {"cr_note_no_ca", {"mnu_cr_note_ca", "mnu_CA_cr_mod"}},
      {"debit_note_no", {"mnu_dnote", "mnu_debit_note_CA", "mnu_debit_note_mod"}},
      {"inv_no_debit_ca", {"mnu_debit_note_CA"}},
  };
  return takers;
}

// The SQL below spells the same prefix out in kWantedSql, kHeldSql, make_map_sql() and
// make_differs_sql(), so a change has to be made in all of them. The item must be bare, without a
// column list. PostgreSQL by default keeps 63 bytes of a name and the prefix takes 11, which
// leaves 52 for the item; a longer one would be cut and then not be found by its full name.
std::string right_role(const std::string& item) { return "pelm_right:" + item; }

// Gives the items that may write a table, and its further lockers, each once. For ledger_acts the
// lists give maddnewl, moddell, mnu_are_allot, mnu_del_area and mmyrend, the repeated moddell is
// dropped, and the locker mlgm comes last: six items. An unknown table gives an empty list, and so
// do super and cust_options, whose writers are not in table_map().
std::vector<std::string> master_lockers(const std::string& table) {
  std::vector<std::string> out;
  auto add = [&out](std::string item) {
    // mnu_del_area:del_boy becomes mnu_del_area. Without a colon find() gives npos and substr()
    // keeps the whole item.
    item = item.substr(0, item.find(':'));
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
  };
  for (const TableAccess& t : table_map()) {
    if (table != t.name) continue;
    for (const auto* list : {&t.rights.adds, &t.rights.changes, &t.rights.deletes, &t.lockers})
      for (const char* item : *list) add(item);
  }
  return out;
}

// Collects the items that need a role, each once: make_map_sql() creates the roles from it, and a
// grant to a role that does not exist would fail and undo the whole run. A new list that feeds a
// grant has to be read here as well. The lockers are not read, so a locker has to stand in one of
// the other lists too, as mlgm does among the changers of ledger_grps.
std::vector<std::string> items_of_map() {
  std::vector<std::string> items;
  auto add = [&items](std::string item) {
    // A role stands for a whole item: mnu_sale and mnu_sale:a_sqty,a_fqty,t_sqty,t_fqty both end
    // as mnu_sale, and the columns matter only to the UPDATE grant.
    item = item.substr(0, item.find(':'));
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
  };
  for (const TableAccess& t : table_map())
    for (const auto* list : {&t.rights.adds, &t.rights.changes, &t.rights.deletes})
      for (const char* item : *list) add(item);
  for (const SeriesTakers& t : series_takers())
    for (const char* item : t.rights) add(item);
  for (const DocumentGrant& g : grant_map())
    for (const char* item : g.items) add(item);
  // These two tables are the ByColumn ones, whose lists in table_map() are empty. A third one
  // would have to be named here too, since map_json() gives its writers grants.
  for (const char* table : {"super", "cust_options"})
    for (const char* item : firm_row_writers(table)) add(item);
  // Keeps the administrator's role in the list whatever the maps name, as make_map_sql() grants
  // the other roles to it. service_runs has already brought it in, and add() leaves it at one.
  add(kAdministratorItem);
  return items;
}

namespace {

// The switch has no default, so a compiler that checks enum switches can point at a new writer
// left out. The word does not decide the grants, which come from the lists: sequences is marked
// rules and still gets UPDATE for its three items, a right that lets them lock it in PostgreSQL.
const char* writer_name(Writer w) {
  switch (w) {
    case Writer::Rights: return "rights";
    case Writer::ByColumn: return "by_column";
    case Writer::Rules: return "rules";
    case Writer::System: return "system";
  }
  return "system";
}

// An empty list becomes an empty array and not a null. kWantedSql counts on it:
// jsonb_array_length() of a null is null, the test for 0 would not hold, and the table would lose
// its SELECT for the group.
QJsonArray names(const std::vector<const char*>& list) {
  QJsonArray out;
  for (const char* n : list) out.append(QString::fromUtf8(n));
  return out;
}

// The map as JSON, for the statements below: the names come from the code
// alone. "items": every right's menu item; per table, "adds", "changes"
// and "deletes" name the items of its writers.
std::string map_json() {
  QJsonArray tables;
  for (const TableAccess& t : table_map()) {
    Writes w = t.rights;
    if (t.writer == Writer::ByColumn) {
      // Its writers change their columns; those who may make the row where
      // the file has none (the row's own rule says who) may insert it.
      w.changes = firm_row_writers(t.name);
      // The administrator's item is left out of the adders but stays among the changers. Its role
      // is made a member of the other rights' roles in make_map_sql(), so it has the INSERT given
      // to any of them.
      for (const char* item : w.changes)
        if (std::string_view(item) != kAdministratorItem) w.adds.push_back(item);
    }
    // The keys must match the column names that kWantedSql gives to jsonb_to_recordset(): a key
    // spelled otherwise reads as null there, with no error, and its grants vanish. The description
    // and the lockers stay out, as no grant is made from them.
    tables.append(QJsonObject{{"t", t.name},
                              {"w", writer_name(t.writer)},
                              {"adds", names(w.adds)},
                              {"changes", names(w.changes)},
                              {"deletes", names(w.deletes)},
                              {"unread", names(t.unread)},
                              {"unwritten", names(t.unwritten)},
                              {"locked", t.locked_through}});
  }
  QJsonArray functions;
  // Only the open functions are named. make_map_sql() closes the others in schema public, except
  // that a function of an extension keeps what PUBLIC may do.
  for (const FunctionAccess& f : function_map())
    if (f.caller == Caller::Everyone) functions.append(f.name);
  QJsonArray sequences;
  // Each table named here has to stand in table_map() too: the adders are found by joining on its
  // name, and a name without a match adds nothing.
  for (const SequenceAccess& s : sequence_map()) sequences.append(QJsonObject{{"s", s.name}, {"tables", names(s.tables)}});
  QJsonArray items;
  for (const std::string& i : items_of_map()) items.append(QString::fromStdString(i));
  const QJsonObject map{{"tables", tables}, {"functions", functions}, {"sequences", sequences}, {"items", items}};
  return QJsonDocument(map).toJson(QJsonDocument::Compact).toStdString();
}

// What each role should hold on the file's tables, views and sequences,
// one row a grant: (role, rel, priv, col; col null for the whole
// relation). @M@ is the map (jsonb), @G@ the file's group (text).
constexpr const char* kWantedSql = R"sql(
  with t as (select x.*, to_regclass('public.' || quote_ident(x.t)) as rel
               from jsonb_to_recordset(@M@ -> 'tables')
                    as x(t text, w text, adds jsonb, changes jsonb, deletes jsonb, unread jsonb, unwritten jsonb,
                         locked boolean)),
  t1 as (select * from t where rel is not null),
  cols as (select t1.t, a.attname::text as col from t1 join pg_attribute a on a.attrelid = t1.rel
             where a.attnum > 0 and not a.attisdropped)
  -- Every user reads the file (but the columns nobody reads).
  select @G@ as role, t1.rel, 'SELECT' as priv, null::text as col from t1 where jsonb_array_length(t1.unread) = 0
  union all
  select @G@, t1.rel, 'SELECT', c.col from t1 join cols c using (t)
   where jsonb_array_length(t1.unread) > 0 and not t1.unread ? c.col
  union all
  -- Each writer's right: its adds, changes (by column where some are no
  -- user's, or where the map names its columns) and deletes.
  select 'pelm_right:' || i, t1.rel, 'INSERT', null from t1 cross join jsonb_array_elements_text(t1.adds) i
  union all
  select 'pelm_right:' || i, t1.rel, 'DELETE', null from t1 cross join jsonb_array_elements_text(t1.deletes) i
  union all
  select 'pelm_right:' || i, t1.rel, 'UPDATE', null from t1 cross join jsonb_array_elements_text(t1.changes) i
   where jsonb_array_length(t1.unwritten) = 0 and strpos(i, ':') = 0
  union all
  select 'pelm_right:' || i, t1.rel, 'UPDATE', c.col from t1 cross join jsonb_array_elements_text(t1.changes) i
    join cols c using (t) where jsonb_array_length(t1.unwritten) > 0 and strpos(i, ':') = 0 and not t1.unwritten ? c.col
  union all
  select 'pelm_right:' || split_part(i, ':', 1), t1.rel, 'UPDATE', c.col
    from t1 cross join jsonb_array_elements_text(t1.changes) i
    join cols c on c.t = t1.t and c.col = any (string_to_array(split_part(i, ':', 2), ','))
   where strpos(i, ':') > 0
  union
  -- A sequence's numbers: the adders of its tables.
  select 'pelm_right:' || i, to_regclass('public.' || quote_ident(s.s)), p.priv, null
    from jsonb_to_recordset(@M@ -> 'sequences') as s(s text, tables jsonb)
    cross join jsonb_array_elements_text(s.tables) st
    join t1 on t1.t = st
    cross join jsonb_array_elements_text(t1.adds) i
    cross join (values ('USAGE'), ('SELECT')) p(priv)
   where to_regclass('public.' || quote_ident(s.s)) is not null
)sql";

// What the group and the rights' roles hold on the file, in the same rows.
constexpr const char* kHeldSql = R"sql(
  select ro.rolname::text as role, c.oid::regclass as rel, x.privilege_type::text as priv, null::text as col
    from pg_class c cross join lateral aclexplode(c.relacl) x join pg_roles ro on ro.oid = x.grantee
   where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'v', 'p', 'm', 'f', 'S')
     and (ro.rolname = @G@ or ro.rolname like 'pelm\_right:%')
  union all
  select ro.rolname::text, c.oid::regclass, x.privilege_type::text, a.attname::text
    from pg_class c join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
    cross join lateral aclexplode(a.attacl) x join pg_roles ro on ro.oid = x.grantee
   where c.relnamespace = 'public'::regnamespace
     and (ro.rolname = @G@ or ro.rolname like 'pelm\_right:%')
)sql";

// Both arguments are SQL expressions and not values: make_map_sql() passes its variables m and
// grp, make_differs_sql() the map's literal and a function call. The group goes in second, so its
// marker must not occur in the map's text. As an example, mnu_ch_dn:checked on bills gives
// pelm_right:mnu_ch_dn an UPDATE of checked alone, while a plain item on a table without unwritten
// columns gives one UPDATE of the whole. A column name that the table lacks gives no row and no
// error.
std::string wanted_sql(const std::string& map, const std::string& group) {
  return replace_marker(replace_marker(kWantedSql, "@M@", map), "@G@", group);
}
// Reads the rights from the catalogue's access lists. The rows have the same columns in the same
// order as the wanted ones, which except needs to compare them. A relation whose list is null, as
// one that never had a grant, gives no rows.
std::string held_sql(const std::string& group) { return replace_marker(kHeldSql, "@G@", group); }

// The map's grants differing from those held: (role, rel) pairs.
std::string differing_sql(const std::string& map, const std::string& group) {
  // The two halves find what is lacking and what is too much. The parentheses matter, as union and
  // except are of equal rank and would otherwise run left to right. except treats two nulls as
  // equal, so a grant on the whole relation, whose col is null, matches itself, which a join by =
  // would miss.
  return "select distinct d.role, d.rel from (((" + wanted_sql(map, group) + ") except (" + held_sql(group) +
         ")) union ((" + held_sql(group) + ") except (" + wanted_sql(map, group) + "))) d";
}

// Dollar quotes let the quotes in the JSON stand as they are. The tag differs from $access$, so
// the literal can sit inside the do block of make_map_sql(); neither $map$ nor $access$ may occur
// in a name of the map.
std::string map_literal() { return "$map$" + map_json() + "$map$::jsonb"; }

// Builds one do block, a single statement, so an exception undoes all it did. The order matters:
// the roles come before the memberships and the grants that need them. Without pelm_file_group()
// the block does nothing. Where the group's role is missing it still makes the rights' roles and
// closes the functions to PUBLIC, then stops before the grants. It can be run again: roles that
// pass the check are kept, and relations that hold what is wanted are left alone.
std::string make_map_sql() {
  // PostgreSQL lets PUBLIC execute a new function by default, hence the revoke over the schema.
  // Relations are handled one pair of role and relation at a time: if pelm_right:mnu_sale lacks
  // just DELETE on bills, all it holds there is revoked and INSERT, UPDATE and DELETE are granted
  // anew. Both grant lists are copied to temporary tables first, so the loop does not read its own
  // changes. use_column settles names such as rel that are both a variable and a column.
  std::string sql = R"sql(
do $access$
#variable_conflict use_column
declare
  m jsonb := @MAP@;
  grp text;
  t record;
  r record;
  rel regclass;
  note text;
begin
  if to_regprocedure('public.pelm_file_group()') is null then
    return;
  end if;
  grp := public.pelm_file_group();
  -- The catalogue's small queries below cost the JIT compiler seconds and
  -- run in milliseconds without it.
  perform set_config('jit', 'off', true);

  -- An older file's rule of the tables written by their holders: the
  -- rights' roles hold them now.
  for t in select x.t from jsonb_to_recordset(m -> 'tables') as x(t text) loop
    rel := to_regclass('public.' || quote_ident(t.t));
    continue when rel is null or (select relkind from pg_class where oid = rel) <> 'r';
    execute format('drop trigger if exists %I on %s', t.t || '_holders', rel);
  end loop;
  drop function if exists public.pelm_holders_rule();

  -- The rights' roles, one a menu item, shared by the data files of the
  -- server: plain NOLOGIN roles, marked as the program's. A role of such a
  -- name made otherwise is refused, and nothing is changed.
  for r in select i, 'pelm_right:' || i as role from jsonb_array_elements_text(m -> 'items') i loop
    note := 'Pelm right ' || r.i;
    if not exists (select 1 from pg_roles where rolname = r.role) then
      -- Made at once by another file's rights run, the role is there.
      begin
        execute format('create role %I nologin', r.role);
        execute format('comment on role %I is %L', r.role, note);
      exception when duplicate_object or unique_violation then
        null;
      end;
    elsif not exists (select 1 from pg_roles ro where ro.rolname = r.role and not ro.rolcanlogin
                        and not (ro.rolsuper or ro.rolcreaterole or ro.rolcreatedb or ro.rolreplication
                                 or ro.rolbypassrls)
                        and shobj_description(ro.oid, 'pg_authid') = note) then
      raise exception 'the role % exists on the server but is not the program''s role of the right %', r.role, r.i
        using errcode = '42710', hint = 'Nothing was changed. Drop or rename that role.';
    end if;
  end loop;
  -- The administrator's role holds every right's: user 1 is its member.
  for r in select 'pelm_right:' || i as role from jsonb_array_elements_text(m -> 'items') i
            where i <> '@ADMIN@' and not exists (
              select 1 from pg_auth_members am where am.roleid = (select oid from pg_roles where rolname = 'pelm_right:' || i)
                 and am.member = (select oid from pg_roles where rolname = 'pelm_right:@ADMIN@')) loop
    execute format('grant %I to %I', r.role, 'pelm_right:@ADMIN@');
  end loop;

  -- Functions: closed to everyone but the map's.
  for r in select p.oid::regprocedure as f from pg_proc p where p.pronamespace = 'public'::regnamespace
             and not exists (select 1 from pg_depend d where d.objid = p.oid and d.classid = 'pg_proc'::regclass
                             and d.deptype = 'e') loop
    execute format('revoke execute on function %s from public', r.f);
  end loop;

  if grp is null or not exists (select 1 from pg_roles where rolname = grp) then
    return;
  end if;
  execute format('revoke all on all functions in schema public from %I', grp);
  for r in select p.oid::regprocedure as f from pg_proc p
           where p.pronamespace = 'public'::regnamespace and p.proname in (
             select n from jsonb_array_elements_text(m -> 'functions') n) loop
    execute format('grant execute on function %s to %I', r.f, grp);
  end loop;

  -- Tables, views and sequences: what the group and each right's role
  -- hold is made what the map wants. Only where they differ is anything
  -- taken away and given again (a copy of a file holds its rights already).
  drop table if exists pg_temp.pelm_wanted_grants;
  drop table if exists pg_temp.pelm_held_grants;
  create temp table pelm_wanted_grants as @WANTED@;
  create temp table pelm_held_grants as @HELD@;
  for r in select d.role, d.rel, (select relkind from pg_class where oid = d.rel) as kind
             from ((select * from pg_temp.pelm_wanted_grants except select * from pg_temp.pelm_held_grants)
                   union (select * from pg_temp.pelm_held_grants except select * from pg_temp.pelm_wanted_grants)) d
            group by d.role, d.rel loop
    if r.kind = 'S' then
      execute format('revoke all on sequence %s from %I', r.rel, r.role);
    else
      execute format('revoke all on %s from %I', r.rel, r.role);
      for t in select distinct h.col from pg_temp.pelm_held_grants h
               where h.role = r.role and h.rel = r.rel and h.col is not null loop
        execute format('revoke all (%I) on %s from %I', t.col, r.rel, r.role);
      end loop;
    end if;
    for t in select w.priv, string_agg(quote_ident(w.col), ', ') filter (where w.col is not null) as cols,
                    bool_or(w.col is null) as whole
               from pg_temp.pelm_wanted_grants w where w.role = r.role and w.rel = r.rel group by w.priv loop
      if t.whole then
        execute format('grant %s on %s %s to %I', t.priv, case when r.kind = 'S' then 'sequence' else '' end,
                       r.rel, r.role);
      else
        execute format('grant %s (%s) on %s to %I', t.priv, t.cols, r.rel, r.role);
      end if;
    end loop;
  end loop;
  drop table pg_temp.pelm_wanted_grants;
  drop table pg_temp.pelm_held_grants;
end $access$;
)sql";
  // Here the expressions are variables of the block, so the map's text stands in it once. No query
  // that uses m or grp may have a column of that name, as the column would win.
  sql = replace_marker(sql, "@WANTED@", wanted_sql("m", "grp"));
  sql = replace_marker(sql, "@HELD@", held_sql("grp"));
  sql = replace_marker(sql, "@ADMIN@", kAdministratorItem);
  // The map goes in last so that the replacements before it do not search its text.
  return replace_marker(sql, "@MAP@", map_literal());
}

// Read with the JIT compiler off (see make_map_sql()): file_rights_needed.
std::string make_differs_sql() {
  const std::string m = map_literal();
  const std::string g = "public.pelm_file_group()";
  // Gives one boolean, true when the group's role is missing, an item has no role,
  // pelm_holders_rule() is still there, the group can execute a function that the map does not
  // open, or a grant on a relation differs. has_function_privilege() counts what PUBLIC holds, so
  // a function created since the last run with PostgreSQL's default rights is noticed. The
  // relations are compared by the same wanted and held queries as in make_map_sql(), so the two
  // agree on them.
  return "select not exists (select 1 from pg_roles where rolname = " + g + ") "
         "or exists (select 1 from jsonb_array_elements_text(" + m + " -> 'items') i "
         "where not exists (select 1 from pg_roles where rolname = 'pelm_right:' || i)) "
         "or exists (select 1 from pg_proc p where p.pronamespace = 'public'::regnamespace "
         "and p.proname = 'pelm_holders_rule') "
         "or exists (select 1 from pg_proc p where p.pronamespace = 'public'::regnamespace "
         "and has_function_privilege(" + g + ", p.oid, 'execute') "
         "and p.proname not in (select n from jsonb_array_elements_text(" + m + " -> 'functions') n)) "
         "or exists (" + differing_sql(m, g) + ")";
}

}  // namespace

// Made on the first call and kept, which holds because the text depends on the program's maps and
// not on the file or the user; the file's own state is looked up when the statement runs.
const std::string& access_map_sql() {
  static const std::string sql = make_map_sql();
  return sql;
}

// Kept like the statement above. Both are made from the same map_json(), so a table grant added to
// the map shows here as a difference until access_map_sql() has been run on the file.
const std::string& access_map_differs_sql() {
  static const std::string sql = make_differs_sql();
  return sql;
}

}  // namespace pelm::schema
