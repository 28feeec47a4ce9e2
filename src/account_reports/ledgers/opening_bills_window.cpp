// Opening bills `outstanding` ("Outstanding"): the open items a party
// carries into the year. ADD writes a new item, Enter on a line opens it
// for MODIFY, a double click deletes it; the operations check the right
// and write each change in one transaction.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "account_reports/ledgers/ledger_windows.h"
#include "core/shared/read_failure.h"
#include "core/shared/date_box.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "report_window/report_period.h"
#include "platform/db/retry.h"

namespace pelm::ledgers {
namespace {

// Enters, lists, changes and deletes the opening bills of the account chosen in the account box.
// Choosing an account fills the grid, whose hidden last column carries each row's code. Enter on a
// line reads that bill into the boxes and keeps its code in opened_code_, the row that MODIFY
// writes to; ADD takes the same boxes together with the account box. Reads run in short
// transactions of their own, and a refused change comes back as a notice, which for ADD and MODIFY
// can name the control to go to.
constexpr int kCodeColumn = 10;

// Turns a notice of the operations into a message box; an icon other than Critical or Information
// is shown as none.
void show_notice(const core::Notice& n, QWidget* parent) {
  const core::Icon icon = n.icon == core::NoticeIcon::Critical      ? core::Icon::Critical
                          : n.icon == core::NoticeIcon::Information ? core::Icon::Information
                                                                    : core::Icon::None;
  core::show_message({n.title, n.text, icon, core::Buttons::Ok, n.details}, parent);
}

}  // namespace

OpeningBillsWindow::OpeningBillsWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("outstanding");
  setWindowTitle("Outstanding");
  new core::FormKeys(this);
  auto* grid = new QGridLayout(this);
  combo_act_ = new QComboBox(this);
  combo_act_->setObjectName("Combo_act");
  const auto accounts = core::read(this, conn, "THE ACCOUNTS", [](auto& tx) { return core::account_list(tx); });
  if (accounts) core::fill_list(combo_act_, *accounts);
  if (accounts && accounts->empty())  // a list that could not be read was told so already
    core::show_message({"Pelm : INVALID DATA", "NO LEDGER ACTS FOUND.", core::Icon::Information}, this);
  // Qt selects the first entry when an empty box is filled. Clearing that makes the user choose:
  // typed() turns index -1 into account 0, which ADD refuses.
  combo_act_->setCurrentIndex(-1);

  auto* frame = new QGroupBox(this);
  auto* fields = new QGridLayout(frame);
  bill_no_ = new QLineEdit(frame);
  bill_no_->setObjectName("txt_bill_no");
  tex1_ = new core::DateBox("tex1", frame);
  tex2_ = new core::DateBox("tex2", frame);
  dr_ = new QLineEdit(frame);
  dr_->setObjectName("txt_dr_bill");
  cr_ = new QLineEdit(frame);
  cr_->setObjectName("txt_cr_bill");
  kind_ = new QComboBox(frame);
  kind_->setObjectName("Combo1");
  kind_->addItems(kOpeningBillKinds);
  kind_->setCurrentIndex(-1);
  const std::pair<const char*, QWidget*> boxes[] = {{"Bill No", bill_no_},        {"Bill Date", tex1_},
                                                    {"Due Date", tex2_},          {"Dr. Bill val.", dr_},
                                                    {"Cr. Bill val.", cr_},       {"Bill Type", kind_}};
  int col = 0;
  for (const auto& [caption, box] : boxes) {
    // The caption goes in row 0 and its box in row 1 of the same column, so the column advances
    // only after the second.
    fields->addWidget(new QLabel(caption, frame), 0, col);
    fields->addWidget(box, 1, col++);
  }
  auto* add = new QPushButton("&ADD", this);
  add->setObjectName("Command1");
  auto* save = new QPushButton("&MODIFY", this);
  save->setObjectName("cmd_save");

