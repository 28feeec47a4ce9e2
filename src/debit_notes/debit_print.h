// Printing the debit note a window saved last: the layout and paper the
// options choose (`db_format` 1 to 4: invoices/debit_note, debit_note2 ..
// debit_note4; `db_paper` when it is one of the four note papers, else the
// layout's own) and `db_no_copies` copies; the agent window always prints
// invoices/debit_note on eight_by_six. The layout reads the note's lines
// itself; the job names only its VNO.
#pragma once

#include <filesystem>
#include <pqxx/pqxx>
#include <string>

#include "core/settings/cust_options.h"
#include "debit_notes/debit_kind.h"
#include "platform/report/report_job.h"

namespace pelm::debit {

struct DebitPrintChoice {
  std::string layout;  // in the folder invoices
  std::string paper;   // empty: the layout's own
  int copies = 1;
};
DebitPrintChoice choose_debit_print(const DebitKind& kind, const core::CustOptions& options);

// The rows of note `vno` in the chosen layout. Throws report::ReportError
// when the layout is missing or does not read.
report::ReportData prepare_debit_note_print(pqxx::transaction_base& tx, const DebitPrintChoice& choice, int vno,
                                            const std::filesystem::path& reports_dir = report::default_reports_dir());

}  // namespace pelm::debit
