// The representative windows `mr_addnew` and `mr_mod`. Passwords are typed
// (or generated) here and stored only as salted verifiers; a generated
// password is shown once, at the moment it is made, and never read back.
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/shared/messages.h"
#include "masters/salesforce/salesforce_windows.h"

namespace pelm::masters::salesforce {

// Builds one form for adding or modifying a representative and passes what is typed to the row
// functions. activated() fills the company list and, when modifying, the list of representatives;
// load() puts the chosen one into the boxes; save(), remove() and generate() call the database
// inside guarded() and stop there if it fails. Refusals come back as values and are shown to the
// user. Passwords are taken from the box or returned by a save or a generation, but not loaded
// with a record.
RepWindow::RepWindow(pqxx::connection& conn, Mode mode, QWidget* parent)
    : FormWindow(conn, mode == Mode::Add ? "mr_addnew" : "mr_mod", mode == Mode::Add ? "MR - Add New" : "MR - Modify",
                 parent),
      mode_(mode) {
  const bool add = mode == Mode::Add;
  if (!add) {
    select_ = combo("Combo3", "Select ( &5 )", "Select name of MR / SR to be modified . Use F4 to Open / Close list .");
    connect(select_, qOverload<int>(&QComboBox::activated), this, &RepWindow::load);
  }
  name_ = box("Text1", "Name",
              add ? "Type name of the Representative. Max Len - 50." : "Enter Name of representative. Max Len - 50", 50);
  // modify_rep() refuses a blank name while add_rep() accepts one, so the rule is set in the
  // modify window alone.
  if (!add) hold_while_empty(name_, "INVALID DATA");
  phone_ = box("Text2", "Ph. No.",
               add ? "Type Contact details of the representative." : "Enter contact no etc of representative. Max Len - 50",
               50);
  if (add) proper_case_while_typing(phone_);
  company_ = combo("Combo1", "Company",
                   add ? "Select Company of the representative. Use F4 to Open / Close list."
                       : "Select Company of representative. Use F4 to Open/ Close list.");
  if (add) hold_while_unchosen(company_, "INVALID DATA");
  user_ = box("Text3", "User Name", "", 25);
  password_ = box("ps_wd", "&Password", "", 8);
  // The password shows while it is typed; it is never loaded back.
  password_->setPlaceholderText(add ? "blank: one is generated" : "blank: unchanged");

  auto* save = button("Command1", "&SAVE", add ? "Press Enter / Space Bar to SAVE." : "Press 'Enter' / 'Space Bar' to SAVE.");
  connect(save, &QPushButton::clicked, this, &RepWindow::save);
  if (add) {
    // Generation is offered in the add window alone; when modifying, Command2 is the DELETE
    // button.
    auto* gen = button("Command2", "Auto genterate Name, User Name, Password", "");
    connect(gen, &QPushButton::clicked, this, &RepWindow::generate);
  } else {
    auto* del = button("Command2", "&DELETE", "Press 'Enter' / 'Space Bar' to DELETE the selected rep.");
    connect(del, &QPushButton::clicked, this, &RepWindow::remove);
  }
  finish("Labhlp");
}

QWidget* RepWindow::field_widget(Field f) {
  switch (f) {
    case Field::List: return select_;
    case Field::Name: return name_;
    case kPhoneField: return phone_;
    case kCompanyField: return company_;
    case kUserField: return user_;
    default: return nullptr;
  }
}

void RepWindow::fill() {
  // Both lists are read before either box is refilled, so a failure leaves both as they were.
  std::vector<Entry> makers, reps;
  if (!guarded([&] {
        makers = companies(conn());
        if (mode_ == Mode::Modify) reps = rep_list(conn());
      }))
    return;
  fill_selection(company_, makers);
  if (select_) fill_selection(select_, reps);
}

void RepWindow::activated() {
  // The add window fills its company list when opened; the modify window at
  // every activation.
  static const char* kFilled = "pelm_filled";
  if (mode_ == Mode::Add && property(kFilled).toBool()) return;
  // The mark is a dynamic property of the window, so each window remembers for itself although the
  // key is static.
  setProperty(kFilled, true);
  fill();
}

void RepWindow::clear_boxes() {
  for (auto* b : {name_, phone_, user_, password_}) b->clear();
  company_->setCurrentIndex(-1);
}

void RepWindow::load(int index) {
  if (index < 0) return;
  std::optional<RepRow> row;
  if (!guarded([&] { row = load_rep(conn(), select_->itemData(index).toInt()); })) return;
  if (!row) {
    inform_box("Pelm : DATA NOT TRACED", "DETAILS OF THIS REPRESENTATIVE CANNOT BE TRACED.", Severity::Information);
    select_->setFocus();
    return;
  }
  name_->setText(row->name);
  phone_->setText(row->phone);
  user_->setText(row->user);
  // Left blank, which modify_rep() takes as no new password, so a stored one is kept on saving.
  password_->clear();
  // findData() gives -1 when the representative's company is not in the list, which leaves the box
  // without a choice.
  company_->setCurrentIndex(company_->findData(row->company));
}

void RepWindow::save() {
  std::optional<int> code;
  if (mode_ == Mode::Modify) {
    code = chosen_code(select_);
    if (!code) {
      show_refusal({"Pelm : INVALID DATA", "INVALID SELECTION", Severity::Information, Field::List});
      return;
    }
  }
  const RepInput in{name_->text(), phone_->text(), chosen_code(company_), user_->text(), password_->text()};
  RepSaved saved;
  // The test asks whether a code is present, not whether it is nonzero, so code 0 goes to
  // modify_rep() and is not added as new.
  if (!guarded([&] { saved = code ? modify_rep(conn(), *code, in) : add_rep(conn(), in); })) return;
  if (!saved.outcome.ok()) {
    show_refusal(*saved.outcome.refusal);
    return;
  }
  // Set when the row functions made up a password; for a typed one it is empty and nothing is
  // shown.
  if (!saved.generated_password.isEmpty())
    core::show_message({"Pelm", "THE PASSWORD OF USER " + in.user.trimmed() + " IS  " + saved.generated_password +
                                    "\nNOTE IT NOW: IT IS NOT SHOWN AGAIN.",
                        core::Icon::Information, core::Buttons::Ok, {}},
                       this);
  clear_boxes();
  if (mode_ == Mode::Add) {
    name_->setFocus();
  } else {
    fill();
    select_->setFocus();
  }
}

void RepWindow::remove() {
  const auto code = chosen_code(select_);
  if (!code) return;
  std::optional<Refusal> refused;
  // Asked before the question, so that nobody confirms a delete that would be refused;
  // delete_rep() tests again, as a bill may be saved while the question stands open.
  if (!guarded([&] { refused = rep_delete_refusal(conn(), *code); })) return;
  if (refused) {
    show_refusal(*refused);
    return;
  }
  if (ask_yes_no("Pelm : CONFIRMATION", "THIS REPRESENTATIVE WILL BE PERMANENTLY DELETED. PROCEED ?", false)) {
    Outcome out;
    if (!guarded([&] { out = delete_rep(conn(), *code); })) return;
    if (!out.ok()) {
      show_refusal(*out.refusal);
      return;
    }
    fill();
    // fill() does not touch the text boxes, so the deleted representative's details are cleared
    // separately.
    clear_boxes();
  }
  select_->setFocus();
}

void RepWindow::generate() {
  // No stays the default: Yes deletes every representative and his log-on.
  if (!ask_yes_no("Pelm",
                  "This will generate user name and password for all companies with M.R. name as company name. All "
                  "previous creatred will be over written with new values. Proceed?",
                  false))
    return;
  std::vector<GeneratedRep> made;
  if (!guarded([&] { made = generate_reps(conn()); })) return;
  // The only moment the generated passwords are seen.
  QString list;
  // The negative widths pad on the right: a name fills 30 places and a user name 12, so with two
  // blanks after each the passwords start in the 47th place, unless a user name is longer.
  for (const auto& g : made)
    list += QString("%1  %2  %3\n").arg(g.name.left(30), -30).arg(g.user, -12).arg(g.password);
  core::show_message({"Brask Pelm", list.isEmpty() ? QString("GENERATED") : "GENERATED\n\n" + list,
                      core::Icon::None, core::Buttons::Ok, {}},
                     this);
}

}  // namespace pelm::masters::salesforce
