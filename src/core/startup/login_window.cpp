/*
 * Runs the log-on dialog of one data file and hands a successful session over to the program.
 * load() fills the user list and the regime colour, and gives false after a notice when it cannot.
 * go() then sends the selected name and the typed password to log_on and acts on the outcome:
 * success keeps the session, reads what the main window starts with and emits logged_on, while a
 * refusal that can be put right returns the focus to the list or the password box. The event
 * filter on those two widgets handles Enter and the arrow keys.
 */
#include "core/startup/login_window.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/shared/messages.h"
#include "core/shared/text_helpers.h"
#include "core/startup/startup_hooks.h"
#include "platform/db/db_error.h"
#include "platform/system/app_paths.h"

namespace pelm::core {
namespace {
// Only a critical notice keeps its icon; the Information notice that go() builds is shown without
// one.
void show_notice(const Notice& n, QWidget* parent) {
  show_message({n.title, n.text, n.icon == NoticeIcon::Critical ? Icon::Critical : Icon::None, Buttons::Ok, n.details},
               parent);
}
}  // namespace

LoginWindow::LoginWindow(sys::ServerAddress server, sys::Secrets secrets, QString data_file, bool remote_mode,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      server_(std::move(server)),
      secrets_(std::move(secrets)),
      data_file_(std::move(data_file)),
      remote_mode_(remote_mode) {
  setObjectName("frmLogin");
  setWindowTitle("Pelm Running for " + data_file_);
  // Closing also deletes the dialog, so it must be created with new, and a pointer to it must not
  // be used once it has closed.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* user_label = new QLabel("User Name", this);
  users_ = new QListWidget(this);
  users_->setObjectName("List1");
  auto* password_label = new QLabel("&Password", this);
  password_ = new QLineEdit(this);
  password_->setObjectName("txtPassword");
  password_->setMaxLength(8);
  password_->setEchoMode(QLineEdit::Password);
  password_label->setBuddy(password_);
  ok_ = new QPushButton("GO", this);
  ok_->setObjectName("cmdOK");
  ok_->setToolTip("Click to 'Log On'");
  // An auto-default button in a dialog is pressed by Enter. With this off here and on Cancel,
  // Enter in the two input widgets does only what eventFilter decides.
  ok_->setAutoDefault(false);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("cmdCancel");
  cancel_->setToolTip("Click to 'Close Pelm'");
  cancel_->setAutoDefault(false);
  shape_ = new QFrame(this);
  shape_->setObjectName("Shape1");
  shape_->setFixedSize(24, 24);
  shape_->setAutoFillBackground(true);
  note_ = new QLabel("NEW TAXATION 2010 VERIFY DATA AND CALCULATIONS BEFORE YOU PROCEED.", this);
  note_->setObjectName("Label1");
  note_->setWordWrap(true);
  note_->setStyleSheet("color: red; font-weight: bold");

  auto* grid = new QGridLayout(this);
  grid->addWidget(user_label, 0, 0);
  grid->addWidget(users_, 1, 0, 3, 1);
  grid->addWidget(password_label, 1, 1);
  grid->addWidget(password_, 2, 1);
  grid->addWidget(ok_, 4, 0);
  grid->addWidget(cancel_, 4, 1);
  grid->addWidget(shape_, 5, 0);
  grid->addWidget(note_, 6, 0, 1, 2);
  resize(420, 320);

  connect(ok_, &QPushButton::clicked, this, &LoginWindow::go);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::close);
  // A mouse press on a name moves on to the password, while the arrow keys can walk through the
  // list without losing the focus.
  connect(users_, &QListWidget::itemPressed, this, [this] { password_->setFocus(); });
  users_->installEventFilter(this);
  password_->installEventFilter(this);
}

bool LoginWindow::load() {
  auto data = load_log_on(server_, secrets_, data_file_);
  if (!data.ok) {
    show_notice(data.notice, this);
    if (!data.held) end_program(1);  // held: the data file may be chosen again
    return false;
  }
  show_vat_regime(data.package1);
  for (const auto& user : data.users) {
    auto* item = new QListWidgetItem(user.name, users_);
    item->setData(Qt::UserRole, user.userid);
  }
  // The first user is selected from the start; with an empty list nothing is, and go() sends an
  // empty name.
  users_->setCurrentRow(0);
  return true;
}

// Regime 1 keeps the black square and hides the note, 11 and 111 give red with the note, and 1111
// gives green without it.
void LoginWindow::show_vat_regime(int package1) {
  QColor colour = Qt::black;
  bool note = false;
  if (package1 == 11 || package1 == 111) {
    colour = Qt::red;
    note = true;
  } else if (package1 == 1111) {
    colour = QColor(0x00, 0xC0, 0x00);
  }
  QPalette p = shape_->palette();
  p.setColor(QPalette::Window, colour);
  shape_->setPalette(p);
  note_->setVisible(note);
  // The colour is also kept as text, "#00c000" for 1111, so it can be read without the palette.
  shape_->setProperty("fill", colour.name());
}

void LoginWindow::go() {
  const auto selected = users_->selectedItems();
  LogOnRequest request{server_, secrets_, data_file_, selected.isEmpty() ? QString() : selected.first()->text(),
                       password_->text(), remote_mode_};
  auto result = log_on(request);
  switch (result.outcome) {
    case LogOnOutcome::Ok: {
      // Kept before the reads below, which run on session_connection(); end_session() undoes this
      // when they fail.
      keep_session(std::move(result.session));
      keep_maintenance_connection(std::move(result.system));
      // The main window never opens half read: what it starts with is read
      // first, and where another workstation held it past a save's bound
      // the log-on ends again (its session and lock let go) and GO may be
      // pressed again.
      try {
        start_reads_ =
            start_reads(*session_connection(), logon_state().cur_user_id, sys::beside_program("8.3txt"));
      } catch (const std::exception& e) {
        end_session();
        show_notice({kFileHeldTitle, db::kReadHeldText, NoticeIcon::Information, {}, qtext(e.what())}, this);
        password_->setFocus();
        return;
      }
      // start_reads_ is filled before the signal, so a directly connected slot finds it ready, and
      // close() comes last because it leads to deletion.
      emit logged_on();
      close();
      return;
    }
    case LogOnOutcome::InvalidUserName:
    case LogOnOutcome::SecondLogIn:
      show_notice(result.notice, this);
      // Where the list holds a single user, eventFilter passes this focus straight on to the
      // password box.
      users_->setFocus();
      return;
    // The typed password stays in the box, so GO can be pressed again as it is; a wrong password
    // is cleared instead.
    case LogOnOutcome::FileHeld:
      show_notice(result.notice, this);
      password_->setFocus();
      return;
    case LogOnOutcome::InvalidPassword:
      show_notice(result.notice, this);
      password_->clear();
      password_->setFocus();
      return;
    case LogOnOutcome::Failed:
      show_notice(result.notice, this);
      end_program(1);
      return;
  }
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == password_) {
    if (event->type() == QEvent::FocusIn) {
      password_->setStyleSheet("background-color: #C0C0C0");
      password_->selectAll();
    } else if (event->type() == QEvent::FocusOut) {
      password_->setStyleSheet("background-color: white");
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // No user has an empty password: Enter with nothing typed (after a
      // user was picked in the list, which sends the focus here) waits for it.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!password_->text().isEmpty()) go();
        return true;
      }
      // Up and Down move the user selection while the focus stays in the password box. With three
      // users, Down on row 2 gives 3 and is brought back to 2; Up on row 0 gives -1, which clears
      // the selection, and Down from there gives row 0 again. In an empty list Down also ends at
      // -1.
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int row = users_->selectedItems().isEmpty() ? -1 : users_->currentRow();
        int next = row + (key == Qt::Key_Up ? -1 : 1);
        if (key == Qt::Key_Down && next >= users_->count()) next = users_->count() - 1;
        if (next < 0) {
          users_->clearSelection();
          users_->setCurrentRow(-1);
        } else {
          users_->setCurrentRow(next);
        }
        return true;
      }
    }
  } else if (watched == users_) {
    if (event->type() == QEvent::FocusIn && users_->count() == 1) {
      password_->setFocus();
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        password_->setFocus();
        return true;
      }
    }
  }
  // Focus events and other keys reach this point unconsumed, so the widgets still do their own
  // handling of them.
  return QDialog::eventFilter(watched, event);
}

}  // namespace pelm::core
