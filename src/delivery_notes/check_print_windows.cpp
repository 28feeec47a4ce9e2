// `dn_check` and `Inv_prt_cont`; see check_print_windows.h.
#include "delivery_notes/check_print_windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/settings/cust_options.h"
#include "core/shared/date_box.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "delivery_notes/continuous_print.h"
#include "delivery_notes/dn_check.h"
#include "delivery_notes/note_print.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "stock_out/window_parts.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::delivery {

namespace {

using sale::window_parts::cell;
using sale::window_parts::named;

// Twips as the layouts give them, in pixels at 96 dots an inch, a quarter
// wider for the larger font of the grids.
int px(int twips) { return twips * 96 * 5 / 4 / 1440; }

// Builds a read-only table in which a click selects one whole row. Widths are in twips and go
// through px, so 1000 becomes 83 pixels. A width of 0 hides the column but keeps its cells, which
// lets a grid carry a key that the code reads back.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& heads, const std::vector<int>& widths) {
  auto* g = named(new QTableWidget(0, heads.size(), parent), name);
  g->setHorizontalHeaderLabels(heads);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
    if (widths[c] == 0) g->setColumnHidden(c, true);
    else g->setColumnWidth(c, px(widths[c]));
  }
  return g;
}

// Pairs the printer names with the default one, in the form print_run needs to resolve a
// document's printer.
sale::PrinterList system_printers() { return {print::printer_names(), print::default_printer_name()}; }

}  // namespace

// Builds the window, then reads the delivery boys. The notes themselves are not read until
// list_notes runs from the button.
CheckListWindow::CheckListWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("dn_check");
  setWindowTitle("Check Delivery List");
  auto* layout = new QVBoxLayout(this);
  auto* head = new QGridLayout;
  combo_del_boy_ = named(new QComboBox(this), "combo_del_boy");
  combo_del_boy_->setMinimumWidth(220);
  tex_ = new core::DateBox("tex", this);
  tex1_ = new core::DateBox("tex1", this);
  auto* get = named(new QPushButton("&Get Details", this), "Command1");
  head->addWidget(new QLabel("Delivery Boy", this), 0, 0);
  head->addWidget(combo_del_boy_, 0, 1);
  head->addWidget(new QLabel("From", this), 0, 2);
  head->addWidget(tex_, 0, 3);
  head->addWidget(new QLabel("To", this), 0, 4);
  head->addWidget(tex1_, 0, 5);
  head->addWidget(get, 0, 6);
  head->setColumnStretch(7, 1);
  layout->addLayout(head);
  auto* body = new QHBoxLayout;
  // The column order is relied on elsewhere: toggle, show_lines and preview read the note number
  // from column 0, the YES or NO from column 1 and the hidden Vno from column 4.
  g1_ = grid(this, "g1", {"D.N. No", "Checked", "Name", "City", "Vno"}, {1000, 500, 3500, 1500, 0});
  g1_->setMinimumWidth(px(6700));
  g2_ = grid(this, "g2", {"Product", "Packing", "Batch", "Exp.", "S.Q.", "F.Q", "Rate", "MRP", "vat", "mcode"},
             {2500, 900, 1000, 600, 800, 800, 1500, 1500, 1500, 1500});
  body->addWidget(g1_);
  body->addWidget(g2_, 1);
  layout->addLayout(body, 1);
  label5_ = named(new QLabel(this), "Label5");
  layout->addWidget(label5_);
  new core::FormKeys(this, {true, true, {"g1"}, true});

  tex_->set_date(QDate::currentDate());
  tex1_->set_date(QDate::currentDate());
  const auto boys = core::read(this, conn_, "THE DELIVERY BOYS", [](auto& tx) { return delivery_boys(tx); });
  // ALL must stay the first entry, because list_notes recognises it by index 0 and not by its -1.
  // After a failed or empty read the box has no entries, and list_notes then stops at its first
  // check.
  if (boys && !boys->empty()) {
    combo_del_boy_->addItem("ALL", -1);
    for (const auto& b : *boys) combo_del_boy_->addItem(b.name, b.code);
  }
  // Qt selects the first entry added to an empty combo box; clearing that makes the user choose
  // before anything is listed.
  combo_del_boy_->setCurrentIndex(-1);
  // The activated signal comes from the user's choice only, not from setCurrentIndex. Notes listed
  // for the previous choice are dropped, so the grid does not show them under another name.
  connect(combo_del_boy_, QOverload<int>::of(&QComboBox::activated), this, [this] { g1_->setRowCount(0); });
  connect(get, &QPushButton::clicked, this, [this] { list_notes(); });
  connect(g1_, &QTableWidget::cellDoubleClicked, this, [this](int row) { toggle(row); });
  // Mouse presses on the cells reach the table's viewport and not the table itself, so the filter
  // has to sit there.
  g1_->viewport()->installEventFilter(this);
  // The default sink only shows the report, so it ignores the printer and the copies that preview
  // passes.
  preview_ = [](report::ReportData data, const QString&, int) { report::ReportPreview::show_report(std::move(data), 114); };
}

