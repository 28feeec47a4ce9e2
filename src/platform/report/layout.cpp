// Laying rows out into pages; see document.h.
//
// The rows are taken in steps: the report header, then one step a row (the
// footers of the groups the row closes, the headers of those it opens, its
// detail lines), then the closing footers and the report footer. Totals
// change only at the end of a step, so a page that begins inside a step can
// be laid out again from that step's start with the totals as they stand
// when the page begins.
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/money/money.h"
#include "platform/report/document.h"

namespace pelm::report {
namespace paging {

struct Totals {
  // By field, exact; nothing while no row had a number there (text that is
  // not a number is not counted).
  std::vector<std::optional<Money>> sums;
  long count = 0;

  // Nothing when rows were counted and none had a number in the field: a
  // column they all left empty (a stock report without values) prints no
  // total either. No rows at all total 0.
  std::optional<Money> sum(std::size_t field) const {
    if (field < sums.size() && sums[field]) return sums[field];
    if (count > 0) return std::nullopt;
    return Money();
  }
};

}  // namespace paging

namespace {

using paging::Totals;

struct Context {
  const Row* row = nullptr;
  const Totals* totals = nullptr;
  int page = 0, pages = 0;
};

int decimals_of(const std::string& format, int fallback) {
  if (format.empty()) return fallback;
  auto dot = format.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(format.size() - dot - 1);
}

}  // namespace

namespace paging {

// Where a page begins: the step in which it begins, the page and its body
// lines when that step began, and the totals then.
struct PageStart {
  std::size_t step = 0;
  int page = 0, body = 0;
  std::vector<Totals> groups;
  Totals grand;
};

}  // namespace paging

using paging::PageStart;

struct Document::Pages {
  const ReportData* data = nullptr;
  int lines_per_page = 0;
  std::vector<PageStart> starts;  // one a page
};

namespace {

class Pager {
 public:
  enum class Mode { Count, One, All };

  Pager(const ReportData& data, int lines_per_page, Mode mode)
      : data_(data), def_(data.definition), mode_(mode) {
    const int fixed = static_cast<int>(def_.page_header.size() + def_.page_footer.size());
    capacity_ = std::max(1, lines_per_page - fixed);
    for (std::size_t i = 0; i < def_.fields.size(); ++i) field_index_[def_.fields[i].name] = i;
    for (const Group& g : def_.groups) group_by_.push_back(field_index_.at(g.by));
    summed_ = summed_fields();
    groups_.resize(def_.groups.size());
  }

  // The count pass: every page's start, no line formatted.
  std::vector<PageStart> count() {
    starts_.push_back({0, 0, 0, groups_, grand_});
    run(0);
    if (starts_.size() > 1 && body_ == 0) starts_.pop_back();  // nothing came after the last break
    return std::move(starts_);
  }

  // Page `index` of `pages`, from where it starts.
  Page one(const std::vector<PageStart>& starts, int index) {
    const PageStart& s = starts.at(static_cast<std::size_t>(index));
    target_ = index;
    pages_ = static_cast<int>(starts.size());
    page_ = s.page;
    body_ = s.body;
    groups_ = s.groups;
    grand_ = s.grand;
    if (page_ == target_) current_.body.reserve(static_cast<std::size_t>(capacity_));
    run(s.step);
    finish(current_, target_);
    return std::move(current_);
  }

  // Every page, one after another.
  void all(int pages, const std::function<void(int, Page&&)>& take) {
    take_ = &take;
    pages_ = pages;
    run(0);
    if (page_ < pages_) hand_over();
  }

 private:
  void run(std::size_t from) {
    const auto& rows = data_.rows;
    const std::size_t last = rows.size() + 1;
    for (std::size_t k = from; k <= last && !done_; ++k) {
      step_ = k;
      step_page_ = page_;
      step_body_ = body_;
      if (k == 0) put(def_.report_header, {rows.empty() ? nullptr : &rows[0], nullptr});
      else if (k < last) row_step(k - 1);
      else end_step();
    }
  }

