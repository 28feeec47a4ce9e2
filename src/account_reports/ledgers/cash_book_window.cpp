// Cash and bank books `daybok` ("Cash / Bank Books"): the day book of one
// cash or bank account for a period, listed kinds posting by posting and
// the rest as net lines, with day totals carried forward.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "account_reports/ledgers/cash_book_lines.h"
#include "account_reports/ledgers/ledger_windows.h"
#include "core/shared/read_failure.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "platform/db/retry.h"

namespace pelm::ledgers {
namespace {

// Prints the day book of a chosen account, period and book, with the ticked voucher kinds listed
// posting by posting. The table of kinds below both creates the check boxes and, by the same
// index, gives show_report the kind each one stands for, so kinds_ must keep the table's order.
// show_report checks the choices, reads the opening for the layout, and gives run_report a
// callback that builds the work tables inside the report's own transaction. The number of net
// lines the callback leaves behind decides whether the user is told that there were no
// transactions.
struct KindBox {
  const char* caption;
  const char* kind;
  bool shown;
};
// The kinds marked true are the four that default_cash_book_listed_kinds returns, but the two
// lists are separate and a change to one does not reach the other.
constexpr KindBox kKinds[] = {{"RECEIPTS", "RV", true},      {"PAYMENTS", "PV", true},
                              {"JOURNAL", "JV", true},       {"CONTRA", "CE", true},
                              {"DEBIT NOTES", "DN", false},  {"CREDIT NOTES", "CN", false},
                              {"PURCHASE VOUCHERS", "PR", false}, {"SALES", "SR", false}};

}  // namespace

CashBookWindow::CashBookWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "daybok", "Cash / Bank Books", parent) {
  set_preview_zoom(109);
  auto* grid = new QGridLayout(this);
  combo1_ = new QComboBox(this);
  combo1_->setObjectName("Combo1");
  // A failed read is shown and the window still opens. Without an account to choose, show_report
  // stops at its first check.
  try {
    db::BoundedRead tx(conn);
    for (const auto& a : cash_and_bank_accounts(tx)) combo1_->addItem(a.name, a.code);
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE ACCOUNTS COULD NOT BE READ.", e);
  }
  combo1_->setCurrentIndex(-1);
  auto* kinds = new QGroupBox("Explore Vouchers", this);
  auto* kinds_col = new QVBoxLayout(kinds);
  // The count must match the number of entries in kKinds: a kind added there gets no box until
  // this is raised.
  for (int i = 0; i < 8; ++i) {
    auto* box = new QCheckBox(kKinds[i].caption, kinds);
    box->setObjectName(QString("exp_vouch_%1").arg(i));
    box->setChecked(kKinds[i].shown);
    // The last four kinds get boxes that are neither ticked nor visible. While they stay so, their
    // kinds are not in the listed set and are left to the net lines.
    box->setVisible(kKinds[i].shown);
    kinds_col->addWidget(box);
    kinds_.push_back(box);
  }
  auto* books = new QGroupBox("Report &Criteria", this);
  auto* books_row = new QHBoxLayout(books);
  const char* captions[] = {"All", "Accounted", "Unaccounted"};
  for (int i = 0; i < 3; ++i) {
    book_[i] = new QRadioButton(captions[i], books);
    book_[i]->setObjectName(QString("Option%1").arg(i + 1));
    books_row->addWidget(book_[i]);
  }
  book_[1]->setChecked(true);
  tex1_ = add_date_box("tex1", year().start);
  tex2_ = add_date_box("tex2", QDate::currentDate());
  auto* output = add_output_choice();
  set_output(report_window::Output::Preview);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");

  auto* select = new QLabel("Select ( &5 )", this);
  select->setBuddy(combo1_);  // Alt+5, the 5 underlined
  grid->addWidget(select, 0, 0);
  grid->addWidget(combo1_, 0, 1, 1, 3);
  grid->addWidget(new QLabel("From", this), 1, 0);
  grid->addWidget(tex1_, 1, 1);
  grid->addWidget(new QLabel("To", this), 1, 2);
  grid->addWidget(tex2_, 1, 3);
  grid->addWidget(books, 2, 0, 1, 4);
  grid->addWidget(kinds, 3, 0, 1, 2);
  grid->addWidget(output, 3, 2, 1, 2);
  grid->addWidget(show, 4, 0);
  grid->addWidget(error_label(), 4, 1, 1, 3);
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
}

// Checks run from the account to the period, and nothing is read from the database until both have
// passed.
void CashBookWindow::show_report() {
  if (combo1_->currentIndex() < 0) {
    core::refuse_at(combo1_, "Pelm : INVALID DATA", "INVALID SELECTION");
    return;
  }
  auto period = checked_period(tex1_, tex2_);
  if (!period) return;
  // Removes a message left by the previous run, which would otherwise stay beside a report that
  // does have transactions.
  error_label()->clear();
  CashBookQuery query{.account = combo1_->currentData().toInt(), .period = {period->from, period->to}};
  // Accounted is the fallback when neither of the other two is checked, and also the button set at
  // the start.
  query.book = book_[0]->isChecked() ? Book::All : book_[2]->isChecked() ? Book::Unaccounted : Book::Accounted;
  for (std::size_t i = 0; i < kinds_.size(); ++i)
    if (kinds_[i]->isChecked()) query.listed_kinds.push_back(kKinds[i].kind);

  // The opening goes to the layout by its side, so it is read first.
  Money opening;
  try {
    db::BoundedRead tx(conn());
    // Uses the same account, start date and book as the query below, so the opening sent to the
    // layout belongs to the book being built. This read ends before run_report begins.
    opening = opening_balance(tx, query.account, period->from, query.book);
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE BOOK COULD NOT BE READ.", e);
    return;
  }
  report_window::ReportRequest req{"acc_rpts", "daybok", laser()};
  req.paper = laser() ? "eight_by_thirteen" : "ten_by_twelve";
  req.formulas.push_back({"hd1", report::Value::of_text(("Day Book Of " + combo1_->currentText().trimmed() +
                                                         "A/c From " + tex1_->text() + " To " + tex2_->text())
                                                            .toStdString())});
  // Just one of three formulas is sent, and the amount goes without a sign: an opening of -100.00
  // is sent as opbal_cr with 100.00, and a zero opening as the text 0.00.
  if (opening > Money()) req.formulas.push_back({"opbal_dr", report::Value::of_number(opening.to_string(2))});
  else if (opening < Money()) req.formulas.push_back({"opbal_cr", report::Value::of_number(opening.abs().to_string(2))});
  else req.formulas.push_back({"opbal_0", report::Value::of_text("0.00")});
  int net_lines = 0;
  // The callback holds query and net_lines by reference, so both must live until run_report
  // returns. It keeps only the count, because the report reads its rows from the work table.
  req.fill = [&](pqxx::work& tx, const report_window::Progress&) { net_lines = build_cash_book(tx, query).net_lines; };
  // The order of the two tests matters: net_lines gets its value while run_report is running, and
  // if the run fails its starting 0 must not be taken for an empty period.
  if (run_report(req) && net_lines == 0) {
    error_label()->setText("NO TRANSACTIONS PERTAINING TO THIS ACCOUNT DURING THE SPECIFIED DURATION");
    combo1_->setFocus();
  }
}

}  // namespace pelm::ledgers
