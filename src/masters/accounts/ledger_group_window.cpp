// `led_grps_add` and `led_grps_mod`: one class in two modes.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/shared/messages.h"
#include "masters/accounts/ledger_windows.h"

namespace pelm::masters::accounts {

// Builds and runs a form that either adds a ledger group or modifies and deletes existing ones,
// with the mode fixed at construction. The first activation fills the lists. In Modify mode,
// choosing a group runs load, which fills the fields and then calls choose_under for whatever
// depends on the parent group. Saving and deleting run the database functions inside guarded and
// get back an Outcome; a refusal is shown and the entries stay as typed. select_ is created in
// Modify mode alone, so fill and clear test it before use.
LedgerGroupWindow::LedgerGroupWindow(pqxx::connection& conn, Mode mode, QWidget* parent)
    : MasterWindow(conn, mode == Mode::Add ? "led_grps_add" : "led_grps_mod",
                   mode == Mode::Add ? "Ledger Groups - Add New" : "Ledger Groups - Modify", parent),
      mode_(mode) {
  const bool add = mode == Mode::Add;
  auto* grid = new QGridLayout;
  int row = 0;
  // row is captured by reference and raised only by the second addWidget, so a caption and its
  // field share one grid row and the next call starts on a fresh one.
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
    watch(select_, "Select Ledger Group to be modified. Use F4 to Open /Close list.");
    hold_while_unchosen(select_, "INVALID SELECTION");
    // activated is emitted for a choice made by the user, not for setCurrentIndex, so clear can
    // reset the list without loading a group.
    connect(select_, qOverload<int>(&QComboBox::activated), this, &LedgerGroupWindow::load);
  }
  name_ = new QLineEdit(this);
  name_->setObjectName("Text1");
  // The same limit of 50 is tested again by add_group and modify_group after trimming.
  name_->setMaxLength(50);
  put("Name", name_);
  watch(name_, add ? "Type New Group Name. CapsLock need not be used. Max Len - 50"
                   : "Make changes to Group Name. CapsLock need not be used. Max Len - 50");
  if (add) {
    // Small letters with initial capitals as typed.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
      // setText moves the cursor to the end, so the caret is noted here and put back afterwards;
      // otherwise typing in the middle of a name would jump.
      const int caret = name_->cursorPosition();
      QString lower = t.toLower();
      // A letter is raised at the start and after a space or a full stop: "new delhi j.k" becomes
      // "New Delhi J.K".
      for (int i = 0; i < lower.size(); ++i)
        if (i == 0 || lower[i - 1] == ' ' || lower[i - 1] == '.') lower[i] = lower[i].toUpper();
      // setText does not emit textEdited, so writing the corrected text back does not call this
      // handler again.
      if (lower != t) {
        name_->setText(lower);
        name_->setCursorPosition(caret);
      }
    });
  } else {
    hold_while_empty(name_, "INVALID DATA");
  }
  under_ = new QComboBox(this);
  under_->setObjectName("Combo1");
  put("Under", under_);
  watch(under_, add ? "Select  'Primary Type / Group'. Use F4 to Open / Close list"
                    : "Select  'Primary Type / Group'. Use F4 to Open / Cose  list.");
  connect(under_, qOverload<int>(&QComboBox::activated), this, &LedgerGroupWindow::choose_under);
  gross_ = new QCheckBox(add ? "Does it afftect gross profit ?" : "Does it affect gross profit ?", this);
  gross_->setObjectName("Check1");
  gross_->setVisible(false);
  grid->addWidget(gross_, row++, 1);
  watch(gross_, add ? "Press Space Bar to Check \\ Uncheck" : "Press Space Bar to Check / Uncheck.");
  desc1_ = new QLabel(this);
  desc1_->setObjectName("Label3");
  desc2_ = new QLabel(this);
  desc2_->setObjectName("Label4");
  grid->addWidget(desc1_, row++, 1);
  grid->addWidget(desc2_, row++, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* save = new QPushButton("&SAVE", this);
  save->setObjectName("Command1");
  // With auto-default off, Enter pressed in another field of a dialog does not trigger the button.
  save->setAutoDefault(false);
  watch(save, add ? "Press Enter / Space to SAVE" : "Press Enter / Space Bar to SAVE");
  connect(save, &QPushButton::clicked, this, &LedgerGroupWindow::save);
  buttons->addWidget(save);
  if (!add) {
    auto* del = new QPushButton("&DELETE", this);
    del->setObjectName("Command2");
    del->setAutoDefault(false);
    watch(del, "Press Enter / Space Bar to DELETE the selected Ledger Group");
    connect(del, &QPushButton::clicked, this, &LedgerGroupWindow::remove);
    buttons->addWidget(del);
  }
  grid->addLayout(buttons, row++, 1);
  auto* help = add_help_line(add ? "Label5" : "Labhlp");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(help);
  set_window_filter(KeyFilter::None);
  // ' * and # are dropped, nothing else changes.
  for (QLineEdit* box : {name_})
    connect(box, &QLineEdit::textEdited, this, [box](const QString& t) {
      // The box is rewritten only if a character was really removed, because setText would
      // otherwise move the caret on every keystroke.
      QString clean = t;
      clean.remove('\'').remove('*').remove('#');
      if (clean != t) box->setText(clean);
    });
  resize(520, 260);
}

QWidget* LedgerGroupWindow::field_widget(Field f) {
  switch (f) {
    case Field::List: return select_;
    case Field::Name: return name_;
    case Field::Second: return under_;
    default: return nullptr;
  }
}

