#include "maintenance/service_window.h"

#include <sys/statvfs.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include "core/mainwindow/service_commands.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "maintenance/service_accounts.h"
#include "maintenance/service_rate_reduction.h"
#include "maintenance/service_stock.h"
#include "maintenance/transfer_window.h"
#include "platform/db/connection.h"
#include "platform/system/app_paths.h"
#include "platform/system/server_settings.h"

namespace pelm::maintenance {
namespace {

std::map<QString, ServiceWindow::Tool>& extra_tools() {
  static std::map<QString, ServiceWindow::Tool> tools;
  return tools;
}

QString n(long v) { return QString::number(v); }

// The file-system id of the root folder stands in for the drive's serial
// number: a signed 32-bit number, shown only.
long volume_serial() {
  struct statvfs fs {};
  if (statvfs("/", &fs) != 0) return 0;
  return static_cast<std::int32_t>(fs.f_fsid);
}

}  // namespace

void ServiceWindow::add_tool(const QString& button, Tool tool) { extra_tools()[button] = std::move(tool); }

QString ServiceWindow::volume_line(long serial, const QTime& time) {
  return "VOLUME SERIAL NUMBER :  " + QString::number(serial) + time.toString("hhmm");
}

ServiceWindow::ServiceWindow(pqxx::connection& conn, QStringList data_files, QWidget* parent)
    : QDialog(parent), conn_(conn), data_files_(std::move(data_files)) {
  setObjectName("service");
  setWindowTitle("SERVICE TOOLS");
  build();
  load_manufacturers();
}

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
  number_ = new QLabel(volume_line(volume_serial(), QTime::currentTime()), this);
  number_->setObjectName("lbl_number");
  code_row->addWidget(label);
  code_row->addWidget(password_);
  code_row->addWidget(ok);
  code_row->addWidget(number_, 1);
  top->addLayout(code_row);
  connect(ok, &QPushButton::clicked, this, &ServiceWindow::accept_code);

  struct Button {
    const char* name;
    QString caption;
    std::function<void()> run;
  };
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
    if (b.run) connect(button, &QPushButton::clicked, this, b.run);
    else if (auto it = extra_tools().find(b.name); it != extra_tools().end())
      connect(button, &QPushButton::clicked, this, [this, run = it->second] { run(*this); });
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
  manufacturers_->clear();
  for (const auto& m : *makers) manufacturers_->addItem(m.name, m.code);
  manufacturers_->setCurrentIndex(-1);
}

void ServiceWindow::accept_code() {
  // Exactly as typed: no trimming, no folding of letter case. A wrong code
  // says nothing and leaves unlocked tools unlocked.
  const auto settings = sys::Secrets::load(sys::beside_program("8.3txt"));
  if (!core::access_code_accepted(settings, core::AccessCode::ServiceTools, password_->text())) return;
  unlocked_ = true;
  for (QPushButton* b : locked_) b->setEnabled(true);
}

int ServiceWindow::chosen_manufacturer() const {
  return manufacturers_->currentIndex() < 0 ? 0 : manufacturers_->currentData().toInt();
}

void ServiceWindow::show_rows(const QStringList& header, const std::vector<QStringList>& rows) {
  grid_->clear();
  grid_->setColumnCount(static_cast<int>(header.size()));
  grid_->setHorizontalHeaderLabels(header);
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < rows[r].size() && c < header.size(); ++c)
      grid_->setItem(r, c, new QTableWidgetItem(rows[r][c]));
  grid_->resizeColumnsToContents();
}

bool ServiceWindow::confirm(const QString& text) { return core::ask("Pelm : CONFIRMATION", text, this); }

namespace {
void say(const QString& text, QWidget* parent) {
  core::show_message({"Pelm", text, core::Icon::None, core::Buttons::Ok, {}}, parent);
}
const QStringList kBatchHeader{"Batch", "p_sqty", "p_fqty", "t_sqty", "t_fqty", "a_sqty", "a_fqty", "Finding"};
QStringList batch_row(const StockVariation& v) {
  return {n(v.code), n(v.p_sqty), n(v.p_fqty), n(v.t_sqty), n(v.t_fqty), n(v.a_sqty), n(v.a_fqty), v.finding};
}
}  // namespace

