/*
 * Builds the service tools window and carries the user's clicks from its buttons to the tools. The
 * constructor lays out the controls and then fills the manufacturer list; tool buttons created
 * disabled are collected in `locked_`, and `accept_code` enables them together. A button runs
 * either the member function named in the table in `build` or a tool registered beforehand through
 * `add_tool`. The shared controls serve as the tools' inputs and output: the combo box and the
 * line edits hold what the user chose, and `show_rows` puts a result into the grid. `execute` is
 * the one tool written out here, and it runs the typed statement in a transaction after a
 * confirmation.
 */
#include "maintenance/service_window.h"

#include <sys/statvfs.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "core/mainwindow/service_commands.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "maintenance/service_accounts.h"
#include "maintenance/service_stock.h"
#include "maintenance/transfer_window.h"
#include "platform/db/retry.h"
#include "platform/system/app_paths.h"
#include "platform/system/server_settings.h"

namespace pelm::maintenance {
namespace {

// Registered tools by button object name. The map is a local static, built on first use, so
// `add_tool` can be called even while other globals are still being initialised.
std::map<QString, ServiceWindow::Tool>& extra_tools() {
  static std::map<QString, ServiceWindow::Tool> tools;
  return tools;
}

// The file-system id of the root folder stands in for the drive's serial
// number: a signed 32-bit number, shown only.
long volume_serial() {
  struct statvfs fs {};
  if (statvfs("/", &fs) != 0) return 0;
  // The cast keeps the low 32 bits and reads them as signed, so an id with bit 31 set comes out
  // negative: 0xFFFFFFFF becomes -1. A failed call has already returned 0.
  return static_cast<std::int32_t>(fs.f_fsid);
}

}  // namespace

// Must run before the window is built, because `build` looks the tool up once and a later
// registration does not reach an open window. Registering the same button again replaces the
// earlier tool. The lookup is made only for buttons whose table entry has no function of its own.
void ServiceWindow::add_tool(const QString& button, Tool tool) { extra_tools()[button] = std::move(tool); }

// The two parts are joined as text, not added: serial 1234 at 09:05 ends in "12340905", and serial
// 0 at the same time in "00905". The time takes four digits, so the serial is what stands before
// the last four.
QString ServiceWindow::volume_line(long serial, const QTime& time) {
  return "VOLUME SERIAL NUMBER :  " + QString::number(serial) + time.toString("hhmm");
}

// `conn_` is a reference, so the connection must outlive the window. `build` has to come first,
// since `load_manufacturers` fills the combo box created there.
ServiceWindow::ServiceWindow(pqxx::connection& conn, QStringList data_files, QWidget* parent)
    : QDialog(parent), conn_(conn), data_files_(std::move(data_files)) {
  setObjectName("service");
  setWindowTitle("SERVICE TOOLS");
  build();
  load_manufacturers();
}

// Creates a button owned by the window through its Qt parent; `locked_` holds plain pointers to
// such buttons and never deletes them. A button made with `enabled_at_open` false must go into
// that list, or the access code would leave it disabled.
QPushButton* ServiceWindow::tool(const char* name, const QString& caption, bool enabled_at_open) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  b->setEnabled(enabled_at_open);
  if (!enabled_at_open) locked_.push_back(b);
  return b;
}

