// "User - Add New" (`user`): a new user with his server role, and the list
// of users for the administrator (names only: no screen shows a password).
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/startup/logon_state.h"
#include "core/shared/messages.h"
#include "core/settings/form_behaviour.h"
#include "core/shared/grids.h"
#include "core/settings/settings_windows.h"
#include "core/settings/users.h"
#include "core/shared/read_failure.h"

namespace pelm::core::settings {

namespace {

// Takes a name and a password typed twice, adds the user, and can fill a table with the existing
// users. Saving runs in two stages: check_new_user judges the boxes and the name before the
// question, and add_user checks again inside its own transaction, because the name may be taken
// while the question is open. Listing is a toggle on one button, and the header clicks sort
// whatever the table holds. Refusals come back as notices whose focus text is matched to the
// object names set in the constructor.
constexpr const char* kListCaption = "List Users ( &1 )";
// The caption doubles as the state of the list: list_users_clicked compares the button's text with
// this one to decide between filling and clearing.
constexpr const char* kClearCaption = "Clear List ( &1 )";

class UserAddWindow : public QWidget {
 public:
  explicit UserAddWindow(pqxx::connection& conn) : conn_(conn) {
    setObjectName("user");
    setWindowTitle("User - Add New");
    auto* grid = new QGridLayout(this);
    // Text1 and Text3 are the names that notices in users.cpp give as focus, so renaming a box
    // here means changing them there too.
    text1_ = line("Text1", 0, "User Name", grid);
    text1_->setMaxLength(50);
    text2_ = line("Text2", 1, "Password", grid);
    text3_ = line("Text3", 2, "Password", grid);
    for (auto* t : {text2_, text3_}) {
      t->setEchoMode(QLineEdit::Password);
      t->setMaxLength(8);
    }
    save_ = new QPushButton("&SAVE", this);
    save_->setObjectName("Command1");
    list_ = new QPushButton(kListCaption, this);
    list_->setObjectName("Command2");
    grid->addWidget(save_, 3, 0);
    grid->addWidget(list_, 3, 1);
    g1_ = new QTableWidget(1, 3, this);
    g1_->setObjectName("G1");
    g1_->setHorizontalHeaderLabels({"Sl. No.", "User Name", "Password"});
    keep_columns_readable(g1_, {500, 2050, 1000});
    g1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->addWidget(g1_, 4, 0, 1, 2);
    help_ = new QLabel(this);
    help_->setWordWrap(true);
    help_->setObjectName("Label3");
    grid->addWidget(help_, 5, 0, 1, 2);
    setTabOrder(text1_, text2_);
    setTabOrder(text2_, text3_);
    setTabOrder(text3_, save_);
    setTabOrder(save_, list_);

    // The label has to exist by now, since it is handed over as the place for the help texts.
    auto* fb = new FormBehaviour(this, help_);
    fb->set_help(text1_, "Type new user name. Max Len - 50");
    fb->set_help(text2_, "Type password for this new user. Max Len - 50");
    fb->set_help(text3_, "Retype the new password for comfirmation.");
    fb->set_help(save_, "Press Enter / Space Bar to SAVE");
    // The name is kept in small letters; a password as it is typed.
    fb->on_leave(text1_, [t = text1_] { t->setText(t->text().toLower()); });

    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(list_, &QPushButton::clicked, this, [this] { list_users_clicked(); });
    connect(g1_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { sort_by(column); });
  }

 private:
  // The box is a child of the window, which deletes it; the returned pointer is kept for access,
  // not ownership.
  QLineEdit* line(const char* name, int row, const QString& label, QGridLayout* grid) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
  }

  // Nothing is written until the user accepts the question, and the boxes keep their text after a
  // refusal so it can be corrected.
  void save() {
    // The name is lower-cased when left; a click on SAVE straight from the
    // box does the same first.
    text1_->setText(text1_->text().toLower());
    try {
      if (auto n = check_new_user(conn_, text1_->text(), text2_->text(), text3_->text())) {
        show_notice(*n, this);
        focus_named(this, n->focus);
        return;
      }
      if (!ask("Pelm : CONFIRMATION", "ACCEPT ?", this)) return;
      // Either password box would do here, as check_new_user has already found them equal apart
      // from blanks at the ends.
      const Outcome out = add_user(conn_, logon_state().cur_user_id, text1_->text(), text3_->text());
      if (!out.ok) {
        show_notice(*out.notice, this);
        focus_named(this, out.notice->focus);
        return;
      }
      // Success shows no message: the emptied boxes and the cursor back on the name are the sign
      // that the next user can be typed.
      text1_->clear();
      text2_->clear();
      text3_->clear();
      text1_->setFocus();
    } catch (const std::exception& e) {
      show_read_failure(this, "Pelm : INVALID DATA", "NAME NOT ACCEPTED. USE ALTERNATE NAME", e);
    }
  }

  void list_users_clicked() {
    // The right is checked before the button is disabled, so this early return can't leave it
    // disabled. Clearing the list passes through the same check.
    const Outcome allowed = may_list_users(logon_state().cur_user_id);
    if (!allowed.ok) {
      show_notice(*allowed.notice, this);
      return;
    }
    list_->setEnabled(false);
    if (list_->text() != kClearCaption) {
      try {
        const auto users = list_users(conn_);
        // At least one row stays, so an empty result looks like the fresh table; five users give
        // five rows, numbered 1 to 5.
        g1_->setRowCount(std::max<int>(1, static_cast<int>(users.size())));
        for (int i = 0; i < static_cast<int>(users.size()); ++i) {
          g1_->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
          g1_->setItem(i, 1, new QTableWidgetItem(users[i].name));
          // Passwords are kept as verifiers only; nothing of them is shown.
          g1_->setItem(i, 2, new QTableWidgetItem("********"));
        }
        // Set after the whole list is in place. If the read throws, the caption stays as it was
        // and the next click tries the listing again.
        list_->setText(kClearCaption);
      } catch (const std::exception& e) {
        show_read_failure(this, "Pelm : DATA MISSING", "USERS CAN NOT BE LISTED.", e);
      }
    } else {
      g1_->clearContents();
      g1_->setRowCount(1);
      // A list filled after this starts again with an ascending sort.
      ascending_ = true;
      list_->setText(kListCaption);
    }
    list_->setEnabled(true);
  }

  // The direction flips on each click whichever column is clicked: a first click on User Name
  // sorts upwards, and a following click on Sl. No. sorts downwards.
  void sort_by(int column) {
    g1_->sortItems(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    ascending_ = !ascending_;
  }

  pqxx::connection& conn_;
  QLineEdit *text1_, *text2_, *text3_;
  QPushButton *save_, *list_;
  QTableWidget* g1_;
  QLabel* help_;
  bool ascending_ = true;
};

}  // namespace

QWidget* make_user_window(pqxx::connection& conn) { return new UserAddWindow(conn); }

}  // namespace pelm::core::settings
