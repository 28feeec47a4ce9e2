// The shared build-up of the sales-force windows, and the salesman windows
// `salesman` and `salesman_mod`.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/shared/money_text.h"
#include "masters/salesforce/salesforce_windows.h"
#include "masters/simple_masters.h"

namespace pelm::masters::salesforce {

// Lays out labelled fields and buttons in a grid, and builds from it a window that adds a salesman
// or modifies and deletes one. box, combo and button take the next row from the shared row_, so
// the order of the calls is the order on screen. The mode is fixed at construction: Add has a live
// list of similar names, Modify a selection list and DELETE. In Modify mode activated fills the
// list, a choice runs load, and save and remove work on the chosen code. Database calls run inside
// guarded, and a handler stops when it returns false.
FormWindow::FormWindow(pqxx::connection& conn, const QString& object_name, const QString& caption, QWidget* parent)
    : MasterWindow(conn, object_name, caption, parent), grid_(new QGridLayout) {}

QLineEdit* FormWindow::box(const QString& name, const QString& label, const QString& help, int max_length) {
  auto* b = new QLineEdit(this);
  b->setObjectName(name);
  if (max_length > 0) b->setMaxLength(max_length);
  auto* l = new QLabel(label, this);
  l->setBuddy(b);
  grid_->addWidget(l, row_, 0);
  grid_->addWidget(b, row_++, 1);
  watch(b, help);
  return b;
}

QComboBox* FormWindow::combo(const QString& name, const QString& label, const QString& help) {
  auto* c = new QComboBox(this);
  c->setObjectName(name);
  auto* l = new QLabel(label, this);
  l->setBuddy(c);
  grid_->addWidget(l, row_, 0);
  grid_->addWidget(c, row_++, 1);
  watch(c, help);
  return c;
}

QPushButton* FormWindow::button(const QString& name, const QString& caption, const QString& help) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  // In a dialog, Qt lets an auto-default button answer Enter pressed in another field; switching
  // that off keeps Enter in a text box from triggering SAVE or DELETE.
  b->setAutoDefault(false);
  grid_->addWidget(b, row_++, 1);
  watch(b, help);
  return b;
}

// Call it once, after the last row: the stretch goes to row_, the first unused row, which takes
// the spare height so that the fields stay packed at the top.
void FormWindow::finish(const QString& help_name, const QString& initial_help) {
  auto* help = add_help_line(help_name, initial_help);
  grid_->setRowStretch(row_, 1);
  // A widget can have one layout, so a box layout the constructor has already installed is reused.
  // Inserting at 0 puts the grid above the help line and gives the grid, created without a parent,
  // its owner.
  auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
  if (!layout) layout = new QVBoxLayout(this);
  layout->insertLayout(0, grid_);
  layout->addWidget(help);
}

namespace {

// The month boxes: April to September on the left, October to March on the right.
const char* const kMonthBoxes[kMonths] = {"Text17", "Text16", "Text15", "Text14", "Text13", "Text6",
                                          "Text7",  "Text8",  "Text9",  "Text10", "Text11", "Text12"};

}  // namespace