void ServiceWindow::build() {
  auto* top = new QVBoxLayout(this);

  auto* code_row = new QHBoxLayout;
  auto* label = new QLabel("PASSWORD", this);
  label->setObjectName("Label1");
  password_ = new QLineEdit(this);
  password_->setObjectName("Text1");
  password_->setEchoMode(QLineEdit::Password);
  password_->setStyleSheet("QLineEdit { lineedit-password-character: 124; } QLineEdit:focus { background: #80ffff; }");
  auto* ok = new QPushButton("O.K.", this);
  ok->setObjectName("Command1");
  // The time is read once, while the window is being built, and the label does not follow the
  // clock afterwards.
  number_ = new QLabel(volume_line(volume_serial(), QTime::currentTime()), this);
  number_->setObjectName("lbl_number");
  code_row->addWidget(label);
  code_row->addWidget(password_);
  code_row->addWidget(ok);
  code_row->addWidget(number_, 1);
  top->addLayout(code_row);
  connect(ok, &QPushButton::clicked, this, &ServiceWindow::accept_code);

  // One table entry. `name` becomes the object name and is also the key for registered tools; an
  // empty `run` means that the registered tools are searched instead.
  struct Button {
    const char* name;
    QString caption;
    std::function<void()> run;
  };
  // The order here decides the place on screen, so an entry inserted in the middle shifts all
  // those after it.
  const std::vector<Button> buttons{
      {"Command2", "CHECK STOCK VARIATIONS", [this] { stock_variations(); }},
      {"Command3", "CHECK ACCOUNTS VARIATIONS IN SALES", [this] { unposted_sale_items(); }},
      {"Command4", "CHECK ACCOUNTS VARIATIONS IN PURCHASES", {}},
      {"Command5", "CHECK RECACT AND PAYACT FROM DAYBOK TO LEDGER_ACTS", [this] { posting_accounts(); }},
      {"Command6", "CHECK BILLS INVT_REF TO INVENTORY CODE", [this] { line_batches(); }},
      {"Command7", "CHECK TYPE FROM LEDGER_ACTS TO LEDGER_GRPS", [this] { account_groups(); }},
      {"Command8", "TRIGGER BILLS UPDATE EVENT", [this] { touch_lines(); }},
      {"Command9", "SET NEGETIVE QTY IN INVENTORY", [this] { negative_batches(); }},
      {"Command10", "SET INPUT DATE IF INCORRECT", [this] { debit_line_status(); }},
      {"Command11", "CHECK MISSING ENTRIES OUTSTANDINGS TO DAYBOK", [this] { items_without_postings(); }},
      {"Command12", "CHECK MISSING ENTRIES FROM DAYBOK TO OUTSTANDINGS", [this] { sales_without_items(); }},
      {"Command13", "DELETE PRODUCTS AND STOCK OF SELECTED MANUFACTURER", [this] { delete_manufacturer(); }},
      {"Command14", "MAKE DUPLICATE FILE", {}},
      {"Command15", "SET OP BAL ZERO FOR EXP ACCS", [this] { income_expense_opening(); }},
      {"Command16", "CHECK DUPLICATE VNO", [this] { duplicate_vno(); }},
      {"Command17", transfer_caption(Transfer::OldBillAmounts), [this] { transfer(Transfer::OldBillAmounts); }},
      {"Command18", "set receipts vouchers to outstandings", [this] { receipt_links(); }},
      {"Command19", transfer_caption(Transfer::OldClosingBalances), [this] { transfer(Transfer::OldClosingBalances); }},
      {"Command20", "Prepare For C.A.", [this] { agent_accounts(); }},
      {"Command21", transfer_caption(Transfer::SalesmanToBills), [this] { transfer(Transfer::SalesmanToBills); }},
      {"Command22", "Apply Discount for man", [this] { manufacturer_discount(); }},
      {"Command23", "Fill Packing", [this] { packing_list(); }},
      {"Command24", "Assign code in led_acts", [this] { uncoded_accounts(); }},
      {"Command25", transfer_caption(Transfer::OldExpiryDates), [this] { transfer(Transfer::OldExpiryDates); }},
      {"Command26", "execute", [this] { execute(); }},
      {"Command27", "Reduction errors", [this] { rate_reduction(); }},
      {"Command28", transfer_caption(Transfer::TransferredLineTax), [this] { transfer(Transfer::TransferredLineTax); }},
      {"Command29", transfer_caption(Transfer::OldMrpIn), [this] { transfer(Transfer::OldMrpIn); }},
      {"Command30", "CHECK 4+5 CASH", [this] { cash_bill_vat(); }},
      {"Command31", "bills vno to daybok vno for cash and credit bills", {}},
      {"Command32", transfer_caption(Transfer::PartyAndProductSheet),
       [this] { transfer(Transfer::PartyAndProductSheet); }},
      {"Command33", transfer_caption(Transfer::ProductSheet), [this] { transfer(Transfer::ProductSheet); }},
      {"cmd_books", "CHECK THE BOOKS", [this] { books(); }},
  };
  auto* grid = new QGridLayout;
  int i = 0;
  for (const auto& b : buttons) {
    // Only the button without a tool stays open; every tool waits for the code.
    const bool open = std::string_view(b.name) == "Command31";
    QPushButton* button = tool(b.name, b.caption, open);
    button->setToolTip(b.caption);
    QFont small = button->font();  // three columns of the long captions within 1024 pixels
    small.setPointSizeF(small.pointSizeF() * 0.8);
    button->setFont(small);
    // The table's own function wins over a registered one. The registered tool is copied into the
    // connection, so replacing it in the map later does not change this button. With neither, the
    // button is left unconnected.
    if (b.run) connect(button, &QPushButton::clicked, this, b.run);
    else if (auto it = extra_tools().find(b.name); it != extra_tools().end())
      connect(button, &QPushButton::clicked, this, [this, run = it->second] { run(*this); });
    // Three buttons to a row, filled from the left: index 4 goes to row 1, column 1, counting from
    // 0.
    grid->addWidget(button, i / 3, i % 3);
    ++i;
  }
  top->addLayout(grid);

  auto* inputs = new QHBoxLayout;
  manufacturers_ = new QComboBox(this);
  manufacturers_->setObjectName("combo_man");
  manufacturers_->setStyleSheet("QComboBox:focus { background: #80ffff; }");
  discount_ = new QLineEdit(this);
  discount_->setObjectName("Text2");
  discount_->setPlaceholderText("Discount %");
  statement_ = new QLineEdit(this);
  statement_->setObjectName("Text3");
  statement_->setPlaceholderText("Statement");
  inputs->addWidget(manufacturers_, 2);
  inputs->addWidget(discount_, 1);
  inputs->addWidget(statement_, 4);
  top->addLayout(inputs);

  grid_ = new QTableWidget(this);
  grid_->setObjectName("g1");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  // The last column (a finding's words, a tool's remark) ends at the grid's
  // right edge and wraps what is longer, each row as high as its words:
  // nothing runs out of sight to the right.
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setWordWrap(true);
  // The last column takes up the width left over, so resizing the window or dragging another
  // column changes its width and with it the wrapping of its text. Watching that one section is
  // enough to keep the row heights right.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
    if (column == grid_->columnCount() - 1) fit_rows();
  });
  top->addWidget(grid_, 1);
  resize(1000, 700);
}

