// PRINT of the purchase windows: the bill saved last in the window, shown
// in the report preview (zoom 114), from which the user prints it.
#pragma once

#include <pqxx/pqxx>

class QWidget;

namespace pelm::purchase {

// Tells the user when there is no default printer and goes on; a bill that
// cannot be read or a layout that is missing is reported. False then.
bool print_purchase(pqxx::connection& conn, int vno, bool landscape, QWidget* parent = nullptr);

}  // namespace pelm::purchase
