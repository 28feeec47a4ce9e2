// The shared order lists; see order_lists.h.
#include "stock_reports/order_lists.h"

#include <QComboBox>

#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "stock_reports/purchase_orders.h"

namespace pelm::stock_reports {

// Loads suppliers and order numbers into combo boxes and deletes a chosen order, for windows that
// pass in their own controls. Nothing is kept here between calls: the code or number travels as
// the entry's data, which the next step reads back. The usual path is suppliers first, then the
// numbers of the chosen one, then a deletion.
void load_order_suppliers(QWidget* window, pqxx::connection& conn, QComboBox* suppliers) {
  const auto list = core::read(window, conn, "THE SUPPLIERS", [](auto& tx) { return order_suppliers(tx); });
  if (!list) return;
  if (list->empty()) {
    core::show_message({"Pelm : MISSING DATA INFORMATION",
                        "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.", core::Icon::Critical},
                       window);
    return;
  }
  for (const auto& s : *list) suppliers->addItem(s.name, s.code);
  suppliers->setCurrentIndex(-1);
}

void list_supplier_orders(QWidget* window, pqxx::connection& conn, QComboBox* suppliers, QComboBox* numbers,
                          QWidget* focus_when_none) {
  // Emptied before any check, so numbers of another supplier cannot remain and be deleted by
  // mistake when this call ends early.
  numbers->clear();
  if (suppliers->currentIndex() < 0) {
    suppliers->setFocus();
    return;
  }
  const int supcode = suppliers->currentData().toInt();
  const auto found = core::read(window, conn, "THE ORDERS", [supcode](auto& tx) { return order_numbers(tx, supcode); });
  if (!found) return;
  if (found->empty()) {
    core::show_message({"Pelm", "NO ORDERS FOUND", core::Icon::None}, window);
    focus_when_none->setFocus();
    return;
  }
  for (int n : *found) numbers->addItem(QString::number(n), n);
  // Qt has selected the first number added; -1 undoes that, so delete_chosen_order() does nothing
  // until the user picks one.
  numbers->setCurrentIndex(-1);
  numbers->setEnabled(true);
  numbers->setFocus();
}

bool delete_chosen_order(QWidget* window, pqxx::connection& conn, QComboBox* numbers) {
  if (numbers->currentIndex() < 0) return false;
  if (!core::ask("Pelm", "DELETE SELECTED ORDER", window)) return false;
  const int number = numbers->currentData().toInt();
  // The list is emptied only after the deletion has succeeded; on failure the number stays chosen
  // for another try.
  if (!core::run(window, conn, "THE ORDER", [number](pqxx::work& tx) { delete_order(tx, number); })) return false;
  numbers->clear();
  return true;
}

}  // namespace pelm::stock_reports
