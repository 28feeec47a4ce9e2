// Finding a text in a laid-out report, and where a match stands on its page.
// The texts of a page are counted in the order they are drawn: header,
// body, footer, each line's cells from left to right, empty cells skipped.
// A cell holding the text once or more is one match.
#pragma once

#include <QPaintDevice>
#include <QRectF>
#include <QString>
#include <optional>

#include "platform/report/document.h"
#include "platform/report/pdf_output.h"

namespace pelm::report {

struct TextPlace {
  int page = 0;  // from 0
  int text = 0;  // the page's drawn texts counted from 0
  friend bool operator==(const TextPlace&, const TextPlace&) = default;
};

// The first drawn text holding `needle` (letter case ignored) that comes
// after `after`, or from the start of page `from_page` when `after` is
// empty, going on from the first page past the last; nullopt when no text
// of the report holds it (or `needle` is blank).
std::optional<TextPlace> find_text(const Document& document, const QString& needle, int from_page,
                                   const std::optional<TextPlace>& after = std::nullopt);

// Where the first `needle` in text `text` of `page` is drawn with `metrics`
// on `device`: the matched letters, or the whole text when they fall in its
// elided part. Empty when the page has no such text.
QRectF text_rect(const ReportDefinition& definition, const Page& page, const PaintMetrics& metrics,
                 QPaintDevice* device, int text, const QString& needle);

}  // namespace pelm::report
