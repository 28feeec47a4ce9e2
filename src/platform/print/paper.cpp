// Paper sizes; see paper.h.
#include "platform/print/paper.h"

#include <QSizeF>
#include <iterator>

namespace pelm::print {
namespace {

// The numbers are width and height in micrometres: 76200 is 76.2 mm. Names and routines share one
// lookup in which the first match wins, so a new entry must not reuse either string of an earlier
// one.
constexpr Paper kPapers[] = {
    {"start", "paper_form_start", 155600, 151600},
    {"eight_by_three", "paper_form_eight_by_three", 215600, 76200},
    {"eight_by_four", "paper_form_eight_by_four", 215600, 101600},
    {"eight_by_six", "paper_form_eight_by_six", 215600, 152400},
    {"eight_by_twelve", "paper_form_eight_by_twelve", 215600, 304800},
    {"ten_by_three", "paper_form_ten_by_three", 253700, 76200},
    {"ten_by_four", "paper_form_ten_by_four", 253700, 101600},
    {"ten_by_six", "paper_form_ten_by_six", 253700, 152400},
    {"ten_by_twelve", "paper_form_ten_by_twelve", 253700, 304800},
    {"twelve_by_four", "paper_form_twelve_by_four", 304900, 101600},
    {"twelve_by_six", "paper_form_twelve_by_six", 304900, 152400},
    {"twelve_by_twelve", "paper_form_twelve_by_twelve", 304900, 304800},
    {"six_by_twelve", "paper_form_six_by_twelve", 152100, 304800},
    {"fourteen_by_twelve", "paper_form_fourteen_by_twelve", 355300, 304800},
    {"eight_by_thirteen", "paper_form_eight_by_thirteen", 215800, 342800},
    {"ten_by_twelve_exact", "paper_form_ten_by_twelve_exact", 254000, 304600},
};

}  // namespace

// The two pointers bound a half-open range over a constant table that lasts for the whole run, so
// callers may keep pointers into it.
const Paper* papers_begin() { return std::begin(kPapers); }
const Paper* papers_end() { return std::end(kPapers); }

std::optional<Paper> paper_named(std::string_view name) {
  for (const Paper& p : kPapers)
    if (name == p.name || name == p.routine) return p;
  return std::nullopt;
}

QPageSize page_size(const Paper& paper) {
  // Dividing by 1000.0 keeps the fraction, 215600 becoming 215.6 mm. ExactMatch stops Qt from
  // replacing the size with a standard one that is merely close.
  return QPageSize(QSizeF(paper.width_um / 1000.0, paper.height_um / 1000.0), QPageSize::Millimeter,
                   QStringLiteral("pelm"), QPageSize::ExactMatch);
}

}  // namespace pelm::print
