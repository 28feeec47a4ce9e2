// Reprinting a saved sale bill from its voucher number. The bill's lines
// come from the invoice layout's own reading of `bills`; its money totals
// are read back from the bill's day-book rows (the sale voucher, v_type
// "SR") and handed to the layout as formulas, so the printed totals are
// always the ones that were posted. The invoice windows use the same
// read-back for their own print buttons.
//
//   db::BoundedRead tx(conn);
//   SaleBillPrint bill = prepare_sale_bill_print(tx, vno, kBillCredit, party, bill_date.addDays(1), cust_opt());
//   ReportData data = bill.job.fetch(tx);
//   ReportPreview::show_report(std::move(data), 114);   // or print_report / write_pdf
#pragma once

#include <QDate>
#include <QString>
#include <filesystem>
#include <map>
#include <pqxx/pqxx>
#include <string>

#include "core/settings/cust_options.h"
#include "platform/report/report_job.h"
#include "stock_out/sale_kind.h"

namespace pelm::core {

inline constexpr int kBillCash = 2;    // bill_line_kind of a cash bill
inline constexpr int kBillCredit = 3;  // of a credit bill

// Formula name -> value, as the layout receives them.
using FormulaValues = std::map<std::string, report::Value>;

// Reads the sale voucher `vno` back from the day book:
//   crp_sal_4, crp_mrp_tot4, crp_dis_4, crp_vat_4, crp_sal_12, crp_mrp_tot12,
//   crp_dis_12, crp_vat_12, crp_pur_0, crp_dis_0, crp_round (numbers) for
//   the accounts that have a row; crp_due (a date, when the row holds one),
//   nar (text), crp_account (the row's unact) from the voucher's rows;
//   crp_lrno and crp_lrdate (when set) from the bill's first line, where
//   SAVE stamps the lorry receipt (the day book carries no L.R. of its own;
//   a voucher without lines keeps the day book's); crp_debit / crp_drname for the first addition (an
//   account above 100 credited against the party, or against cash for a
//   cash bill), crp_credit / crp_crname for the first deduction;
//   crp_crtot (minus the credit notes adjusted against the bill before
//   `next_day`, 0 without any) and crp_cr_nos ('CN:12,CN:15', only when
//   there are some). crp_net, the bill's net amount, is the sum of the
//   above amounts (sales less discounts, plus VAT, rounding, additions and
//   deductions), since a layout cannot add formulas.
// Names of accounts are in upper case. Formulas of accounts without a row
// are not in the result: the layout keeps its own values for them. The
// accounts are those of the kind of invoice that posted the voucher
// (`accounts`; the VAT invoice's without): a central-sales-tax bill's
// inter-state sales, discount and CST come back as crp_sal_12, crp_dis_12
// and crp_vat_12, an agent bill's from the agent trade's accounts.
FormulaValues read_back_sale_voucher(pqxx::transaction_base& tx, int vno, int kind, int party,
                                     const QDate& next_day);
FormulaValues read_back_sale_voucher(pqxx::transaction_base& tx, int vno, int kind, int party,
                                     const QDate& next_day, const sale::SaleAccounts& accounts);

// A sale bill ready to print: the job, and where it goes.
struct SaleBillPrint {
  report::ReportJob job;
  QString printer;  // the cash-invoice printer for a cash bill, else the credit-invoice printer
};

// The invoice papers of the options; another paper name leaves a layout's own.
bool is_invoice_paper(const QString& paper);

// A job on an invoice layout `def` (invoice1..4, retail) with the read-back
// formulas the layout declares and the selection {bills.vno}=vno.
report::ReportJob sale_bill_job(pqxx::transaction_base& tx, report::ReportDefinition def, int vno, int kind,
                                int party, const QDate& next_day);
report::ReportJob sale_bill_job(pqxx::transaction_base& tx, report::ReportDefinition def, int vno, int kind,
                                int party, const QDate& next_day, const sale::SaleAccounts& accounts);

// Opens invoices/invoice<options.bill_format> (the laser "_s" layout when
// `laser`), puts the paper of the bill's kind (cash_paper or cr_paper) on
// it when it is one of the invoice papers, and makes sale_bill_job of it.
// Throws report::ReportError when the layout is missing or does not read.
SaleBillPrint prepare_sale_bill_print(pqxx::transaction_base& tx, int vno, int kind, int party,
                                      const QDate& next_day, const CustOptions& options, bool laser = false,
                                      const std::filesystem::path& reports_dir = report::default_reports_dir());

}  // namespace pelm::core
