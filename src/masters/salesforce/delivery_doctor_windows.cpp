// The delivery-boy windows `del_boy` and `del_boy_mod` (the small-master
// windows; the master keeps its placeholder row) and the doctor windows
// `doctors` and `doctors_mod`.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "masters/salesforce/salesforce_windows.h"

namespace pelm::masters::salesforce {

// Describes the two delivery-boy windows as data and implements the doctor window in code. The
// delivery-boy functions fill in names, texts and limits for the shared small-master windows, both
// pointing at delivery_boy_master(). DoctorWindow serves adding and modifying in one class: the
// mode settles which controls exist, fill() lists the doctors, load() brings the chosen one into
// the boxes, and save() and remove() call the row functions and clear the boxes on success. A
// failed or refused call leaves the typed text in place.
AddWindowConfig del_boy_config() {
  return {
      .object_name = "del_boy",
      .caption = "Delivery Boy - Addnew",
      .master = &delivery_boy_master(),
      .help_line = "Label2",
      .initial_help = "One Line help.",
      .name = {"Text1", "Name", "Type name of delivery boy. Max Len - 50", 50},
      .notes = {"Text2", "Notes", "Type in anything to be noted.  Max Len - 255", 50},
      .list_title = "Similar Delivery Boy Names",
      .list_headings = {"Name"},
      .list_widths = {4515},
  };
}

// Both configs hold the address of the same function-local static, which outlives the windows
// built from them.
ModifyWindowConfig del_boy_mod_config() {
  return {
      .object_name = "del_boy_mod",
      .caption = "Delivery Boy - Modify",
      .master = &delivery_boy_master(),
      .initial_help = "One Line Help",
      .list_help = "Select delivery boy to be modified. Use F4 to Open / Close list.",
      .list_hold_text = "INVALID SELECTION",
      .name = {"Text1", "Name", "Type name of delivery boy. Max Len - 50", 50},
      .notes = {"Text2", "Notes", "Type anything to be noted about this delivery boy. Max Len - 255", 50},
      .not_traced_text = "DETAILS OF THIS DELIVERY BOY CANNOT BE TRACED.",
      .save_without_choice = Refusal{"Pelm : INVALID DATA", "INVALID SELECTION", Severity::Information, Field::List},
      .question = "THIS DELIVERY BOY DETAILS WILL BE PERMANENTLY DELETED. PROCEED  ?",
      .question_icon = false,
      .refill_after_delete = true,
  };
}

// ---- Doctors ------------------------------------------------------------

namespace {
// The hex note puts blue first: C5 is blue, 97 green and 43 red, so name() gives #4397c5 for the
// style sheet.
const QColor kDoctorFocus{0x43, 0x97, 0xC5};  // &HC59743 (blue-green-red order)
}

DoctorWindow::DoctorWindow(pqxx::connection& conn, Mode mode, QWidget* parent)
    : FormWindow(conn, mode == Mode::Add ? "doctors" : "doctors_mod",
                 mode == Mode::Add ? "Doctor - Addnew" : "Doctor - Modify", parent),
      mode_(mode) {
  const bool add = mode == Mode::Add;
  if (!add) {
    select_ = combo("Combo1", "Select( &5 )", "Select Doctor name to be modified. Use F4 to Open/Close list.");
    hold_while_unchosen(select_, "INVALID SELECTION");
    // activated() fires on a choice by the user and not when code sets the index, so refilling the
    // list does not load a record.
    connect(select_, qOverload<int>(&QComboBox::activated), this, &DoctorWindow::load);
  }
  name_ = box("Text1", "Name", "Type Doctor's name. Max Len - 50", 50);
  address_ = box("Text2", "Address", "Type address of the Doctor. Max Len - 50", 50);
  phone_ = box("Text3", "Phone", "Type Phone No.s of Doctor. Max Len - 50", 50);
  speciality_ = box("Text4", "Speciality", "Type speciality of Doctor. Max Len - 50", 50);
  auto* save = button("Command1", "&SAVE", add ? "Press 'Enter' / 'Space Bar' to SAVE" : "");
  connect(save, &QPushButton::clicked, this, &DoctorWindow::save);
  if (!add) {
    auto* del = button("Command2", "&DELETE", "");
    connect(del, &QPushButton::clicked, this, &DoctorWindow::remove);
  }
  // A focused box of these windows turns &HC59743 with white text.
  for (auto* b : {name_, address_, phone_, speciality_}) {
    b->setStyleSheet(QString("QLineEdit:focus { background-color: %1; color: white; }").arg(kDoctorFocus.name()));
  }
  finish("Label2");
}

// Maps the field named in a refusal to the box it concerns; a field without a box of its own here
// gives null.
QWidget* DoctorWindow::field_widget(Field f) {
  switch (f) {
    case Field::List: return select_;
    case Field::Name: return name_;
    case Field::Second: return address_;
    default: return nullptr;
  }
}

void DoctorWindow::showEvent(QShowEvent* e) {
  FormWindow::showEvent(e);
  // The list is filled when the window opens, not at each activation.
  if (mode_ == Mode::Modify && !filled_) fill();
}

void DoctorWindow::fill() {
  // Set before the read, so showing the window again does not read the list again; save() and
  // remove() call fill() themselves after a change.
  filled_ = true;
  std::vector<Entry> entries;
  // The entries are collected aside first, so a failed read leaves the present list as it was.
  if (!guarded([&] { entries = doctor_list(conn()); })) return;
  if (entries.empty()) {
    inform_box("Pelm : DATA NOT TRACED", "NOTHING TO MODIFY.", Severity::Information);
    select_->clear();
    return;
  }
  fill_selection(select_, entries);
}

void DoctorWindow::clear_boxes() {
  for (auto* b : {name_, address_, phone_, speciality_}) b->clear();
}

void DoctorWindow::load(int index) {
  // An index of -1 means that nothing is chosen.
  if (index < 0) return;
  std::optional<DoctorInput> row;
  if (!guarded([&] { row = load_doctor(conn(), select_->itemData(index).toInt()); })) return;
  if (!row) {
    inform_box("Pelm : DATA NOT TRACED", "NO SUCH RECORD FOUND.", Severity::Information);
    return;
  }
  name_->setText(row->name);
  address_->setText(row->address);
  phone_->setText(row->phone);
  speciality_->setText(row->speciality);
}

void DoctorWindow::save() {
  const DoctorInput in{name_->text(), address_->text(), phone_->text(), speciality_->text()};
  Outcome out;
  if (mode_ == Mode::Add) {
    if (!guarded([&] { out = add_doctor(conn(), in); })) return;
    if (out.ok()) clear_boxes();
    else show_refusal(*out.refusal);
    name_->setFocus();
    return;
  }
  // The code comes from the list and not from the typed name, so a doctor can be renamed.
  const auto code = chosen_code(select_);
  if (!code) {
    show_refusal({"Pelm : INVALID DATA", "INVALID SELECTION", Severity::Information, Field::List});
    return;
  }
  if (!guarded([&] { out = modify_doctor(conn(), *code, in); })) return;
  if (!out.ok()) {
    show_refusal(*out.refusal);
    return;
  }
  clear_boxes();
  // Refilled because the name, and with it the place in the list, may have changed.
  fill();
  select_->setFocus();
}

void DoctorWindow::remove() {
  const auto code = chosen_code(select_);
  if (!code) return;
  // No stays the default, as for every delete of a master: Enter alone must
  // not delete a record for good.
  if (ask_yes_no("Pelm : CONFIRMATION", "THIS DOCTOR RECORD WILL BE PERMANENTLY DELETED. PROCEED?", false)) {
    Outcome out;
    if (!guarded([&] { out = delete_doctor(conn(), *code); })) return;
    if (!out.ok()) {
      show_refusal(*out.refusal);
      return;
    }
    clear_boxes();
    // Refilling takes the deleted doctor out of the list; the focus then returns there for the
    // next choice, as it does after No.
    fill();
  }
  select_->setFocus();
}

}  // namespace pelm::masters::salesforce
