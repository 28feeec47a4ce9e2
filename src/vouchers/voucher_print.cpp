#include "vouchers/voucher_print.h"

#include "platform/report/selection.h"

namespace pelm::vouchers {

report::ReportJob voucher_print_job(VoucherKind kind, std::int32_t vno, bool pay_in_slip,
                                    const std::filesystem::path& reports_dir) {
  const char* name = "receipt";
  switch (kind) {
    case VoucherKind::Receipt: name = pay_in_slip ? "payinslip" : "receipts"; break;
    case VoucherKind::Payment: name = "payments"; break;
    case VoucherKind::CreditNote: name = "cr_voucher"; break;
    case VoucherKind::Contra:
    case VoucherKind::DebitNote: name = "receipt"; break;
  }
  auto job = report::ReportJob::open("acc_rpts", name, /*laser=*/true, reports_dir);
  job.set_selection("{daybok.vno}=" + std::to_string(vno));
  return job;
}

report::ReportJob continuous_print_job(const std::string& v_type, std::int32_t account,
                                       const std::filesystem::path& reports_dir) {
  auto job = report::ReportJob::open("acc_rpts", "c_receipts", /*laser=*/true, reports_dir);
  const std::string a = std::to_string(account);
  job.set_selection("{daybok.v_type}=" + report::selection_text(v_type) + " and ({daybok.recact}=" + a +
                    " or {daybok.payact}=" + a + ")");
  return job;
}

}  // namespace pelm::vouchers
