// The print jobs of the voucher windows: a voucher (or its bank pay-in
// slip) by its number, and the continuous printing of every voucher of one
// kind that touches one account. The window fetches the job on its
// connection and shows it in the preview; a missing or unreadable report
// file throws report::ReportError, which the window reports.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <string>

#include "platform/report/report_job.h"
#include "vouchers/voucher_kinds.h"

namespace pelm::vouchers {

// The report of a voucher: receipt "receipts", payment "payments", contra
// and debit note "receipt", credit note "cr_voucher"; with `pay_in_slip`
// (receipts only) "payinslip". Selection {daybok.vno}=vno.
report::ReportJob voucher_print_job(VoucherKind kind, std::int32_t vno, bool pay_in_slip = false,
                                    const std::filesystem::path& reports_dir = report::default_reports_dir());

// A journal voucher prints on the contra's layout, "receipt", with no formula.
report::ReportJob journal_print_job(std::int32_t vno,
                                    const std::filesystem::path& reports_dir = report::default_reports_dir());

// The job that reprints a voucher of a ledger by its own type: "RV", "PV",
// "CE", "CN", "DN" and "JV" on their voucher layouts; "SR" on the invoice
// layout of a credit bill to `party`, listing the credit notes adjusted up
// to the bill's date `vdate`; "PR" on the purchase layout. Nullopt for a
// row that is no voucher (an opening balance, totals).
std::optional<report::ReportJob> reprint_job(pqxx::transaction_base& tx, const QString& v_type, std::int32_t vno,
                                             std::int32_t party, const QDate& vdate);

// "c_receipts": every voucher of `v_type` ("RV", "PV", "CE" or "JV") in
// which `account` is debited or credited.
report::ReportJob continuous_print_job(const std::string& v_type, std::int32_t account,
                                       const std::filesystem::path& reports_dir = report::default_reports_dir());

// The voucher types offered by the continuous printing, in order.
inline constexpr const char* kContinuousTypes[] = {"RV", "PV", "CE", "JV"};

}  // namespace pelm::vouchers