  void row_step(std::size_t i) {
    const auto& rows = data_.rows;
    const std::size_t levels = def_.groups.size();
    std::size_t changed = 0;  // the outermost group that starts at this row
    if (i > 0) {
      changed = levels;
      for (std::size_t g = 0; g < levels; ++g)
        if (rows[i][group_by_[g]] != rows[i - 1][group_by_[g]]) {
          changed = g;
          break;
        }
      for (std::size_t g = levels; g-- > changed;) put(def_.groups[g].footer, {&rows[i - 1], &groups_[g]});
    }
    for (std::size_t g = changed; g < levels; ++g) {
      if (def_.groups[g].new_page && i > 0 && body_ > 0) break_page();
      put(def_.groups[g].header, {&rows[i], nullptr});
    }
    put(def_.detail, {&rows[i], nullptr});
    if (done_) return;
    for (std::size_t g = changed; g < levels; ++g) groups_[g] = {};
    for (auto& t : groups_) add(t, i);
    add(grand_, i);
  }

  void end_step() {
    const auto& rows = data_.rows;
    if (!rows.empty())
      for (std::size_t g = groups_.size(); g-- > 0;) put(def_.groups[g].footer, {&rows.back(), &groups_[g]});
    put(def_.report_footer, {rows.empty() ? nullptr : &rows.back(), &grand_});
  }

  void put(const Band& band, const Context& ctx) {
    for (const LineTemplate& t : band) {
      if (body_ >= capacity_) break_page();
      if (done_) return;
      ++body_;
      if (mode_ != Mode::Count && page_ == target()) {
        if (!page_row_) page_row_ = ctx.row;
        current_.body.push_back(line(t, ctx));
      }
    }
  }

  int target() const { return mode_ == Mode::One ? target_ : page_; }

  void break_page() {
    if (mode_ == Mode::One && page_ == target_) {
      done_ = true;
      return;
    }
    if (mode_ == Mode::All) hand_over();
    ++page_;
    body_ = 0;
    page_row_ = nullptr;
    if (mode_ == Mode::Count) starts_.push_back({step_, step_page_, step_body_, groups_, grand_});
  }

  void hand_over() {
    finish(current_, page_);
    (*take_)(page_, std::move(current_));
    current_ = {};
    current_.body.reserve(static_cast<std::size_t>(capacity_));
  }

  void finish(Page& page, int index) const {
    const Context ctx{page_row_, nullptr, index + 1, pages_};
    for (const LineTemplate& t : def_.page_header) page.header.push_back(line(t, ctx));
    for (const LineTemplate& t : def_.page_footer) page.footer.push_back(line(t, ctx));
  }

  // Adds row `i` (one line, or the sums of several) to the totals.
  void add(Totals& totals, std::size_t i) const {
    const Row& row = data_.rows[i];
    const bool summed = !data_.lines.empty();
    totals.count += summed ? data_.lines[i] : 1;
    if (summed_.empty()) return;
    if (totals.sums.size() < def_.fields.size()) totals.sums.resize(def_.fields.size());
    for (std::size_t f : summed_) {
      if (def_.fields[f].type != ValueType::Number || !row[f]) continue;
      auto amount = Money::parse(*row[f]);
      // A sum made on the server is a number: one that cannot be read is out of range.
      if (!amount && summed) throw ReportError("the sum of " + def_.fields[f].name + " is out of range");
      if (!amount) continue;
      try {
        auto& sum = totals.sums[f];
        if (!sum) sum = Money();
        *sum += *amount;
      } catch (const MoneyOverflow&) {
        throw ReportError("the sum of " + def_.fields[f].name + " is out of range");
      }
    }
  }

  // The fields some band prints the sum of: only they are added up.
  std::vector<std::size_t> summed_fields() const {
    const std::vector<bool> summed = field_use(def_).summed;
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < summed.size(); ++i)
      if (summed[i]) out.push_back(i);
    return out;
  }

  // A band's reference to a field, looked up once per segment of the
  // definition (a long report refers to its fields on every line).
  struct FieldRef {
    std::size_t index = 0;
    ValueType type = ValueType::Text;
  };
  const FieldRef& ref(const Segment& s) const {
    auto it = refs_.find(&s);
    if (it == refs_.end()) it = refs_.emplace(&s, FieldRef{field_index_.at(s.text), def_.field(s.text)->type}).first;
    return it->second;
  }

