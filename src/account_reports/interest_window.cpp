// `int_rpt`: account, period, rate and output; the interest list in the
// grid, and its print.
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "account_reports/report_windows.h"
#include "core/shared/grids.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"
#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"

namespace pelm::account_reports {
namespace {

// Takes an account, a period and a rate, lists the interest rows in a grid and prints them. run
// goes by the chosen output: the screen choice works out a new run in show_interest and keeps it
// in shown_, while the other two print shown_ as it stands, without reading the fields again. A
// print therefore needs a successful show before it. After a show the period and rate stay locked
// until an account is picked.
constexpr const char* kInvalidData = "INVALID DATA";

// Setting the flags outright leaves out the editable one that a new item has by default. The grid
// takes ownership of the item when it is set.
QTableWidgetItem* cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

QString money(Money m) { return QString::fromStdString(m.to_string(2)); }

}  // namespace

InterestWindow::InterestWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "int_rpt", "Interest Report", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QGridLayout;
  account_ = new QComboBox(this);
  account_->setObjectName("Combo1");
  from_ = add_date_box("tex1", year().start, report_window::DateErrors::Silent);
  to_ = add_date_box("tex2", QDate::currentDate(), report_window::DateErrors::Silent);
  rate_ = new QLineEdit(this);
  rate_->setObjectName("Text1");
  fields->addWidget(new QLabel("Ledger A/c", this), 0, 0);
  fields->addWidget(account_, 0, 1, 1, 3);
  fields->addWidget(new QLabel("From", this), 1, 0);
  fields->addWidget(from_, 1, 1);
  fields->addWidget(new QLabel("To", this), 1, 2);
  fields->addWidget(to_, 1, 3);
  fields->addWidget(new QLabel("Rate of Interest", this), 2, 0);
  fields->addWidget(rate_, 2, 1);
  layout->addLayout(fields);

  auto* mode = new QGroupBox("Display Mode ( &2 )", this);
  mode->setObjectName("Frame2");
  auto* mv = new QHBoxLayout(mode);
  mode_ = new QButtonGroup(this);
  const char* captions[] = {"Screen", "Print Preview", "Print"};
  for (int i = 0; i < 3; ++i) {
    auto* o = new QRadioButton(captions[i], mode);
    o->setObjectName(QString("Option%1").arg(i + 1));
    // The ids follow the order of the captions and carry meaning: run takes 0 as the screen, and
    // print_interest takes 2 as the printer and otherwise previews. Reordering the captions means
    // changing both.
    mode_->addButton(o, i);
    mv->addWidget(o);
  }
  mode_->button(0)->setChecked(true);
  layout->addWidget(mode);
  auto* show = new QPushButton("Show ( &1 )", this);
  show->setObjectName("Command1");
  layout->addWidget(show);

  grid_ = new QTableWidget(0, 6, this);
  grid_->setObjectName("Grid1");
  grid_->setHorizontalHeaderLabels({"Date", "Dr Amount", "Cr Amount", "Running Sum", "Days", "Int Amount"});
  grid_->verticalHeader()->setVisible(false);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  core::keep_columns_readable(grid_, {900, 1200, 1200, 1100, 500, 800});
  layout->addWidget(grid_, 1);
  total_ = new QLabel(this);
  total_->setObjectName("Label5");
  layout->addWidget(total_);
  shown_name_ = new QLineEdit(this);
  shown_name_->setObjectName("Text2");
  shown_name_->setVisible(false);
  shown_rate_ = new QLineEdit(this);
  shown_rate_->setObjectName("Text3");
  shown_rate_->setVisible(false);
  layout->addWidget(progress_bar());
  setMinimumSize(640, 520);

