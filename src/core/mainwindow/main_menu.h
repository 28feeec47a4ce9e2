// The main window's menu tree as data: every item with its control name,
// caption (an "&" marks the access letter), shortcut key, depth, level,
// parent, whether it is off at start and what choosing it does. The main
// window builds its menu bar from this table; the rights step and the
// permissions editor walk the same table in the same order.
#pragma once

#include <QStringList>
#include <string_view>
#include <vector>

namespace pelm::core {

struct MenuItemDef {
  enum class Kind {
    Submenu,           // a top menu or a submenu
    Nothing,           // chosen, does nothing
    Right,             // one of the fourteen rights items of "Secured Operations"
    Show,              // shows `target` and brings it to the front
    ShowBehind,        // shows `target` without bringing it to the front
    ShowModal,         // shows `target` modally
    ShowAtTopLeft,     // shows `target` at the top left of the main window's client area
    ShowNormalSize,    // shows `target`, brings it to the front, normal (not maximised) size
    Instance,          // opens instance 1 of the multi-instance window `target`
    Command,           // a service command of the main window (target: the window it opens, if any)
    NoLongerRequired,  // says "THIS MENU IS NO MORE REQUIRED."
    Cascade,
    TileHorizontal,
    TileVertical,
    Calculator,
    Lock,
    Exit,
  };

  std::string_view name;      // objectName, also protect.mnu_name
  std::string_view caption;
  std::string_view shortcut;  // QKeySequence text ("F1", "Ctrl+R", "Shift+Del") or empty
  std::string_view parent;    // empty for a top menu
  int depth = 0;              // 0 top menu, 1..3 nested
  int level = 0;              // protect.level
  bool off_at_start = false;
  Kind kind = Kind::Nothing;
  std::string_view target;    // window name, where the item opens one
};

// Every item in menu order (top menus included, each before its items).
const std::vector<MenuItemDef>& main_menu_items();

// The item of that name, or nullptr.
const MenuItemDef* find_menu_item(std::string_view name);

// The fourteen rights items, in menu order.
const std::vector<std::string_view>& rights_item_names();

// protect.control_num of an item: its position in the table, the same for every user.
int control_number(std::string_view name);

// The captions of the items of one drop-down menu as shown: a caption
// without an access letter gets one, a letter no other item of the menu
// has, preferring the first letters of its words ("Add &New", "&Modify");
// letters already marked are kept. The captions read as before: only a
// letter is underlined. "&&" is a literal "&".
QStringList with_access_letters(const QStringList& captions);

}  // namespace pelm::core