SalesmanWindow::SalesmanWindow(pqxx::connection& conn, Mode mode, QWidget* parent)
    : FormWindow(conn, mode == Mode::Add ? "salesman" : "salesman_mod",
                 mode == Mode::Add ? "Salesman - Add New" : "Salesman - Modify", parent),
      mode_(mode) {
  const bool add = mode == Mode::Add;
  if (!add) {
    select_ = combo("Combo1", "Select ( &5 )", "Select name of salesman to be modified.");
    hold_while_unchosen(select_, "INVALID SELECTION");
    // activated fires on the user's choice, not when code changes the index, so refilling the list
    // does not run load.
    connect(select_, qOverload<int>(&QComboBox::activated), this, &SalesmanWindow::load);
  }
  name_ = box("Text1", "Name",
              add ? "Type name of the salesman. Max Len - 50." : "Enter Name of representative. Max Len - 50", 50);
  if (add) hold_while_empty(name_, "INVALID DATA", true);
  addr1_ = box("Text3", "Address",
               add ? "Type address details of salesman. Max Len - 100"
                   : "Enter Address of Sales Representative. Max Len - 50",
               50);
  addr2_ = box("Text4", "Address",
               add ? "Type address of  salesman. Max Len - 100" : "Enter Address of  Sales Representative. Max Len - 50",
               50);
  phone_ = box("Text2", "Phone", "Type contact no.s of the salesman.Max Len 50.", 50);
  if (add) proper_case_while_typing(phone_);
  commission_ = box("Text5", "Commission",
                    add ? "Enter '% Commission' committed to this salesman." : "Enter Commisson of Sales Representative. ",
                    add ? 8 : 0);
  commission_->setText("0.00");
  // Leaving the box rewrites what was typed as percent text; setText does not raise
  // editingFinished, so the handler does not call itself. Modify sends the commission as typed.
  if (add)
    connect(commission_, &QLineEdit::editingFinished, this,
            [this] { commission_->setText(core::percent_text(core::leading_percent(commission_->text()))); });

  auto* frame = new QGroupBox("&Target Allotment", this);
  auto* months = new QGridLayout(frame);
  months->addWidget(
      new QLabel(" Month               Target                 Month                  Target", frame), 0, 0, 1, 4);
  for (int i = 0; i < kMonths; ++i) {
    auto* t = new QLineEdit("0.00", frame);
    t->setObjectName(kMonthBoxes[i]);
    // The first six months use columns 0 and 1, the rest 2 and 3, below the heading in row 0. For
    // i = 7 (November, Text8) col is 2 and r is 1 + 7 % 6 = 2, so the box is in column 3 of row 2.
    const int col = i < 6 ? 0 : 2, r = 1 + i % 6;
    months->addWidget(new QLabel(kMonthNames[i], frame), r, col);
    months->addWidget(t, r, col + 1);
    watch(t, QString("Type Target Amt Of Salesman for the month of %1.").arg(QString(kMonthNames[i]).toUpper()));
    connect(t, &QLineEdit::editingFinished, this, [t] { t->setText(core::money_text(core::leading_money(t->text()))); });
    targets_[i] = t;
  }
  grid_->addWidget(frame, row_++, 0, 1, 2);
  // Tab order: the left column, then the right one, as the boxes are named.
  for (int i = 1; i < kMonths; ++i) setTabOrder(targets_[i - 1], targets_[i]);

  auto* save = button("Command1", "&SAVE", add ? "Press Enter / Space Bar to SAVE." : "Press 'Enter' / 'Space Bar' to SAVE.");
  connect(save, &QPushButton::clicked, this, &SalesmanWindow::save);
  if (!add) {
    auto* del = button("Command2", "&DELETE", "Press 'Enter' / 'Space Bar' to DELETE the selected rep.");
    connect(del, &QPushButton::clicked, this, &SalesmanWindow::remove);
  }

  auto* layout = new QVBoxLayout(this);
  if (add) {
    auto* side = new QGroupBox("Similar Salesman Names", this);
    auto* side_layout = new QVBoxLayout(side);
    list_ = make_live_list(side, "g1", {"Name"}, {5145});
    side_layout->addWidget(list_);
    // Spans rows 0 to row_ - 1, so it must be added after SAVE has taken its row; it then stands
    // beside the whole form.
    grid_->addWidget(side, 0, 2, row_, 1);
    // textChanged also fires when clear_boxes empties the name, so the list is refreshed after a
    // save too.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& typed) {
      std::optional<std::vector<ListRow>> rows;
      if (!guarded([&] { rows = salesman_live_list(this->conn(), typed); })) return;
      if (show_live_list(list_, rows) == 0 && rows) name_->setFocus();
    });
  }
  (void)layout;
  finish("Labhlp");
}

