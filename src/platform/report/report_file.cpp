// Reading report files; the format is described in report_file.h.
#include "platform/report/report_file.h"

#include <QDir>
#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/print/paper.h"
#include "platform/system/app_paths.h"
#include "platform/system/text.h"

namespace pelm::report {
namespace {

using sys::lower;
using sys::trim;

// Splits at any run of white space; a blank string gives an empty list.
std::vector<std::string> split_words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// "a.b, c.d": the field names, lower case.
std::vector<std::string> field_list(const std::string& value) {
  // An empty value gives an empty list, so "sort =" removes a sort order taken from an include. An
  // empty name between two commas is kept, and check refuses it later as undeclared.
  std::istringstream in(value);
  std::vector<std::string> out;
  for (std::string f; std::getline(in, f, ',');) out.push_back(lower(trim(f)));
  return out;
}

// Exactly one dot, with a name on each side. The dot is also what tells a field from a formula
// inside braces.
const std::regex kFieldName(R"([A-Za-z_][A-Za-z0-9_]*\.[A-Za-z_][A-Za-z0-9_]*)");
const std::regex kPlainName(R"([A-Za-z_][A-Za-z0-9_]*)");

// Fills one definition line by line, includes going into the same definition, so that whatever is
// read later adds to or replaces what is there. Names are stored in lower case and compared
// exactly afterwards. References between sections are not checked here but in check, once
// everything is read. The definition and the include function are held by reference and must
// outlive the parser.
class Parser {
 public:
  Parser(ReportDefinition& def, const std::function<std::string(const std::string&)>& include)
      : def_(def), include_(include) {}

  void parse(const std::string& text, const std::string& source, int depth) {
    // The report itself has depth 0, so four levels of includes are allowed. The limit also ends a
    // file that includes itself.
    if (depth > 4) throw ReportError(def_.name + ": includes nest too deep");
    std::set<std::string> seen;  // sections this file replaces
    std::string section;
    std::istringstream in(text);
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
      ++number;
      where_ = source + " line " + std::to_string(number);
      std::string line = trim(raw);
      // Within the query, blank lines and lines starting with # belong to its text and are kept.
      if (section != "query" && (line.empty() || line[0] == '#')) continue;
      // This applies in the query too: a query line that begins with [ and ends with ] starts a
      // new section.
      if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
        section = lower(trim(line.substr(1, line.size() - 2)));
        // Makes "[Group  1   Header]" the same section as "[group 1 header]".
        section = std::regex_replace(section, std::regex(R"(\s+)"), " ");
        // Only the first appearance in a file clears what an earlier file put there; a second
        // [detail] in the same file adds to the first. Each parse has its own set, so a section
        // after the include line replaces the included one.
        if (seen.insert(section).second) begin_section(section);
        continue;
      }
      if (section.empty()) fail("text before the first [section]");
      if (section == "query") {
        def_.query += raw + "\n";
      } else if (section == "report") {
        report_key(line, depth);
      } else if (section == "formulas" || section == "fields") {
        declaration(line, section == "fields");
      } else if (section == "columns") {
        // With no band asked for, only a plain [group N] matches here; its header and footer
        // sections go on to band_for.
        column(line);
      } else if (Group* g = group_section(section, nullptr)) {
        group_key(*g, line);
      } else {
        band_for(section).push_back(band_line(line));
      }
    }
    // A query of nothing but white space becomes empty, which check then refuses.
    def_.query = trim(def_.query);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { throw ReportError(def_.name + ", " + where_ + ": " + what); }

  // Called on a section's first header line in a file. Settings, formulas and fields are not
  // cleared, because they are replaced one by one, by key or name. A group is not cleared either,
  // but the call creates it, so even an empty [group 2] counts as a group. An unknown section
  // fails here, at its header.
  void begin_section(const std::string& section) {
    if (section == "query") def_.query.clear();
    else if (section == "columns") def_.columns.clear();
    else if (section == "report" || section == "formulas" || section == "fields") return;
    else if (Group* g = group_section(section, nullptr)) (void)g;
    else band_for(section).clear();
  }