void ServiceWindow::stock_variations() {
  const auto found = core::read(this, conn_, "THE STOCK", [](auto& tx) { return check_stock_variations(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& v : found->converted) rows.push_back(batch_row(v));
  rows.push_back({"", "", "", "", "", "", "", found->converted.empty() ? "NO Variation were found in converted qty." : ""});
  QStringList cannot;
  for (const auto* list : {&found->sale, &found->free})
    for (const auto& v : *list) {
      rows.push_back(batch_row(v));
      if (!v.repairable()) cannot << n(v.code);
    }
  show_rows(kBatchHeader, rows);
  say(n(static_cast<long>(found->sale.size())), this);
  say(n(static_cast<long>(found->free.size())), this);
  if (!cannot.isEmpty())
    say("THESE BATCHES HAVE LINES FOR MORE THAN THEY HOLD AND ARE LEFT AS THEY ARE: " + cannot.join(", "), this);
  if (found->sale.size() + found->free.size() == static_cast<size_t>(cannot.size())) return;
  if (!confirm("SET THE AVAILABLE QUANTITIES OF THE BATCHES LISTED FROM THEIR LINES ?")) return;
  if (const auto done = core::run(this, conn_, "THE STOCK", [](auto& tx) { return repair_stock_variations(tx); }))
    say(n(*done) + " BATCHES CORRECTED.", this);
}

void ServiceWindow::line_batches() {
  const auto found = core::read(this, conn_, "THE BILLS", [](auto& tx) { return check_line_batches(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (int code : *found) rows.push_back({n(code), "", "", "", "", "", "", "Batch missing"});
  show_rows(kBatchHeader, rows);
  say(n(static_cast<long>(found->size())), this);
}

void ServiceWindow::touch_lines() {
  const auto count = core::read(this, conn_, "THE BILLS", [](auto& tx) { return count_lines(tx); });
  if (!count) return;
  if (!confirm(n(*count) + " BILL LINES WILL BE UPDATED ONCE. UNSAVED LINES KEEP THEIR USER. PROCEED ?")) return;
  if (core::run(this, conn_, "THE BILLS", [](auto& tx) { return touch_all_lines(tx); })) say("OVER", this);
}

void ServiceWindow::negative_batches() {
  const auto found = core::read(this, conn_, "THE STOCK", [](auto& tx) { return check_negative_batches(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& b : *found) rows.push_back({n(b.code), n(b.p_sqty), n(b.p_fqty), "", "", n(b.a_sqty), n(b.a_fqty), ""});
  show_rows(kBatchHeader, rows);
  if (found->empty() || !confirm("RAISE THE RECEIVED QUANTITY OF THE BATCHES LISTED BY THEIR SHORTFALL ?")) {
    if (found->empty()) say("OVER", this);
    return;
  }
  if (core::run(this, conn_, "THE STOCK", [](auto& tx) { return raise_negative_batches(tx); })) say("OVER", this);
}

void ServiceWindow::debit_line_status() {
  const auto found = core::read(this, conn_, "THE STOCK", [](auto& tx) { return check_debit_line_status(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& m : *found) rows.push_back({n(m.batch), n(m.line), n(m.batch_status), n(m.line_status)});
  show_rows({"Batch", "Line", "Batch status", "Line status"}, rows);
  if (found->empty() || !confirm("GIVE THE DEBIT NOTE LINES LISTED THE STATUS OF THEIR BATCH ?")) {
    if (found->empty()) say("END", this);
    return;
  }
  if (core::run(this, conn_, "THE BILLS", [](auto& tx) { return copy_batch_status_to_debit_line(tx); }))
    say("END", this);
}

void ServiceWindow::delete_manufacturer() {
  const int maker = chosen_manufacturer();
  if (maker == 0) return;
  const auto stock =
      core::read(this, conn_, "THE MANUFACTURER", [maker](auto& tx) { return check_manufacturer_stock(tx, maker); });
  if (!stock) return;
  show_rows({"Products", "Batches", "Bill lines naming them"}, {{n(stock->products), n(stock->batches), n(stock->lines)}});
  if (stock->lines > 0) {
    say(QString("THE STOCK OF THIS MANUFACTURER IS NAMED BY %1 BILL LINES. NOTHING WAS DELETED.").arg(stock->lines),
        this);
    return;
  }
  if (!confirm(QString("DELETE %1 WITH ITS %2 PRODUCTS AND %3 BATCHES ?")
                   .arg(manufacturers_->currentText())
                   .arg(stock->products)
                   .arg(stock->batches)))
    return;
  if (core::run(this, conn_, "THE MANUFACTURER", [maker](auto& tx) { delete_manufacturer_stock(tx, maker); }))
    load_manufacturers();
}

void ServiceWindow::manufacturer_discount() {
  const int maker = chosen_manufacturer();
  if (maker == 0) {
    manufacturers_->setFocus();
    return;
  }
  const auto batches =
      core::read(this, conn_, "THE PRODUCTS", [maker](auto& tx) { return check_manufacturer_batches(tx, maker); });
  if (!batches) return;
  const auto percent = typed_discount(discount_->text());
  if (!percent) return core::show_notice(this, {"Pelm", kInvalidDiscountText, core::NoticeIcon::Critical, "Text2"});
  const QString shown = QString::fromStdString(percent->to_string(3));
  if (!confirm(QString("SET THE DISCOUNT OF %1 BATCHES TO %2 ?").arg(*batches).arg(shown))) return;
  const QString typed = discount_->text();
  if (core::run(this, conn_, "THE STOCK",
                [maker, typed](auto& tx) { return apply_manufacturer_discount(tx, maker, typed); }))
    say("DISCOUNT APLLIED", this);
}

void ServiceWindow::packing_list() {
  const auto packings = core::read(this, conn_, "THE PRODUCTS", [](auto& tx) { return check_packings(tx); });
  if (!packings) return;
  std::vector<QStringList> rows;
  for (const auto& p : *packings) rows.push_back({p});
  show_rows({"Packing"}, rows);
  if (!confirm(QString("REPLACE THE PACKING LIST WITH THESE %1 PACKINGS ?").arg(packings->size()))) return;
  if (core::run(this, conn_, "THE PACKING LIST", [](auto& tx) { return rebuild_packing_list(tx); }))
    say("PACKING FILLED", this);
}

namespace {
using FileChooser = std::function<std::optional<QString>(const QStringList&)>;
FileChooser& file_chooser() {
  static FileChooser c;
  return c;
}
}  // namespace

void set_old_file_chooser(FileChooser chooser) { file_chooser() = std::move(chooser); }

void ServiceWindow::rate_reduction() {
  QStringList files;
  for (const QString& f : data_files_)
    if (f != core::logon_state().data_file) files << f;
  std::optional<QString> chosen;
  if (file_chooser()) {
    chosen = file_chooser()(files);
  } else {
    bool ok = false;
    const QString f = QInputDialog::getItem(this, "Pelm", "old data file", files, 0, false, &ok);
    if (ok && !f.isEmpty()) chosen = f;
  }
  if (!chosen) return;
  // The old file is read on the user's own role, never a built-in one.
  const auto& state = core::logon_state();
  std::unique_ptr<pqxx::connection> old;
  try {
    old = db::open_as_user(state.server, chosen->trimmed().toStdString(), state.cur_user_name.toStdString(),
                           state.cur_user_password.toStdString());
  } catch (const std::exception& e) {
    core::fail("Pelm", "THE DATA FILE " + *chosen + " COULD NOT BE OPENED.", QString::fromUtf8(e.what()), this);
    return;
  }
  const auto repairs = core::read(this, conn_, "THE STOCK", [&old](auto& tx) {
    pqxx::read_transaction old_tx(*old);
    return check_rate_reduction(old_tx, tx);
  });
  if (!repairs) return;
  std::vector<QStringList> rows;
  for (const auto& r : *repairs) rows.push_back({n(r.old_code), n(r.code), r.old_rate, r.new_rate});
  show_rows({"Old batch", "Batch", "Old rate", "New rate"}, rows);
  if (repairs->empty()) {
    say("END", this);
    return;
  }
  if (!confirm(QString("SET THE SALE RATE OF %1 BATCHES AND THEIR FIRST LINES ?").arg(repairs->size()))) return;
  const auto list = *repairs;
  if (core::run(this, conn_, "THE STOCK", [&list](auto& tx) { return repair_rate_reduction(tx, list); }))
    say("END", this);
}

void ServiceWindow::unposted_sale_items() {
  const auto found = core::read(this, conn_, "THE OPEN ITEMS", [](auto& tx) { return check_unposted_sale_items(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& i : *found) rows.push_back({n(i.vno), i.bill_no, n(i.rows)});
  show_rows({"VNO", "Bill", "Rows"}, rows);
  if (found->empty()) {
    say(unposted_items_deleted_text(0), this);
    return;
  }
  if (!confirm(QString("DELETE THE OPEN ITEMS OF THE %1 SALES LISTED, WHICH HAVE NO POSTING ?").arg(found->size())))
    return;
  if (const auto done = core::run(this, conn_, "THE OPEN ITEMS", [](auto& tx) { return delete_unposted_sale_items(tx); }))
    say(unposted_items_deleted_text(*done), this);
}

namespace {
std::vector<QStringList> one_column(const std::vector<QString>& lines) {
  std::vector<QStringList> rows;
  for (const auto& l : lines) rows.push_back({l});
  return rows;
}
}  // namespace

void ServiceWindow::posting_accounts() {
  const auto found = core::read(this, conn_, "THE DAY BOOK", [](auto& tx) { return check_posting_accounts(tx); });
  if (!found) return;
  show_rows({"Finding"}, one_column(*found));
  say("OVER", this);
}

void ServiceWindow::account_groups() {
  const auto found = core::read(this, conn_, "THE ACCOUNTS", [](auto& tx) { return check_account_groups(tx); });
  if (!found) return;
  show_rows({"Finding"}, one_column(*found));
}

void ServiceWindow::items_without_postings() {
  const auto found =
      core::read(this, conn_, "THE OPEN ITEMS", [](auto& tx) { return list_items_without_postings(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& i : *found) rows.push_back({i.party, n(i.vno), i.ori_dr, i.ori_cr, i.dr, i.cr, i.v_type, "", "", ""});
  show_rows({"Party", "VNO", "Ori. Dr", "Ori. Cr", "Dr", "Cr", "Type", "", "", ""}, rows);
  say(n(static_cast<long>(found->size())), this);
}

void ServiceWindow::sales_without_items() {
  const auto found = core::read(this, conn_, "THE DAY BOOK", [](auto& tx) { return list_sales_without_items(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& s : *found) rows.push_back({s.customer, s.bill_no});
  show_rows({"Customer", "Bill"}, rows);
  grid_->setColumnWidth(0, 200);
}

void ServiceWindow::income_expense_opening() {
  const auto found =
      core::read(this, conn_, "THE ACCOUNTS", [](auto& tx) { return check_income_expense_opening(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& a : *found) rows.push_back({n(a.code), a.name, a.opbal});
  show_rows({"Code", "Account", "Opening"}, rows);
  if (found->empty()) {
    say("DONE", this);
    return;
  }
  if (!confirm(QString("SET THE OPENING BALANCE OF THESE %1 INCOME AND EXPENSE ACCOUNTS TO ZERO ?").arg(found->size())))
    return;
  if (core::run(this, conn_, "THE ACCOUNTS", [](auto& tx) { return zero_income_expense_opening(tx); }))
    say("DONE", this);
}

void ServiceWindow::duplicate_vno() {
  const auto found = core::read(this, conn_, "THE DAY BOOK", [](auto& tx) { return check_duplicate_vno(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& d : *found) rows.push_back({n(d.vno), d.kinds});
  show_rows({"VNO", "Kinds"}, rows);
}

void ServiceWindow::receipt_links() {
  const auto found = core::read(this, conn_, "THE OPEN ITEMS", [](auto& tx) { return check_receipt_links(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& l : *found) rows.push_back({n(l.vno), n(l.sl_no), n(l.adj_no), n(l.adj1)});
  show_rows({"VNO", "Sl. No", "Adj. No", "Bill settled"}, rows);
  if (found->empty() || !confirm(QString("LINK THE %1 RECEIPT ROWS LISTED TO THE BILLS THEY SETTLE ?").arg(found->size())))
    return;
  core::run(this, conn_, "THE OPEN ITEMS", [](auto& tx) { return relink_receipt_items(tx); });
}

void ServiceWindow::agent_accounts() {
  const auto missing = core::read(this, conn_, "THE ACCOUNTS", [](auto& tx) { return check_agent_accounts(tx); });
  if (!missing) return;
  QStringList codes;
  for (int c : *missing) codes << n(c);
  if (missing->empty() || !confirm("ADD THE AGENT TRADE ACCOUNTS " + codes.join(", ") + " ?")) return;
  core::run(this, conn_, "THE ACCOUNTS", [](auto& tx) { return add_agent_accounts(tx); });
}

void ServiceWindow::uncoded_accounts() {
  const auto found = core::read(this, conn_, "THE ACCOUNTS", [](auto& tx) { return check_uncoded_accounts(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& a : *found) rows.push_back({a.name, n(a.new_code)});
  show_rows({"Account", "New code"}, rows);
  if (found->empty()) {
    say("OVER", this);
    return;
  }
  if (!confirm(QString("GIVE THE %1 ACCOUNTS LISTED THEIR NEW CODES ?").arg(found->size()))) return;
  if (core::run(this, conn_, "THE ACCOUNTS", [](auto& tx) { return number_uncoded_accounts(tx); })) say("OVER", this);
}

void ServiceWindow::execute() {
  const QString statement = statement_->text();
  if (statement.trimmed().isEmpty()) return;
  if (!confirm("RUN THIS STATEMENT ON THE DATA FILE ?\n\n" + statement)) return;
  try {
    pqxx::work tx(conn_);
    execute_statement(tx, statement);
    tx.commit();
  } catch (const core::Refused& r) {
    core::show_notice(this, r.notice());
    return;
  } catch (const std::exception& e) {
    // The server's own words, not only that it failed.
    core::show_message({"Pelm", "ERROR", core::Icon::Critical, core::Buttons::Ok, QString::fromUtf8(e.what())}, this);
    return;
  }
  say("EXECUTED", this);
}

void ServiceWindow::cash_bill_vat() {
  const auto found = core::read(this, conn_, "THE BILLS", [](auto& tx) { return check_cash_bill_vat(tx); });
  if (!found) return;
  std::vector<QStringList> rows;
  for (const auto& b : *found) rows.push_back({n(b.bill_no), n(b.vno), b.vat, b.posted});
  show_rows({"Cash bill", "VNO", "VAT 4", "Posted to 12"}, rows);
  if (!found->empty()) say("FOUND", this);
}

void ServiceWindow::transfer(Transfer t) {
  const auto ran = core::read(this, conn_, "THE DATA FILE", [t](auto& tx) {
    auto in = suggested_numbers(tx);
    return std::pair{transfer_has_run(tx, t), in};
  });
  if (!ran) return;
  if (ran->first) {
    say("THIS TRANSFER HAS ALREADY BEEN RUN ON THIS DATA FILE.", this);
    return;
  }
  TransferInput suggested = ran->second;
  suggested.date = t == Transfer::OldBillAmounts   ? QDate(2008, 4, 1)
                   : t == Transfer::OldExpiryDates ? QDate(2009, 5, 1)
                                                   : QDate::currentDate();
  suggested.expiry = QDate(2009, 12, 31);
  const auto in = ask_transfer_input(t, suggested, this);
  if (!in) return;
  if (!confirm(transfer_caption(t) + ": RUN IT NOW ? IT RUNS ONCE ON A DATA FILE.")) return;
  const TransferInput input = *in;
  const auto done = core::run(this, conn_, transfer_caption(t), [t, input](pqxx::work& tx) {
    return run_transfer(tx, t, input);
  }, 1);
  if (!done) return;
  show_rows({"Passed over"}, one_column(done->warnings));
  say(done->message, this);
}

}  // namespace pelm::maintenance
