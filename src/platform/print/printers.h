// The printers of the workstation (CUPS through Qt's printer support). The
// machine's printer settings are never changed: every job carries its own
// page size and copies.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace pelm::print {

inline constexpr const char* kNoPrinterText = "NO PRINTER FOUND. REPORTS WILL NOT OPEN";

// The system's default printer; empty when there is none.
QString default_printer_name();

// Every installed printer, in the system's order.
QStringList printer_names();

// The printer reports print on: the default printer. Without one, `tell`
// receives kNoPrinterText (the caller shows it with OK only, no icon, the
// program's title) and the empty name is returned; printing then goes on to
// no printer, as before.
QString read_default_printer(const std::function<void(const QString&)>& tell);

}  // namespace pelm::print
