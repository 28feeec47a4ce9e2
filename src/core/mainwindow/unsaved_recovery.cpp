/*
 * Works out which document windows a user gets back from the marks on his unsaved rows. The
 * queries gather the distinct marks from bills and inventory, and windows_for_marks() holds them
 * against a fixed rule table without needing a database. The result follows the order of that
 * table and then the instance number, not the order of the marks.
 */
#include "core/mainwindow/unsaved_recovery.h"

#include <functional>

#include "platform/db/retry.h"

namespace pelm::core {

namespace {

// max_instance also selects the source: 0 looks only at inventory marks, a positive number only at
// bill marks with an instance from 1 up to it.
struct Rule {
  const char* window;
  bool inventory;
  int max_instance;  // 0 for single windows
  std::function<bool(const UnsavedMark&)> matches;
};

const std::vector<Rule>& rules() {
  static const std::vector<Rule> r = {
      {"Invoice", false, 6, [](const UnsavedMark& m) { return m.tax_type < 6 && m.ca_sale == 0 && m.unsaved == 2; }},
      {"Invoice_CA", false, 3, [](const UnsavedMark& m) { return m.ca_sale == 1 && m.unsaved == 2; }},
      // Central-sales-tax instances 4 to 6 come back only when opened by their label.
      {"Invoice_cform", false, 3, [](const UnsavedMark& m) { return m.tax_type == 6 && m.unsaved == 2; }},
      {"delivery", false, 6, [](const UnsavedMark& m) { return m.ca_sale == 0 && m.unsaved == 1; }},
      {"debit_note", false, 6, [](const UnsavedMark& m) { return m.ca_sale == 0 && m.unsaved == 4; }},
      {"debit_note_CA", false, 6, [](const UnsavedMark& m) { return m.ca_sale == 1 && m.unsaved == 4; }},
      {"purchase", true, 0, [](const UnsavedMark& m) { return m.ca_sale == 0 && m.unsaved == 2; }},
      {"purchase_CA", true, 0, [](const UnsavedMark& m) { return m.ca_sale == 1 && m.unsaved == 2; }},
      {"credit_note", true, 0, [](const UnsavedMark& m) { return m.ca_sale == 0 && m.unsaved == 3; }},
      {"credit_note_CA", true, 0, [](const UnsavedMark& m) { return m.ca_sale == 1 && m.unsaved == 3; }},
  };
  return r;
}

}  // namespace

// Each window and instance is returned at most once. Two bill marks for instance 2 with tax types
// 1 and 3, both with ca_sale 0 and unsaved 2, give a single "Invoice" 2, because the inner loop
// stops at the first match.
std::vector<ReopenTarget> windows_for_marks(const std::vector<UnsavedMark>& marks) {
  std::vector<ReopenTarget> out;
  for (const auto& rule : rules()) {
    if (rule.max_instance == 0) {
      for (const auto& m : marks)
        if (m.from_inventory && rule.matches(m)) {
          out.push_back({rule.window, 0});
          break;
        }
      continue;
    }
    for (int i = 1; i <= rule.max_instance; ++i)
      for (const auto& m : marks)
        if (!m.from_inventory && m.instance == i && rule.matches(m)) {
          out.push_back({rule.window, i});
          break;
        }
  }
  return out;
}

std::vector<ReopenTarget> windows_to_reopen(pqxx::connection& conn, int user_id) {
  db::BoundedRead tx(conn);
  return windows_to_reopen(tx, user_id);
}

std::vector<ReopenTarget> windows_to_reopen(pqxx::transaction_base& tx, int user_id) {
  std::vector<UnsavedMark> marks;
  // The unsaved values listed here are the ones the bill rules test, and likewise for inventory
  // below; a rule for another value needs its query widened too.
  for (const auto& row : tx.exec_params(
           "select distinct unsaved, ca_sale, tax_type, instance from bills "
           "where modify = $1 and unsaved in (1, 2, 4)",
           user_id))
    marks.push_back({false, row[0].as<int>(), row[1].as<int>(), row[2].as<int>(), row[3].as<int>()});
  for (const auto& row : tx.exec_params(
           "select distinct unsaved, ca_sale from inventory where modify = $1 and unsaved in (2, 3)", user_id))
    marks.push_back({true, row[0].as<int>(), row[1].as<int>(), 0, 0});
  return windows_for_marks(marks);
}

}  // namespace pelm::core
