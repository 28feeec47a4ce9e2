// The agent VAT reports window; see agent_vat_window.h. The registers are
// built into the session's `sal_reg` (the one shape the own window fills)
// and read in one transaction: a build that fails prints nothing.
#include "vat_reports/agent_vat_window.h"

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

#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "vat_reports/vat_registers.h"
#include "vat_reports/vat_report_files.h"
#include "vat_reports/vat_summary.h"
#include "platform/db/retry.h"

namespace pelm::vat_reports {
namespace {

// The agent registers' firm line: the firm's name and " (C A)".
report::Value agent_firm_name() { return report::Value::of_text((core::logon_state().firm_name + " (C A)").toStdString()); }

}  // namespace

// The positions given here are read back by number elsewhere: print_registers casts an index in
// formats_ to RegisterFormat, and agent_registers_of_choice takes the index in registers_.
// Reordering either list here means changing those readers too.
AgentVatWindow::AgentVatWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "sal_reg_CA", "VAT Reports For Commission Agents", parent) {
  from_ = add_date_box("tex1", year().start);
  to_ = add_date_box("tex2", QDate::currentDate());
  registers_ = new QComboBox(this);
  registers_->setObjectName("Combo1");
  registers_->addItems({"ALL", "SALES REGISTER", "SALES RETURN"});
  // No register is preselected, so the index stays -1 until the user picks one, and show_reports
  // will not print a register before that.
  registers_->setCurrentIndex(-1);
  unaccounted_ = new QCheckBox("Unaccounted Invoices", this);
  unaccounted_->setObjectName("Check2");
  vat_format_ = new QCheckBox("Print Report In VAT Format", this);
  vat_format_->setObjectName("Check1");
  auto* format = new QGroupBox("Report &Format", this);
  auto* fl = new QVBoxLayout(format);
  const char* captions[] = {"Billwise", "Summary, Monthwise", "Partywise", "Summary, Partywise"};
  // The captions follow the order of RegisterFormat, so button 2, "Partywise", gives the layout
  // reg_par_det.
  for (int i = 0; i < 4; ++i) {
    formats_[i] = new QRadioButton(captions[i], format);
    formats_[i]->setObjectName(QString("Opt%1").arg(i + 1));
    fl->addWidget(formats_[i]);
  }
  formats_[0]->setChecked(true);
  // Sharing the parent of the four formats makes this button exclusive with them. It stays out of
  // formats_ because it has no RegisterFormat value.
  summary_ = new QRadioButton("Summary ( Covering Sheet )", format);
  summary_->setObjectName("opt5");
  fl->addWidget(summary_);
  auto* mode = add_output_choice();
  set_output(report_window::Output::Preview);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");

  auto* dates = new QHBoxLayout;
  dates->addWidget(new QLabel("From", this));
  dates->addWidget(from_);
  dates->addWidget(new QLabel("To", this));
  dates->addWidget(to_);
  dates->addStretch(1);
  auto* kind = new QHBoxLayout;
  auto* kind_label = new QLabel("Select ( &5 )", this);
  kind_label->setBuddy(registers_);
  kind->addWidget(kind_label);
  kind->addWidget(registers_, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(format);
  options->addWidget(mode);
  auto* v = new QVBoxLayout(this);
  v->addLayout(dates);
  v->addLayout(kind);
  v->addWidget(unaccounted_);
  v->addWidget(vat_format_);
  v->addLayout(options);
  v->addWidget(error_label());
  v->addWidget(progress_bar());
  v->addWidget(show, 0, Qt::AlignRight);
  resize(520, 420);

  // The No-accounts book and the VAT format are never ticked together. Unticking the first enables
  // the second again but leaves it cleared.
  connect(unaccounted_, &QCheckBox::toggled, this, [this](bool on) {
    if (on) vat_format_->setChecked(false);
    vat_format_->setEnabled(!on);
  });
  connect(show, &QPushButton::clicked, this, &AgentVatWindow::show_reports);
}

// Checks the boxes from first to last and stops at the first that fails, moving the focus there
// and returning false before any query is run.
bool AgentVatWindow::show_reports() {
  for (QLineEdit* box : {from_, to_})
    if (!report_window::read_box_date(box->text(), year().start).isValid()) {
      box->setFocus();
      return false;
    }
  const report_window::Period period{report_window::read_box_date(from_->text(), year().start),
                                     report_window::read_box_date(to_->text(), year().start)};
  // Tested before the register list, because the covering sheet uses no register and may be
  // printed with none chosen.
  if (summary_->isChecked()) return print_summary(period);
  if (registers_->currentIndex() < 0) {
    registers_->setFocus();
    return false;
  }
  return print_registers(period);
}

bool AgentVatWindow::print_registers(const report_window::Period& period) {
  RegisterFormat format = RegisterFormat::Billwise;
  for (int i = 0; i < 4; ++i)
    if (formats_[i]->isChecked()) format = static_cast<RegisterFormat>(i);
  const bool vat_format = vat_format_->isChecked();
  // The VAT-format box drives both layout and paper: Partywise with it ticked gives
  // VAT_reg_par_det on fourteen_by_twelve. The laser choice goes into the request but leaves this
  // paper as it is.
  report_window::ReportRequest request{"acc_rpts", register_layout(format, vat_format), laser()};
  request.paper = vat_format ? "fourteen_by_twelve" : "eight_by_twelve";
  request.formulas.push_back({"co_name", agent_firm_name()});
  // The headings show the dates as typed, while the rows are selected by the parsed period.
  add_register_formulas(request, core::logon_state().vat_regime, from_->text(), to_->text());
  RegisterPeriod registers_period{period.from, period.to, unaccounted_->isChecked(), VatTrade::Agent};
  const std::vector<Register> registers = agent_registers_of_choice(registers_->currentIndex());
  // Nothing is built yet: the fill holds its own copies of the list and the period, and makes
  // sal_reg when it is called.
  request.fill = registers_fill(registers, registers_period);
  return in_preview(request);
}

bool AgentVatWindow::print_summary(const report_window::Period& period) {
  VatSummary summary;
  try {
    // The transaction ends with the try block, so it is no longer open on the connection when the
    // preview starts. The figures travel as formulas, which is why this request has no fill.
    db::BoundedRead tx(conn());
    summary = compute_vat_summary(tx, period.from, period.to, unaccounted_->isChecked(), true);
  } catch (const std::exception& e) {
    report_window::report_failed(e, this);
    return false;
  }
  report_window::ReportRequest request{"acc_rpts", "vat_summary", false};
  request.paper = vat_format_->isChecked() ? "fourteen_by_twelve" : "eight_by_twelve";
  add_summary_formulas(request, summary, from_->text(), to_->text());
  return in_preview(request);
}

// Every choice previews; "Draft Print" included.
bool AgentVatWindow::in_preview(const report_window::ReportRequest& request) {
  // The user's choice is kept so that Print, swapped for Preview while the report runs, can be put
  // back afterwards.
  const report_window::Output chosen = output();
  if (chosen == report_window::Output::Print) set_output(report_window::Output::Preview);
  const bool shown = run_report(request);
  if (chosen == report_window::Output::Print) set_output(chosen);
  return shown;
}

}  // namespace pelm::vat_reports