// Translates a Field to a box of this window. There is no notes box, so Field::Notes stands for
// the first target box, April; fields without a box give nullptr.
QWidget* SalesmanWindow::field_widget(Field f) {
  switch (f) {
    case Field::List: return select_;
    case Field::Name: return name_;
    case Field::Second: return addr1_;
    case Field::Rate: return commission_;
    case Field::Notes: return targets_[0];
    default: return nullptr;
  }
}

// Passes the texts as they stand, untrimmed and unconverted. The values must follow the member
// order of SalesmanInput.
SalesmanInput SalesmanWindow::read() const {
  SalesmanInput in{name_->text(), addr1_->text(), addr2_->text(), phone_->text(), commission_->text(), {}};
  for (int i = 0; i < kMonths; ++i) in.targets[i] = targets_[i]->text();
  return in;
}

void SalesmanWindow::clear_boxes() {
  for (auto* b : {name_, addr1_, addr2_, phone_}) b->clear();
  commission_->setText("0.00");
  for (auto* t : targets_) t->setText("0.00");
}

void SalesmanWindow::activated() {
  if (mode_ != Mode::Modify) return;
  std::vector<Entry> entries;
  if (!guarded([&] { entries = salesman_list(conn()); })) return;
  fill_selection(select_, entries);
  commission_->setText("0.00");
}

void SalesmanWindow::load(int index) {
  if (index < 0) return;
  std::optional<SalesmanInput> row;
  if (!guarded([&] { row = load_salesman(conn(), select_->itemData(index).toInt()); })) return;
  if (!row) {
    inform_box("Pelm : DATA FAILURE",
               "REQUIRED DATA COULD NOT TRACED. CONTACT BRASK ON " + support_phone() + ".", Severity::Critical);
    return;
  }
  name_->setText(row->name);
  addr1_->setText(row->addr1);
  addr2_->setText(row->addr2);
  phone_->setText(row->phone);
  commission_->setText(row->commission);
  for (int i = 0; i < kMonths; ++i) targets_[i]->setText(row->targets[i]);
}

void SalesmanWindow::save() {
  Outcome out;
  if (mode_ == Mode::Add) {
    if (!guarded([&] { out = add_salesman(conn(), read()); })) return;
    if (!out.ok()) {
      show_refusal(*out.refusal);
      name_->setFocus();
      return;
    }
    clear_boxes();
    name_->setFocus();
    return;
  }
  const auto code = chosen_code(select_);
  // A blank name is reported before the missing choice: a name of three spaces trims to nothing
  // and gives the name refusal, while other text gives INVALID SELECTION.
  if (!code) {
    // Nothing chosen (after a save or a new activation): nothing is written.
    show_refusal(name_->text().trimmed().isEmpty()
                     ? invalid_data(Field::Name)
                     : Refusal{"Pelm : INVALID DATA", "INVALID SELECTION", Severity::Information, Field::List});
    return;
  }
  if (!guarded([&] { out = modify_salesman(conn(), *code, read()); })) return;
  if (!out.ok()) {
    show_refusal(*out.refusal);
    return;
  }
  activated();
  clear_boxes();
}

// Without a choice DELETE does nothing. The question comes before any database work, and
// delete_salesman may still refuse after a Yes; the focus then returns to the list, as after a
// success.
void SalesmanWindow::remove() {
  const auto code = chosen_code(select_);
  if (!code) return;
  if (!ask_yes_no("Pelm : CONFIRMATION", "THIS SALESMAN WILL BE PERMANENTLY DELETED. PROCEED ?", false)) {
    select_->setFocus();
    return;
  }
  Outcome out;
  if (!guarded([&] { out = delete_salesman(conn(), *code); })) return;
  if (!out.ok()) {
    show_refusal(*out.refusal);
  } else {
    clear_boxes();
    activated();
  }
  select_->setFocus();
}

}  // namespace pelm::masters::salesforce