  // [group N] and its header and footer; `band` receives which band, if any.
  Group* group_section(const std::string& section, Band** band) {
    static const std::regex kGroup(R"(group (\d+)( header| footer)?)");
    std::smatch m;
    if (!std::regex_match(section, m, kGroup)) return nullptr;
    std::size_t n = std::stoul(m[1]);
    if (n < 1 || n > 9) fail("groups are numbered 1 to 9");
    // [group 3] alone also creates groups 1 and 2; unless they get a `by` elsewhere in the report,
    // check refuses them. Growing the list can move the groups, so a pointer returned earlier must
    // not be kept over another call.
    if (def_.groups.size() < n) def_.groups.resize(n);
    Group& g = def_.groups[n - 1];
    if (band) *band = m[2] == " header" ? &g.header : m[2] == " footer" ? &g.footer : nullptr;
    // For "group 2" the group is returned and the band is null. For "group 2 header" the group is
    // returned only if the caller asked for the band; otherwise the result is null, as for a name
    // that is no group.
    return m[2].length() ? (band ? &g : nullptr) : &g;
  }

  Band& band_for(const std::string& section) {
    if (section == "page header") return def_.page_header;
    if (section == "page footer") return def_.page_footer;
    if (section == "report header") return def_.report_header;
    if (section == "report footer") return def_.report_footer;
    if (section == "detail") return def_.detail;
    Band* band = nullptr;
    if (group_section(section, &band) && band) return *band;
    // The function has no result for an unknown name, so it must end in fail, which does not
    // return.
    fail("unknown section [" + section + "]");
  }

  std::pair<std::string, std::string> key_value(const std::string& line) const {
    // The first = separates, so the value may hold others: "title = A = B" gives the title "A =
    // B". Only the name is put in lower case.
    auto eq = line.find('=');
    if (eq == std::string::npos) fail("expected name = value");
    return {lower(trim(line.substr(0, eq))), trim(line.substr(eq + 1))};
  }

  void report_key(const std::string& line, int depth) {
    auto [key, value] = key_value(line);
    if (key == "paper") {
      // Refused here, with its line number, because the layout code later looks the paper up by
      // this name.
      if (!print::paper_named(value)) fail("unknown paper \"" + value + "\"");
      def_.paper = value;
    } else if (key == "font") {
      // The last comma separates the size, so a family name may contain commas itself.
      auto comma = value.rfind(',');
      if (comma == std::string::npos) fail("font = family, points");
      def_.font_family = trim(value.substr(0, comma));
      def_.font_points = number(trim(value.substr(comma + 1)), 4, 72);
    } else if (key == "lines") {
      def_.lines_per_page = number(value, 5, 500);
    } else if (key == "sort") {
      def_.sort = field_list(value);
    } else if (key == "include") {
      if (!include_) fail("include is not possible here");
      std::string saved = where_;
      // The included text is read at this very point: settings above the include line can be
      // overridden by it, and settings below override it. The nested parse changes where_, which
      // is therefore saved and put back.
      parse(include_(value), value, depth + 1);
      where_ = saved;
    } else if (key == "title") {
      def_.title = value;
    } else {
      fail("unknown setting \"" + key + "\"");
    }
  }

  int number(const std::string& text, int low, int high) const {
    // At most four digits are let through, without a sign, so stoi cannot overflow. Both limits
    // below are allowed values.
    if (!std::regex_match(text, std::regex(R"(\d{1,4})"))) fail("\"" + text + "\" is not a whole number");
    int n = std::stoi(text);
    if (n < low || n > high) fail(text + " is out of range " + std::to_string(low) + " to " + std::to_string(high));
    return n;
  }

