// The window `convert_dnotes`; see convert_windows.h.
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include "core/settings/cust_options.h"
#include "core/shared/date_box.h"
#include "core/shared/field_mark.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/convert_windows.h"
#include "document/date_boxes.h"
#include "platform/report/preview_window.h"
#include "sale_invoice/sale_bill_print.h"
#include "stock_out/sale_kind.h"
#include "stock_out/window_parts.h"

namespace pelm::delivery {

namespace {

using sale::window_parts::named;

// Told only when the run made no invoice and no party failed.
constexpr const char* kNothingConverted = "NO DELIVERY NOTES OF THE SELECTED PARTIES ARE PENDING IN THE PERIOD.";

}  // namespace

// Creates the widgets, connects them and then fills the dates and the list. set_dates and
// use_accounts come last because they need the boxes and the list to exist.
ConvertNotesWindow::ConvertNotesWindow(pqxx::connection& conn, QWidget* parent) : ConvertWindow(conn, parent) {
  setObjectName("convert_dnotes");
  setWindowTitle("CONVERTION OF PENDING DELIVERY NOTES");
  auto* grid = new QGridLayout(this);
  auto* use_ac = named(new QPushButton("Use A/c", this), "use_ac");
  auto* use_grp = named(new QPushButton("Use Groups", this), "use_grp");
  list1_ = named(new QListWidget(this), "List1");
  // In this mode a click switches one entry on or off and leaves the others as they are, so
  // several parties can be picked without a modifier key.
  list1_->setSelectionMode(QAbstractItemView::MultiSelection);
  auto* select_all = named(new QPushButton("&Select All", this), "Command3");
  auto* unselect_all = named(new QPushButton("Unselect &All", this), "Command2");
  combo1_ = named(new QComboBox(this), "Combo1");
  // convert compares the current text with "CASH", so a changed wording here must be changed there
  // too.
  combo1_->addItems({"CREDIT", "CASH"});
  const core::YearBounds year{core::logon_state().fy_start, core::logon_state().fy_end};
  tex1_ = new core::DateBox("tex1", this);
  tex2_ = new core::DateBox("tex2", this);
  tex_ = new core::DateBox("tex", this);
  // Only the invoice date gets the bounds of the financial year; the two period boxes are given
  // none here.
  tex_->set_year(year);
  auto* command1 = named(new QPushButton("Convert", this), "Command1");
  g1_ = named(new QTableWidget(0, 10, this), "g1");
  // Every column shown says what it holds; the last two stay empty and hidden.
  g1_->setHorizontalHeaderLabels({"NAME", "CITY", "INV NO", "INV AMT", "V NO", "INV DATE", "A/C CODE", "KIND", "", ""});
  g1_->setColumnHidden(8, true);
  g1_->setColumnHidden(9, true);
  g1_->verticalHeader()->hide();
  g1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  g1_->setColumnWidth(0, 333);
  g1_->setColumnWidth(1, 133);
  // Right clicks on the invoices made are caught on the viewport, where the table receives its
  // mouse presses.
  g1_->viewport()->installEventFilter(this);

  grid->addWidget(use_ac, 0, 0);
  grid->addWidget(use_grp, 0, 1);
  grid->addWidget(list1_, 1, 0, 4, 2);
  grid->addWidget(select_all, 5, 0);
  grid->addWidget(unselect_all, 5, 1);
  grid->addWidget(combo1_, 0, 2, 1, 2);
  grid->addWidget(new QLabel("Date Range", this), 1, 2);
  grid->addWidget(tex1_, 1, 3);
  grid->addWidget(tex2_, 1, 4);
  grid->addWidget(new QLabel("Invoice Date", this), 2, 2);
  grid->addWidget(tex_, 2, 3);
  grid->addWidget(command1, 3, 3);
  grid->addWidget(g1_, 6, 0, 1, 5);

  connect(use_ac, &QPushButton::clicked, this, &ConvertNotesWindow::use_accounts);
  connect(use_grp, &QPushButton::clicked, this, &ConvertNotesWindow::use_groups);
  connect(select_all, &QPushButton::clicked, list1_, &QListWidget::selectAll);
  connect(unselect_all, &QPushButton::clicked, list1_, &QListWidget::clearSelection);
  connect(command1, &QPushButton::clicked, this, &ConvertNotesWindow::convert);
  // The period's boxes and the invoice date are watched as they are left.
  for (core::DateBox* box : {tex1_, tex2_, tex_}) box->installEventFilter(this);

  set_dates();
  use_accounts();
  resize(760, 560);
}

// Reads before it clears, so a failed read keeps the old list together with the groups_ value that
// belongs to it.
void ConvertNotesWindow::use_accounts() {
  const auto accounts = core::read(this, conn_, "THE ACCOUNTS", [](auto& tx) { return customer_accounts(tx); });
  if (!accounts) return;
  list1_->clear();
  for (const auto& a : *accounts) {
    auto* item = new QListWidgetItem(a.name, list1_);
    item->setData(Qt::UserRole, a.code);
  }
  // If there are no accounts the flag stays as it was, which has no effect: convert stops at an
  // empty list.
  if (!accounts->empty()) groups_ = false;
}

// Fills the same list with groups. The stored codes do not show which kind they are; groups_ alone
// tells convert, so list and flag must change together.
void ConvertNotesWindow::use_groups() {
  const auto groups = core::read(this, conn_, "THE GROUPS", [](auto& tx) { return customer_groups(tx); });
  if (!groups) return;
  list1_->clear();
  groups_ = true;
  for (const auto& g : *groups) {
    auto* item = new QListWidgetItem(g.name, list1_);
    item->setData(Qt::UserRole, g.code);
  }
}

// Checks the dates, collects the selected codes into a request and runs the conversion, which
// reports each party through show_party. Invoices made and parties failed are gathered separately,
// as one run can have both, and are told at the end.
void ConvertNotesWindow::convert() {
  // Cleared before the checks, so the grid holds invoices of the latest run only, and none if a
  // check stops it.
  g1_->setRowCount(0);
  if (!hold_dates() || list1_->count() == 0) return;
  const core::YearBounds year{core::logon_state().fy_start, core::logon_state().fy_end};
  // Tested here as well, because check_date_left looks at the date only when the box loses the
  // focus.
  if (!year.contains(tex_->date())) {
    tex_->setFocus();
    tex_->selectAll();
    return;
  }
  BulkRequest request;
  request.cash = combo1_->currentText() == "CASH";
  request.groups = groups_;
  request.from = tex1_->date();
  request.to = tex2_->date();
  request.invoice_date = tex_->date();
  // The codes are account codes or group codes, depending on request.groups.
  for (int i = 0; i < list1_->count(); ++i)
    if (list1_->item(i)->isSelected()) request.parties.push_back(list1_->item(i)->data(Qt::UserRole).toInt());
  QStringList failed;
  std::vector<ConvertedInvoice> made;
  // Called for each party result while the run is going on. A result without an invoice is a
  // failure and gets no row; its name and reason wait for the message at the end.
  const auto show_party = [&](const PartyResult& r) {
    if (!r.invoice) {
      failed << r.name + " : " + (r.failure ? r.failure->text : QString());
      return;
    }
    made.push_back(*r.invoice);
    add_invoice_row(r);
    g1_->scrollToBottom();
    // Draws at once. A mere update would wait for the event loop, which does not get control while
    // the run is busy.
    g1_->repaint();
  };
  // The work is passed in as a function, so run_conversion decides whether it is run. On false the
  // method ends without any summary.
  if (!run_conversion(kBulkRight, request.cash, "Pelm IRREVERSIBLE OPERATION", [&] {
        // The window is drawn again where the question stood before the run
        // holds the screen, and each invoice shows as soon as it is made.
        repaint();
        convert_pending_notes(conn_, request, show_party);
      }))
    return;
  if (!made.empty()) {
    // Takes the first and last invoice in the order they were made: for credit bills 41, 42 and 43
    // the status line reads "CREDIT BILL NO. 41 TO 43 SAVED." A single invoice gets the usual text
    // with its number and V NO.
    const ConvertedInvoice &first = made.front(), &last = made.back();
    core::show_on_status_line(this, made.size() == 1
                                        ? core::bill_saved_text(request.cash, last.invoice_no, last.invoice_vno)
                                        : QString("%1 BILL NO. %2 TO %3 SAVED.")
                                              .arg(request.cash ? "CASH" : "CREDIT")
                                              .arg(first.invoice_no)
                                              .arg(last.invoice_no));
  } else if (failed.isEmpty()) {
    core::inform("Pelm", kNothingConverted, this);
  }
  // Shown in addition to the status line when some parties were converted and others were not.
  if (!failed.isEmpty())
    core::show_message({"Pelm : ERROR",
                        "THESE PARTIES WERE NOT CONVERTED; THEIR DELIVERY NOTES ARE AS THEY WERE:\n\n" + failed.join("\n"),
                        core::Icon::Critical, core::Buttons::Ok, {}},
                       this);
}

// Needs a result that holds an invoice, which show_party has checked. The cells are more than
// display: preview reads V NO, INV DATE, A/C CODE and KIND back from columns 4 to 7, so their
// order must match there.
void ConvertNotesWindow::add_invoice_row(const PartyResult& r) {
  const ConvertedInvoice& inv = *r.invoice;
  const int row = g1_->rowCount();
  g1_->insertRow(row);
  const QString cols[] = {r.name,
                          r.city,
                          QString::number(inv.invoice_no),
                          core::money_text(inv.totals.inv_value),
                          QString::number(inv.invoice_vno),
                          document::date_text(inv.invoice_date),
                          QString::number(inv.party_code),
                          QString::number(inv.kind),
                          QString(),
                          QString()};
  // The 10 is the column count set in the constructor; the two empty texts fill the hidden
  // columns.
  for (int c = 0; c < 10; ++c) g1_->setItem(row, c, new QTableWidgetItem(cols[c]));
}

// Rebuilds the invoice's key from the texts of its row and reads the bill again from the database.
// A press below the last row arrives as -1 and does nothing.
void ConvertNotesWindow::preview(int row) {
  if (row < 0 || row >= g1_->rowCount()) return;
  g1_->selectRow(row);
  const int vno = g1_->item(row, 4)->text().toInt();
  const int kind = g1_->item(row, 7)->text().toInt();
  const int party = g1_->item(row, 6)->text().toInt();
  // Reads back the text that add_invoice_row wrote with date_text, so the two formats must agree.
  const QDate date = document::date_of(g1_->item(row, 5)->text());
  const auto data = core::read(this, conn_, "THE INVOICE", [&](auto& tx) {
    auto bill = core::prepare_sale_bill_print(tx, vno, kind, party, date.addDays(1), core::cust_opt());
    // The rows are fetched inside the same read that prepared the bill; the report window opens
    // only after that read has returned.
    return bill.job.fetch(tx);
  });
  if (data) report::ReportPreview::show_report(std::move(*data), 114);
}

// A period's box is left only with a date in it, a blank one included
// ("Invalid date."); the invoice date only as a day of the financial year,
// without a word. The window losing the focus is not leaving a box.
void ConvertNotesWindow::check_date_left(core::DateBox* box) {
  if (box == tex_) {
    if (!box->year().contains(box->date())) core::return_focus(box, true);
    return;
  }
  if (box->date().isValid() || !isActiveWindow()) return;
  // The message comes first and the focus goes back after it, because the message box takes the
  // focus while it is open.
  core::inform("Pelm", "Invalid date.", this);
  core::return_focus(box);
}

// The focus event is only observed and goes on to the box, so its own handling still takes place.
bool ConvertNotesWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && core::focus_moved_on(event))
    for (core::DateBox* box : {tex1_, tex2_, tex_})
      if (watched == box) check_date_left(box);
  if (watched == g1_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      preview(g1_->rowAt(mouse->position().toPoint().y()));
      // Keeps the right press from the table; preview has already selected the row itself. Other
      // presses go on as usual.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pelm::delivery
