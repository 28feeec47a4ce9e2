// `mod_cat`; see tax_category_window.h.
#include "masters/tax_category_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "masters/simple_masters.h"
#include "masters/tax_category_rows.h"

namespace pelm::masters {

// Lets the user pick a tax category, edit its three texts and write them back. The base class's
// activated() hook leads to fill(), which reads the list; a choice in the list runs load(), which
// copies the stored row into the boxes; SAVE runs save(), which hands the box texts to
// modify_tax_category() and then empties the window and reads the list again. Server calls run
// inside guarded(), and a false result from it ends the method at once. The code kept as item data
// in the list is the only link between the boxes and the stored row.
TaxCategoryWindow::TaxCategoryWindow(pqxx::connection& conn, QWidget* parent)
    : MasterWindow(conn, "mod_cat", "Tax Category - Modify", parent) {
  set_window_filter(KeyFilter::Modify);
  auto* grid = new QGridLayout;
  list_ = new QComboBox(this);
  list_->setObjectName("Combo1");
  auto* list_label = new QLabel("Select ( &5 )", this);
  list_label->setBuddy(list_);
  grid->addWidget(list_label, 0, 0);
  grid->addWidget(list_, 0, 1);
  watch(list_, "Select name of Tax Category to be modified. Use F4 to Open / Close list.");
  hold_while_unchosen(list_, "INVALID SELECTION");

  auto box = [&](const QString& name, const QString& label, int max, const QString& help, int row) {
    auto* b = new QLineEdit(this);
    b->setObjectName(name);
    b->setMaxLength(max);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(b, row, 1);
    watch(b, help, KeyFilter::Field);
    return b;
  };
  // The lengths 50 here and 255 for the notes repeat the limits modify_tax_category() tests;
  // change them together.
  name_ = box("Text1(0)", "Name", 50, "Type name of the Tax Category. Max Len - 50.", 1);
  // Nine characters are just enough for the longest rate that the save accepts, such as
  // "+9999.999".
  rate_ = box("Text1(2)", "Tax Rate", 9, "Type Tax Rate.", 2);
  notes_ = box("Text1(3)", "Notes", 255, "Type any other information to be noted along with this category. Max Len - 255.", 3);

  save_ = new QPushButton("&SAVE", this);
  save_->setObjectName("Command1");
  // Keeps the button out of Qt's auto-default choice, by which Enter pressed elsewhere in a dialog
  // would trigger SAVE.
  save_->setAutoDefault(false);
  watch(save_, "Press Enter / Space Bar to SAVE.");
  grid->addWidget(save_, 4, 1, Qt::AlignRight);
  grid->setRowStretch(5, 1);

  auto* help = add_help_line("Label2");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(help);
  resize(520, 220);

  // activated comes only from a choice by the user, so the setCurrentIndex(-1) in save() does not
  // start a load.
  connect(list_, qOverload<int>(&QComboBox::activated), this, &TaxCategoryWindow::load);
  connect(save_, &QPushButton::clicked, this, &TaxCategoryWindow::save);
}

bool TaxCategoryWindow::eventFilter(QObject* watched, QEvent* e) {
  // Leaving the rate box shows the rate as ##0.00 (a text that is no number stays as typed).
  if (watched == rate_ && e->type() == QEvent::FocusOut)
    if (auto shown = formatted_rate(rate_->text())) rate_->setText(*shown);
  // The event goes on to the base class in either case, since it does its own work on the watched
  // boxes.
  return MasterWindow::eventFilter(watched, e);
}

QWidget* TaxCategoryWindow::field_widget(Field f) {
  switch (f) {
    case Field::List: return list_;
    case Field::Name: return name_;
    case Field::Rate: return rate_;
    case Field::Notes: return notes_;
    default: return nullptr;
  }
}

// The rows are read into a local vector first, so a failed read leaves the list as it was.
void TaxCategoryWindow::fill() {
  std::vector<Entry> entries;
  if (!guarded([&] { entries = tax_category_list(conn()); })) return;
  fill_selection(list_, entries);
  if (entries.empty()) inform_box("Pelm : DATA  NOT TRACED", "NOTHING TO MODIFY", Severity::Information);
}

void TaxCategoryWindow::load(int index) {
  if (index < 0) return;
  std::optional<TaxCategory> t;
  if (!guarded([&] { t = load_tax_category(conn(), list_->itemData(index).toInt()); })) return;
  if (!t) {
    inform_box("Pelm : DATA NOT TRACED",
               "DATA NOT TRACED. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " + support_phone(), Severity::Information);
    list_->setFocus();
    return;
  }
  name_->setText(t->name);
  rate_->setText(t->rate);
  notes_->setText(t->notes);
}

void TaxCategoryWindow::save() {
  const auto code = chosen_code(list_);
  if (!code) return;
  Outcome outcome;
  const TaxCategory t{name_->text(), rate_->text(), notes_->text()};
  if (!guarded([&] { outcome = modify_tax_category(conn(), *code, t); })) return;
  if (!outcome.ok()) {
    // The boxes are left alone here, so the user can correct the refused value and save again.
    show_refusal(*outcome.refusal);
    return;
  }
  list_->setCurrentIndex(-1);
  name_->clear();
  rate_->clear();
  notes_->clear();
  // The list is read again because a changed name alters both the entry's text and its place in
  // the order by name.
  fill();
}

}  // namespace pelm::masters
