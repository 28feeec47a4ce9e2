// `manf` and `manf_mod`: one window class in two modes, since both show the
// same boxes in the same order.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "masters/manufacturer_windows.h"
#include "masters/simple_masters.h"

namespace pelm::masters {
namespace {

// Each entry describes one Text1 box, and the same entries serve both modes, which differ only in
// the help text. The index is also the key into `text1_`, which load(), read(), and field_widget()
// use as plain numbers, so renumbering an entry means changing those methods too.
struct BoxSpec {
  int index;  // Text1(index)
  const char* label;
  int max_length;  // the column's width
  const char* add_help;
  const char* modify_help;
};

// Tab order after the name: address 1 and 2, then city and state, then the rest.
const BoxSpec kAddress[] = {
    {1, "Address", 50, "Type first line of address of manufacturer . Max Len - 50.",
     "Type first line of address  of manufacturer . Max Len - 50."},
    {2, "", 50, "Type second line of address of manufacturer . Max Len - 50.",
     "Type second line of address of manufacturer . Max Len - 50."},
};
// The order of the entries is the order on the screen, so 13 (fax) stands before 12 (e-mail) on
// purpose. The indexes have gaps and are not positions in the array.
const BoxSpec kRest[] = {
    {4, "Pin", 15, "Type Pin Code. Max Len - 15.", "Type Pin Code. Max Len -  15."},
    {5, "Phone", 50, "Type Phone No.s of the manufacturer. Max Len - 50.",
     "Type Phone No.s of the manufacturer. Max Len -  50."},
    {6, "Contact Person", 50, "Type name of contact person(s) of manufacturer. Max Len - 50.",
     "Type name of contact person(s) of manufacturer. Max Len - 50."},
    {7, "D.L. No. 1", 25, "Type Drug License no 1 of manufacturer. Max Len - 25.",
     "Type Drug license no 1 of manufacturer. Max Len - 25."},
    {8, "D.L. No. 2", 25, "Type Drug License no 2 of manufacturer. Max Len - 25.",
     "Type Drug license no 2 of manufacturer. Max Len - 25."},
    {11, "Short Name", 4, "Type Short name for the  manufacturer to be printed in bills. Max Len - 4.",
     "Type Short name for the manufacturer to be used in bill printing. Max Len -  4."},
    {13, "Fax", 25, "Type Fax No. of the  manufacturer. Max Len - 25.", "Type Fax No. of manufacturer. Max Len -  25."},
    {12, "e - mail", 30, "Type e - mail address of the  manufacturer. Max Len - 30",
     "Type e - mail address of manufacturer. Max Len -  30"},
};

// Object name of a box in the group: t1(11) gives "Text1(11)".
QString t1(int index) { return QString("Text1(%1)").arg(index); }

}  // namespace

// Builds the controls in the order the user tabs through them, since Qt's default tab order
// follows creation. Moving a block therefore changes the keyboard path as well as the layout.
ManufacturerWindow::ManufacturerWindow(pqxx::connection& conn, Mode mode, QWidget* parent)
    : MasterWindow(conn, mode == Mode::Add ? "manf" : "manf_mod",
                   mode == Mode::Add ? "Manufacturer - Add New" : "Manufacturer - Modify", parent),
      mode_(mode) {
  const bool add = mode == Mode::Add;
  set_window_filter(add ? KeyFilter::Add : KeyFilter::Modify);
  auto* grid = new QGridLayout;
  int row = 0;
  // `row` is shared by reference and advances only after the widget is placed, so a caption and
  // its box land on the same row and the next call starts a new one.
  auto put = [&](const QString& label, QWidget* w) {
    auto* caption = new QLabel(label, this);
    caption->setBuddy(w);  // "Select ( &5 )": Alt+5, the 5 underlined
    grid->addWidget(caption, row, 0);
    grid->addWidget(w, row++, 1);
  };

  if (!add) {
    select_ = new QComboBox(this);
    select_->setObjectName("Combo2");
    put("Select ( &5 )", select_);
    watch(select_, "Select Manufacturer to be modified. Use F4 to Open / Close list.");
    // `activated` is sent only for a choice by the user, so refilling the list in fill() does not
    // load a row.
    connect(select_, qOverload<int>(&QComboBox::activated), this, &ManufacturerWindow::load);
  }
  name_ = new QLineEdit(this);
  name_->setObjectName("Text2");
  name_->setMaxLength(50);
  put("Name", name_);
  watch(name_, add ? "Enter name of manufacturer. Max Len 50" : "");
  if (add) hold_while_empty(name_, "INVALID DATA");

  // Creates one box and registers it under its index. Every index used in read() has to pass
  // through here, as `at()` throws for a key that was not registered.
  auto make_box = [&](const BoxSpec& b) {
    auto* box = new QLineEdit(this);
    box->setObjectName(t1(b.index));
    box->setMaxLength(b.max_length);
    put(b.label, box);
    watch(box, add ? b.add_help : b.modify_help);
    if (!add) proper_case_while_typing(box);
    text1_[b.index] = box;
  };
  for (const auto& b : kAddress) make_box(b);

  city_ = new QComboBox(this);
  // The name "Combo2" belongs to the city box when adding but to the manufacturer selection when
  // modifying, so a lookup by object name depends on the mode.
  city_->setObjectName(add ? "Combo2" : "Combo3");
  city_->setEditable(!add);
  put("City", city_);
  watch(city_, add ? "Select City." : "Select City from list. Use F4 to Open / Close list.");
  if (add) hold_while_unchosen(city_, "INVALID DATA");

  state_ = new QComboBox(this);
  state_->setObjectName("Combo1");
  state_->setEditable(true);
  // Enter on a typed state does not add it to the list. The typed text still counts, because
  // read() takes the current text and not the chosen entry.
  state_->setInsertPolicy(QComboBox::NoInsert);
  state_->lineEdit()->setMaxLength(50);
  put("State", state_);
  watch(state_, add ? "Select / Type state. Max Len - 50" : "Type / Select State from list. Use F4 to Open / Close list.");

  for (const auto& b : kRest) make_box(b);

  save_ = new QPushButton("&SAVE", this);
  save_->setObjectName("Command1");
  save_->setAutoDefault(false);
  watch(save_, add ? "Press Enter / Space Bar to SAVE." : "Press 'Enter' or 'Space' to SAVE modifications.");
  connect(save_, &QPushButton::clicked, this, &ManufacturerWindow::save);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  if (!add) {
    delete_ = new QPushButton("&DELETE", this);
    delete_->setObjectName("Command2");
    delete_->setAutoDefault(false);
    watch(delete_, "Press Enter / Space Bar to DELETE the selected manufacturer.");
    connect(delete_, &QPushButton::clicked, this, &ManufacturerWindow::remove);
    buttons->addWidget(delete_);
  }
  grid->addLayout(buttons, row++, 1);

  auto* help = add_help_line(add ? "Labhlp" : "Label2");

  auto* top = new QHBoxLayout;
  top->addLayout(grid, 1);
  if (add) {
    auto* frame = new QGroupBox("Similar Manufacturers", this);
    auto* frame_layout = new QVBoxLayout(frame);
    list_ = make_live_list(frame, "g1", {"Manufacturer", "Short Name"}, {5600, 1200});
    frame_layout->addWidget(list_);
    top->addWidget(frame, 2);
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& typed) {
      guarded([&] {
        // `this->conn()` is spelled out because the constructor's parameter `conn` hides the
        // method. The test for a blank text keeps the focus from being pulled back when the name
        // is merely cleared, as clear_boxes() does.
        if (show_live_list(list_, manufacturer_live_list(this->conn(), typed)) == 0 && !typed.trimmed().isEmpty())
          name_->setFocus();
      });
    });
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(help);
  resize(add ? 1020 : 560, 480);
}

