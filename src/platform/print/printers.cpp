// Printer lookup; see printers.h.
#include "platform/print/printers.h"

#include <QPrinterInfo>

namespace pelm::print {

QString default_printer_name() { return QPrinterInfo::defaultPrinterName(); }

QStringList printer_names() { return QPrinterInfo::availablePrinterNames(); }

QString read_default_printer(const std::function<void(const QString&)>& tell) {
  QString name = default_printer_name();
  // An empty `tell` is skipped because calling an empty std::function throws
  // std::bad_function_call; the caller then learns of the missing printer only from the empty
  // name.
  if (name.isEmpty() && tell) tell(QString::fromLatin1(kNoPrinterText));
  return name;
}

}  // namespace pelm::print
