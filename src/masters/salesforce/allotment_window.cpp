// `det_get` and `del_get`: two persons side by side with their areas; ADD
// moves the chosen area of the right person to the left one, SEND the
// chosen area of the left person to the right one (or to "UNALLOTED AREA").
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/shared/messages.h"
#include "masters/master_window.h"
#include "masters/salesforce/salesforce_windows.h"
#include "platform/db/db_error.h"

namespace pelm::masters::salesforce {
namespace {

// Shows two persons' areas side by side and moves one area at a time between them. Get Details on
// each side reads that person's areas and disables its combo box; add() and send() refuse until
// both boxes are disabled, so a move goes between two settled persons. Both end in move(), which
// writes to the database first and changes the lists after. cancel_selections() opens the boxes
// again. The Force given at creation picks the texts and is passed on to the queries.
const QColor kListFocus{0x43, 0x97, 0xC5};  // &HC59743

QString tr_force(Force f, const char* salesmen, const char* boys) { return f == Force::Salesmen ? salesmen : boys; }

// Each item carries its area code as user data, since the text shown may be a name or "AREA " and
// a code; move() reads the code back from there.
void fill_areas(QListWidget* list, const std::vector<Entry>& areas) {
  list->clear();
  for (const auto& a : areas) {
    auto* item = new QListWidgetItem(a.name, list);
    item->setData(Qt::UserRole, a.code);
  }
}

}  // namespace

AllotmentWindow::AllotmentWindow(pqxx::connection& conn, Force force, QWidget* parent)
    : QWidget(parent), conn_(conn), force_(force) {
  setObjectName(force == Force::Salesmen ? "det_get" : "del_get");
  auto* title = new QLabel(tr_force(force, "Salesman - Area Allotment", "Delivery Boy - Area Allotment"), this);
  title->setObjectName("Label3");
  setWindowTitle(title->text());

  auto* grid = new QGridLayout;
  // The left person stands in grid column 0 and the right one in column 2; column 1 is left for
  // the buttons that concern both.
  auto make_combo = [&](const char* name, const char* label, int col) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    auto* l = new QLabel(label, this);
    l->setBuddy(c);
    grid->addWidget(l, 0, col);
    grid->addWidget(c, 1, col);
    c->installEventFilter(this);
    return c;
  };
  auto make_button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->installEventFilter(this);
    return b;
  };
  auto make_list = [&](const char* name, const char* label, int col) {
    auto* l = new QListWidget(this);
    l->setObjectName(name);
    // With sorting on, an item that move() adds takes its place by name instead of going to the
    // end.
    l->setSortingEnabled(true);
    auto* lab = new QLabel(label, this);
    lab->setBuddy(l);
    grid->addWidget(lab, 3, col);
    grid->addWidget(l, 4, col);
    l->installEventFilter(this);
    return l;
  };
  // Tab order: Combo1, Command1, Combo2, Command2, List2, Command3, List1, Command4, Command5.
  left_ = make_combo("Combo1", "Select ( &5 )", 0);
  auto* get_left = make_button("Command1", "Get  &Details");
  grid->addWidget(get_left, 2, 0);
  right_ = make_combo("Combo2", "Select ( &6 )", 2);
  auto* get_right = make_button("Command2", " &Get  Details");
  grid->addWidget(get_right, 2, 2);
  right_areas_ = make_list("List2", "A r e a ( &2 )", 2);
  auto* add_button = make_button("Command3", "<<  &ADD");
  left_areas_ = make_list("List1", "A r e a ( &1 )", 0);
  auto* send_button = make_button("Command4", "&SEND  >>");
  auto* cancel = make_button("Command5", "&CANCEL SELECTIONS");
  auto* middle = new QVBoxLayout;
  middle->addStretch(1);
  middle->addWidget(add_button);
  middle->addWidget(send_button);
  middle->addStretch(1);
  grid->addLayout(middle, 4, 1);
  grid->addWidget(cancel, 5, 1);
  QWidget* order[] = {left_, get_left, right_, get_right, right_areas_, add_button, left_areas_, send_button, cancel};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(grid);

  connect(get_left, &QPushButton::clicked, this, &AllotmentWindow::left_details);
  connect(get_right, &QPushButton::clicked, this, &AllotmentWindow::right_details);
  connect(add_button, &QPushButton::clicked, this, &AllotmentWindow::add);
  connect(send_button, &QPushButton::clicked, this, &AllotmentWindow::send);
  connect(cancel, &QPushButton::clicked, this, &AllotmentWindow::cancel_selections);
  fill_persons();
}

