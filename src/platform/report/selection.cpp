// Record selections to bound SQL conditions; see selection.h.
#include "platform/report/selection.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace pelm::report {
namespace {

// A recursive-descent parser that turns one selection into a SQL condition and its parameters. The
// grammar runs from expr (or) through term (and) and factor (not, parentheses) to comparison, each
// returning finished SQL text, while pos_ moves forward over the text and value collects the
// literals. Only names found in the report definition, fixed operators and numbered placeholders
// reach the SQL; literals go to params. Both entry points build a parser and call run once, since
// run moves the parameters out.
class SelectionParser {
 public:
  // Text, report and relation are held by reference, so they must outlive the parser; the callers
  // below run it as a temporary within one expression.
  SelectionParser(const std::string& text, const ReportDefinition& report, const std::string& relation, int first,
                  bool group)
      : text_(text), report_(report), relation_(relation), next_param_(first), group_(group) {}

  SqlCondition run() {
    SqlCondition out;
    skip();
    // A blank selection gives empty SQL, meaning no condition, and returns before any group is
    // looked at.
    if (pos_ == text_.size()) return out;
    out.sql = expr();
    skip();
    // expr stops at the first thing it cannot use, so leftover text such as a stray ) is refused
    // here instead of being dropped.
    if (pos_ != text_.size()) fail("unexpected \"" + text_.substr(pos_) + "\"");
    out.params = std::move(params_);
    return out;
  }

 private:
  // Never returns, which is why comparison can end with a call to it and no return value.
  [[noreturn]] void fail(const std::string& what) const {
    throw ReportError("The selection of the report " + report_.name + " is not valid: " + what);
  }