  void declaration(const std::string& line, bool field) {
    auto [name, value] = key_value(line);
    if (!std::regex_match(name, field ? kFieldName : kPlainName))
      fail("\"" + name + "\" is not a " + (field ? "table.column name" : "formula name"));
    // The first space ends the type and the rest is the default, so a default may contain spaces.
    // Without a space, substr takes the whole value as the type and the fallback stays empty.
    auto sp = value.find(' ');
    Declared d{name, {}, {}};
    try {
      d.type = value_type_named(lower(value.substr(0, sp)));
      if (sp != std::string::npos) {
        if (field) fail("a field has no default value");
        d.fallback = Value::parse_literal(value.substr(sp + 1));
        if (d.fallback->type != d.type) fail("the default of " + name + " is not a " + value_type_name(d.type));
      }
    } catch (const ReportError& e) {
      // Errors from fail already begin with the report's name and go on unchanged. Those from
      // reading the type or the literal lack the place, so fail adds it.
      if (std::string(e.what()).find(def_.name) == 0) throw;
      fail(e.what());
    }
    auto& list = field ? def_.fields : def_.formulas;
    // A later declaration replaces an earlier one of the same name, which lets a report change a
    // formula from its include. The new one goes to the end of the list.
    std::erase_if(list, [&](const Declared& x) { return x.name == name; });
    list.push_back(d);
  }

  static std::optional<Align> align_named(const std::string& w) {
    if (w == "left") return Align::Left;
    if (w == "right") return Align::Right;
    if (w == "center" || w == "centre") return Align::Center;
    return std::nullopt;
  }

  void column(const std::string& line) {
    auto [name, value] = key_value(line);
    auto words = split_words(value);
    if (words.empty() || words.size() > 2) fail("column = width [left|right|center]");
    // Widths count characters: "12 right" gives 12 characters aligned right, and "12" alone is
    // aligned left. The order of the lines is the order of the columns.
    Column c{name, number(words[0], 1, 400), Align::Left};
    if (words.size() == 2) {
      auto a = align_named(lower(words[1]));
      if (!a) fail("unknown alignment \"" + words[1] + "\"");
      c.align = *a;
    }
    def_.columns.push_back(c);
  }

  void group_key(Group& g, const std::string& line) {
    auto [key, value] = key_value(line);
    // Put in lower case to match the declared field names; whether such a field exists is left to
    // check, since [fields] may come later.
    if (key == "by") g.by = lower(value);
    else if (key == "new page") g.new_page = lower(value) == "yes";
    else if (key == "order") g.order = field_list(value);
    else fail("unknown group setting \"" + key + "\"");
  }

