// The journal voucher listing's job; see journal_listing.h.
#include "vouchers/journal/journal_listing.h"

namespace pelm::vouchers::journal {

namespace {
// Builds a date literal in the report formula's own form, without leading zeros: 5 March 2024
// gives "date(2024,3,5)". An invalid QDate would yield zeros, so the caller passes real dates.
std::string report_date(const QDate& d) {
  return "date(" + std::to_string(d.year()) + "," + std::to_string(d.month()) + "," + std::to_string(d.day()) + ")";
}
}  // namespace

std::string jv_listing_selection(const JvListing& listing) {
  // The "To" day is listed: the bound is the next day, exclusive.
  const std::string range = "{daybok.v_type}='JV' and {daybok.vdate}>=" + report_date(listing.from) +
                            " and {daybok.vdate}<" + report_date(listing.to.addDays(1));
  // Account 0 stands for all accounts, so the date range alone selects.
  if (listing.account == 0) return range;
  // An account may stand on either side of a row, hence the "or" in brackets; without them "and"
  // would bind to the second test only. Account 12 gives "({daybok.recact}=12 or
  // {daybok.payact}=12) and ...".
  const std::string code = std::to_string(listing.account);
  return "({daybok.recact}=" + code + " or {daybok.payact}=" + code + ") and " + range;
}

QString jv_listing_title(const QString& from_text, const QString& to_text) {
  return "Journal Voucher Lisitng From " + from_text + " to " + to_text;
}

report::ReportJob jv_listing_job(const JvListing& listing, const QString& from_text, const QString& to_text,
                                 const QString& firm_name, const std::filesystem::path& reports_dir) {
  auto job = report::ReportJob::open("acc_rpts", "journals", false, reports_dir);
  job.set_formula("co_name", report::Value::of_text(firm_name.toStdString()));
  job.set_formula("hd", report::Value::of_text(jv_listing_title(from_text, to_text).toStdString()));
  // The heading repeats the typed texts while the rows follow the dates in `listing`.
  job.set_selection(jv_listing_selection(listing));
  return job;
}

}  // namespace pelm::vouchers::journal