  void skip() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  // Takes a keyword (and, or, not, in, to) when it stands next, as a whole word.
  bool keyword(const char* word) {
    // `word` must be in lower case, as only the text's side is lowered. When it does not match,
    // pos_ has moved past blanks only, so another alternative can be tried.
    skip();
    std::size_t n = std::char_traits<char>::length(word);
    if (text_.size() - pos_ < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(text_[pos_ + i])) != word[i]) return false;
    // The next character must not continue the word: "order" is not taken as or, while "in(" still
    // counts as in.
    if (pos_ + n < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_ + n])) || text_[pos_ + n] == '_'))
      return false;
    pos_ += n;
    return true;
  }

  bool take(char c) {
    skip();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Since term handles and, or binds loosest: a or b and c becomes (a or (b and c)). Repeated
  // operators group from the left.
  std::string expr() {
    std::string left = term();
    while (keyword("or")) left = "(" + left + " or " + term() + ")";
    return left;
  }

  std::string term() {
    std::string left = factor();
    while (keyword("and")) left = "(" + left + " and " + factor() + ")";
    return left;
  }

  std::string factor() {
    // not takes only the next factor, so not a and b becomes ((not a) and b).
    if (keyword("not")) return "(not " + factor() + ")";
    if (take('(')) {
      std::string inner = expr();
      if (!take(')')) fail("a ( is not closed");
      // No parentheses are added back, because whatever expr returns already carries its own.
      return inner;
    }
    return comparison();
  }

  // sum({field}) or count in a group selection: the aggregate and the type it compares as.
  std::string aggregate(const Declared*& number) {
    // Static because the caller keeps the pointer after this returns; it lets count be checked and
    // bound like a number field.
    static const Declared kCount{"count", ValueType::Number, {}};
    if (keyword("count")) {
      number = &kCount;
      return "count(*) over pelm_group";
    }
    // An empty result tells comparison that no aggregate stands here and a field must follow.
    if (!keyword("sum")) return {};
    if (!take('(')) fail("expected ( after sum");
    const Declared* field = nullptr;
    std::string column = field_ref(field);
    if (!take(')')) fail("expected ) after sum({" + field->name + "}");
    if (field->type != ValueType::Number) fail("sum({" + field->name + "}) needs a number field");
    number = field;
    return "sum(" + column + ") over pelm_group";
  }

  // {table.column}: the declared field and its column.
  std::string field_ref(const Declared*& field) {
    if (!take('{')) fail("expected a field such as {bills.vno} at \"" + text_.substr(pos_) + "\"");
    auto close = text_.find('}', pos_);
    if (close == std::string::npos) fail("{ without }");
    std::string name = text_.substr(pos_, close - pos_);
    // Blanks are removed and letters lowered before the lookup, so { Bills.VNO } is looked up, and
    // quoted, as bills.vno.
    name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); }), name.end());
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    pos_ = close + 1;
    field = report_.field(name);
    if (!field)
      throw ReportError("The report " + report_.name + " does not declare the field {" + name +
                        "}; a selection may name only the fields the report declares.");
    // The whole dotted name is one quoted column of the relation: with relation q, bills.vno gives
    // q."bills.vno", not a table and a column.
    return relation_ + "." + quoted_column(name);
  }

  std::string comparison() {
    const Declared* field = nullptr;
    std::string column;
    if (group_) column = aggregate(field);
    if (column.empty()) {
      column = field_ref(field);
      // Reading the first group needs a report with groups; group_selection_to_sql refuses a
      // nonblank selection without them beforehand.
      if (group_ && field->name != report_.groups.front().by)
        fail("a group selection may name {" + report_.groups.front().by + "}, sum({field}) and count, not {" +
             field->name + "}");
    }
    const std::string name = field->name;
    if (keyword("in")) {
      // The low value is read before the high one, so their placeholders follow the order of the
      // text. Both ends belong to the range, as between includes them.
      std::string low = value(*field);
      if (!keyword("to")) fail("expected \"to\" in the range of {" + name + "}");
      std::string high = value(*field);
      return "(" + column + " between " + low + " and " + high + ")";
    }
    skip();
    // Two-character operators come first; otherwise <= would match as < and leave = in front of
    // the value.
    static const char* kOps[] = {"<=", ">=", "<>", "=", "<", ">"};
    for (const char* op : kOps) {
      if (text_.compare(pos_, std::char_traits<char>::length(op), op) == 0) {
        pos_ += std::char_traits<char>::length(op);
        return "(" + column + " " + op + " " + value(*field) + ")";
      }
    }
    fail("expected =, <>, <, <=, >, >= or in after {" + name + "}");
  }

  // A literal value, bound as the next parameter with the field's type.
  std::string value(const Declared& field) {
    skip();
    // The start is kept so that the literal is cut out with its quotes or its date( and handed
    // whole to Value::parse_literal, which decides whether it is well formed.
    std::size_t start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '"')) {
      const char q = text_[pos_++];
      for (;; ++pos_) {
        if (pos_ >= text_.size()) fail("a quoted text is not closed");
        if (text_[pos_] == q) {
          // A doubled quote is stepped over as a pair, so 'D''Souza' ends at its last quote and
          // not after the D.
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == q) { ++pos_; continue; }
          ++pos_;
          break;
        }
      }
    } else if (keyword("date")) {
      auto close = text_.find(')', pos_);
      if (close == std::string::npos) fail("date( without )");
      pos_ = close + 1;
    } else {
      // Takes any run of digits, points and signs; something like 1-2 is taken whole and then
      // refused by parse_literal.
      while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.' ||
                                     text_[pos_] == '-' || text_[pos_] == '+'))
        ++pos_;
    }
    const std::string literal = text_.substr(start, pos_ - start);
    if (literal.empty()) fail("expected a value for {" + field.name + "}");
    Value v;
    try {
      v = Value::parse_literal(literal);
    } catch (const ReportError& e) {
      // Raised again through fail so that the message also names the report.
      fail(e.what());
    }
    // No conversion is tried: '5' in quotes is a text and is refused for a number field.
    if (v.type != field.type)
      fail("{" + field.name + "} is a " + value_type_name(field.type) + " field; " + literal + " is a " +
           value_type_name(v.type));
    // Pushing the value and counting up next_param_ below must stay paired: with first_param 3,
    // the first value is $3 and stands at index 0.
    params_.push_back(v.text);
    // A whole number is bound as one: an integer column is then compared as
    // it is, not turned into a decimal on every row (which also hides the
    // comparison from the planner's estimates and the column's indexes).
    const bool whole = field.type == ValueType::Number && std::regex_match(v.text, std::regex(R"(-?[0-9]{1,18})"));
    return "$" + std::to_string(next_param_++) + "::" + (whole ? "bigint" : sql_type(field.type));
  }

  const std::string& text_;
  const ReportDefinition& report_;
  const std::string& relation_;
  int next_param_;
  bool group_;
  std::size_t pos_ = 0;
  std::vector<std::string> params_;
};

}  // namespace

std::string quoted_column(const std::string& name) {
  std::string out = "\"";
  // A quote inside the name is doubled so that it cannot end the identifier.
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

const char* sql_type(ValueType type) {
  switch (type) {
    case ValueType::Number: return "numeric";
    case ValueType::Date: return "date";
    case ValueType::Text: return "text";
  }
  return "text";
}

SqlCondition selection_to_sql(const std::string& selection, const ReportDefinition& report,
                              const std::string& relation, int first_param) {
  return SelectionParser(selection, report, relation, first_param, false).run();
}

SqlCondition group_selection_to_sql(const std::string& selection, const ReportDefinition& report,
                                    const std::string& relation, int first_param) {
  // A blank group selection passes even without groups and yields no condition.
  if (report.groups.empty() && selection.find_first_not_of(" \t") != std::string::npos)
    throw ReportError("The report " + report.name + " has no groups to select");
  return SelectionParser(selection, report, relation, first_param, true).run();
}

std::string selection_text(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Only single quotes need doubling, as the text is wrapped in single quotes; a double quote
    // inside stays as it is.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

}  // namespace pelm::report
