// The VAT rates a printed layout or a window names: the low and the high
// class of the data file's regime ("5" and "14", "4" and "12.5" ...), read
// from super.package1 and handed to any layout that declares the text
// formulas `vat_low` and `vat_high`, so that labels such as "VAT {vat_low}%"
// always match the rates the figures were posted at. Every job that prints
// documents or registers goes through set_vat_rate_formulas; every window
// label or grid heading of a VAT class goes through caption_with_rates.
//
//   report::ReportJob job = report::ReportJob::open("invoices", "invoice1", false);
//   core::set_vat_rate_formulas(job, tx);
//   label->setText(core::caption_with_rates(" VAT 12.5  %", regime));  // " VAT 14  %"
#pragma once

#include <QString>
#include <QStringList>
#include <pqxx/pqxx>
#include <string>

#include "platform/report/report_job.h"

namespace pelm::core {

struct VatRateTexts {
  std::string low;   // "5"
  std::string high;  // "14"
};

// The rates of regime 0..3 as a label prints them, without trailing zeros.
VatRateTexts vat_rate_texts(int regime);

// The data file's regime (super.package1); a file without a known marker
// counts as the last regime, as the log-on state does.
int data_file_vat_regime(pqxx::transaction_base& tx);

// A caption drawn with the rates of the first regime (the low class "4",
// the high class "12.5" or "12.50") naming the rates of `regime` in their
// place: "V.S 4%" becomes "V.S 5%", " DIS ON 12.5" " DIS ON 14". Only a
// figure standing alone is a rate ("14", "F4" and "4.5" are not); the rest
// of the text, blanks included, stays as it is.
QString caption_with_rates(const QString& caption, int regime);
QStringList captions_with_rates(QStringList captions, int regime);

// Sets vat_low and vat_high on a job whose layout declares them.
void set_vat_rate_formulas(report::ReportJob& job, pqxx::transaction_base& tx);

}  // namespace pelm::core
