// The VAT reports window; see vat_reports_window.h. The registers are built
// into the session's `sal_reg` and read in one transaction: a builder that
// fails is shown and nothing is printed.
#include "vat_reports/vat_reports_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/mainwindow/main_window.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "vat_reports/vat_registers.h"
#include "vat_reports/vat_report_files.h"
#include "vat_reports/vat_summary.h"
#include "platform/db/retry.h"

namespace pelm::vat_reports {

namespace {

constexpr const char* kPendingListCaption = "List of Purchases Bill whose accounting is pending.";

// The first main window among the top-level widgets gets the list; without one the call does
// nothing and reports nothing. This is the default opener that set_pending_list_opener replaces.
void open_pending_list_in_main_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<core::MainWindow*>(w)) {
      main->windows().open("pur_unacc", kPendingListCaption);
      return;
    }
}

}  // namespace

VatReportsWindow::VatReportsWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "sal_reg", "VAT Reports", parent), open_pending_list_(open_pending_list_in_main_window) {
  from_ = add_date_box("tex1", year().start);
  to_ = add_date_box("tex2", QDate::currentDate());

  registers_ = new QComboBox(this);
  registers_->setObjectName("Combo1");
  registers_->addItems({"ALL", "PURCHASE REGISTER", "PURCHASE RETURNS", "SALES REGISTER", "SALES RETURN"});
  // No register is chosen at first. show_vat_reports sends the focus back here while the index is
  // negative, so a register report needs a deliberate choice.
  registers_->setCurrentIndex(-1);
  registers_->setStyleSheet("QComboBox:focus { background: #80FFFF; }");

  auto* format = new QGroupBox("Report &Format", this);
  auto* fl = new QVBoxLayout(format);
  const char* names[] = {"Opt1", "Opt2", "Opt3", "Opt4"};
  const char* captions[] = {"Billwise", "Summary, Monthwise", "Partywise", "Summary, Partywise"};
  // The position of a button is its format: print_registers casts i straight to RegisterFormat.
  // Reordering the captions without the enum would print the wrong layout.
  for (int i = 0; i < 4; ++i) {
    formats_[i] = new QRadioButton(captions[i], format);
    formats_[i]->setObjectName(names[i]);
    fl->addWidget(formats_[i]);
  }
  // Sharing the group box as parent makes this button exclusive with the four formats, so while it
  // is checked none of formats_ is.
  summary_ = new QRadioButton("Summary ( Covering Sheet )", format);
  summary_->setObjectName("opt5");
  fl->addWidget(summary_);
  formats_[0]->setChecked(true);

  QGroupBox* mode = add_output_choice({"Screen / Inkjet / Laser Print", "Draft Print Preview", "Draft Print"});
  set_output(report_window::Output::Preview);

  vat_format_ = new QCheckBox("Print Report In VAT Format", this);
  vat_format_->setObjectName("Check1");
  unaccounted_ = new QCheckBox("Unaccounted Invoices", this);
  unaccounted_->setObjectName("Check2");
  // The two ticks exclude each other: ticking this one clears and disables the VAT format.
  // Unticking enables that box again but does not bring its old tick back.
  connect(unaccounted_, &QCheckBox::toggled, this, [this](bool ticked) {
    if (ticked) vat_format_->setChecked(false);
    vat_format_->setEnabled(!ticked);
  });

  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  connect(show, &QPushButton::clicked, this, &VatReportsWindow::show_vat_reports);
  auto* annexure = new QPushButton("Annexture for 4+5 Breakup (Sales)", this);
  annexure->setObjectName("Command2");
  connect(annexure, &QPushButton::clicked, this, &VatReportsWindow::print_vat_annexure);

  auto* dates = new QHBoxLayout;
  dates->addWidget(new QLabel("From", this));
  dates->addWidget(from_);
  dates->addSpacing(20);
  dates->addWidget(new QLabel("To", this));
  dates->addWidget(to_);
  dates->addStretch();
  auto* options = new QHBoxLayout;
  options->addWidget(format);
  options->addWidget(mode);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(annexure);
  buttons->addStretch();
  buttons->addWidget(show);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(dates);
  layout->addWidget(registers_);
  layout->addLayout(options);
  layout->addWidget(vat_format_);
  layout->addWidget(unaccounted_);
  layout->addWidget(error_label());
  layout->addWidget(progress_bar());
  layout->addLayout(buttons);
}

// Returns true when SHOW must stop, either because the check failed or because the user chose to
// see the list. False means nothing is pending or the user declined the list, and the report goes
// on.
bool VatReportsWindow::offer_pending_purchases() {
  bool pending = false;
  try {
    // The transaction ends with the try block, so it is not held open while the question below
    // waits for an answer.
    db::BoundedRead tx(conn());
    pending = has_unaccounted_purchases(tx);
  } catch (const std::exception& e) {
    report_window::report_failed(e, this);
    return true;
  }
  if (!pending) return false;
  const core::Answer answer = core::show_message(
      {"Pelm ", "UNACCOUNTED PURCHASES FOUND. DISPLAY LIST?", core::Icon::Information, core::Buttons::YesNo, {},
       /*yes_default=*/true},
      this);
  if (answer != core::Answer::Yes) return false;
  // An opener set to an empty function is skipped, since calling it would throw; SHOW still stops.
  if (open_pending_list_) open_pending_list_();
  return true;
}

