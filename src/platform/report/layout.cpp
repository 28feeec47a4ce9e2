// Laying rows out into pages; see document.h.
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/money/money.h"
#include "platform/report/document.h"

namespace pelm::report {
namespace {

struct Totals {
  std::vector<Money> sums;  // by field; exact; text that is not a number is not counted
  long count = 0;

  void add(const ReportDefinition& def, const Row& row) {
    ++count;
    if (sums.size() < def.fields.size()) sums.resize(def.fields.size());
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      if (def.fields[i].type != ValueType::Number || !row[i]) continue;
      auto amount = Money::parse(*row[i]);
      if (!amount) continue;
      try {
        sums[i] += *amount;
      } catch (const MoneyOverflow&) {
        throw ReportError("the sum of " + def.fields[i].name + " is out of range");
      }
    }
  }
  Money sum(std::size_t field) const { return field < sums.size() ? sums[field] : Money(); }
};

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

class Layout {
 public:
  Layout(const ReportData& data, int lines_per_page) : data_(data), def_(data.definition) {
    const int fixed = static_cast<int>(def_.page_header.size() + def_.page_footer.size());
    capacity_ = std::max(1, lines_per_page - fixed);
    for (std::size_t i = 0; i < def_.fields.size(); ++i) field_index_[def_.fields[i].name] = i;
  }

  Document run() {
    Document doc{def_, {}};
    pages_.push_back({});
    const auto& rows = data_.rows;
    const std::size_t levels = def_.groups.size();
    std::vector<Totals> group_totals(levels);
    Totals grand;
    put(def_.report_header, {rows.empty() ? nullptr : &rows[0], nullptr});
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::size_t changed = 0;  // the outermost group that starts at this row
      if (i > 0) {
        changed = levels;
        for (std::size_t g = 0; g < levels; ++g)
          if (value_of(rows[i], def_.groups[g].by) != value_of(rows[i - 1], def_.groups[g].by)) {
            changed = g;
            break;
          }
        for (std::size_t g = levels; g-- > changed;) {
          put(def_.groups[g].footer, {&rows[i - 1], &group_totals[g]});
          group_totals[g] = {};
        }
      }
      for (std::size_t g = changed; g < levels; ++g) {
        if (def_.groups[g].new_page && i > 0 && !pages_.back().body.empty()) pages_.push_back({});
        put(def_.groups[g].header, {&rows[i], nullptr});
      }
      put(def_.detail, {&rows[i], nullptr});
      for (auto& t : group_totals) t.add(def_, rows[i]);
      grand.add(def_, rows[i]);
    }
    if (!rows.empty())
      for (std::size_t g = levels; g-- > 0;) put(def_.groups[g].footer, {&rows.back(), &group_totals[g]});
    put(def_.report_footer, {rows.empty() ? nullptr : &rows.back(), &grand});
    if (pages_.size() > 1 && pages_.back().body.empty()) pages_.pop_back();
    row_of_page_.resize(pages_.size(), nullptr);

    const int count = static_cast<int>(pages_.size());
    for (int p = 0; p < count; ++p) {
      Context ctx{row_of_page_[p], nullptr, p + 1, count};
      for (const LineTemplate& t : def_.page_header) pages_[p].header.push_back(line(t, ctx));
      for (const LineTemplate& t : def_.page_footer) pages_[p].footer.push_back(line(t, ctx));
    }
    doc.pages = std::move(pages_);
    return doc;
  }

 private:
  std::optional<std::string> value_of(const Row& row, const std::string& field) const {
    return row[field_index_.at(field)];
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

  void put(const Band& band, const Context& ctx) {
    for (const LineTemplate& t : band) {
      if (static_cast<int>(pages_.back().body.size()) >= capacity_) {
        pages_.push_back({});
        pages_.back().body.reserve(capacity_);
      }
      pages_.back().body.push_back(line(t, ctx));
      row_of_page_.resize(pages_.size(), nullptr);
      if (!row_of_page_.back()) row_of_page_.back() = ctx.row;
    }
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
          else out += format_value({f.type, *v}, s.format);
          break;
        }
        case Segment::Kind::Formula:
          out += format_value(data_.formulas.at(s.text), s.format);
          break;
        case Segment::Kind::Sum:
          if (ctx.totals) out += ctx.totals->sum(ref(s).index).to_string(decimals_of(s.format, 2));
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
  int capacity_ = 1;
  std::map<std::string, std::size_t> field_index_;
  mutable std::unordered_map<const Segment*, FieldRef> refs_;
  std::vector<Page> pages_;
  std::vector<const Row*> row_of_page_;  // the row current when each page began, for its header
};

}  // namespace

Document lay_out(const ReportData& data, int lines_per_page) { return Layout(data, lines_per_page).run(); }

}  // namespace pelm::report
