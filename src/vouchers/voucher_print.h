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

// How a voucher print's preview opens: its zoom in per cent (100 where the
// window asks for none) and its size on the screen.
struct PreviewShape {
  int zoom = 100;
  int width = 1024;
  int height = 740;
};

// PRINT of the window of `kind`, the pay-in slip as the receipt: the
// receipt and the credit note large and at 120 %, the payment, contra and
// debit note smaller and unzoomed.
PreviewShape print_shape(VoucherKind kind);

// A journal voucher opens as the contra does; the listing of journal
// vouchers large at 114 %; the continuous printing large and unzoomed.
inline constexpr PreviewShape kJournalShape{100, 800, 600};
inline constexpr PreviewShape kJournalListingShape{114, 1024, 740};
inline constexpr PreviewShape kContinuousShape{100, 1024, 740};

struct Reprint {
  report::ReportJob job;
  PreviewShape shape;
};

// What a right click on a row of the ledger panel of the window of `window`
// reprints. The receipt window: a receipt ("RV") on its voucher layout, and
// a sale bill ("SR") on the invoice layout of a credit bill to `party`,
// listing the credit notes adjusted up to the bill's date `vdate`. The
// payment window: a payment ("PV"). Nullopt for every other row and window.
std::optional<Reprint> reprint_job(pqxx::transaction_base& tx, VoucherKind window, const QString& v_type,
                                   std::int32_t vno, std::int32_t party, const QDate& vdate,
                                   const std::filesystem::path& reports_dir = report::default_reports_dir());

// "c_receipts": every voucher of `v_type` ("RV", "PV", "CE" or "JV") in
// which `account` is debited or credited.
report::ReportJob continuous_print_job(const std::string& v_type, std::int32_t account,
                                       const std::filesystem::path& reports_dir = report::default_reports_dir());

// The voucher types offered by the continuous printing, in order.
inline constexpr const char* kContinuousTypes[] = {"RV", "PV", "CE", "JV"};

}  // namespace pelm::vouchers