  // Quote characters are kept out of every field.
  for (QWidget* w : std::initializer_list<QWidget*>{account_, from_, to_, rate_}) w->installEventFilter(this);
  connect(show, &QPushButton::clicked, this, [this] { run(); });
  // activated comes from a choice by the user and not from filling the list, so this undoes the
  // lock that show_interest sets, even when the same account is picked again.
  connect(account_, QOverload<int>::of(&QComboBox::activated), this, [this](int) { set_period_enabled(true); });
  // If the read yields nothing the list stays empty, and show_interest then refuses for want of an
  // account.
  if (const auto accounts = core::read(this, conn, "THE LEDGER ACCOUNTS", [](auto& tx) { return core::account_list(tx); }))
    core::fill_list(account_, *accounts);
}

// Sees a key press before the field does; returning true drops the key. Everything else must go on
// to the base class, so that its own filtering still works.
bool InterestWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text == "'" || text == "*" || text == "#") return true;
  }
  return ReportWindow::eventFilter(watched, event);
}

void InterestWindow::set_period_enabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{from_, to_, rate_}) w->setEnabled(enabled);
}

bool InterestWindow::run() { return mode_->checkedId() == 0 ? show_interest() : print_interest(); }

bool InterestWindow::show_interest() {
  // Cleared first, so that a refused or failed attempt leaves no total standing. The grid and
  // shown_ keep the earlier run until a new one succeeds.
  total_->clear();
  const auto invalid = [this](QWidget* focus) {
    core::refuse_at(focus, "", kInvalidData);
    return false;
  };
  if (account_->currentIndex() < 0) return invalid(account_);
  // The dates are dates; they need not lie in the financial year.
  const QDate from = report_window::read_box_date(from_->text(), year().start);
  if (!from.isValid()) return invalid(from_);
  const QDate to = report_window::read_box_date(to_->text(), year().start);
  if (!to.isValid()) return invalid(to_);
  // Unlike a bad date, a rate that cannot be parsed is not refused: the default Percent takes its
  // place and the list is still made.
  const Percent rate = Percent::parse(rate_->text().trimmed().toStdString()).value_or(Percent());
  try {
    db::BoundedRead tx(conn());
    // The year length and the run are read in the same transaction. shown_ is assigned after both
    // have succeeded, so an exception leaves the earlier run in place for printing.
    shown_ = run_interest(tx, account_->currentData().toInt(), from, to, rate, financial_year_days(tx));
  } catch (const std::exception& e) {
    report_window::report_failed(e, this);
    return false;
  }
  grid_->setRowCount(static_cast<int>(shown_->rows.size()));
  for (int i = 0; i < static_cast<int>(shown_->rows.size()); ++i) {
    const InterestRow& r = shown_->rows[i];
    grid_->setItem(i, 0, cell(r.opening ? "Op Bal" : report_window::box_text(r.date)));
    // The opening shows its amount on one side and leaves the other blank: an opening of -250
    // gives an empty debit and 250.00 in credit, and a zero opening leaves both blank. Later rows
    // show 0.00 instead.
    grid_->setItem(i, 1, cell(r.opening && r.debit.is_zero() ? "" : money(r.debit)));
    grid_->setItem(i, 2, cell(r.opening && r.credit.is_zero() ? "" : money(r.credit)));
    grid_->setItem(i, 3, cell(r.opening ? "" : money(r.balance)));
    grid_->setItem(i, 4, cell(r.opening ? "0" : QString::number(r.days)));
    grid_->setItem(i, 5, cell(r.opening ? "" : money(r.interest)));
  }
  total_->setText(interest_total_text(*shown_));
  shown_name_->setText(shown_->account_name);
  shown_rate_->setText(QString::fromStdString(rate.to_string(2)));
  // Locks the dates and the rate, so that they go on matching the rows in the grid while these are
  // printed.
  set_period_enabled(false);
  return true;
}

bool InterestWindow::print_interest() {
  // The rows shown, under the account they were worked out for.
  if (!shown_) {
    core::show_message({"", kInvalidData, core::Icon::Information}, this);
    return false;
  }
  // Id 0 does not get here, as run sends it to show_interest, so what is not 2 is the preview.
  set_output(mode_->checkedId() == 2 ? report_window::Output::Print : report_window::Output::Preview);
  return run_report(interest_request(*shown_));
}

}  // namespace pelm::account_reports
