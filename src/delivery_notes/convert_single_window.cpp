// The window `convert_single`; see convert_windows.h.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "core/settings/settings_notice.h"
#include "core/shared/date_box.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/convert_windows.h"
#include "document/date_boxes.h"
#include "stock_out/customers.h"
#include "stock_out/window_parts.h"

namespace pelm::delivery {

namespace {

using sale::window_parts::named;

// Last of the grid's 20 columns. Each row keeps here, as text, the position in `notes_` of the
// note it came from, so that `show_note_lines` can find a note's rows whatever order the grid is
// sorted in.
constexpr int kNoteIndexColumn = 19;

}  // namespace

// Builds every control before it connects a signal or loads data, because `refresh` fills both
// customer boxes and `set_dates` writes to all three date boxes through their pointers.
ConvertSingleWindow::ConvertSingleWindow(pqxx::connection& conn, QWidget* parent) : ConvertWindow(conn, parent) {
  setObjectName("convert_single");
  setWindowTitle("Convertion Of Selected Party, Delivery Notewise");
  auto* grid = new QGridLayout(this);
  auto* select_label = named(new QLabel("Select ( &5 )", this), "Label4");
  combo1_ = named(new QComboBox(this), "Combo1");
  combo1_->setMinimumWidth(300);
  select_label->setBuddy(combo1_);
  combo2_ = named(new QComboBox(this), "Combo2");
  auto* refresh_button = named(new QPushButton("Re&fresh", this), "Command1");
  tex1_ = new core::DateBox("tex1", this);
  tex2_ = new core::DateBox("tex2", this);
  auto* get = named(new QPushButton("Get Delivery Notes", this), "Command2");
  list1_ = named(new QListWidget(this), "List1");
  // In this mode a click toggles one note and leaves the others as they are, so several notes can
  // be gathered into one invoice.
  list1_->setSelectionMode(QAbstractItemView::MultiSelection);
  auto* new_sel = named(new QPushButton("&New Selection", this), "Command3");
  g1_ = named(new QTableWidget(0, 20, this), "g1");
  g1_->setHorizontalHeaderLabels({"Product", "Batch", "S. Qty.", "F.Qty.", "PTR", "Amount", "Exp", "Tax Rate",
                                  "R.For Dis", "MRP", "BREF", "COUNT", "Disc %", "Amt After Disc", "Sale A/c",
                                  "Tax A/c", "RCST", "Date", "", ""});
  g1_->verticalHeader()->hide();
  g1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g1_->setColumnWidth(0, 153);
  l1_ = named(new QLabel(this), "L1");
  combo3_ = named(new QComboBox(this), "Combo3");
  combo3_->addItems({"CREDIT", "CASH"});
  tex_ = new core::DateBox("tex", this);
  tex_->set_year({core::logon_state().fy_start, core::logon_state().fy_end});
  txt_dis1_ = named(new QLineEdit("0.00", this), "txt_dis1");
  c1_ = named(new QCheckBox("Overwrite Discount", this), "C1");
  auto* convert_button = named(new QPushButton("Convert", this), "Command4");

  grid->addWidget(select_label, 0, 0);
  grid->addWidget(combo1_, 0, 1, 1, 2);
  grid->addWidget(refresh_button, 0, 3);
  grid->addWidget(new QLabel("From", this), 1, 0);
  grid->addWidget(tex1_, 1, 1);
  grid->addWidget(new QLabel("To", this), 1, 2);
  grid->addWidget(tex2_, 1, 3);
  grid->addWidget(get, 1, 4);
  grid->addWidget(list1_, 2, 0, 3, 1);
  grid->addWidget(new_sel, 5, 0);
  grid->addWidget(g1_, 2, 1, 4, 5);
  grid->addWidget(l1_, 6, 1, 1, 4);
  grid->addWidget(new QLabel("IN THE NAME OF", this), 7, 0);
  grid->addWidget(combo2_, 7, 1, 1, 2);
  grid->addWidget(combo3_, 7, 3);
  grid->addWidget(new QLabel("Invoice Date", this), 8, 0);
  grid->addWidget(tex_, 8, 1);
  grid->addWidget(txt_dis1_, 8, 2);
  grid->addWidget(c1_, 8, 3);
  grid->addWidget(convert_button, 8, 4);

  connect(refresh_button, &QPushButton::clicked, this, &ConvertSingleWindow::refresh);
  connect(get, &QPushButton::clicked, this, &ConvertSingleWindow::get_notes);
  connect(list1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { show_note_lines(list1_->row(item)); });
  connect(new_sel, &QPushButton::clicked, this, &ConvertSingleWindow::new_selection);
  connect(convert_button, &QPushButton::clicked, this, &ConvertSingleWindow::convert);
  // Sorting moves whole rows, so a row's place in the grid says nothing about its note; only the
  // index column does.
  connect(g1_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { g1_->sortItems(c, Qt::AscendingOrder); });

  refresh();
  set_dates();
  resize(980, 600);
}

// Loads the customer list once and puts it in both boxes: the party whose notes are listed and the
// name the invoice is made in. When the read gives nothing or the list is empty, both boxes keep
// what they held.
void ConvertSingleWindow::refresh() {
  const auto customers = core::read(this, conn_, "THE ACCOUNTS", [](auto& tx) { return sale::customer_list(tx); });
  if (!customers) return;
  if (customers->empty()) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.",
                        core::Icon::Critical, core::Buttons::Ok, {}},
                       this);
    return;
  }
  for (QComboBox* c : {combo1_, combo2_}) {
    c->clear();
    for (const auto& a : *customers) c->addItem(QString(a.text).replace(" >> ", " "), a.code);
    // Nothing is preselected, so `get_notes` and `convert` can tell by an index below 0 that the
    // user has not chosen yet.
    c->setCurrentIndex(-1);
  }
}

