// "User - Modify" (`usr_mod`): a user's new password, or his deletion. The
// passwords are taken as typed, letter case and all, as the log-on takes them.
// The administrator sets another user's password without the old one: the
// old password's box is then disabled.
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include "core/startup/logon_state.h"
#include "core/shared/window_frame.h"
#include "core/shared/messages.h"
#include "core/settings/form_behaviour.h"
#include "core/settings/settings_windows.h"
#include "core/settings/users.h"
#include "core/shared/read_failure.h"

namespace pelm::core::settings {

namespace {

// Lets a user be picked from a list and then given a new password or deleted. The picked entry's
// id drives everything: chosen() copies the name and decides whether the old password is asked,
// save() checks the boxes, asks for confirmation and calls change_password, and remove() calls
// delete_user. fill_list() is the common reset, run at construction, on activation and after a
// completed action; it rereads the users and drops both the selection and the typed text.
class UserModifyWindow : public QWidget {
 public:
  explicit UserModifyWindow(pqxx::connection& conn) : conn_(conn) {
    setObjectName("usr_mod");
    setWindowTitle("User - Modify");
    auto* grid = new QGridLayout(this);
    combo1_ = new QComboBox(this);
    combo1_->setObjectName("Combo1");
    auto* select = new QLabel("Select ( &5 )", this);
    select->setBuddy(combo1_);
    grid->addWidget(select, 0, 0);
    grid->addWidget(combo1_, 0, 1);
    text1_ = line("Text1", 1, "Enter User Name", grid);
    // Never typed into: chosen() fills it from the list, and check_password_change reads it as the
    // name.
    text1_->setEnabled(false);
    text2_ = line("Text2", 2, "Enter Old Password", grid);
    text3_ = line("Text3", 3, "Type New Password", grid);
    text4_ = line("Text4", 4, "Retype New Password", grid);
    for (auto* t : {text2_, text3_, text4_}) {
      t->setEchoMode(QLineEdit::Password);
      t->setMaxLength(8);
    }
    save_ = new QPushButton("&SAVE", this);
    save_->setObjectName("Command1");
    delete_ = new QPushButton("&DELETE", this);
    delete_->setObjectName("Command2");
    grid->addWidget(save_, 5, 0);
    grid->addWidget(delete_, 5, 1);
    help_ = new QLabel(this);
    help_->setWordWrap(true);
    help_->setObjectName("Label6");
    grid->addWidget(help_, 6, 0, 1, 2);
    setTabOrder(combo1_, text2_);
    setTabOrder(text2_, text3_);
    setTabOrder(text3_, text4_);
    setTabOrder(text4_, save_);
    setTabOrder(save_, delete_);

    auto* fb = new FormBehaviour(this, help_);
    fb->set_help(text2_,
                 "If password is to be changed then type your old password here else leave it blank. Len - 8");
    fb->set_help(text3_, "If password is to be changed then type your new password else leave it blank. Len - 8");
    fb->set_help(text4_, "If password is to be changed then retype your new password else leave it blank.");
    fb->set_help(save_, "Press Enter / Space Bar to SAVE the changes");
    fb->set_help(delete_, "Press Enter / Space Bar to DELETE this user permanently.");

    // activated fires on the user's own choice, not when code changes the index, so fill_list can
    // reset the box without setting off chosen().
    connect(combo1_, qOverload<int>(&QComboBox::activated), this, [this](int) { chosen(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(delete_, &QPushButton::clicked, this, [this] { remove(); });
    fill_list();
  }

 protected:
  // The list is read again each time the window becomes the active child
  // of the main window (a user added meanwhile shows up).
  void showEvent(QShowEvent* event) override {
    // The frame is looked up on show because the window has not been placed in one while its
    // constructor runs. The flag keeps it to one connection; a second would read the list twice
    // per activation. With no frame found the flag stays false, and the next show tries again.
    if (auto* sub = mdi_frame(this); sub && !watching_) {
      watching_ = true;
      connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] { fill_list(); });
    }
    QWidget::showEvent(event);
  }

 private:
  QLineEdit* line(const char* name, int row, const QString& label, QGridLayout* grid) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
  }