void AllotmentWindow::message(const QString& title, const QString& text) {
  core::show_message({title, text, core::Icon::Critical, core::Buttons::Ok, {}}, this);
}

bool AllotmentWindow::guarded(const std::function<void()>& work) { return masters::guarded(this, work); }

void AllotmentWindow::fill_persons() {
  std::vector<Entry> people;
  if (!guarded([&] { people = persons(conn_, force_); })) return;
  left_->clear();
  right_->clear();
  // This entry stands at index 0 with code 0. right_details() tells it from a person by that
  // index, and move_area() takes code 0 as unallotted without looking for a person.
  right_->addItem("UNALLOTED AREA", 0);
  for (const auto& p : people) {
    left_->addItem(p.name, p.code);
    right_->addItem(p.name, p.code);
  }
  // Qt selects the first entry added to an empty combo box; -1 undoes this, so that a person has
  // to be chosen.
  left_->setCurrentIndex(-1);
  right_->setCurrentIndex(-1);
  if (people.empty())
    core::show_message({"Pelm : DATA NOT FOUND",
                        tr_force(force_, "NO SALES REPRESENTATIVES FOUND", "NO DELIVERY BOY LIST FOUND"),
                        core::Icon::Information, core::Buttons::Ok, {}},
                       this);
}

void AllotmentWindow::left_details() {
  if (left_->currentIndex() < 0) {
    message("Pelm : INVALID DATA.", tr_force(force_, "SELECT SALESMAN FROM THE LIST.", "SELECT DELIVERY BOY FROM THE LIST."));
    left_->setFocus();
    return;
  }
  std::vector<Entry> areas;
  // The left list includes area 0; right_details() passes false and leaves it out.
  if (!guarded([&] { areas = areas_of(conn_, force_, left_->currentData().toInt(), true); })) return;
  // Disabled only after the read has worked, because add() and send() take a disabled box as the
  // sign that its person is settled.
  left_->setEnabled(false);
  fill_areas(left_areas_, areas);
  if (areas.empty()) {
    message("Pelm : DATA NOT FOUND.", "NO ALLOTED AREA FOUND.");
    right_->setEnabled(true);
    // An empty left list can still receive areas, so the focus goes on to the right box.
    right_->setFocus();
    return;
  }
  left_areas_->setFocus();
}

void AllotmentWindow::right_details() {
  if (right_->currentIndex() < 0) {
    message("Pelm : INVALID DATA.", tr_force(force_, "SELECT SALESMAN FROM THE LIST.", "SELECT DELIVERY BOY FROM THE LIST."));
    right_->setEnabled(true);
    right_->setFocus();
    return;
  }
  // The same person on both sides is refused whenever the left is chosen
  // ("UNALLOTED AREA" is nobody).
  if (right_->currentIndex() > 0 && left_->currentIndex() >= 0 &&
      left_->currentData().toInt() == right_->currentData().toInt()) {
    message("Pelm : INVALID SELECTION.",
            tr_force(force_, "SELECTION OF SAME SALESMAN IS NOT PERMITTED.", "SELECTION OF SAME DELIVERY BOY IS NOT PERMITTED."));
    right_->setEnabled(true);
    right_->setFocus();
    return;
  }
  std::vector<Entry> areas;
  if (!guarded([&] { areas = areas_of(conn_, force_, right_->currentData().toInt(), false); })) return;
  // Disabled even when no area is found, as the right person may still receive one with SEND.
  right_->setEnabled(false);
  fill_areas(right_areas_, areas);
  if (areas.empty()) {
    message("Pelm : DATA NOT FOUND.", "NO ALLOTED OR LEDGER ACCOUNTS FOUND.");
    return;
  }
  right_areas_->setFocus();
}

