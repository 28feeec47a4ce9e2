// Layout names, papers, titles and selections of the VAT reports.
#include "vat_report_files.h"

#include "core/print/vat_rate_formulas.h"

namespace pelm::vat_reports {

std::string register_layout(RegisterFormat format, bool vat_format) {
  // Indexed by the enumerator's value, so the names must stay in the order of RegisterFormat:
  // MonthSummary is 1 and gives reg_dat_sum, or VAT_reg_dat_sum in the VAT format.
  static const char* const names[] = {"reg_dat_det", "reg_dat_sum", "reg_par_det", "reg_par_sum"};
  const std::string name = names[static_cast<int>(format)];
  return vat_format ? "VAT_" + name : name;
}

const char* register_paper(bool laser, bool vat_format) {
  // Laser is decided first, so the VAT format makes no difference to the paper there.
  if (laser) return "eight_by_thirteen";
  return vat_format ? "fourteen_by_twelve" : "eight_by_twelve";
}

std::vector<std::pair<std::string, std::string>> column_title_formulas(int vat_regime) {
  // Regimes outside 1 to 3 return before their rates are looked up, and add_register_formulas then
  // adds no titles.
  if (vat_regime < 1 || vat_regime > 3) return {};
  const auto [l, h] = core::vat_rate_texts(vat_regime);
  // A title's place in the list is its main_grp: with l = "4", a sales row (3) takes "Sale 4%".
  // The formula names keep their 4 and 12 whatever rates the regime gives.
  return {{"sal_4", "Pur " + l + "%|Pur R " + l + "%|Sale " + l + "%|Sale R " + l + "%"},
          {"vat_4", "I.VAT " + l + "|I.VAT " + l + "R|O.VAT " + l + "|O.VAT " + l + "R"},
          {"sal_12", "Pur " + h + "%|Pur R " + h + "%|Sale " + h + "%|Sale R " + h + "%"},
          {"vat_12", "I.VAT " + h + "|I.VAT " + h + "R|O.VAT " + h + "|O.VAT " + h + "R"}};
}

std::string annexure_layout(bool summary, bool monthwise) {
  // The monthwise answer counts only for a summary.
  if (!summary) return "vat45";
  return monthwise ? "vat45_sum_mon" : "vat45_sum";
}

std::string annexure_heading(const QString& from_text, const QString& to_text) {
  return ("Break up of 4 & 5 VAT Class from " + from_text + " to " + to_text).toStdString();
}

std::string annexure_selection(const QDate& from, const QDate& to) {
  // The end is exclusive and one day on, so a period to 31 March selects dates before 1 April and
  // the whole last day is included.
  const QDate end = to.addDays(1);
  // The brackets around the "or" are needed: without them the book and date tests would bind to
  // the credit number alone.
  return "({bills.inv_no_cash}>0 or {bills.inv_no_credit}>0) and {bills.un_acc}=0 and {bills.inv_date}>=date(" +
         from.toString("yyyy,MM,dd").toStdString() + ") and {bills.inv_date}<date(" +
         end.toString("yyyy,MM,dd").toStdString() + ")";
}

std::string summary_heading(const QString& from_text, const QString& to_text) {
  return ("VAT SUMMARY FROM " + from_text + " TO " + to_text).toStdString();
}

void add_register_formulas(report_window::ReportRequest& request, int vat_regime, const QString& from_text,
                           const QString& to_text) {
  for (const auto& [name, titles] : column_title_formulas(vat_regime))
    request.formulas.push_back({name, report::Value::of_text(titles)});
  request.formulas.push_back({"d1", report::Value::of_text(from_text.toStdString())});
  request.formulas.push_back({"d2", report::Value::of_text(to_text.toStdString())});
}

void add_summary_formulas(report_window::ReportRequest& request, const VatSummary& summary, const QString& from_text,
                          const QString& to_text) {
  request.formulas.push_back({"hd1", report::Value::of_text(summary_heading(from_text, to_text))});
  // Each figure's own name becomes the formula name, so renaming one in the summary also changes
  // what the layout must refer to. Values are passed with two decimals.
  for (const auto& [name, value] : summary.figures)
    request.formulas.push_back({name, report::Value::of_number(value.to_string(2))});
  request.formulas.push_back({"ca_start_no", report::Value::of_number(summary.ca_start_no)});
  request.formulas.push_back({"ca_end_no", report::Value::of_number(summary.ca_end_no)});
  request.formulas.push_back({"cr_start_no", report::Value::of_number(summary.cr_start_no)});
  request.formulas.push_back({"cr_end_no", report::Value::of_number(summary.cr_end_no)});
}

// The left join keeps lots without a matching voucher, and the null test picks out just those. One
// row is enough to answer, hence the limit.
bool has_unaccounted_purchases(pqxx::transaction_base& tx) {
  return !tx.exec(
                "select inventory.vno from inventory left outer join daybok on daybok.vno = inventory.vno"
                " where daybok.vno is null and inventory.ca_sale = 0 and inventory.op = 2 and inventory.supcode > 0"
                " limit 1")
              .empty();
}

}  // namespace pelm::vat_reports
