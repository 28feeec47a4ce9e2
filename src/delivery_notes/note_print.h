// Printing delivery notes: the layout, paper and copies the options choose
// for delivery notes (`dc_format` 1 to 4: invoices/invdc, invdc2, invdc3,
// invdc4; `dc_paper` when it is one of the five note papers, else the
// layout's own; `dc_copies`), on the delivery-note printer. The layout
// reads the note's lines itself; the job names only the note, by its VNO
// (the window's print of the note it saved last) or by its number (the
// check list's preview and the continuous print).
//
//   NotePrintChoice c = choose_note_print(cust_opt());
//   report::ReportData d = prepare_note_print(tx, c, NoteKey::by_vno(vno));
#pragma once

#include <QString>
#include <filesystem>
#include <pqxx/pqxx>
#include <string>

#include "core/settings/cust_options.h"
#include "platform/report/report_job.h"

namespace pelm::delivery {

struct NotePrintChoice {
  std::string layout;  // in the folder invoices
  std::string paper;   // empty: the layout's own
  int copies = 1;
  QString printer;     // as the options name it; empty: the default printer
};

// A format outside 1 to 4 prints the first layout.
NotePrintChoice choose_note_print(const core::CustOptions& options);
// The check list's preview: always invdc, on the note paper of the options.
NotePrintChoice check_list_print(const core::CustOptions& options);

// The papers of delivery notes.
bool is_note_paper(const QString& paper);

struct NoteKey {
  std::string field;  // bills.vno or bills.dn_no
  int value = 0;
  static NoteKey by_vno(int vno) { return {"bills.vno", vno}; }
  static NoteKey by_number(int dn_no) { return {"bills.dn_no", dn_no}; }
};

// The rows of the note in the chosen layout. Throws report::ReportError
// when the layout is missing or does not read.
report::ReportData prepare_note_print(pqxx::transaction_base& tx, const NotePrintChoice& choice, const NoteKey& key,
                                      const std::filesystem::path& reports_dir = report::default_reports_dir());
// The same with the chosen layout already read (a run reads it once).
report::ReportData prepare_note_print(pqxx::transaction_base& tx, const NotePrintChoice& choice, const NoteKey& key,
                                      report::ReportDefinition layout);

}  // namespace pelm::delivery