  // The 11 columns are tied to the header labels, to the cells in list_bills and to kCodeColumn; a
  // change of one needs the others.
  g1_ = new QTableWidget(0, 11, this);
  g1_->setObjectName("g1");
  g1_->setHorizontalHeaderLabels({"VNO", "Bill No.", "Bill Dt.", "Due Dt", "Dr. Bill Val.", "Cr. Bill Val.",
                                  "V. Type", "Bal. Reciept.", "Pay. Reciept", "Adjusted", "Code"});
  g1_->setColumnHidden(0, true);
  g1_->setColumnHidden(kCodeColumn, true);
  g1_->verticalHeader()->hide();
  g1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The filter sees the grid's key presses before the grid does, which lets Enter open a bill.
  g1_->installEventFilter(this);

  grid->addWidget(new QLabel("Ledger Account", this), 0, 0);
  grid->addWidget(combo_act_, 0, 1, 1, 3);
  grid->addWidget(frame, 1, 0, 1, 4);
  grid->addWidget(add, 2, 0);
  grid->addWidget(save, 2, 1);
  grid->addWidget(g1_, 3, 0, 1, 4);
  resize(900, 500);

  // Qt sends activated only for a choice by the user, even of the entry already shown. Choosing
  // the same account again therefore reads the list afresh, which is how a bill just added comes
  // into view.
  connect(combo_act_, qOverload<int>(&QComboBox::activated), this, [this] { list_bills(); });
  connect(add, &QPushButton::clicked, this, [this] { add_bill(); });
  connect(save, &QPushButton::clicked, this, [this] { modify_bill(); });
  connect(g1_, &QTableWidget::cellDoubleClicked, this, [this] { delete_bill(); });
}

bool OpeningBillsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == g1_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      open_bill();
      // Returning true ends the handling of the key here, so the grid does not act on it too.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Takes the object name set in the constructor: "txt_cr_bill" leads to cr_. A name that no child
// bears changes nothing.
void OpeningBillsWindow::focus(const QString& name) {
  if (auto* w = findChild<QWidget*>(name)) w->setFocus();
}

void OpeningBillsWindow::list_bills() {
  // Emptied first, so that the lines of an earlier account do not stay when no account is chosen
  // or the read fails.
  g1_->setRowCount(0);
  if (combo_act_->currentIndex() < 0) return;
  std::vector<OpeningBillRow> rows;
  try {
    db::BoundedRead tx(conn_);
    rows = list_opening_bills(tx, combo_act_->currentData().toInt(), core::logon_state().fy_start);
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE OPENING BILLS COULD NOT BE READ.", e);
    return;
  }
  g1_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < g1_->rowCount(); ++r) {
    const auto& b = rows[r];
    // Columns 4 and 5 hold the original amounts, 7 and 8 what is still open. The order matters
    // beyond display: delete_bill takes the bill number from column 1, and opening and deleting
    // take the row code from column 10.
    const QString cells[] = {QString::number(b.vno),         b.bill_no,
                             b.bill_dt.toString("dd/MM/yy"), b.due_dt.toString("dd/MM/yy"),
                             core::money_text(b.ori_dr),     core::money_text(b.ori_cr),
                             b.v_type,                       core::money_text(b.dr),
                             core::money_text(b.cr),         QString::number(b.adj_no),
                             QString::number(b.code)};
    for (int c = 0; c < 11; ++c) g1_->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
}

// Collects the boxes without judging them, since the checks belong to the operations. It returns a
// value on each path, which is why the callers dereference it directly.
std::optional<OpeningBill> OpeningBillsWindow::typed() const {
  // The reference date for reading the date boxes; today stands in when the logon state has no
  // valid year start.
  const QDate near = core::logon_state().fy_start.isValid() ? core::logon_state().fy_start : QDate::currentDate();
  OpeningBill b;
  b.account = combo_act_->currentIndex() < 0 ? 0 : combo_act_->currentData().toInt();
  b.bill_no = bill_no_->text();
  b.bill_dt = report_window::read_box_date(tex1_->text(), near);
  b.due_dt = report_window::read_box_date(tex2_->text(), near);
  b.dr_bill = core::leading_money(dr_->text());
  b.cr_bill = core::leading_money(cr_->text());
  b.kind = kind_->currentIndex() < 0 ? QString() : kind_->currentText();
  return b;
}

void OpeningBillsWindow::add_bill() {
  // The year start goes along because a new bill must be dated before it.
  const auto result = add_opening_bill(conn_, *typed(), core::logon_state().fy_start);
  if (!result.outcome.ok && result.outcome.notice) {
    show_notice(*result.outcome.notice, this);
    focus(result.outcome.notice->focus);
  }
  // The boxes keep what was typed; the new line shows when the account is chosen again.
}