  // Cuts a text into literals and placeholders. "Total {sum(a.b):0.00}" gives the literal "Total "
  // and a Sum of a.b with the format 0.00. An empty text gives no segments.
  std::vector<Segment> segments(const std::string& text) const {
    std::vector<Segment> out;
    std::string literal;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      // Must come before the tests for single braces: "{{x}}" is then the literal text "{x}" and
      // not a placeholder.
      if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
        literal += c;
        ++i;
        continue;
      }
      if (c == '}') fail("a lone } (write }} to print one)");
      if (c != '{') {
        literal += c;
        continue;
      }
      auto close = text.find('}', i);
      if (close == std::string::npos) fail("{ without }");
      // The text collected so far goes out first, to keep the segments in printing order.
      if (!literal.empty()) out.push_back({Segment::Kind::Literal, literal, {}});
      literal.clear();
      std::string inner = trim(text.substr(i + 1, close - i - 1));
      // Continues at the closing brace, which the loop's own step then passes.
      i = close;
      Segment s;
      // The first colon separates the format, so the format may contain further colons.
      auto colon = inner.find(':');
      if (colon != std::string::npos) {
        s.format = trim(inner.substr(colon + 1));
        inner = trim(inner.substr(0, colon));
      }
      static const std::regex kSum(R"(sum\s*\(\s*([^)\s]+)\s*\))", std::regex::icase);
      std::smatch m;
      if (std::regex_match(inner, m, kSum)) {
        s.kind = Segment::Kind::Sum;
        s.text = lower(m[1]);
      } else if (lower(inner) == "count") {
        s.kind = Segment::Kind::Count;
      } else if (lower(inner) == "page") {
        s.kind = Segment::Kind::Page;
      } else if (lower(inner) == "pages") {
        s.kind = Segment::Kind::Pages;
      } else {
        s.kind = inner.find('.') != std::string::npos ? Segment::Kind::Field : Segment::Kind::Formula;
        s.text = lower(inner);
      }
      out.push_back(s);
    }
    if (!literal.empty()) out.push_back({Segment::Kind::Literal, literal, {}});
    return out;
  }

  LineTemplate band_line(const std::string& line) {
    LineTemplate t;
    if (lower(line) == "blank") {
      t.kind = LineKind::Blank;
      return t;
    }
    // Only the first colon ends the line kind; later ones belong to the text or to formats.
    auto colon = line.find(':');
    if (colon == std::string::npos) fail("expected row:, text:, center:, right:, rule: or blank");
    auto words = split_words(lower(line.substr(0, colon)));
    std::string body = line.substr(colon + 1);
    // "bold" may precede any kind, as in "bold row:". It is removed first, so exactly one word
    // must remain.
    if (!words.empty() && words[0] == "bold") {
      t.bold = true;
      words.erase(words.begin());
    }
    if (words.size() != 1) fail("expected row:, text:, center:, right:, rule: or blank");
    const std::string& kind = words[0];
    if (kind == "rule") {
      t.kind = LineKind::Rule;
      std::string r = trim(body);
      // Only the first character is used, so "rule: ===" draws with = and an empty rule uses a
      // dash.
      t.rule = r.empty() ? '-' : r[0];
    } else if (kind == "row") {
      t.kind = LineKind::Row;
      for (const std::string& c : split_cells(body)) t.cells.push_back(cell(c));
    } else if (kind == "text" || kind == "center" || kind == "right") {
      t.kind = LineKind::Text;
      t.align = kind == "text" ? Align::Left : kind == "center" ? Align::Center : Align::Right;
      // Such a line is a single cell; its alignment is held by the line and not by the cell.
      t.cells.push_back({segments(trim(body)), {}, 1});
    } else {
      fail("unknown line kind \"" + kind + "\"");
    }
    return t;
  }

  static std::vector<std::string> split_cells(const std::string& body) {
    // Starting with one cell makes an empty body one empty cell, and "a || b" three cells with the
    // middle one empty.
    std::vector<std::string> out(1);
    int depth = 0;
    for (char c : body) {
      if (c == '{') ++depth;
      if (c == '}' && depth > 0) --depth;
      // A bar inside braces belongs to a format and does not split: "{a.b:x|y} | c" gives two
      // cells. Unmatched braces are left for segments to refuse.
      if (c == '|' && depth == 0) out.emplace_back();
      else out.back() += c;
    }
    return out;
  }

  CellTemplate cell(std::string text) const {
    CellTemplate c;
    text = trim(text);
    // The span comes before the alignment mark: "*3 > {a.b}" covers three columns and is aligned
    // right. The reverse order would print the *3 as text.
    static const std::regex kSpan(R"(\*(\d+)\s*(.*))");
    std::smatch m;
    if (std::regex_match(text, m, kSpan)) {
      c.span = number(m[1], 1, 50);
      text = m[2];
    }
    if (!text.empty() && (text[0] == '<' || text[0] == '>' || text[0] == '^')) {
      c.align = text[0] == '<' ? Align::Left : text[0] == '>' ? Align::Right : Align::Center;
      text = trim(text.substr(1));
    }
    c.segments = segments(text);
    return c;
  }

  ReportDefinition& def_;
  const std::function<std::string(const std::string&)>& include_;
  std::string where_;
};