// Turns the field named in a refusal into a control. In Add mode `select_` was never created, so
// Field::List gives null there, as do the fields this window has no box for.
QWidget* ManufacturerWindow::field_widget(Field f) {
  switch (f) {
    case Field::List: return select_;
    case Field::Name: return name_;
    case Field::Second: return text1_[11];
    default: return nullptr;
  }
}

void ManufacturerWindow::activated() {
  // manf fills its lists once when it opens; manf_mod on every activation.
  if (mode_ == Mode::Add && filled_) return;
  filled_ = true;
  fill();
}

// Reads all the lists into locals first and touches the boxes only when every read succeeded, so a
// failed read leaves the old lists standing. save() and remove() call it again to show their
// changes.
void ManufacturerWindow::fill() {
  std::vector<Entry> all, cities;
  std::vector<QString> states;
  if (!guarded([&] {
        if (mode_ == Mode::Modify) all = manufacturer_list(conn());
        states = state_list(conn());
        cities = city_list(conn());
      }))
    return;
  if (select_) {
    fill_selection(select_, all);
    if (all.empty()) {
      inform_box("Pelm : DATA NOT FOUND", "NO MANUFACTURERS CREATED.", Severity::Information);
      select_->setFocus();
      return;
    }
  }
  state_->clear();
  for (const auto& s : states) state_->addItem(s);
  // Adding to an empty combo box makes its first entry current, so the choice and the text are
  // both reset; otherwise the first state would be saved unasked.
  state_->setCurrentIndex(-1);
  state_->setEditText("");
  fill_selection(city_, cities);
  if (city_->isEditable()) city_->setEditText("");
}