// Empties the grid, the list and `notes_` before any check, so that a refused or failed request
// leaves no notes of an earlier one on show.
void ConvertSingleWindow::get_notes() {
  g1_->setRowCount(0);
  list1_->clear();
  notes_.clear();
  if (combo1_->currentIndex() < 0) {
    core::inform("Pelm : REQUIRED DATA MISSING !", "INVALID SELECTION. SELECT CUSTOMER FROM THE LIST", this);
    combo1_->setFocus();
    return;
  }
  for (core::DateBox* box : {tex1_, tex2_})
    if (!box->date().isValid()) {
      core::inform("Pelm : REQUIRED DATA MISSING !", "INVALID DATE", this);
      box->setFocus();
      return;
    }
  const int party = combo1_->currentData().toInt();
  const auto listed = core::read(this, conn_, "THE DELIVERY NOTES", [&](auto& tx) {
    return party_pending_notes(tx, party, tex1_->date(), tex2_->date());
  });
  if (!listed) return;
  if (!listed->account_found) {
    core::show_message({"Pelm : FAILURE TO GET DATA",
                        QString("FAILURE TO ACCESS LEDGER ACCOUNT DETAILS BECAUSE OF UNKNOWN REASONS. RETRY CLOSING "
                                "PROGRAM. IF PROBLEM OERSIST CONTACT BRASK ON ") +
                            core::settings::kSupportPhone + ".",
                        core::Icon::Critical},
                       this);
    return;
  }
  // List row i and `notes_[i]` are the same note from here on. `show_note_lines` and `convert`
  // index one by the other, so the two must be filled, cleared and shortened together, and the
  // list must not be sorted.
  notes_ = listed->notes;
  for (const auto& n : notes_) new QListWidgetItem(QString::number(n.dn_no), list1_);
  if (!notes_.empty()) {
    // The party is locked while its notes are listed, so the box goes on naming the customer they
    // belong to. `new_selection` unlocks it.
    combo1_->setEnabled(false);
    list1_->setFocus();
  } else {
    core::show_message({"", "NO RECORDS FOUND.", core::Icon::None, core::Buttons::Ok, {}}, this);
    combo1_->setEnabled(true);
    combo1_->setFocus();
  }
}

// Runs after a click has changed the selection: a note now selected has its lines added to the
// grid, and one now deselected has them taken out. `item` is a list row; one outside `notes_` is
// ignored.
void ConvertSingleWindow::show_note_lines(int item) {
  if (item < 0 || item >= static_cast<int>(notes_.size())) return;
  const QString index = QString::number(item);
  if (list1_->item(item)->isSelected()) {
    // A note whose lines are already in the grid is not read or added again, which would count its
    // amounts twice in the total.
    for (int r = 0; r < g1_->rowCount(); ++r)
      if (g1_->item(r, kNoteIndexColumn)->text() == index) return;
    const int vno = notes_[item].vno;
    const auto lines = core::read(this, conn_, "THE NOTE", [&](auto& tx) { return note_lines(tx, vno); });
    if (!lines) return;
    if (lines->empty()) {
      core::show_message({"Pelm : DATA ACCESS ERROR.", "UNABLE TO GET REQUIRED DATA DUE TO SYSTEM ERROR. RETRY.",
                          core::Icon::Critical, core::Buttons::Ok, {}},
                         this);
      return;
    }
    for (const auto& l : *lines) {
      const int row = g1_->rowCount();
      g1_->insertRow(row);
      // The order must follow the header labels set in the constructor. Column 16 (RCST) is left
      // blank; the two unlabelled columns at the end hold the note's `vno` and its index in
      // `notes_`.
      const QString cols[] = {l.product, l.batch, QString::number(l.sqty), QString::number(l.fqty),
                              core::money_text(l.rate), core::money_text(l.amount), l.exp_dt.toString("MM/yyyy"),
                              core::percent_text(l.tax_rate), core::money_text(l.rate2), core::money_text(l.mrp),
                              QString::number(l.code), QString::number(l.lot), core::percent_text(l.disc1),
                              core::money_text(l.after_discount), l.sale_act, l.tax_act, QString(),
                              document::date_text(l.dn_date), QString::number(l.vno), index};
      for (int c = 0; c < 20; ++c) g1_->setItem(row, c, new QTableWidgetItem(cols[c]));
    }
    g1_->scrollToBottom();
  } else {
    // Goes from the last row up, because removing a row shifts those below it: with rows 2 and 3
    // to go, a forward loop would remove 2 and then skip the old 3.
    for (int r = g1_->rowCount() - 1; r >= 0; --r)
      if (g1_->item(r, kNoteIndexColumn)->text() == index) g1_->removeRow(r);
  }
  write_total();
}