void ServiceWindow::load_manufacturers() {
  const auto makers = core::read(this, conn_, "THE MANUFACTURERS", [](auto& tx) { return manufacturer_entries(tx); });
  if (!makers) return;
  if (makers->empty()) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "NO MANUFACTURERS FOUND. UNABLE TO INITIALISE INVOICE.",
                        core::Icon::Critical, core::Buttons::Ok, {}},
                       this);
    return;
  }
  // Cleared only once there is a new list to show; a failed read or an empty result returns
  // earlier and leaves the entries as they were.
  manufacturers_->clear();
  for (const auto& m : *makers) manufacturers_->addItem(m.name, m.code);
  // A combo box selects its first entry by itself when it is filled. Resetting to -1 means a
  // manufacturer counts as chosen only after the user has picked one.
  manufacturers_->setCurrentIndex(-1);
}

// The settings are loaded again at each press of O.K., so a change to them counts from the next
// attempt without reopening the window.
void ServiceWindow::accept_code() {
  // Exactly as typed: no trimming, no folding of letter case. A wrong code
  // says nothing and leaves unlocked tools unlocked.
  const auto settings = sys::Secrets::load(sys::beside_program("8.3txt"));
  if (!core::access_code_accepted(settings, core::AccessCode::ServiceTools, password_->text())) return;
  unlocked_ = true;
  for (QPushButton* b : locked_) b->setEnabled(true);
}

// Returns the code stored with the entry in `load_manufacturers`, or 0 when nothing is selected,
// so callers must treat 0 as no choice.
int ServiceWindow::chosen_manufacturer() const {
  return manufacturers_->currentIndex() < 0 ? 0 : manufacturers_->currentData().toInt();
}

// Replaces whatever the grid showed. The column count is set before the labels, because labels
// beyond the existing columns would be dropped. Rows may differ in length from the header: under
// three headings a row of five texts shows its first three, and a row of two leaves the last cell
// empty. The grid takes ownership of the items.
void ServiceWindow::show_rows(const QStringList& header, const std::vector<QStringList>& rows) {
  grid_->clear();
  grid_->setColumnCount(static_cast<int>(header.size()));
  grid_->setHorizontalHeaderLabels(header);
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < rows[r].size() && c < header.size(); ++c)
      grid_->setItem(r, c, new QTableWidgetItem(rows[r][c]));
  grid_->resizeColumnsToContents();
  fit_rows();
}

// Once the grid has laid its columns out (the last one stretched to its
// edge), each row as high as its wrapped words.
void ServiceWindow::fit_rows() {
  // A zero timer fires once control is back in the event loop, after pending layout work. `grid_`
  // is also the timer's context object, so the call is dropped if the grid is destroyed first.
  QTimer::singleShot(0, grid_, [grid = grid_] { grid->resizeRowsToContents(); });
}

bool ServiceWindow::confirm(const QString& text) { return core::ask("Pelm : CONFIRMATION", text, this); }

void ServiceWindow::say(const QString& text) {
  core::show_message({"Pelm", text, core::Icon::None, core::Buttons::Ok, {}}, this);
}

void ServiceWindow::execute() {
  // Trimming serves only the test for an empty box; the question and the server both get the text
  // as typed.
  const QString statement = statement_->text();
  if (statement.trimmed().isEmpty()) return;
  if (!confirm("RUN THIS STATEMENT ON THE DATA FILE ?\n\n" + statement)) return;
  try {
    // What another workstation holds is waited for no longer than a save waits.
    db::BoundedTransaction tx(conn_, {});
    execute_statement(tx, statement);
    // An exception before this point skips the commit. `tx` is local to the try block, so it is
    // already destroyed when a handler opens its message, and no transaction waits for the user to
    // press Ok.
    tx.commit();
  } catch (const core::Refused& r) {
    // Handlers are tried from the top, so a refusal is shown with its own notice before the
    // general handler below is considered.
    core::show_notice(this, r.notice());
    return;
  } catch (const std::exception& e) {
    // The server's own words, not only that it failed.
    core::show_message({"Pelm", "ERROR", core::Icon::Critical, core::Buttons::Ok, QString::fromUtf8(e.what())}, this);
    return;
  }
  // Reached only after the commit has returned, since both handlers leave the function.
  say("EXECUTED");
}

}  // namespace pelm::maintenance