void ManufacturerWindow::load(int index) {
  if (index < 0) return;
  std::optional<Manufacturer> m;
  // The item data is the manufacturer's code. The row may have been deleted since the list was
  // filled; then `m` stays empty and the boxes keep their texts.
  if (!guarded([&] { m = load_manufacturer(conn(), select_->itemData(index).toInt()); })) return;
  if (!m) {
    inform_box("Pelm : DATA NOT TRACED.",
               "REQUIRED DATA COULD NOT BE TRACED. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " + support_phone() + ".",
               Severity::Critical);
    return;
  }
  name_->setText(m->name);
  text1_[1]->setText(m->addr1);
  text1_[2]->setText(m->addr2);
  // Set as text and not looked up in the list, so a stored state shows even when the list lacks
  // it.
  state_->setEditText(m->state);
  text1_[4]->setText(m->pin);
  text1_[5]->setText(m->phone);
  text1_[6]->setText(m->contact);
  text1_[7]->setText(m->lis1);
  text1_[8]->setText(m->lis2);
  text1_[11]->setText(m->shortname);
  text1_[12]->setText(m->e_mail);
  text1_[13]->setText(m->fax);
  // A code that no listed city has gives -1, which leaves the box without a choice, and read()
  // then returns city 0.
  const int at = city_->findData(m->city);
  city_->setCurrentIndex(at);
  if (at < 0 && city_->isEditable()) city_->setEditText("");
}

// Collects the texts just as they stand; trimming is left to the row operations.
Manufacturer ManufacturerWindow::read() const {
  Manufacturer m;
  m.name = name_->text();
  m.addr1 = text1_.at(1)->text();
  m.addr2 = text1_.at(2)->text();
  // A text typed into the city box without choosing an entry counts as none.
  const int at = city_->currentIndex();
  // Typing does not move the current index. With entry 3 "DELHI" chosen and the text then cut to
  // "DEL", the index is still 3 but the texts differ, so the city stays 0.
  if (at >= 0 && (!city_->isEditable() || city_->currentText() == city_->itemText(at)))
    m.city = city_->itemData(at).toInt();
  m.state = state_->currentText();
  m.pin = text1_.at(4)->text();
  m.phone = text1_.at(5)->text();
  m.contact = text1_.at(6)->text();
  m.lis1 = text1_.at(7)->text();
  m.lis2 = text1_.at(8)->text();
  m.shortname = text1_.at(11)->text();
  m.e_mail = text1_.at(12)->text();
  m.fax = text1_.at(13)->text();
  return m;
}

// In Modify mode the city and state are left to the fill() that follows in save() and remove().
// Clearing the name in Add mode fires the live list with a blank text, which looks nothing up.
void ManufacturerWindow::clear_boxes() {
  name_->clear();
  for (auto& [index, box] : text1_) box->clear();
  if (mode_ == Mode::Add) {
    city_->setCurrentIndex(-1);
    state_->setCurrentIndex(-1);
    state_->setEditText("");
  }
}

// An empty `code` means a new row; in Modify mode the save ends early when no manufacturer is
// chosen. After a failure or a refusal the boxes keep what was typed, so the user can correct it
// and save again.
void ManufacturerWindow::save() {
  std::optional<int> code;
  if (mode_ == Mode::Modify) {
    code = chosen_code(select_);
    if (!code) return;
  }
  Outcome outcome;
  const Manufacturer m = read();
  if (!guarded([&] { outcome = code ? modify_manufacturer(conn(), *code, m) : add_manufacturer(conn(), m); })) return;
  if (!outcome.ok()) {
    show_refusal(*outcome.refusal);
    return;
  }
  clear_boxes();
  // Reloads the lists so that a state typed for the first time, or a changed name, can be chosen
  // at once.
  fill();
  (mode_ == Mode::Add ? static_cast<QWidget*>(name_) : select_)->setFocus();
}

void ManufacturerWindow::remove() {
  const auto code = chosen_code(select_);
  if (!code) return;
  std::optional<Refusal> refused;
  // Tested before the question, so the user is not asked to confirm a delete that would be
  // refused. delete_manufacturer() still has the last word, since a product may come to name the
  // manufacturer while the question is open.
  if (!guarded([&] { refused = manufacturer_reference(conn(), *code); })) return;
  if (refused) {
    show_refusal(*refused);
    return;
  }
  if (ask_yes_no("Pelm : CONFIRMATION", "DELETE THIS MANUFACTURER ?")) {
    Outcome outcome;
    if (!guarded([&] { outcome = delete_manufacturer(conn(), *code); })) return;
    if (!outcome.ok()) {
      show_refusal(*outcome.refusal);
      return;
    }
  }
  // Reached after "No" as well as after a delete: either way the window returns to an empty
  // selection.
  clear_boxes();
  fill();
  select_->setFocus();
}

}  // namespace pelm::masters
