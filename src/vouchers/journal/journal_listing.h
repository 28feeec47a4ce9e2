// The journal voucher listing (`jv_list`): the JV rows of a date range, all
// of them or those that debit or credit one account, printed through the
// report acc_rpts/journals in a preview.
#pragma once

#include <QDate>
#include <QString>

#include "platform/report/report_job.h"

namespace pelm::vouchers::journal {

struct JvListing {
  int account = 0;  // 0: "  All  "
  QDate from, to;   // both days listed
};

// "{daybok.v_type}='JV' and {daybok.vdate}>=date(..) and {daybok.vdate}<date(to + 1)",
// with "({daybok.recact}=code or {daybok.payact}=code) and " in front for one account.
std::string jv_listing_selection(const JvListing& listing);

// The heading: "Journal Voucher Lisitng From <from> to <to>", the dates as typed.
QString jv_listing_title(const QString& from_text, const QString& to_text);

report::ReportJob jv_listing_job(const JvListing& listing, const QString& from_text, const QString& to_text,
                                 const QString& firm_name,
                                 const std::filesystem::path& reports_dir = report::default_reports_dir());

}  // namespace pelm::vouchers::journal
