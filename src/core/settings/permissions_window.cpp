// "SYSTEM MENU USER OPTIONS" (`permissions`): the menu rights of one user as
// an indented menu tree, switched between ALLOW and DENY by a double-click.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "core/startup/logon.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "core/shared/messages.h"
#include "core/settings/form_behaviour.h"
#include "core/shared/grids.h"
#include "core/settings/permissions.h"
#include "core/settings/settings_windows.h"
#include "core/shared/read_failure.h"

namespace pelm::core::settings {

namespace {

// A menu caption as the menu shows it: "&Masters" is "Masters", "&&" is
// "&", and a lone "&" before a blank ("P & L") stays.
QString without_access_mark(const QString& caption) {
  QString shown;
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      shown += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      shown += '&';
      // Skips the second "&" of a pair, so it is not read as a mark of its own: "A&&B" becomes
      // "A&B", and "&&&File" becomes "&File".
      ++i;
    } else if (i + 1 == caption.size() || caption[i + 1] == ' ') {
      shown += '&';
    }
  }
  return shown;
}

// The first four values equal the menu levels 0 to 3, so a level serves directly as a column
// number. kRowId is 6; columns 7 to 9 have no name and stay hidden.
enum Column { kLevel0, kLevel1, kLevel2, kLevel3, kMnuName, kPermit, kRowId, kColumnCount = 10 };

// Shows the rows of the user chosen in the box. The grid also carries state: the hidden kRowId
// cell holds the code of the row and the kPermit text its present right, and switch_line() reads
// both back.
class PermissionsWindow : public QWidget {
 public:
  explicit PermissionsWindow(pqxx::connection& conn) : conn_(conn) {
    setObjectName("permissions");
    setWindowTitle("SYSTEM MENU USER OPTIONS");
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel("Select User", this);
    label->setObjectName("Label1");
    combo1_ = new QComboBox(this);
    combo1_->setObjectName("Combo1");
    combo1_->setMinimumContentsLength(20);
    auto* details = new QPushButton("Get Details", this);
    details->setObjectName("Command1");
    auto* remove = new QPushButton("Remove All Permissions", this);
    remove->setObjectName("Command2");
    g1_ = new QTableWidget(0, kColumnCount, this);
    g1_->setObjectName("g1");
    g1_->setHorizontalHeaderLabels({"MENU NAME", "SUB MENU", "SUB MENU", "SUB MENU", "mnu_name", "PERMIT", "ROW_ID"});
    for (int c : {int(kMnuName), int(kRowId), 7, 8, 9}) g1_->setColumnHidden(c, true);
    keep_columns_readable(g1_, {1500, 2000, 3000, 3000, 0, 1200});
    g1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->addWidget(label, 0, 0);
    grid->addWidget(combo1_, 0, 1);
    grid->addWidget(details, 0, 2);
    grid->addWidget(remove, 0, 3);
    grid->addWidget(g1_, 1, 0, 1, 4);
    new FormBehaviour(this);
    resize(960, 640);  // the menu's whole tree is listed

    // switch_line() takes the user from the box and the code from the grid, so rows left from the
    // user before would change the rights of the one just chosen. `activated` fires on a choice
    // made by the user, not on setCurrentIndex().
    connect(combo1_, qOverload<int>(&QComboBox::activated), this, [this](int) { g1_->setRowCount(0); });
    connect(details, &QPushButton::clicked, this, [this] { get_details(); });
    connect(remove, &QPushButton::clicked, this, [this] { remove_all(); });
    connect(g1_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { switch_line(row); });

    try {
      for (const auto& u : users_for_permissions(conn_)) combo1_->addItem(u.name, u.id);
    } catch (const std::exception& e) {
      show_read_failure(this, kReadFailedTitle, "THE USER LIST COULD NOT BE READ.", e);
    }
    // Adding the first entry to an empty box selects it; this undoes that, so a user has to be
    // picked on purpose before the buttons do anything.
    combo1_->setCurrentIndex(-1);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    // A failed reading of the users also leaves the box empty and ends here. told_ keeps the
    // message from coming again if the window is shown once more.
    if (combo1_->count() == 0 && !told_) {
      told_ = true;
      // Only this window goes: the rest of the program carries on.
      QTimer::singleShot(0, this, [this] {
        fail("Pelm ", "NO USERS FOUND. ADD USERS FROM MAIN SOFTWARE", {}, this);
        close_window(this);
      });
    }
  }

