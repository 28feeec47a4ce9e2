// The print buttons of the credit-note windows; see credit_note_print.h.
#include "core/print/print_windows.h"
#include "core/shared/messages.h"
#include "credit_notes/credit_note_print.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::credit_notes {

bool print_credit_note(pqxx::connection& conn, Trade trade, int vno, NoteOutput output, QWidget* parent) {
  // Nothing saved yet in the window: nothing to print, nothing to say.
  if (vno <= 0) return false;
  // Only the printer needs one; a preview opens on any workstation.
  QString printer;
  if (output == NoteOutput::Printer) {
    printer = core::read_default_printer(parent);
    if (printer.isEmpty()) return false;  // told by read_default_printer
  }
  try {
    report::ReportData data;
    {
      db::BoundedRead tx(conn);
      data = prepare_credit_note_print(tx, trade, vno).fetch(tx);
    }
    if (output == NoteOutput::Printer) {
      report::print_report(data, printer, 1);
    } else {
      report::ReportPreview::show_report(std::move(data), 114);
    }
    return true;
  } catch (const report::ReportError& e) {
    core::fail("Pelm", QString::fromStdString(e.what()), {}, parent);
  } catch (const std::exception& e) {
    core::show_read_failure(parent, "Pelm", "THE CREDIT NOTE COULD NOT BE READ.", e);
  }
  return false;
}

}  // namespace pelm::credit_notes
