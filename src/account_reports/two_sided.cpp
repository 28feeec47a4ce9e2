// Two-sided statements; see two_sided.h.
#include "account_reports/two_sided.h"

#include <stdexcept>

#include "core/shared/text_helpers.h"
#include <pqxx/stream_to>

namespace pelm::account_reports {

// The sign tells the group's present state: "+" while its accounts show, "-" once they are folded.
// Account and brought-forward rows have none.
QString SideRow::mark() const {
  switch (kind) {
    case RowKind::Group: return folded ? "-" : "+";
    case RowKind::GroupTotal: return "*";
    case RowKind::SideTotal: return "**";
    default: return {};
  }
}

// Any row that is not a group heading, or lies outside the list, is refused before anything
// changes.
bool Side::toggle(int row) {
  if (row < 0 || row >= static_cast<int>(rows.size()) || rows[row].kind != RowKind::Group) return false;
  SideRow& group = rows[row];
  group.folded = !group.folded;
  // Relies on add_group() placing a group's accounts directly below its heading. The walk ends at
  // the first row of another kind, normally the group's total, which therefore stays visible. An
  // account with group_no 0 belongs to no group and ends it as well.
  for (size_t i = row + 1; i < rows.size() && rows[i].kind == RowKind::Account && rows[i].group_no != 0; ++i)
    rows[i].hidden = group.folded;
  return true;
}

// Accounts are left out because their group's total already holds them: accounts of 100 and 50
// with a total of 150 add 150, not 300. Folding does not change the sum, as `hidden` is not looked
// at.
Money Side::counted_total() const {
  Money sum;
  for (const SideRow& r : rows)
    if (r.counts_in_total() && r.amount) sum += *r.amount;
  return sum;
}

void add_group(Side& side, const QString& group_name, int group_no, const std::vector<SideRow>& accounts) {
  if (accounts.empty()) return;
  side.rows.push_back({RowKind::Group, group_name.toUpper(), {}, std::nullopt, group_no});
  Money total;
  // Taken by value, since kind and group_no are overwritten and the caller's list must stay as it
  // is. An account without an amount adds zero to the total.
  for (SideRow a : accounts) {
    a.kind = RowKind::Account;
    a.group_no = group_no;
    total += a.amount.value_or(Money());
    side.rows.push_back(a);
  }
  // group_no is left at 0 here; printed_entries() works out the total's printed number from its
  // counter instead.
  side.rows.push_back({RowKind::GroupTotal, "TOTAL FOR " + group_name.toUpper(), {}, total});
}

namespace {

struct Entry {
  int grp = 0;
  QString name, city;
  Money amount;
};

// The counter is the caller's and runs on into the next section. Starting at 1, two open groups
// give 1 and -1, then 2 and -2, with their accounts at 0. A folded group's heading is skipped and
// takes no number, while its total is still printed.
std::vector<Entry> printed_entries(const Side& side, int& group_counter) {
  std::vector<Entry> out;
  for (const SideRow& r : side.rows) {
    if (!r.printed()) continue;
    Entry e{0, r.name.toUpper(), r.city.toUpper(), r.amount.value_or(Money())};
    // A group row takes the next group number; a total carries minus the
    // number of the last group row written.
    if (r.kind == RowKind::Group) e.grp = group_counter++;
    else if (r.kind == RowKind::GroupTotal) e.grp = 1 - group_counter;
    out.push_back(e);
  }
  return out;
}

}  // namespace

std::vector<PrintLine> pair_section(const Side& left, const Side& right, const std::vector<ClosingRow>& left_closing,
                                    const std::vector<ClosingRow>& right_closing, PrintCounters& counters) {
  // Each side has its own group counter, so the group numbers of left and right run independently
  // although they share lines.
  const auto l = printed_entries(left, counters.left_group);
  const auto r = printed_entries(right, counters.right_group);
  std::vector<PrintLine> lines;
  for (size_t i = 0; i < std::max(l.size(), r.size()); ++i) {
    PrintLine line;
    line.sl_no = counters.next_line++;
    if (i < l.size()) {
      line.left_grp = l[i].grp;
      line.left_name = l[i].name;
      line.left_city = l[i].city;
      line.left_amount = l[i].amount;
    }
    if (i < r.size()) {
      line.right_grp = r[i].grp;
      line.right_name = r[i].name;
      line.right_city = r[i].city;
      line.right_amount = r[i].amount;
    }
    lines.push_back(line);
  }
  // Starts only after the longer side has ended, so the closing rows of both sides begin on the
  // same line. After 5 lines numbered from 1, two closing lines get 6 and 7 and next_line is left
  // at 8 for the next section.
  for (size_t i = 0; i < std::max(left_closing.size(), right_closing.size()); ++i) {
    PrintLine line;
    line.sl_no = counters.next_line++;
    line.grid_id = 1;
    if (i < left_closing.size()) {
      line.left_name = left_closing[i].name.toUpper();
      line.left_amount = left_closing[i].amount.value_or(Money());
    }
    if (i < right_closing.size()) {
      line.right_name = right_closing[i].name.toUpper();
      line.right_amount = right_closing[i].amount.value_or(Money());
    }
    lines.push_back(line);
  }
  return lines;
}

void write_print_lines(pqxx::transaction_base& tx, const std::string& table, const std::vector<PrintLine>& lines) {
  // A table name cannot be passed as a statement parameter, so only these two names are let
  // through. The lines are added to what the table holds; nothing is cleared here.
  if (table != "bal_sheet" && table != "trading") throw std::invalid_argument("not a two-sided work table: " + table);
  // One copy stream for all lines: a long statement costs no round trip a line.
  pqxx::stream_to out(tx, table,
                      std::vector<std::string>{"sl_no", "left_grp", "right_grp", "left_name", "left_city", "left_amount",
                                               "right_name", "right_city", "right_amount", "grid_id"});
  // The tuple must keep the order of the column list above, as the values are matched by position.
  for (const PrintLine& l : lines)
    out << std::make_tuple(l.sl_no, l.left_grp, l.right_grp, core::std_text(l.left_name), core::std_text(l.left_city),
                           l.left_amount.to_string(2), core::std_text(l.right_name), core::std_text(l.right_city),
                           l.right_amount.to_string(2), l.grid_id);
  // Ends the copy and raises its errors here; the transaction can take no other statement until
  // the stream is finished.
  out.complete();
}

}  // namespace pelm::account_reports
