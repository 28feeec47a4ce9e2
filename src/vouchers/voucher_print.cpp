#include "vouchers/voucher_print.h"

#include "core/settings/cust_options.h"
#include "platform/report/selection.h"
#include "purchase/purchase_print.h"
#include "sale_invoice/sale_bill_print.h"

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

report::ReportJob journal_print_job(std::int32_t vno, const std::filesystem::path& reports_dir) {
  return voucher_print_job(VoucherKind::Contra, vno, false, reports_dir);
}

std::optional<report::ReportJob> reprint_job(pqxx::transaction_base& tx, const QString& v_type, std::int32_t vno,
                                             std::int32_t party, const QDate& vdate) {
  if (vno <= 0) return std::nullopt;
  static const std::pair<const char*, VoucherKind> kinds[] = {{"RV", VoucherKind::Receipt},
                                                              {"PV", VoucherKind::Payment},
                                                              {"CE", VoucherKind::Contra},
                                                              {"CN", VoucherKind::CreditNote},
                                                              {"DN", VoucherKind::DebitNote}};
  for (const auto& [type, kind] : kinds)
    if (v_type == type) return voucher_print_job(kind, vno);
  if (v_type == "JV") return journal_print_job(vno);
  if (v_type == "SR")
    return core::prepare_sale_bill_print(tx, vno, core::kBillCredit, party, vdate.addDays(1), core::cust_opt()).job;
  if (v_type == "PR") return purchase::prepare_purchase_print(tx, vno, false);
  return std::nullopt;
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