// Empties the grid before any check, so a missing choice, an invalid date, a failed read or an
// empty result leaves no old notes behind. Both dates are passed on as they stand, without a check
// of their order.
void CheckListWindow::list_notes() {
  g1_->setRowCount(0);
  if (combo_del_boy_->currentIndex() < 0) {
    combo_del_boy_->setFocus();
    return;
  }
  if (!tex_->date().isValid() || !tex1_->date().isValid()) {
    tex_->setFocus();
    return;
  }
  // No value stands for all delivery boys; otherwise the code stored with the entry is used.
  const std::optional<int> boy =
      combo_del_boy_->currentIndex() == 0 ? std::nullopt : std::optional<int>(combo_del_boy_->currentData().toInt());
  const auto rows = core::read(this, conn_, "THE DELIVERY NOTES",
                               [&](auto& tx) { return notes_for_check(tx, boy, tex_->date(), tex1_->date()); });
  // No value here is a failed read, which is kept apart from a read that found no notes, so the
  // no-records message is not shown for it.
  if (!rows) return;
  if (rows->empty()) {
    core::show_message({"Pelm", kNoRecordsText, core::Icon::Information}, this);
    combo_del_boy_->setFocus();
    return;
  }
  g1_->setRowCount(static_cast<int>(rows->size()));
  for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
    const CheckRow& r = (*rows)[i];
    g1_->setItem(i, 0, cell(QString::number(r.dn_no), true));
    g1_->setItem(i, 1, cell(r.checked ? "YES" : "NO"));
    g1_->setItem(i, 2, cell(r.name));
    g1_->setItem(i, 3, cell(r.city));
    g1_->setItem(i, 4, cell(QString::number(r.vno)));
  }
}

// The new mark is the opposite of what the row shows, not of what is stored: a row showing NO asks
// for checked. The cell changes only after the write succeeded, so a refused write leaves the old
// text in place.
void CheckListWindow::toggle(int row) {
  if (row < 0 || row >= g1_->rowCount()) return;
  const bool mark = g1_->item(row, 1)->text() != "YES";
  // The mark is set through the hidden Vno, while the lines and the preview go by the note number.
  const core::Outcome o = set_note_checked(conn_, g1_->item(row, 4)->text().toInt(), mark);
  if (!o.ok) {
    core::show_notice(this, *o.notice);
    return;
  }
  g1_->item(row, 1)->setText(mark ? "YES" : "NO");
}

// Reads the note afresh on each click by its number. A failed read leaves the lines already shown.
void CheckListWindow::show_lines(int row) {
  if (row < 0 || row >= g1_->rowCount()) return;
  const int dn_no = g1_->item(row, 0)->text().toInt();
  const auto note = core::read(this, conn_, "THE NOTE'S LINES", [&](auto& tx) { return note_for_check(tx, dn_no); });
  if (!note) return;
  g2_->setRowCount(0);
  if (note->lines.empty()) return;
  label5_->setText(note->stamp);
  g2_->setRowCount(static_cast<int>(note->lines.size()));
  for (int i = 0; i < static_cast<int>(note->lines.size()); ++i) {
    const CheckLine& l = note->lines[i];
    // The values stand in the order of the headings given to g2 in the constructor; change both
    // together.
    const QString cols[] = {l.product,
                            l.packing,
                            l.batch,
                            l.exp_dt.toString("MM/yy"),
                            QString::number(l.sqty),
                            QString::number(l.fqty),
                            core::money_text(l.rate),
                            core::money_text(l.mrp_in),
                            core::percent_text(l.tax_rate),
                            QString::number(l.mcode)};
    // Columns 4 to 8, from S.Q. to vat, hold the figures and get the flag; the product code in
    // column 9 does not.
    for (int c = 0; c < 10; ++c) g2_->setItem(i, c, cell(cols[c], c >= 4 && c <= 8));
  }
}