// Callers must have checked that `from` has a current item. The database is written first; on an
// error or a refusal both lists stay as they were.
void AllotmentWindow::move(QListWidget* from, QListWidget* to, int person) {
  QListWidgetItem* item = from->currentItem();
  MoveResult result;
  if (!guarded([&] { result = move_area(conn_, force_, item->data(Qt::UserRole).toInt(), person); })) return;
  if (result.refusal) {
    message(result.refusal->title, result.refusal->text);
    return;
  }
  // takeItem() gives up ownership of the item and addItem() passes it to the other list, so the
  // area code goes along and nothing is read again.
  to->addItem(from->takeItem(from->row(item)));
}

void AllotmentWindow::add() {
  // An enabled box may show a person whose areas were not read, so both must be disabled before
  // currentData() is used as the receiver.
  if (left_->isEnabled() || right_->isEnabled()) {
    message("Pelm : INVALID OPERATION.",
            tr_force(force_, "OPERATION NOT IN SEQUENCE. SELECT SALES REP TO WHOM THE AREA SHOULD BE ALLOTED",
                     "OPERATION NOT IN SEQUENCE. SELECT DELIVERY BOY TO WHOM THE AREA SHOULD BE ALLOTED"));
    return;
  }
  // A list can have a current item that is not selected, so the selection is tested too.
  if (right_areas_->count() == 0 || !right_areas_->currentItem() || !right_areas_->currentItem()->isSelected()) {
    message("Pelm : INVALID OPERATION.", "NOTHING TO ADD.");
    return;
  }
  move(right_areas_, left_areas_, left_->currentData().toInt());
}

void AllotmentWindow::send() {
  if (left_->isEnabled() || right_->isEnabled()) {
    message("Pelm : INVALID OPERATION.", "OPERATION NOT IN SEQUENCE.");
    return;
  }
  if (left_areas_->count() == 0 || !left_areas_->currentItem() || !left_areas_->currentItem()->isSelected()) {
    message("Pelm : INVALID OPRATION.", "NOTHING TO TRANSFER.");
    return;
  }
  move(left_areas_, right_areas_, right_->currentData().toInt());
}

// Puts the window back to its opening state without touching the database; moves already made
// stay.
void AllotmentWindow::cancel_selections() {
  for (auto* c : {left_, right_}) {
    c->setEnabled(true);
    c->setCurrentIndex(-1);
  }
  left_areas_->clear();
  right_areas_->clear();
  left_->setFocus();
}

bool AllotmentWindow::eventFilter(QObject* watched, QEvent* e) {
  auto* combo = qobject_cast<QComboBox*>(watched);
  if (e->type() == QEvent::FocusIn && combo) {
    QPalette p = combo->palette();
    p.setColor(QPalette::Base, kListFocus);
    p.setColor(QPalette::Button, kListFocus);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    combo->setPalette(p);
  } else if (e->type() == QEvent::FocusOut && combo) {
    // A default palette drops the colours set on focus and lets the box follow the application's
    // again.
    combo->setPalette(QPalette());
  } else if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    // Escape closes the window from whichever watched control has the focus.
    if (key->key() == Qt::Key_Escape) {
      close();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter presses a focused button; on a combo box or a list it moves on to the next control.
      if (auto* b = qobject_cast<QPushButton*>(watched)) b->click();
      else focusNextChild();
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace pelm::masters::salesforce