  // 0 stands for no entry chosen, the same meaning that old_password_asked, check_password_change
  // and delete_user give it.
  int chosen_id() const { return combo1_->currentIndex() < 0 ? 0 : combo1_->currentData().toInt(); }
  void clear_boxes() {
    for (auto* t : {text1_, text2_, text3_, text4_}) t->clear();
  }

  void fill_list() {
    try {
      // Read before anything is cleared, so a failed read leaves the old list and the typed text
      // in place.
      const auto users = list_users(conn_);
      combo1_->clear();
      clear_boxes();
      if (users.empty()) {
        inform("Pelm : REGRET", "NO USERS CREATED.", this);
        return;
      }
      for (const auto& u : users) combo1_->addItem(u.name, u.id);
      // Qt selects the first entry added to an empty box. Without this reset, the first user would
      // be the target of SAVE or DELETE before anyone had picked him.
      combo1_->setCurrentIndex(-1);
      ask_old_password();
    } catch (const std::exception& e) {
      show_read_failure(this, "Pelm : DATA MISSING", "NO USERS CREATED.", e);
    }
  }

  // The old password's box, asked or not for the chosen user.
  void ask_old_password() { text2_->setEnabled(old_password_asked(logon_state().cur_user_id, chosen_id())); }

  void chosen() {
    // The boxes must be emptied before the old password's box may be disabled. Text left from the
    // previous user would still reach change_password, which verifies an old password whenever one
    // is given, even where none is asked.
    clear_boxes();
    // For user 1 logged on, picking user 4 disables the box, while picking user 1 himself enables
    // it; for any other logged-on user it is enabled whoever is picked.
    ask_old_password();
    const QString name = combo1_->currentText();
    if (chosen_id() == 0 || name.isEmpty()) {
      fail("Pelm : DATA MISSING",
           QString("REQUIRED DATA NOT TRACED. RETRY, IF PROBLEM PERSISTS CONTACT BRASK ON ") + kSupportPhone, {}, this);
      combo1_->setFocus();
      return;
    }
    // Set last, so after a failed choice the name stays empty and check_password_change refuses to
    // go on.
    text1_->setText(name);
  }

  // The id is read once at the start and used for both the check and the change, so both concern
  // the same user.
  void save() {
    const int id = chosen_id();
    if (auto n = check_password_change(logon_state().cur_user_id, id, text1_->text(), text2_->text(), text3_->text(),
                                       text4_->text())) {
      show_notice(*n, this);
      focus_named(this, n->focus);
      return;
    }
    if (!ask("Pelm : CONFIRMATION", "ACCEPT ?", this)) return;
    const Outcome out = change_password(conn_, logon_state().cur_user_id, id, text2_->text(), text3_->text());
    if (out.notice) show_notice(*out.notice, this);
    // A wrong old password or an unusable new one keeps the selection and the typed text for
    // another attempt. Any other outcome, success included, falls through to the reset below.
    if (!out.ok && out.notice && (out.notice->focus == "Text2" || out.notice->focus == "Text3")) {
      focus_named(this, out.notice->focus);
      return;
    }
    fill_list();
    combo1_->setFocus();
  }

  void remove() {
    const int id = chosen_id();
    // delete_user itself refuses id 0, user 1 and users still referred to by records, so no such
    // test is made here.
    const Outcome out = delete_user(conn_, logon_state().cur_user_id, id);
    if (out.notice) show_notice(*out.notice, this);
    if (id == 0) {
      combo1_->setFocus();
      return;
    }
    // After a refusal the selection stays, and the list is not read again.
    if (!out.ok) return;
    text1_->clear();
    text2_->clear();
    text3_->clear();
    fill_list();
  }

  pqxx::connection& conn_;
  QComboBox* combo1_;
  QLineEdit *text1_, *text2_, *text3_, *text4_;
  QPushButton *save_, *delete_;
  QLabel* help_;
  // True once the frame's activation signal is connected.
  bool watching_ = false;
};

}  // namespace

// The window keeps a reference to conn, not a copy, and has no parent yet: the connection must
// outlive it, and the caller takes charge of it.
QWidget* make_usr_mod_window(pqxx::connection& conn) { return new UserModifyWindow(conn); }

}  // namespace pelm::core::settings
