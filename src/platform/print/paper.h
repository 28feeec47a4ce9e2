// The paper sizes that documents and reports are laid out on. Each print
// job carries its own exact page size (the paper form "pelm" of that size),
// so the machine's printer settings are never changed. Sizes are in
// thousandths of a millimetre, width first, as the paper routines give them
// (215600 for 8.5 inches, not 215900).
#pragma once

#include <QPageSize>
#include <optional>
#include <string>
#include <string_view>

namespace pelm::print {

struct Paper {
  const char* name;     // the paper name of the options record, e.g. "eight_by_twelve"
  const char* routine;  // the paper routine it stands for, e.g. "paper_form_eight_by_twelve"
  int width_um;
  int height_um;
};

// Every paper, in the order of the paper routines.
const Paper* papers_begin();
const Paper* papers_end();

// By paper name ("eight_by_six") or routine name ("paper_form_eight_by_six"),
// exactly as written. Papers that have no name in the options are named
// after their routine: "start", "six_by_twelve", "fourteen_by_twelve",
// "eight_by_thirteen", "ten_by_twelve_exact".
std::optional<Paper> paper_named(std::string_view name);

// The exact custom page size "pelm" of a paper.
QPageSize page_size(const Paper& paper);

}  // namespace pelm::print