 private:
  // Returns 0 when no entry is chosen, which the callers take as "no user".
  int chosen_id() const { return combo1_->currentIndex() < 0 ? 0 : combo1_->currentData().toInt(); }

  void get_details() {
    const int user = chosen_id();
    if (user == 0) {
      combo1_->setFocus();
      return;
    }
    // Emptied before the reading, so a failure or refusal leaves no old rows behind.
    g1_->setRowCount(0);
    std::vector<PermissionLine> lines;
    Outcome out;
    try {
      out = permission_lines(conn_, logon_state().cur_user_id, user, lines);
    } catch (const std::exception& e) {
      show_read_failure(this, "Pelm ", "PERMISSIONS CAN NOT BE READ. TRY AGAIN.", e);
      return;
    }
    if (!out.ok) {
      // Both refusals in permission_lines() pass a notice, and this line relies on that: a refusal
      // added there without one would break it.
      show_notice(*out.notice, this);
      return;
    }
    g1_->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
      const auto& l = lines[r];
      // Levels outside the four columns go to the nearest one: 5 lands in column 3, -1 in column
      // 0. The other level cells of the row get no item, so item() returns null for them.
      g1_->setItem(r, std::clamp(l.level, 0, 3), new QTableWidgetItem(without_access_mark(l.caption)));
      g1_->setItem(r, kMnuName, new QTableWidgetItem(l.mnu_name));
      g1_->setItem(r, kPermit, new QTableWidgetItem(l.allowed ? "ALLOW" : "DENY"));
      g1_->setItem(r, kRowId, new QTableWidgetItem(QString::number(l.code)));
    }
  }

  void switch_line(int row) {
    if (row < 0 || row >= g1_->rowCount() || !g1_->item(row, kRowId)) return;
    // The shown word decides the direction: "DENY" asks for the right to be given, any other text
    // for it to be taken away.
    const bool allow = g1_->item(row, kPermit)->text() == "DENY";
    // The line changes only when the row was stored, so the grid never
    // shows a right the user does not have.
    const Outcome out =
        set_permission(conn_, logon_state().cur_user_id, chosen_id(), g1_->item(row, kRowId)->text().toInt(), allow);
    // Not ok without a notice, as for a missing row or right, leaves the line as it was and shows
    // nothing.
    if (out.ok) g1_->item(row, kPermit)->setText(allow ? "ALLOW" : "DENY");
    if (out.notice) show_notice(*out.notice, this);
  }

  void remove_all() {
    const int user = chosen_id();
    if (user == 0) {
      combo1_->setFocus();
      return;
    }
    if (!ask(kAppTitle, "THIS WILL REMOVE ALL PERMISSIONS FOR SELECTED USER. PROCEED", this)) return;
    const Outcome out = remove_all_permissions(conn_, logon_state().cur_user_id, user);
    if (out.notice) show_notice(*out.notice, this);
    // Listing again makes the user's rows anew, so the grid comes back with the whole menu on
    // "DENY" and not empty.
    if (out.ok) get_details();
  }

  pqxx::connection& conn_;
  QComboBox* combo1_;
  QTableWidget* g1_;
  bool told_ = false;
};

}  // namespace

// The window has no parent yet and keeps a reference to `conn`, so the caller takes charge of it
// and keeps the connection alive for as long as it exists.
QWidget* make_permissions_window(pqxx::connection& conn) { return new PermissionsWindow(conn); }

}  // namespace pelm::core::settings
