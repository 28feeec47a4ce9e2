/*
 * Links the question, the background copy and the closing message through callbacks.
 * duplicate_request gathers the input from the log-on state and restore_context, and
 * run_duplicate_file copies it into the worker's lambda, so the caller's request need not outlive
 * the call. Progress texts go through on_window_thread before they touch the button, because Qt
 * widgets may be used only on their own thread.
 */
#include "maintenance/duplicate_action.h"

#include <QAbstractButton>
#include <QPointer>

#include "core/shared/messages.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "maintenance/background.h"
#include "maintenance/register_windows.h"

namespace pelm::maintenance {

DuplicateRequest duplicate_request() {
  const auto& state = core::logon_state();
  return {.user = core::user_target(state.data_file),
          .owner = restore_context().server,
          .data_file = state.data_file.toStdString()};
}

void run_duplicate_file(QWidget* window, QAbstractButton* status, const DuplicateRequest& request,
                        std::function<void(bool ok)> done) {
  if (core::show_message({.title = "Pelm",
                          .text = duplicate_question(QString::fromStdString(request.data_file)),
                          .icon = core::Icon::Information,
                          .buttons = core::Buttons::YesNo},
                         window) != core::Answer::Yes)
    return;
  // The button may be destroyed while a posted text still waits. The QPointer is then null and the
  // text is dropped.
  QPointer<QAbstractButton> caption(status);
  DuplicateProgress progress = [window, caption](const QString& text) {
    on_window_thread(window, [caption, text] {
      if (caption) caption->setText(text);
    });
  };
  run_in_background<DuplicateOutcome>(
      window, [request, progress] { return make_duplicate_file(request, progress); },
      [window, done](DuplicateOutcome outcome) {
        if (outcome.ok)
          core::show_message({.title = "Pelm", .text = outcome.message, .icon = core::Icon::None}, window);
        else
          core::fail("Pelm", outcome.message, outcome.details, window);
        if (done) done(outcome.ok);
      });
}

}  // namespace pelm::maintenance