// The dates as the boxes hold them; a box without a valid date takes the
// focus back (the financial-year test is the boxes' own, as they are left).
std::optional<report_window::Period> VatReportsWindow::box_period() {
  // From is tested before To, so with both dates invalid the focus goes to From.
  for (QLineEdit* box : {from_, to_}) {
    if (!report_window::read_box_date(box->text(), year().start).isValid()) {
      box->setFocus();
      return std::nullopt;
    }
  }
  return report_window::Period{report_window::read_box_date(from_->text(), year().start),
                               report_window::read_box_date(to_->text(), year().start)};
}

void VatReportsWindow::show_vat_reports() {
  if (offer_pending_purchases()) return;
  const auto period = box_period();
  if (!period) return;
  // The summary branch comes before the register test because the covering sheet uses no register;
  // it can be shown with nothing chosen in the list.
  if (summary_->isChecked()) {
    print_summary(*period);
    return;
  }
  if (registers_->currentIndex() < 0) {
    registers_->setFocus();
    return;
  }
  print_registers(*period);
}

void VatReportsWindow::print_registers(const report_window::Period& period) {
  RegisterFormat format = RegisterFormat::Billwise;
  // The caller has ruled out the summary button, so one of the four is checked; "Partywise", at i
  // = 2, becomes the enum value 2.
  for (int i = 0; i < 4; ++i)
    if (formats_[i]->isChecked()) format = static_cast<RegisterFormat>(i);
  const bool vat_format = vat_format_->isChecked();
  report_window::ReportRequest request{"acc_rpts", register_layout(format, vat_format), laser()};
  request.paper = register_paper(laser(), vat_format);
  // The formulas receive the dates as typed in the boxes, while the rows are picked by the parsed
  // period.
  add_register_formulas(request, core::logon_state().vat_regime, from_->text(), to_->text());
  const RegisterPeriod registers_period{period.from, period.to, unaccounted_->isChecked()};
  // The choice is passed as a list position, with "ALL" at 0, so the order of the items in the
  // constructor and registers_of_choice must change together. The caller guarantees it is not
  // negative.
  const std::vector<Register> registers = registers_of_choice(registers_->currentIndex());
  request.fill = registers_fill(registers, registers_period);
  run_in_preview(request);
}

// Computes the figures in a transaction of their own and hands them to the report as formulas, so
// the request needs no fill. A failed read is shown and no report is run.
void VatReportsWindow::print_summary(const report_window::Period& period) {
  VatSummary summary;
  try {
    db::BoundedRead tx(conn());
    // The agent argument keeps its default of false, so the bill number ranges are those of the
    // own trade.
    summary = compute_vat_summary(tx, period.from, period.to, unaccounted_->isChecked());
  } catch (const std::exception& e) {
    report_window::report_failed(e, this);
    return;
  }
  report_window::ReportRequest request{"acc_rpts", "vat_summary", laser()};
  // For the summary the VAT format tick affects only the paper; the layout stays the same.
  request.paper = register_paper(laser(), vat_format_->isChecked());
  add_summary_formulas(request, summary, from_->text(), to_->text());
  run_in_preview(request);
}

void VatReportsWindow::print_vat_annexure() {
  if (core::logon_state().vat_regime == 2) {
    core::show_message({"Pelm", "THIS IS NOT FOR THIS DATA FILE", core::Icon::Information}, this);
    return;
  }
  // The last argument picks the default button: Yes for the summary question, No for the monthwise
  // one.
  const auto ask = [this](const char* text, bool yes_default) {
    return core::show_message({"Pelm", text, core::Icon::Question, core::Buttons::YesNo, {}, yes_default}, this) ==
           core::Answer::Yes;
  };
  const bool summary = ask("PRINT SUMMARY?", true);
  // The second question is put only after a Yes to the first; otherwise monthwise is false. The
  // dates are tested after both, so an invalid box ends the run once the questions are answered.
  const bool monthwise = summary && ask("PRINT MONTHWISE?", false);
  const auto period = box_period();
  if (!period) return;
  // The last field is fixed at false here, where the other reports pass laser(). The rows come
  // from the selection below, not from a fill.
  report_window::ReportRequest request{"acc_rpts", annexure_layout(summary, monthwise), false};
  request.paper = "eight_by_twelve";
  request.formulas.push_back({"hd", report::Value::of_text(annexure_heading(from_->text(), to_->text()))});
  request.selection = annexure_selection(period->from, period->to);
  run_in_preview(request);
}

// A choice of Print is switched to Preview for the run and put back afterwards, so the user's
// setting survives. The request was built before the switch, so its laser() value still reflects
// what the user chose.
void VatReportsWindow::run_in_preview(const report_window::ReportRequest& request) {
  const report_window::Output chosen = output();
  if (chosen == report_window::Output::Print) set_output(report_window::Output::Preview);
  run_report(request);
  if (chosen == report_window::Output::Print) set_output(chosen);
}

}  // namespace pelm::vat_reports