// Tests one band's placeholders against the declarations. `totals` and `page_numbers` say whether
// sums and counts, or page numbers, may stand in this band.
void check_band(const ReportDefinition& def, const Band& band, const std::string& band_name, bool totals,
                bool page_numbers) {
  auto fail = [&](const std::string& what) { throw ReportError(def.name + ", [" + band_name + "]: " + what); };
  for (const LineTemplate& line : band) {
    int spans = 0;
    for (const CellTemplate& cell : line.cells) {
      spans += cell.span;
      for (const Segment& s : cell.segments) {
        switch (s.kind) {
          case Segment::Kind::Literal:
            break;
          case Segment::Kind::Field:
            if (!def.field(s.text)) fail("{" + s.text + "} is not a declared field");
            break;
          case Segment::Kind::Formula:
            if (!def.formula(s.text)) fail("{" + s.text + "} is not a declared formula");
            break;
          case Segment::Kind::Sum: {
            const Declared* f = def.field(s.text);
            if (!f || f->type != ValueType::Number) fail("sum(" + s.text + ") needs a declared number field");
            // A sum must also obey the rule for totals, so it goes on into the test for counts.
            [[fallthrough]];
          }
          case Segment::Kind::Count:
            if (!totals) fail("sums and counts belong in group and report footers");
            break;
          case Segment::Kind::Page:
          case Segment::Kind::Pages:
            if (!page_numbers) fail("{page} and {pages} belong in the page header and footer");
            break;
        }
      }
    }
    // Spans count, not cells: cells spanning 2, 1 and 1 need four columns. A row may cover fewer
    // columns than there are.
    if (line.kind == LineKind::Row && spans > static_cast<int>(def.columns.size()))
      fail("a row has more cells than the report has columns");
  }
}

// Runs once the report and its includes are read, because a band may use a field or formula
// declared further down. Page numbers are allowed only in the page header and footer, totals only
// in group and report footers.
void check(const ReportDefinition& def) {
  if (def.query.empty()) throw ReportError(def.name + ": the report has no [query]");
  check_band(def, def.page_header, "page header", false, true);
  check_band(def, def.page_footer, "page footer", false, true);
  check_band(def, def.report_header, "report header", false, false);
  check_band(def, def.report_footer, "report footer", true, false);
  check_band(def, def.detail, "detail", false, false);
  for (std::size_t i = 0; i < def.groups.size(); ++i) {
    const Group& g = def.groups[i];
    std::string n = "group " + std::to_string(i + 1);
    // This also catches a group that exists only because a higher number was used, as its `by` is
    // empty.
    if (!def.field(g.by)) throw ReportError(def.name + ", [" + n + "]: by = " + g.by + " is not a declared field");
    for (const std::string& o : g.order)
      if (!def.field(o)) throw ReportError(def.name + ", [" + n + "]: order names " + o + ", which is not a declared field");
    check_band(def, g.header, n + " header", false, false);
    check_band(def, g.footer, n + " footer", true, false);
  }
  for (const std::string& s : def.sort)
    if (!def.field(s)) throw ReportError(def.name + ": sort names " + s + ", which is not a declared field");
}

// Reads the bytes unchanged. An empty file gives an empty text, which is refused later for having
// no query.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ReportError("cannot read the report file " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The entry of `dir` whose name equals `name` without regard to case.
std::optional<std::filesystem::path> find_entry(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  // The exact name wins; the directory is searched only when it is absent, which matters on file
  // systems that tell upper from lower case.
  if (std::filesystem::exists(dir / name, ec)) return dir / name;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (lower(entry.path().filename().string()) == lower(name)) return entry.path();
  return std::nullopt;
}

}  // namespace

// The name must be in lower case, as the parser stores it. The pointer is good only while the list
// of fields is unchanged.
const Declared* ReportDefinition::field(const std::string& n) const {
  for (const Declared& d : fields)
    if (d.name == n) return &d;
  return nullptr;
}

