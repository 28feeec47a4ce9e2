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

// The layout's formulas, read back from the note's CN rows. For each head
// that has a row: crp_sal_4 (sales return at the low rate, account 2, agent
// 28) with crp_mrp_tot4, crp_vat_4 (12), crp_sal_12 (3, agent 29) with
// crp_mrp_tot12, crp_vat_12 (13), crp_pur_0 (4, agent 30), crp_round (24,
// negative when the customer is debited with it), and beside them the heads
// the layout also shows: crp_pur_is, crp_cst, crp_add and crp_deduct. A head
// without a row sets nothing; the layout keeps its own value. From those
// rows: crp_due and crp_lrdate (dd/MM/yy, when the rows carry them), crp_lrno
// and nar as posted ("-" for none), crp_account (1 for a "No Accounts"
// note). Always: crp_total, what the rows credit the customer net.
NoteFormulas read_back_credit_note(pqxx::transaction_base& tx, Trade trade, int vno);

// The layout with its formulas and the selection {inventory.vno}=vno. Throws
// report::ReportError when there is no saved note `vno` (0 before any save)
// or the layout is missing or does not read.
report::ReportJob prepare_credit_note_print(pqxx::transaction_base& tx, Trade trade, int vno,
                                            const std::filesystem::path& reports_dir = report::default_reports_dir());

enum class NoteOutput { Preview, Printer };
// The windows' buttons. Before the window's first save (`vno` 0) they do
// nothing and say nothing. Printing asks for the default printer and, without
// one, is told so and prints nothing; the preview needs none. A missing note
// or layout is reported. False when nothing was shown or printed.
bool print_credit_note(pqxx::connection& conn, Trade trade, int vno, NoteOutput output, QWidget* parent = nullptr);

}  // namespace pelm::credit_notes
