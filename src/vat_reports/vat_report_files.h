// What the VAT reports print with: the register layouts by format, the paper
// by output, the column titles of the VAT regime, the annexure's layouts and
// selection, and the check for purchases whose accounts are pending.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <string>
#include <utility>
#include <vector>

#include "report_window/report_run.h"
#include "vat_reports/vat_summary.h"

namespace pelm::vat_reports {

// The window's "Report &Format" options, in order.
enum class RegisterFormat { Billwise, MonthSummary, Partywise, PartySummary };

// "reg_dat_det", "reg_dat_sum", "reg_par_det", "reg_par_sum", with "VAT_" in
// front in the VAT format; the laser layout adds "_S" to the file's name.
std::string register_layout(RegisterFormat format, bool vat_format);

// The paper of a register or summary: 8.5 x 13.5 in on the laser choice,
// otherwise the wide 14 x 12 in sheet in the VAT format and 8.5 x 12 in.
const char* register_paper(bool laser, bool vat_format);

// The column-title formulas of a regime, in the order sal_4, vat_4, sal_12,
// vat_12. Each value holds the four titles of main_grp 1 to 4 separated by
// "|" (the layouts pick the title of each row's register); regime 0 sets
// none and the layouts' own titles stand.
std::vector<std::pair<std::string, std::string>> column_title_formulas(int vat_regime);

// The annexure of the 4 and 5 % break-up: "vat45" (detail), "vat45_sum" or
// "vat45_sum_mon" by the answers to "PRINT SUMMARY?" and "PRINT MONTHWISE?".
std::string annexure_layout(bool summary, bool monthwise);
// hd: "'Break up of 4 & 5 VAT Class from <from> to <to>'" as typed (dd/MM/yy).
std::string annexure_heading(const QString& from_text, const QString& to_text);
// The invoice lines of the accounts book in the period.
std::string annexure_selection(const QDate& from, const QDate& to);

// hd1 of the summary: "VAT SUMMARY FROM <from> TO <to>".
std::string summary_heading(const QString& from_text, const QString& to_text);

// A register report's formulas after any already set: the column titles of
// the regime, then d1 and d2, the period as typed.
void add_register_formulas(report_window::ReportRequest& request, int vat_regime, const QString& from_text,
                           const QString& to_text);
// The summary report's formulas: hd1, every figure, then the first and last
// cash and credit bill numbers.
void add_summary_formulas(report_window::ReportRequest& request, const VatSummary& summary, const QString& from_text,
                          const QString& to_text);

// Own-stock purchase lots (op 2, a supplier, not agent stock) whose voucher
// has no day-book row: bills whose accounts are still to be made.
bool has_unaccounted_purchases(pqxx::transaction_base& tx);

}  // namespace pelm::vat_reports
