// Printing a saved credit note on the 10 x 6 inch form: its lines are the
// note's saved return lots (selected by VNO), read by the layout
// invoices/credit_note; its money is read back from the note's CN day-book
// rows and handed to the layout as formulas, so the printed figures are the
// posted ones, heads a user cannot type included. The windows print the note
// saved last in them: PRINT PREVIEW to the preview (from which it goes to a
// printer or a PDF file), PRINT(F12) straight to the default printer.
#pragma once

#include <filesystem>
#include <map>
#include <pqxx/pqxx>
#include <string>

#include "credit_notes/credit_note_kind.h"
#include "platform/report/report_job.h"

class QWidget;

namespace pelm::credit_notes {

using NoteFormulas = std::map<std::string, report::Value>;

// cn_pur_4, cn_vat_4, cn_pur_12, cn_vat_12, cn_pur_0, cn_pur_is, cn_cst,
// cn_round (negative when debited to the customer), cn_add, cn_deduct, and
// cn_total, what the rows credit the customer net; cn_due, cn_lrno and
// cn_narration as text.
NoteFormulas read_back_credit_note(pqxx::transaction_base& tx, Trade trade, int vno);

// The layout with its formulas and the selection {inventory.vno}=vno. Throws
// report::ReportError when there is no saved note `vno` (0 before any save)
// or the layout is missing or does not read.
report::ReportJob prepare_credit_note_print(pqxx::transaction_base& tx, Trade trade, int vno,
                                            const std::filesystem::path& reports_dir = report::default_reports_dir());

enum class NoteOutput { Preview, Printer };
// The windows' buttons: reports a missing printer, note or layout. False then.
bool print_credit_note(pqxx::connection& conn, Trade trade, int vno, NoteOutput output, QWidget* parent = nullptr);

}  // namespace pelm::credit_notes
