/*
 * Opens a report in the preview, limits the requested size to the free screen area and moves the
 * window to its top left corner; without a screen the requested size stands.
 */
#include "vouchers/voucher_preview.h"

#include <QScreen>

#include "platform/report/preview_window.h"

namespace pelm::vouchers {

report::ReportPreview* show_voucher_preview(report::ReportData data, const PreviewShape& shape) {
  auto* preview = report::ReportPreview::show_report(std::move(data), shape.zoom);
  QSize size(shape.width, shape.height);
  if (QScreen* screen = preview->screen()) {
    const QRect room = screen->availableGeometry();
    // Its frame too must stay on a small screen.
    size = size.boundedTo(room.size() - QSize(16, 40));
    preview->move(room.topLeft());
  }
  preview->resize(size);
  return preview;
}

}  // namespace pelm::vouchers
