/*
 * Picks the report layout and the day-book selection for voucher prints, and the zoom and size of
 * their previews. The jobs are opened and given a selection here, then handed to the caller.
 * reprint_job turns a ledger row into the same voucher job, or into a sale bill's job built by the
 * sale invoice code.
 */
#include "vouchers/voucher_print.h"

#include "core/settings/cust_options.h"
#include "platform/report/selection.h"
#include "sale_invoice/sale_bill_print.h"

namespace pelm::vouchers {

report::ReportJob voucher_print_job(VoucherKind kind, std::int32_t vno, bool pay_in_slip,
                                    const std::filesystem::path& reports_dir) {
  // The initial name covers a value outside the enum, so name is never unset.
  const char* name = "receipt";
  switch (kind) {
    case VoucherKind::Receipt: name = pay_in_slip ? "payinslip" : "receipts"; break;
    case VoucherKind::Payment: name = "payments"; break;
    case VoucherKind::CreditNote: name = "cr_voucher"; break;
    case VoucherKind::Contra:
    case VoucherKind::DebitNote: name = "receipt"; break;
  }
  auto job = report::ReportJob::open("acc_rpts", name, /*laser=*/true, reports_dir);
  // Voucher 17 is selected with {daybok.vno}=17.
  job.set_selection("{daybok.vno}=" + std::to_string(vno));
  return job;
}

report::ReportJob journal_print_job(std::int32_t vno, const std::filesystem::path& reports_dir) {
  return voucher_print_job(VoucherKind::Contra, vno, false, reports_dir);
}

PreviewShape print_shape(VoucherKind kind) {
  switch (kind) {
    case VoucherKind::Receipt:
    case VoucherKind::CreditNote: return {120, 1024, 740};
    case VoucherKind::Payment:
    case VoucherKind::Contra:
    case VoucherKind::DebitNote: break;
  }
  return {100, 800, 600};
}

std::optional<Reprint> reprint_job(pqxx::transaction_base& tx, VoucherKind window, const QString& v_type,
                                   std::int32_t vno, std::int32_t party, const QDate& vdate,
                                   const std::filesystem::path& reports_dir) {
  // A row without a positive number is turned away before the database is asked.
  if (vno <= 0) return std::nullopt;
  if (window == VoucherKind::Receipt && v_type == "RV")
    return Reprint{voucher_print_job(VoucherKind::Receipt, vno, false, reports_dir), {100, 1024, 740}};
  if (window == VoucherKind::Receipt && v_type == "SR") {
    auto bill = core::prepare_sale_bill_print(tx, vno, core::kBillCredit, party, vdate.addDays(1), core::cust_opt(),
                                                false, reports_dir);
    // The empty braces take PreviewShape's defaults: zoom 100, 1024 by 740.
    return Reprint{std::move(bill.job), {}};
  }
  if (window == VoucherKind::Payment && v_type == "PV")
    return Reprint{voucher_print_job(VoucherKind::Payment, vno, false, reports_dir), {100, 1024, 768}};
  return std::nullopt;
}

report::ReportJob continuous_print_job(const std::string& v_type, std::int32_t account,
                                       const std::filesystem::path& reports_dir) {
  auto job = report::ReportJob::open("acc_rpts", "c_receipts", /*laser=*/true, reports_dir);
  const std::string a = std::to_string(account);
  // The parentheses apply the kind test to both account tests; without them rows of other kinds
  // with a matching payact would be selected too.
  job.set_selection("{daybok.v_type}=" + report::selection_text(v_type) + " and ({daybok.recact}=" + a +
                    " or {daybok.payact}=" + a + ")");
  return job;
}

}  // namespace pelm::vouchers