void OpeningBillsWindow::open_bill() {
  const int row = g1_->currentRow();
  if (row < 0 || g1_->rowCount() == 0) return;
  if (core::show_message({"Pelm : CONFIRMATION", "OPEN FOR MODIFICATION", core::Icon::Question,
                          core::Buttons::YesNo, {}, /*yes_default=*/true}, this) != core::Answer::Yes)
    return;
  // The account box is locked while a bill is open, so that the list read again after MODIFY is
  // still the one the bill was opened from.
  combo_act_->setEnabled(false);
  opened_code_ = g1_->item(row, kCodeColumn)->text().toLong();
  std::optional<OpeningBillRow> b;
  try {
    db::BoundedRead tx(conn_);
    // Read again by its code instead of copied from the grid, whose line may be older than the
    // stored row.
    b = read_opening_bill(tx, opened_code_);
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE OPENING BILL COULD NOT BE READ.", e);
    return;
  }
  if (!b) {
    core::show_message({"Pelm  : DATA NOT TRACED", "UNABLE TO TRACE REQUIRED RECORD.", core::Icon::Critical}, this);
    return;
  }
  bill_no_->setText(b->bill_no);
  tex1_->setText(b->bill_dt.toString("dd/MM/yy"));
  tex2_->setText(b->due_dt.toString("dd/MM/yy"));
  // The original amounts go into the boxes because those are what MODIFY writes; the open amounts
  // appear in the grid only.
  dr_->setText(core::money_text(b->ori_dr));
  cr_->setText(core::money_text(b->ori_cr));
  // Shown for information: MODIFY checks the chosen kind but keeps the stored one.
  kind_->setCurrentText(b->v_type);
  bill_no_->setFocus();
}

void OpeningBillsWindow::modify_bill() {
  const auto outcome = modify_opening_bill(conn_, opened_code_, *typed(), core::logon_state().fy_start);
  if (!outcome.ok) {
    if (outcome.notice) {
      show_notice(*outcome.notice, this);
      focus(outcome.notice->focus);
    }
    // After a refusal the boxes keep their text, so the user can correct it and press MODIFY
    // again.
    return;
  }
  bill_no_->clear();
  dr_->clear();
  cr_->clear();
  tex1_->clear();
  tex2_->clear();
  combo_act_->setEnabled(true);
  // Read again because a changed date can move the bill to another place in the list.
  list_bills();
}

void OpeningBillsWindow::delete_bill() {
  const int row = g1_->currentRow();
  if (row < 0) return;
  const QString bill_no = g1_->item(row, 1)->text();
  // No stays the default: Enter alone must not delete an opening bill.
  if (core::show_message({"Pelm : CONFORMATION", "DELETE " + bill_no + "?", core::Icon::Question,
                          core::Buttons::YesNo}, this) != core::Answer::Yes)
    return;
  const long code = g1_->item(row, kCodeColumn)->text().toLong();
  std::optional<Adjustments> adj;
  // This transaction ends before the questions below, so none stays open while the user decides.
  try {
    db::BoundedRead tx(conn_);
    adj = opening_bill_adjustments(tx, code);
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE OPENING BILL COULD NOT BE READ.", e);
    return;
  }
  // Each settled side asks its own question, and a No to either ends the deletion. When the row is
  // already gone `adj` is empty, no question comes up and delete_opening_bill answers with its
  // denial.
  if (adj && adj->receivable && !core::ask("Pelm", "AJUSTMENTS FOUND. DELETE?", this)) return;
  if (adj && adj->payable && !core::ask("Pelm", "AJUSTMENTS FOUND. DELETE?.", this)) return;
  const auto outcome = delete_opening_bill(conn_, code);
  if (!outcome.ok) {
    if (outcome.notice) show_notice(*outcome.notice, this);
    return;
  }
  core::show_message({" Pelm : INFORMATION", "DELETED " + bill_no, core::Icon::Information}, this);
  // Only the deleted line is taken out; the rest of the list is not read again.
  g1_->removeRow(row);
}

}  // namespace pelm::ledgers
