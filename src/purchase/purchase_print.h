// Printing a saved purchase bill. Its lines are the bill's saved stock lots
// (the `inventory` rows stamped with its VNO), read by the layout
// invoices/purchase (portrait) or invoices/purchase_land (landscape); its
// money and header facts are read back from the bill's day-book rows (the
// purchase voucher "PR" and the returns netted on it, "DN") and handed to
// the layout as formulas, so the printed figures are the posted ones. The
// purchase windows print the bill saved last in them (purchase_print_ui.h).
//
//   db::BoundedRead tx(conn);
//   report::ReportJob job = prepare_purchase_print(tx, vno, /*landscape=*/false);
//   ReportPreview::show_report(job.fetch(tx), 114);
#pragma once

#include <filesystem>
#include <map>
#include <pqxx/pqxx>
#include <string>

#include "platform/report/report_job.h"

namespace pelm::purchase {

// Formula name -> value, as the layout receives them.
using PurchaseFormulas = std::map<std::string, report::Value>;

// The supplier of saved bill `vno`: the account its save stamped on the
// bill's lots; 0 when the bill has no saved lot.
int purchase_bill_supplier(pqxx::transaction_base& tx, int vno);

// Reads bill `vno` of `supplier` back from the day book.
//  Purchase rows ("PR"): crp_pur_4 (+ crp_mrp_tot4), crp_vat_4, crp_pur_12
//  (+ crp_mrp_tot12), crp_vat_12, crp_pur_0, crp_pur_is, crp_cst and
//  crp_round (negative when the round-off is debited to the supplier), each
//  only when its row exists; every such row also gives crp_due, crp_lrdate
//  (dates, when stored), crp_lrno and crp_account ('YES', or 'NO' for a
//  bill kept out of the accounts). crp_deduct and crp_add, the deductions
//  and additions against the supplier, are always set (0 without a row).
//  Returns rows ("DN"): crp_prtn_4 (+ crp_mrp_rtn_tot4), crp_vrtn_4,
//  crp_prtn_12, crp_vrtn_12, crp_rtn_0, crp_rtn_is, crp_rtn_cst,
//  crp_rtn_novat, crp_rtn_round and crp_note_no when there are returns;
//  crp_rtn_add and crp_rtn_deduct always.
//  Totals, since a layout cannot add formulas: crp_total (what the purchase
//  rows credit the supplier net: the bill's TOTAL), crp_rtn_total (what the
//  returns rows debit him net) and crp_net (TOTAL less the returns, the
//  supplier's open item).
// Where an account has more than one row, the first written is read.
PurchaseFormulas read_back_purchase(pqxx::transaction_base& tx, int vno, int supplier);

// Opens invoices/purchase or invoices/purchase_land, sets the read-back
// formulas the layout declares and the selection {inventory.vno}=vno. Only
// saved lots are printed: lines another user holds unsaved (a bill being
// entered, or this bill reopened elsewhere) never appear. Throws
// report::ReportError for a bill number that is not a saved bill's (0 before
// any save) and when the layout is missing or does not read.
report::ReportJob prepare_purchase_print(pqxx::transaction_base& tx, int vno, bool landscape,
                                         const std::filesystem::path& reports_dir = report::default_reports_dir());

}  // namespace pelm::purchase