// Adds up the Amount column (5) by reading the cell texts back, so it takes no account of the
// discounted figure in column 13. Rows of 100.00 and 50.50 give 150.50 and 2 items; the items are
// lines, not notes.
void ConvertSingleWindow::write_total() {
  Money total;
  for (int r = 0; r < g1_->rowCount(); ++r) total += core::leading_money(g1_->item(r, 5)->text());
  l1_->setText(QString("Aprroximate total amount :%1 No. of items :%2").arg(core::money_text(total)).arg(g1_->rowCount()));
}

// Drops the listed notes and unlocks the party box for another customer. The dates, the name to
// invoice and the discount entries stay as they were.
void ConvertSingleWindow::new_selection() {
  g1_->setRowCount(0);
  list1_->clear();
  notes_.clear();
  l1_->clear();
  combo1_->setEnabled(true);
  combo1_->setFocus();
}

// Checks the entries, collects the selected notes into one request and hands it to
// `run_conversion`. Each early return leaves the list and the grid as they were, so the user can
// correct the entry and try again.
void ConvertSingleWindow::convert() {
  if (g1_->rowCount() == 0) {
    core::show_message({"Pelm ", "NO RECORDS SELECTED", core::Icon::Critical, core::Buttons::Ok, {}}, this);
    list1_->setFocus();
    return;
  }
  if (combo2_->currentIndex() < 0) {
    core::show_message({"Pelm ", "INVALID SELECTION", core::Icon::Critical, core::Buttons::Ok, {}}, this);
    combo2_->setFocus();
    return;
  }
  // The boxes are compared by account code, not by text, and the question is asked only when the
  // codes differ. Any answer but Yes returns to the name box.
  if (combo1_->currentData() != combo2_->currentData() &&
      core::show_message({"Pelm : WARNING",
                          "YOU WILL BE CONVERTING DELIVERY NOTES OF " + combo1_->currentText().toUpper() +
                              " IN THE NAME OF " + combo2_->currentText().toUpper() + ". PROCEED?",
                          core::Icon::Critical, core::Buttons::YesNo, {}},
                         this) != core::Answer::Yes) {
    combo2_->setFocus();
    return;
  }
  // The period boxes must hold dates too, though only the invoice date goes into the request.
  if (!hold_dates() || list1_->count() == 0) return;
  SelectedRequest request;
  request.cash = combo3_->currentText() == "CASH";
  request.in_name_of = combo2_->currentData().toInt();
  request.invoice_date = tex_->date();
  request.discount = core::leading_percent(txt_dis1_->text());
  request.overwrite_discount = c1_->isChecked();
  // The notes come from the list's selection and not from the grid, whose rows only show their
  // lines.
  for (int i = 0; i < list1_->count(); ++i)
    if (list1_->item(i)->isSelected()) request.notes.push_back(notes_[i]);
  if (request.notes.empty()) return;
  ConvertedInvoice made;
  // The lambda fills `made` by reference while `run_conversion` is still running, so `made` holds
  // the invoice only when that returns true.
  if (!run_conversion(kSelectedRight, request.cash, "Pelm : IRREVERSIBLE OPERATION",
                      [&] { made = convert_selected_notes(conn_, request); }))
    return;
  // Goes backwards so that the positions still to visit stay right in both the list and `notes_`.
  // With rows 1 and 3 of four selected, 3 goes first, then 1, and the old 0 and 2 become 0 and 1
  // in both.
  for (int i = list1_->count() - 1; i >= 0; --i)
    if (list1_->item(i)->isSelected()) {
      // `takeItem` hands the item over to the caller, so it has to be deleted here.
      delete list1_->takeItem(i);
      notes_.erase(notes_.begin() + i);
    }
  // The notes left have new positions, so rows carrying the old indexes must not stay. The party
  // box remains locked, and the remaining notes can be selected for another invoice.
  g1_->setRowCount(0);
  core::show_on_status_line(this, core::bill_saved_text(request.cash, made.invoice_no, made.invoice_vno));
  core::show_message({"", "CONVERTED", core::Icon::None, core::Buttons::Ok, {}}, this);
}

}  // namespace pelm::delivery
