// What the settings operations tell the window: a message with its exact
// title and text, and the control that takes the focus after it. The
// operations hold no widget; the windows turn a notice into a message box.
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <string_view>

namespace pelm::core::settings {

enum class NoticeIcon { None, Information, Critical };

struct Notice {
  QString title;
  QString text;
  NoticeIcon icon = NoticeIcon::Information;
  QString focus;    // objectName of the control to focus, or empty
  QString details;  // the server's own words, for the details part
};

// The outcome of a step: ok, or refused/failed with the notice to show.
struct Outcome {
  bool ok = true;
  std::optional<Notice> notice;  // also set on success where the step says so

  static Outcome success(std::optional<Notice> n = std::nullopt) { return {true, std::move(n)}; }
  static Outcome refused(Notice n) { return {false, std::move(n)}; }
};

// The support telephone number that the messages name.
inline constexpr const char* kSupportPhone = "0471-2700000";

// Rights of the operations that change settings. User 1 may do everything;
// any other user needs the menu item that opens the window allowed, with
// every menu above it, in his `protect` rows as they are now (a user without
// rows is allowed nothing).
bool may_use_item(pqxx::transaction_base& tx, int user_id, std::string_view item_name);

// The same rule for the role the transaction is connected as, looked up on
// the server (not taken from the caller): the program's own superuser role
// may use every item; an application user's role is asked as above by his
// `users` row; any other role may use none. The master operations ask this
// inside the transaction that changes the data.
bool connection_may_use_item(pqxx::transaction_base& tx, std::string_view item_name);

// The notice of an operation refused for want of the right.
Notice permission_denied();

}  // namespace pelm::core::settings
