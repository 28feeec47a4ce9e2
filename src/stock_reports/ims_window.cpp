// The IMS and company statement windows; see ims_window.h.
#include "stock_reports/ims_window.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/mainwindow/window_registry.h"
#include "core/shared/date_box.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "report_window/report_window.h"
#include "stock_reports/com_stmt.h"
#include "stock_reports/ims_files.h"

namespace pelm::stock_reports {

// Builds the form and fixes the target folder once: a change to the exports file takes effect when
// the window is next opened. The object names matter beyond styling, since refusals name the
// control to focus, such as Text1 and Combo2.
ImsWindow::ImsWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn), folder_(ims_folder()) {
  setObjectName("ims");
  setWindowTitle("IMS SALES / PURCHASE");
  setAttribute(Qt::WA_DeleteOnClose);
  code_ = new QLineEdit(this);
  code_->setObjectName("Text1");
  // When the read gives no result the box stays empty and the window still opens.
  if (const auto code = core::read(this, conn, "THE STOCKIST CODE", [](auto& tx) { return read_ims_code(tx); }))
    code_->setText(QString::number(*code));
  auto* change = new QPushButton("Change Stockist Code", this);
  change->setObjectName("Command1");
  // Room on both sides of the caption, as the other buttons have.
  change->setMinimumWidth(change->fontMetrics().horizontalAdvance(change->text()) +
                          4 * change->fontMetrics().averageCharWidth());
  month_ = new QComboBox(this);
  month_->setObjectName("Combo2");
  const char* months[] = {"April", "May", "June", "July", "August", "September", "October", "November", "December",
                          "January", "February", "March"};
  // The list runs from April to March, while each item carries its calendar number: index 0 gives
  // (0 + 3) % 12 + 1 = 4 for April, index 9 gives 12 % 12 + 1 = 1 for January.
  for (int i = 0; i < 12; ++i) month_->addItem(months[i], (i + 3) % 12 + 1);
  // No month is preselected, so the user has to choose one before a file can be made.
  month_->setCurrentIndex(-1);
  auto* sale = new QPushButton("Sale", this);
  sale->setObjectName("Command3");
  auto* purchase = new QPushButton("Purchase", this);
  purchase->setObjectName("Command2");
  auto* form = new QFormLayout;
  auto* code_row = new QHBoxLayout;
  code_row->addWidget(code_);
  code_row->addWidget(change);
  form->addRow("Enter Old Stockist Code", code_row);
  form->addRow("Select Month", month_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(sale);
  buttons->addWidget(purchase);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(buttons);
  v->addStretch(1);
  resize(460, 180);
  connect(change, &QPushButton::clicked, this, &ImsWindow::change_code);
  connect(sale, &QPushButton::clicked, this, &ImsWindow::make_sale_file);
  connect(purchase, &QPushButton::clicked, this, &ImsWindow::make_purchase_file);
}

// Passes the text on as typed; the range and permission checks sit in change_ims_code, inside the
// same transaction as the update. The result is what core::run reports.
bool ImsWindow::change_code() {
  const QString typed = code_->text();
  return core::run(this, conn_, "THE STOCKIST CODE", [&](auto& tx) { change_ims_code(tx, typed); });
}

// Serves both buttons. The file is made inside the read, and the messages follow once it has
// ended, in a fixed order: missing customer codes, refusal, empty month, success.
bool ImsWindow::make_file(bool sale) {
  // No selection becomes month 0, which make_ims_file refuses and answers with the focus on
  // Combo2.
  const int month = month_->currentIndex() < 0 ? 0 : month_->currentData().toInt();
  // Declared outside the lambda and filled by reference, so its counts survive a refusal thrown
  // halfway through.
  ImsResult made;
  std::optional<core::Notice> refusal;
  const bool read = core::read(this, conn_, "THE IMS FILE", [&](auto& tx) {
    try {
      make_ims_file(tx, sale ? ImsKind::Sale : ImsKind::Purchase, month, folder_, QDate::currentDate(), made);
    } catch (const core::Refused& r) {
      refusal = r.notice();
    }
  });
  if (!read) return false;
  // One box for the file, however many lines lack their customer, and told
  // before the refusal it usually leads to (no account of code 0).
  if (sale && made.without_customer > 0) core::show_message({"", " cust code", core::Icon::None}, this);
  if (refusal) {
    core::show_notice(this, *refusal);
    return false;
  }
  // An empty month still counts as done, because the file exists with empty tables. Only the sale
  // side shows a message for it.
  if (made.lines == 0) {
    if (sale)
      core::show_message({"Pelm : DATA NOT TRACED", kImsNoTransactions, core::Icon::Information}, this);
    return true;
  }
  const QString path = QString::fromStdString(made.file.string());
  core::show_message({"", sale ? "DATA FILES CREATED PATH  " + path : QString("DATA FILES CREATED"), core::Icon::None},
                     this);
  return true;
}

// Fills the manufacturer list, then connects the signals, then loads the first group, in that
// order. The target folder is settled once, when the window is built.
CompanyStatementWindow::CompanyStatementWindow(pqxx::connection& conn, QWidget* parent)
    : QWidget(parent), conn_(conn), folder_(company_statement_folder()) {
  setObjectName("com_stmt");
  setWindowTitle("Company Name");
  setAttribute(Qt::WA_DeleteOnClose);
  makers_ = new QComboBox(this);
  makers_->setObjectName("Combo1");
  members_ = new QListWidget(this);
  members_->setObjectName("List1");
  auto* date = new core::DateBox("tex", this);
  date->set_date(QDate::currentDate());
  date_ = date;
  auto* generate_button = new QPushButton("Generate", this);
  generate_button->setObjectName("Command1");
  auto* warning = new QLabel("     REPORT MUST BE EXTRACTED ON CURRENT DAY. BACK DATED REPORT RESULTS ARE INACCURATE.",
                             this);
  warning->setWordWrap(true);
  warning->setStyleSheet("color: red");
  // Each item keeps the manufacturer's code as its data, which maker_chosen and generate read
  // back. If the list cannot be read the box stays empty and generate has nothing to work on.
  if (const auto makers = core::read(this, conn, "THE MANUFACTURERS", [](auto& tx) { return statement_maker_list(tx); }))
    for (const auto& m : *makers) makers_->addItem(m.name, m.code);
  auto* form = new QFormLayout;
  form->addRow("Select Manufacturer", makers_);
  form->addRow("", members_);
  form->addRow("Date", date_);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addWidget(warning);
  v->addWidget(generate_button, 0, Qt::AlignRight);
  resize(520, 340);
  // Connected after the list is filled, because adding the first item already changes the current
  // index and would start a group query during construction.
  connect(makers_, &QComboBox::currentIndexChanged, this, &CompanyStatementWindow::maker_chosen);
  connect(generate_button, &QPushButton::clicked, this, &CompanyStatementWindow::generate);
  makers_->setCurrentIndex(makers_->count() ? 0 : -1);
  // Called by hand since the index is usually 0 already after filling, and setting it to the same
  // value emits no signal.
  maker_chosen();
}

// Clears the members before anything else, so neither an empty selection nor a failed read leaves
// the previous manufacturer's group on display.
void CompanyStatementWindow::maker_chosen() {
  members_->clear();
  if (makers_->currentIndex() < 0) return;
  const int maker = makers_->currentData().toInt();
  if (const auto names = core::read(this, conn_, "THE GROUP", [&](auto& tx) { return group_member_names(tx, maker); }))
    members_->addItems(*names);
}

// A missing manufacturer or an unreadable date only moves the focus to the control concerned and
// returns false; no database work starts until both are present.
bool CompanyStatementWindow::generate() {
  if (makers_->currentIndex() < 0) {
    makers_->setFocus();
    return false;
  }
  const QDate day = report_window::read_box_date(date_->text(), QDate::currentDate());
  if (!day.isValid()) {
    date_->setFocus();
    return false;
  }
  const int maker = makers_->currentData().toInt();
  // The code page is fetched before the read starts and handed to the writer as a plain value.
  const std::string page = company_statement_code_page();
  const auto file = core::read(this, conn_, "THE COMPANY STATEMENT",
                               [&](auto& tx) { return write_company_statement(tx, maker, day, folder_, page); });
  // No file means no completion message; the message below names the folder, not the file.
  if (!file) return false;
  core::show_message({"Pelm", "COMPLETED. FILE WILL BE AVAILABLE IN " + QString::fromStdString(folder_.string()),
                      core::Icon::Information},
                     this);
  return true;
}

// Each entry maps a window name to a factory that on_session supplies with a connection. The
// factories create windows without a parent; WA_DeleteOnClose, set in both constructors, frees
// them when they are closed.
void register_file_windows() {
  using core::WindowRegistry;
  using report_window::on_session;
  WindowRegistry::register_window("ims", on_session([](pqxx::connection& c) { return new ImsWindow(c); }));
  WindowRegistry::register_window("com_stmt",
                                  on_session([](pqxx::connection& c) { return new CompanyStatementWindow(c); }));
}

}  // namespace pelm::stock_reports
