// Doctor-wise sales, without widgets: the lists the window offers, the
// detail list of the chosen parties' products in a period, and saved
// reports in `doc_details` under a report number.
//
// A report is numbered and stored in one transaction: the number is the
// largest stored plus one, taken under a lock held to the commit, so two
// workstations saving at once get two numbers and never merge their lists.
// The caller shows the number only after the commit.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/shared/pick_lists.h"
#include "platform/money/money.h"
#include "report_window/report_run.h"

namespace pelm::stock_reports {

// "NAME > PACK" (products, every one), "NAME > CITY" (customers), doctors' names in capitals.
core::PickList doctor_product_list(pqxx::transaction_base& tx);
core::PickList doctor_party_list(pqxx::transaction_base& tx);
std::vector<QString> doctor_names(pqxx::transaction_base& tx);

struct DoctorLine {
  bool party = false;  // a party row (its name) or a product row under it
  QString text;        // the name; "NAME > PACK" of a product in capitals
  long long qty = 0;   // total sold
  Money rate;          // the highest rate
  Money amount() const { return rate.times(qty); }
  bool marked = true;  // "Val" Y
};

inline constexpr const char* kDoctorDataNotFound = "DATA NOT FOUND.";
inline constexpr const char* kDoctorAccessError = "DATA ACCESS ERROR. UNABLE TO CONTINUE";

// The lines of `parties` dated (dn_date) from..to, any kind of line, one
// product row per party and product under a row of its party, by party
// code. Refused "DATA NOT FOUND." without lines, and "DATA ACCESS ERROR.
// UNABLE TO CONTINUE" for a party that is no account.
std::vector<DoctorLine> doctor_sales_lines(pqxx::transaction_base& tx, const std::vector<int>& parties,
                                           const QDate& from, const QDate& to);

struct DoctorReport {
  QString doctor;
  QDate from, to;
  std::vector<DoctorLine> lines;
};

inline constexpr const char* kDoctorNothingToSave = "INVALID DATA";

// Stores the report under the next number and returns it. Refused
// "INVALID DATA" for an empty list; nothing is stored on any failure.
int save_doctor_report(pqxx::transaction_base& tx, const DoctorReport& report);

// "Doctorwise Sales Report From <from> To <to> Of Dr. <doctor>".
QString doctor_heading(const QString& from_text, const QString& to_text, const QString& doctor);

// sal_rpts/docs on 10 x 12 in paper: report `number`, only its marked
// rows with `heading` ("Print Report"), or every row without one ("Print
// Previous").
report_window::ReportRequest doctor_report_request(int number, bool marked_only, const QString& heading);

// The number typed into "Print Previous": a whole number above 0, else 0.
int typed_report_number(const QString& text);

}  // namespace pelm::stock_reports
