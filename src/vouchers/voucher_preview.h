// Opening a voucher print in the report preview at the zoom and size its
// window asks for, in the top left corner of the screen.
#pragma once

#include "platform/report/report_job.h"
#include "vouchers/voucher_print.h"

namespace pelm::report {
class ReportPreview;
}

namespace pelm::vouchers {

report::ReportPreview* show_voucher_preview(report::ReportData data, const PreviewShape& shape);

}  // namespace pelm::vouchers
