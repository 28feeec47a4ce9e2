// The window side of an operation: `core::run(window, conn, what, op)` runs
// op(tx) in a transaction (the retry pattern's, committed when op returns)
// and shows the outcome. A Refused shows its notice, and its control takes
// the focus with its text selected; any other failure is shown through
// show_db_failure with `what` as the user's text. `core::read` does the same
// for reading (a read-only transaction that waits for a lock no longer
// than a save does, read again once when the connection was lost and is
// found again; a failure is "<what> COULD NOT BE READ.", a lock not had is
// told as such, db::kReadHeldText), so a list is never left empty as
// though nothing were there without the user being told. Both give op's
// result, or nothing (false for an op without a result) when it did not
// complete.
//
//   const auto bills = core::read(this, conn_, "THE BILLS", [&](auto& tx) { return open_bills(tx, code); });
//   if (!bills) return;   // told already
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <pqxx/pqxx>
#include <type_traits>

#include "core/shared/notice.h"
#include "core/shared/read_failure.h"
#include "platform/db/retry.h"

class QLabel;
class QWidget;

namespace pelm::core {

// Shows `notice` over `window`: its message box when it has a text (a
// help-line notice goes into `help_line` when there is one), then its
// control (found by objectName) takes the focus with its text selected.
void show_notice(QWidget* window, const Notice& notice, QLabel* help_line = nullptr);
// Focuses the control `name` of `window` and marks it (its text selected;
// a disabled date box is enabled first, to be typed again).
void focus_field(QWidget* window, const QString& name);

void show_failure(QWidget* window, const QString& what, const std::exception& e);

namespace detail {
template <class Op>
using RunResult = std::invoke_result_t<Op&, pqxx::work&>;
template <class Op>
using ReadResult = std::invoke_result_t<Op&, pqxx::read_transaction&>;
}  // namespace detail

template <class Op>
auto run(QWidget* window, pqxx::connection& conn, const QString& what, Op&& op, int attempts = 5) {
  using R = detail::RunResult<Op>;
  const db::RetryPolicy policy{attempts, what.toStdString()};
  try {
    if constexpr (std::is_void_v<R>) {
      db::with_retry(conn, policy, op);
      return true;
    } else {
      return std::optional<R>(db::with_retry(conn, policy, op));
    }
  } catch (const Refused& r) {
    show_notice(window, r.notice());
  } catch (const std::exception& e) {
    show_failure(window, what, e);
  }
  if constexpr (std::is_void_v<R>) return false;
  else return std::optional<R>();
}

template <class Op>
auto read(QWidget* window, pqxx::connection& conn, const QString& what, Op&& op) {
  using R = detail::ReadResult<Op>;
  try {
    return db::read_again_once_lost(conn, [&]() {
      db::BoundedRead tx(conn);
      if constexpr (std::is_void_v<R>) {
        op(tx);
        return true;
      } else {
        return std::optional<R>(op(tx));
      }
    });
  } catch (const Refused& r) {
    show_notice(window, r.notice());
  } catch (const std::exception& e) {
    show_read_failure(window, kReadFailedTitle, what + " COULD NOT BE READ.", e);
  }
  if constexpr (std::is_void_v<R>) return false;
  else return std::optional<R>();
}

}  // namespace pelm::core