void LedgerGroupWindow::activated() {
  // The flag is raised before fill runs, so an activation that arrives while fill shows its
  // message does not start a second reading.
  if (filled_) return;  // both windows fill their lists once
  filled_ = true;
  fill();
}

void LedgerGroupWindow::fill() {
  std::vector<Entry> all, modifiable;
  // Both lists are read before either box is touched, so a failed read leaves the boxes as they
  // were instead of half filled.
  if (!guarded([&] {
        all = group_list(conn());
        if (select_) modifiable = modifiable_groups(conn());
      }))
    return;
  fill_selection(under_, all);
  if (select_) {
    fill_selection(select_, modifiable);
    if (modifiable.empty()) core::show_message({"", "NO MODIFIABLE GRUOPS FOUND", core::Icon::None}, this);
    select_->setFocus();
  }
}

// Modify mode copies the chosen parent's gross profit flag into the check box and shows it. Add
// mode describes the parent in two labels and decides from its name whether the question is asked.
void LedgerGroupWindow::choose_under(int index) {
  if (index < 0) return;
  std::optional<LedgerGroup> g;
  if (!guarded([&] { g = load_group(conn(), under_->itemData(index).toInt()); })) return;
  if (mode_ == Mode::Modify) {
    if (!g) {
      core::show_message({"", "ERROR READING TABLE", core::Icon::None}, this);
      return;
    }
    gross_->setChecked(g->eff_pl_act);
    gross_->setVisible(true);
    return;
  }
  if (!g) {
    desc1_->clear();
    desc2_->clear();
    return;
  }
  const auto [line1, line2] = group_parent_description(*g);
  desc1_->setText(line1);
  desc2_->setText(line2);
  // Visibility matters beyond looks: save sends the flag only if the box is not hidden. Under
  // Asset or Liabilities it therefore stays unset, and add_group stores 0.
  if (g->name == "Income" || g->name == "Expense") gross_->setVisible(true);
  else if (g->name == "Asset" || g->name == "Liabilities") gross_->setVisible(false);
  else gross_->setChecked(g->eff_pl_act);
}

void LedgerGroupWindow::load(int index) {
  if (index < 0) return;
  std::optional<LedgerGroup> g, parent;
  if (!guarded([&] {
        g = load_group(conn(), select_->itemData(index).toInt());
        // A group stores its parent's name in d_type, so the parent is looked up by name; its code
        // then finds the entry in the Under list.
        if (g) parent = group_named(conn(), g->d_type);
      }))
    return;
  if (!g) {
    inform_box("Pelm : DATA NOT TRACED", "ERROR READING TABLE", Severity::Information);
    return;
  }
  name_->setText(g->name);
  // findData also gives -1 for a code the list does not hold, and -1 leaves the Under list without
  // a choice.
  const int at = parent ? under_->findData(parent->code) : -1;
  under_->setCurrentIndex(at);
  // setCurrentIndex does not emit activated, so the follow-up of a choice is called by hand; it
  // returns at once for -1.
  choose_under(at);
}

void LedgerGroupWindow::clear() {
  name_->clear();
  desc1_->clear();
  desc2_->clear();
  under_->setCurrentIndex(-1);
  gross_->setChecked(false);
  gross_->setVisible(false);
  if (select_) select_->setCurrentIndex(-1);
}

void LedgerGroupWindow::save() {
  GroupInput input;
  input.name = name_->text();
  if (const auto c = chosen_code(under_)) input.under = *c;
  // isHidden reports only an explicit hide, whereas isVisible would also be false when a parent
  // widget is not shown. Left unset, the flag keeps its stored value in modify_group.
  if (!gross_->isHidden()) input.affects_gross_profit = gross_->isChecked();
  Outcome outcome;
  if (mode_ == Mode::Add) {
    if (!guarded([&] { outcome = add_group(conn(), input); })) return;
  } else {
    const auto code = chosen_code(select_);
    // Without a chosen group there is no row to change, so nothing is sent.
    if (!code) return;
    if (!guarded([&] { outcome = modify_group(conn(), *code, input); })) return;
  }
  if (!outcome.ok()) {
    show_refusal(*outcome.refusal);
    return;
  }
  clear();
  (mode_ == Mode::Add ? static_cast<QWidget*>(name_) : select_)->setFocus();
}

void LedgerGroupWindow::remove() {
  const auto code = chosen_code(select_);
  if (!code) return;
  std::optional<Refusal> refused;
  // The refusal is looked up before the question, so the user is not asked to confirm a delete
  // that cannot happen. delete_group tests again, since records may change while the question is
  // open.
  if (!guarded([&] { refused = group_delete_refusal(conn(), *code); })) return;
  // The question keeps No as its default, as every delete of a master does:
  // Enter alone must not delete a group.
  if (refused) {
    show_refusal(*refused);
  } else if (ask_yes_no("Pelm : CONFIRMATION", "DELETE THIS LEDGER GROUP ?", false)) {
    Outcome outcome;
    if (!guarded([&] { outcome = delete_group(conn(), *code); })) return;
    if (!outcome.ok()) {
      show_refusal(*outcome.refusal);
    } else {
      // The entry must go before clear, which sets the current index to -1 and would lose the
      // position to remove.
      select_->removeItem(select_->currentIndex());
      clear();
    }
  }
  select_->setEnabled(true);
  select_->setFocus();
}

}  // namespace pelm::masters::accounts