// The note is prepared with the choice that check_list_print makes from the options, then handed
// to the sink as one copy. The sink is called inside the try block too, so an exception from it
// ends in the same message as a failed read.
void CheckListWindow::preview(int row) {
  if (row < 0 || row >= g1_->rowCount()) return;
  const int dn_no = g1_->item(row, 0)->text().toInt();
  const NotePrintChoice choice = check_list_print(core::cust_opt());
  try {
    report::ReportData data;
    {
      // The inner block ends the read transaction before the sink runs, so the connection is not
      // held in it while the preview opens.
      db::BoundedRead tx(conn_);
      data = prepare_note_print(tx, choice, NoteKey::by_number(dn_no));
    }
    preview_(std::move(data), choice.printer, 1);
  } catch (const std::exception& e) {
    core::show_read_failure(this, "Pelm : ERROR", "THE DELIVERY NOTE COULD NOT BE SHOWN.", e);
  }
}

// Acts on the press but passes the event on, so the table still handles it and can report the
// double click that toggle needs.
bool CheckListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == g1_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(event);
    const int row = g1_->rowAt(m->position().toPoint().y());
    // rowAt gives -1 for a press below the last row, which is then left to the table alone.
    if (row >= 0) {
      g1_->setCurrentCell(row, 0);
      if (m->button() == Qt::LeftButton) show_lines(row);
      else preview(row);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Reads nothing from the database; that starts with print_range. The object names Text1 and
// Command1 also appear as focus targets in the notices of print_run, so they must stay the same in
// both places.
ContinuousPrintWindow::ContinuousPrintWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("Inv_prt_cont");
  setWindowTitle("Continuous Invoice Printing");
  auto* layout = new QVBoxLayout(this);
  auto* type = named(new QGroupBox("Invoice &Type ", this), "Frame1");
  auto* tv = new QHBoxLayout(type);
  opt1_ = named(new QRadioButton("Cash Bill", type), "Opt1");
  opt2_ = named(new QRadioButton("Credit Bill", type), "Opt2");
  opt3_ = named(new QRadioButton("Delivery Note", type), "Opt3");
  // Radio buttons under one parent exclude each other, so from here on one is checked. print_range
  // tests the other two and takes credit bills as the remaining case.
  opt2_->setChecked(true);
  for (auto* o : {opt1_, opt2_, opt3_}) tv->addWidget(o);
  layout->addWidget(type);
  auto* range = new QGridLayout;
  text1_ = named(new QLineEdit(this), "Text1");
  text2_ = named(new QLineEdit(this), "Text2");
  combo1_ = named(new QComboBox(this), "Combo1");
  range->addWidget(new QLabel("From ( Invoice No )", this), 0, 0);
  range->addWidget(text1_, 0, 1);
  range->addWidget(new QLabel("To ( Invoice No )", this), 1, 0);
  range->addWidget(text2_, 1, 1);
  range->addWidget(new QLabel("Paper", this), 2, 0);
  range->addWidget(combo1_, 2, 1);
  range->setColumnStretch(2, 1);
  layout->addLayout(range);
  auto* print = named(new QPushButton("&PRINT", this), "Command1");
  layout->addWidget(print);
  layout->addStretch();
  new core::FormKeys(this, {true, true, {}, true});

  // The entry shows the size; its data holds the paper name that print_run takes.
  for (const RunPaper& p : kRunPapers) combo1_->addItem(p.entry, QString(p.paper));
  // An option that matches no entry gives index -1 and a blank box. print_range then passes an
  // empty paper, and the run keeps the papers of the options.
  combo1_->setCurrentIndex(combo1_->findData(core::cust_opt().cash_paper.trimmed().toLower()));
  connect(print, &QPushButton::clicked, this, [this] { print_range(); });
  sink_ = [](report::ReportData data, const QString& printer, int copies) {
    report::print_report(data, printer, copies);
  };
}

// toInt gives 0 for empty or non-numeric text, so "12a" is stopped like 0 or a negative number. A
// reversed range such as 20 to 10 passes these checks, but its query matches nothing and print_run
// answers with its nothing-found notice.
int ContinuousPrintWindow::print_range() {
  const int from = text1_->text().trimmed().toInt();
  const int to = text2_->text().trimmed().toInt();
  if (from <= 0) {
    text1_->setFocus();
    return 0;
  }
  if (to <= 0) {
    text2_->setFocus();
    return 0;
  }
  const RunKind kind = opt1_->isChecked() ? RunKind::CashBills
                       : opt3_->isChecked() ? RunKind::DeliveryNotes
                                            : RunKind::CreditBills;
  const QString paper = combo1_->currentIndex() >= 0 ? combo1_->currentData().toString() : QString();
  const RunResult r = print_run(conn_, kind, from, to, paper, core::cust_opt(), sink_, system_printers());
  if (!r.outcome.ok) core::show_notice(this, *r.outcome.notice);
  // After a failure this still counts the documents that went out before it.
  return r.printed;
}

}  // namespace pelm::delivery
