// The payables and receivables lists (`payables`, `receivables`): open
// items due or billed on or before a date (receivables also: overdue by
// more than a number of days), grouped as chosen, through the print engine.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "account_reports/ledgers/ledger_windows.h"
#include "core/shared/messages.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"

namespace pelm::ledgers {

// One class serves both lists: the flag given to the constructor decides which boxes, groupings
// and default output are built, and show_report later reads the controls of that kind. On SHOW the
// ticked criterion, the typed dates and the grouping go into a criteria struct, which payables_run
// or receivables_run turns into a run or a refusal. A run becomes the request for the print
// engine. A refusal goes to the error label and moves the focus to the control it names, so the
// object names set here must match those in the refusals.
PayablesWindow::PayablesWindow(pqxx::connection& conn, bool receivables, QWidget* parent)
    : ReportWindow(conn, receivables ? "receivables" : "payables", receivables ? "Receivables" : "Payables", parent),
      receivables_(receivables) {
  auto* grid = new QGridLayout(this);
  const char* captions[] = {"Due Date On / Before", "Bill Date On / Before", "No of days after due"};
  // Payables get two check boxes and receivables three, so check_[2] exists for receivables only
  // and is tested before use in show_report.
  const int criteria = receivables ? 3 : 2;
  for (int i = 0; i < criteria; ++i) {
    check_[i] = new QCheckBox(captions[i], this);
    check_[i]->setObjectName(QString("Check%1").arg(i + 1));
  }
  check_[0]->setChecked(true);
  // Boxes that are not dates yet: empty at start, tested when the list is asked for.
  tex1_ = add_date_box("tex1", QDate(), report_window::DateErrors::InLabel);
  tex2_ = add_date_box("tex2", QDate(), report_window::DateErrors::InLabel);
  tex1_->clear();
  tex2_->clear();
  grid->addWidget(check_[0], 0, 0);
  grid->addWidget(tex1_, 0, 1);
  grid->addWidget(check_[1], 1, 0);
  grid->addWidget(tex2_, 1, 1);
  // The signal clicked comes from the user's click and not from setChecked, so changing the other
  // boxes in this handler does not start it again.
  for (int i = 0; i < criteria; ++i)
    connect(check_[i], &QCheckBox::clicked, this, [this, i, criteria](bool on) {
      // Ticking one unticks the others; payables always keep exactly one.
      if (!receivables_) {
        // With two boxes the other one is 1 - i. Unticking box 0 ticks box 1 and the reverse.
        check_[1 - i]->setChecked(!on);
        return;
      }
      // Unticking is left alone for receivables, so all boxes can end up empty. That reads as
      // ItemDate::None, which receivables_run refuses.
      if (on)
        for (int k = 0; k < criteria; ++k)
          if (k != i) check_[k]->setChecked(false);
    });

  auto* format = new QGroupBox(this);
  auto* format_row = new QHBoxLayout(format);
  if (receivables) {
    days_ = new QLineEdit("60", this);
    days_->setObjectName("Text1");
    grid->addWidget(check_[2], 2, 0);
    grid->addWidget(days_, 2, 1);
    // The order must stay that of Grouping4, because show_report casts the button's index to the
    // enum: Partywise is index 2, which is Grouping4::Party.
    const char* groups[] = {"Areawise", "Groupwise", "Partywise", "Citywise"};
    for (int i = 0; i < 4; ++i) {
      auto* b = new QRadioButton(groups[i], format);
      b->setObjectName(QString("Opt%1").arg(i + 1));
      format_row->addWidget(b);
      grouping_.push_back(b);
    }
    // Radio buttons with the same parent exclude one another. Without a group box of their own,
    // choosing Summary would clear the grouping.
    auto* detail = new QGroupBox(this);
    auto* detail_row = new QHBoxLayout(detail);
    auto* billwise = new QRadioButton("Billwise", detail);
    billwise->setObjectName("Opt5");
    summary_ = new QRadioButton("Summary", detail);
    summary_->setObjectName("Opt6");
    summary_->setChecked(true);
    detail_row->addWidget(billwise);
    detail_row->addWidget(summary_);
    grid->addWidget(detail, 4, 0, 1, 2);
  } else {
    const char* groups[] = {"Groupwise", "Party, Billwise"};
    for (int i = 0; i < 2; ++i) {
      auto* b = new QRadioButton(groups[i], format);
      b->setObjectName(QString("Option%1").arg(i + 1));
      format_row->addWidget(b);
      grouping_.push_back(b);
    }
    combo1_ = new QComboBox(this);
    combo1_->setObjectName("Combo1");
    const auto accounts = core::read(this, conn, "THE ACCOUNTS", [](auto& tx) {
      return core::account_list(tx, {.parents = {core::kSuppliersGroup, core::kCustomersGroup}, .capitals = true});
    });
    if (accounts) core::fill_list(combo1_, *accounts);
    if (accounts && accounts->empty())  // a list that could not be read was told so already
      core::show_message({"Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND.", core::Icon::Critical}, this);
    // ALL goes in after the accounts so that it stands on top, and it is there even when they
    // could not be read. Its data is 0, for which payables_run adds no party condition.
    combo1_->insertItem(0, "ALL", 0);
    // Nothing is chosen at the start, and show_report turns index -1 away when the list is by
    // party.
    combo1_->setCurrentIndex(-1);
    combo1_->setEnabled(false);
    card_ = new QTableWidget(this);
    card_->setObjectName("g");
    card_->hide();
    grid->addWidget(combo1_, 4, 0, 1, 2);
    grid->addWidget(card_, 5, 0, 1, 2);
    // The signal toggled also comes when the other button switches this one off, so this one
    // connection both locks and frees the party list.
    connect(grouping_[0], &QRadioButton::toggled, this, [this](bool on) { combo1_->setEnabled(!on); });
    connect(combo1_, qOverload<int>(&QComboBox::activated), this, [this] {
      const int code = combo1_->currentData().toInt();
      // ALL carries 0 and so never opens a card.
      if (code > 100) show_card(card_, this->conn(), code, false);
    });
  }
  // The connection on this button already exists for payables, so the first check runs it and the
  // party list stays disabled.
  grouping_[0]->setChecked(true);
  grid->addWidget(format, 3, 0, 1, 2);
  auto* output = add_output_choice({"Screen / Inkjet Print", "Draft Print Preview", "Draft Print"});
  set_output(receivables ? report_window::Output::Preview : report_window::Output::Screen);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  grid->addWidget(output, 6, 0, 1, 2);
  grid->addWidget(show, 7, 0);
  grid->addWidget(error_label(), 7, 1);
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
}

void PayablesWindow::show_report() {
  error_label()->clear();
  // The day handed to the date reader along with the text is the first day of the financial year,
  // or today when the session has no valid year.
  const QDate near = year().start.isValid() ? year().start : QDate::currentDate();
  const auto by = [this] {
    if (check_[0]->isChecked()) return ItemDate::DueOnOrBefore;
    if (check_[1]->isChecked()) return ItemDate::BilledOnOrBefore;
    if (check_[2] && check_[2]->isChecked()) return ItemDate::DaysAfterDue;
    return ItemDate::None;
  }();
  // Only the bill criterion reads tex2_. For DaysAfterDue and None the due box is read as well,
  // but receivables_run does not use the date in those cases.
  const QDate date = report_window::read_box_date(by == ItemDate::BilledOnOrBefore ? tex2_->text() : tex1_->text(),
                                                  near);
  ListChoice choice;
  if (receivables_) {
    // Text that is not a number converts to 0 days.
    ReceivablesCriteria c{.by = by, .date = date, .days = days_->text().trimmed().toInt(),
                          .due_text = tex1_->text(), .bill_text = tex2_->text()};
    for (int i = 0; i < 4; ++i)
      if (grouping_[i]->isChecked()) c.grouping = static_cast<Grouping4>(i);
    c.summary = summary_->isChecked();
    choice = receivables_run(c, QDate::currentDate());
  } else {
    PayablesCriteria c{.by = by, .date = date, .due_text = tex1_->text(), .bill_text = tex2_->text(),
                       .party_billwise = grouping_[1]->isChecked()};
    if (c.party_billwise) {
      if (combo1_->currentIndex() < 0) {
        error_label()->setText("INVALID SELECTION");
        combo1_->setFocus();
        return;
      }
      c.party = combo1_->currentData().toInt();
    }
    choice = payables_run(c);
  }
  if (choice.refusal) {
    error_label()->setText(choice.refusal->text);
    // The refusal names its control by object name, such as "Check1" or "Text1". When no control
    // has that name, findChild gives null and the focus stays where it is.
    if (auto* w = findChild<QWidget*>(choice.refusal->focus)) w->setFocus();
    return;
  }
  // The run can be read without a test here: a choice that holds no refusal holds a run.
  report_window::ReportRequest req{"acc_rpts", choice.run->layout, laser()};
  req.paper = choice.run->paper;
  req.formulas.push_back({"hd1", report::Value::of_text(choice.run->heading.toStdString())});
  req.selection = choice.run->selection;
  // These lists always open in the preview, the draft layout for the draft choices.
  if (output() == report_window::Output::Print) set_output(report_window::Output::Preview);
  run_report(req);
}

}  // namespace pelm::ledgers