const Declared* ReportDefinition::formula(const std::string& n) const {
  for (const Declared& d : formulas)
    if (d.name == n) return &d;
  return nullptr;
}

int ReportDefinition::width() const {
  int w = 0;
  for (const Column& c : columns) w += c.width;
  // A report without columns, made of text lines only, counts as 80 characters wide.
  return w > 0 ? w : 80;
}

ReportDefinition parse_report(const std::string& text, const std::string& name,
                              const std::function<std::string(const std::string&)>& include) {
  ReportDefinition def;
  def.name = name;
  // The source is empty for the report itself, so its errors give just a line number after the
  // report's name, while errors in an include name that file too.
  Parser(def, include).parse(text, "", 0);
  check(def);
  return def;
}

std::filesystem::path default_reports_dir() { return sys::beside_program("reports"); }

std::filesystem::path find_report_file(const std::filesystem::path& reports_dir, const std::string& folder,
                                       const std::string& name, bool laser) {
  // The laser layout has its own file: ph_list gives ph_list_s.report, and ph_list.report
  // otherwise.
  const std::string file = name + (laser ? "_s" : "") + ".report";
  // Plain names hold no dots or separators, so the path stays within one folder of the reports
  // directory.
  if (!std::regex_match(folder, kPlainName) || !std::regex_match(name, kPlainName))
    throw ReportError("\"" + folder + "/" + name + "\" is not a report name");
  auto dir = find_entry(reports_dir, folder);
  auto path = dir ? find_entry(*dir, file) : std::nullopt;
  if (!path) throw ReportError("The report " + folder + "/" + file + " is missing from " + reports_dir.string());
  return *path;
}

ReportDefinition load_report(const std::string& folder, const std::string& name, bool laser,
                             const std::filesystem::path& reports_dir) {
  auto path = find_report_file(reports_dir, folder, name, laser);
  auto dir = path.parent_path();
  auto include = [&](const std::string& other) {
    if (!std::regex_match(other, std::regex(R"([A-Za-z0-9_]+\.report)")))
      throw ReportError(folder + "/" + name + ": include names a file of the same folder, e.g. common.report");
    // Looked up beside the report that was found, without regard to case, so a nested include also
    // refers to that same folder.
    auto p = find_entry(dir, other);
    if (!p) throw ReportError(folder + "/" + name + ": the included file " + other + " is missing");
    return read_file(*p);
  };
  // The name takes the file's spelling on disk, which may differ in case from the one asked for.
  return parse_report(read_file(path), folder + "/" + path.filename().string(), include);
}

// Both lists run parallel to def.fields. A field can be printed and summed at once; one used only
// for sorting or grouping is marked in neither, because only the bands are scanned.
FieldUse field_use(const ReportDefinition& def) {
  FieldUse use{std::vector<bool>(def.fields.size(), false), std::vector<bool>(def.fields.size(), false)};
  auto place = [&](const std::string& name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < def.fields.size(); ++i)
      if (def.fields[i].name == name) return i;
    return std::nullopt;
  };
  auto scan = [&](const Band& band) {
    for (const LineTemplate& t : band)
      for (const CellTemplate& c : t.cells)
        for (const Segment& s : c.segments) {
          if (s.kind != Segment::Kind::Field && s.kind != Segment::Kind::Sum) continue;
          // The kind of segment chooses the list to mark; a name that is not declared is passed
          // over.
          if (auto i = place(s.text)) (s.kind == Segment::Kind::Field ? use.printed : use.summed)[*i] = true;
        }
  };
  for (const Band* b : {&def.page_header, &def.page_footer, &def.report_header, &def.report_footer, &def.detail})
    scan(*b);
  for (const Group& g : def.groups) scan(g.header), scan(g.footer);
  return use;
}

}  // namespace pelm::report