  std::string text(const std::vector<Segment>& segments, const Context& ctx) const {
    std::string out;
    for (const Segment& s : segments) {
      switch (s.kind) {
        case Segment::Kind::Literal:
          out += s.text;
          break;
        case Segment::Kind::Field: {
          if (!ctx.row) break;
          const FieldRef& f = ref(s);
          const auto& v = (*ctx.row)[f.index];
          if (!v) break;
          // A text, or a number printed as it came, is copied as it is.
          if (f.type == ValueType::Text || (f.type == ValueType::Number && s.format.empty())) out += *v;
          else out += format_value({f.type, std::string(*v)}, s.format);
          break;
        }
        case Segment::Kind::Formula:
          out += format_value(data_.formulas.at(s.text), s.format);
          break;
        case Segment::Kind::Sum:
          if (!ctx.totals) break;
          if (const auto sum = ctx.totals->sum(ref(s).index)) out += sum->to_string(decimals_of(s.format, 2));
          break;
        case Segment::Kind::Count:
          out += std::to_string(ctx.totals ? ctx.totals->count : 0);
          break;
        case Segment::Kind::Page:
          out += std::to_string(ctx.page);
          break;
        case Segment::Kind::Pages:
          out += std::to_string(ctx.pages);
          break;
      }
    }
    return out;
  }

  Line line(const LineTemplate& t, const Context& ctx) const {
    Line out{t.kind, t.bold, t.rule, {}};
    const int columns = static_cast<int>(def_.columns.size());
    if (t.kind == LineKind::Text) {
      out.cells.push_back({text(t.cells[0].segments, ctx), 0, std::max(1, columns), t.align});
    } else if (t.kind == LineKind::Row) {
      out.cells.reserve(t.cells.size());
      int column = 0;
      for (const CellTemplate& c : t.cells) {
        Align align = c.align ? *c.align : def_.columns[column].align;
        out.cells.push_back({text(c.segments, ctx), column, c.span, align});
        column += c.span;
      }
    }
    return out;
  }

  const ReportData& data_;
  const ReportDefinition& def_;
  const Mode mode_;
  int capacity_ = 1;
  std::map<std::string, std::size_t> field_index_;
  mutable std::unordered_map<const Segment*, FieldRef> refs_;
  std::vector<std::size_t> group_by_;  // each group's field
  std::vector<std::size_t> summed_;

  // Where the pass stands.
  std::size_t step_ = 0;
  int step_page_ = 0, step_body_ = 0;  // page and body lines when the step began
  int page_ = 0, body_ = 0;
  std::vector<Totals> groups_;
  Totals grand_;
  bool done_ = false;

  std::vector<PageStart> starts_;  // Count
  int target_ = 0;                 // One
  int pages_ = 0;                  // One, All
  const std::function<void(int, Page&&)>* take_ = nullptr;  // All
  Page current_;
  const Row* page_row_ = nullptr;  // the row current when the page began, for its header
};

}  // namespace

Document::Document(const ReportData& data, int lines_per_page) : pages_(std::make_unique<Pages>()) {
  pages_->data = &data;
  pages_->lines_per_page = lines_per_page;
  pages_->starts = Pager(data, lines_per_page, Pager::Mode::Count).count();
}

Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

const ReportDefinition& Document::definition() const { return pages_->data->definition; }

int Document::page_count() const { return static_cast<int>(pages_->starts.size()); }

Page Document::page(int index) const {
  if (index < 0 || index >= page_count()) throw std::out_of_range("page " + std::to_string(index + 1) + " of a report");
  return Pager(*pages_->data, pages_->lines_per_page, Pager::Mode::One).one(pages_->starts, index);
}

void Document::for_each_page(const std::function<void(int, Page&&)>& take) const {
  Pager(*pages_->data, pages_->lines_per_page, Pager::Mode::All).all(page_count(), take);
}

}  // namespace pelm::report
