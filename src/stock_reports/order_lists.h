// The lists the orders window and the minimum-stock window share: the
// suppliers of purchase orders, a supplier's order numbers ("Previous") and
// the deletion of the order chosen among them ("Delete").
#pragma once

#include <pqxx/pqxx>

class QComboBox;
class QWidget;

namespace pelm::stock_reports {

// Fills `suppliers` (none chosen); with none, the window is told it cannot
// take orders.
void load_order_suppliers(QWidget* window, pqxx::connection& conn, QComboBox* suppliers);

// "Previous": `numbers` emptied, then filled with the chosen supplier's
// order numbers, highest first, enabled and focused. With no supplier the
// supplier list takes the focus; with no orders "NO ORDERS FOUND" is said
// and `focus_when_none` takes the focus.
void list_supplier_orders(QWidget* window, pqxx::connection& conn, QComboBox* suppliers, QComboBox* numbers,
                          QWidget* focus_when_none);

// "Delete": with a number chosen, asks "DELETE SELECTED ORDER" and on Yes
// deletes every line of that order and empties `numbers`. True when deleted.
bool delete_chosen_order(QWidget* window, pqxx::connection& conn, QComboBox* numbers);

}  // namespace pelm::stock_reports
