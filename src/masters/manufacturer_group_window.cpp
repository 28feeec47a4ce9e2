// `man_grp`: forms groups of manufacturers around a group head; every change
// is written at once. No help line and no key handling of its own.
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/shared/messages.h"
#include "masters/master_window.h"
#include "masters/manufacturer_windows.h"
#include "platform/db/db_error.h"

namespace pelm::masters {
namespace {

// Builds a window with three lists and writes group changes to the database as they are made.
// Choosing a head reads its group number into group_ and fills the member list; adding and
// removing then work on the current items of the lists. Both write to the database first and touch
// the member list only when guarded reports success, so a failed write leaves the display as it
// was. group_ is 0 while the head has no group, and the first add replaces it with the new number.
QListWidget* make_list(QWidget* parent, const QString& name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  return list;
}

// Giving the list to the item's constructor appends the item and makes the list its owner. The
// code travels in UserRole, because the database calls work by code and not by the text shown.
void add_entry(QListWidget* list, const QString& text, int code) {
  auto* item = new QListWidgetItem(text, list);
  item->setData(Qt::UserRole, code);
}

}  // namespace

ManufacturerGroupWindow::ManufacturerGroupWindow(pqxx::connection& conn, QWidget* parent)
    : QWidget(parent), conn_(conn) {
  setObjectName("man_grp");
  setWindowTitle("Group Manufacturers");
  heads_ = make_list(this, "List1");
  members_ = make_list(this, "List2");
  all_ = make_list(this, "List3");
  heads_->setMaximumHeight(110);
  auto* add = new QPushButton("ADD TO GROUP >>", this);
  add->setObjectName("Command1");
  auto* remove = new QPushButton("<< REMOVE FROM GROUP", this);
  remove->setObjectName("Command2");

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("GROUP HEAD", this), 0, 0, 1, 3);
  grid->addWidget(heads_, 1, 0, 1, 3);
  grid->addWidget(new QLabel("MANUFACTURERS", this), 2, 0);
  grid->addWidget(new QLabel("GROUP MEMBERS", this), 2, 2);
  grid->addWidget(all_, 3, 0, 2, 1);
  grid->addWidget(add, 3, 1, Qt::AlignBottom);
  grid->addWidget(remove, 4, 1, Qt::AlignTop);
  grid->addWidget(members_, 3, 2, 2, 1);
  // Tab order as the clerk works down the window: heads, members, the two
  // buttons, manufacturers.
  setTabOrder(heads_, members_);
  setTabOrder(members_, add);
  setTabOrder(add, remove);
  setTabOrder(remove, all_);
  resize(700, 460);

  guarded([&] {
    for (const auto& e : manufacturer_list(conn_)) {
      // Upper case here matches the names from group_members; add_member compares the shown texts
      // exactly and would miss a member if the two differed in case.
      add_entry(heads_, e.name.toUpper(), e.code);
      add_entry(all_, e.name.toUpper(), e.code);
    }
  });
  connect(heads_, &QListWidget::itemClicked, this, &ManufacturerGroupWindow::choose_head);
  connect(add, &QPushButton::clicked, this, &ManufacturerGroupWindow::add_member);
  // The slot takes no argument, so the item clicked is dropped and add_member reads currentItem()
  // just as it does for the button.
  connect(all_, &QListWidget::itemDoubleClicked, this, &ManufacturerGroupWindow::add_member);
  connect(remove, &QPushButton::clicked, this, &ManufacturerGroupWindow::remove_member);
  connect(members_, &QListWidget::itemDoubleClicked, this, &ManufacturerGroupWindow::remove_member);
}

// The qualification is needed: a plain guarded would find this member function itself.
bool ManufacturerGroupWindow::guarded(const std::function<void()>& work) { return masters::guarded(this, work); }

void ManufacturerGroupWindow::choose_head() {
  members_->clear();
  auto* head = heads_->currentItem();
  if (!head) return;
  guarded([&] {
    // A head outside any group gives 0, for which group_members returns nothing, so the member
    // list stays empty.
    group_ = group_of(conn_, head->data(Qt::UserRole).toInt());
    for (const auto& e : group_members(conn_, group_)) add_entry(members_, e.name, e.code);
  });
}

void ManufacturerGroupWindow::add_member() {
  auto* chosen = all_->currentItem();
  // Already a member (compared by the shown name, as the list shows it).
  if (chosen && !members_->findItems(chosen->text(), Qt::MatchExactly).isEmpty()) return;
  if (!chosen) {
    all_->setFocus();
    return;
  }
  // Without a head there is no group to add to.
  auto* head = heads_->currentItem();
  if (!head) {
    heads_->setFocus();
    return;
  }
  const int code = chosen->data(Qt::UserRole).toInt();
  // The returned number is kept so that the next add joins the same group: with group_ 0 and 7 the
  // highest number in use, the first add returns 8 and the second passes 8 in.
  if (!guarded([&] { group_ = add_to_group(conn_, group_, head->data(Qt::UserRole).toInt(), code); })) return;
  add_entry(members_, chosen->text(), code);
}

void ManufacturerGroupWindow::remove_member() {
  auto* member = members_->currentItem();
  if (!member) return;
  if (!guarded([&] { remove_from_group(conn_, member->data(Qt::UserRole).toInt()); })) return;
  // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
  delete member;
}

}  // namespace pelm::masters
