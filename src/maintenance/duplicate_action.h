// "MAKE DUPLICATE FILE" as the service tools window runs it: the question,
// the copy off the window's thread with its steps shown as the caption of a
// status button, and the closing message.
#pragma once

#include <functional>

#include "maintenance/duplicate_ops.h"

class QAbstractButton;
class QWidget;

namespace pelm::maintenance {

// The request for the logged-on user's open file, as the owner role.
DuplicateRequest duplicate_request();

// Runs it for `window`; `status` (may be null) shows the steps; `done` is
// called on the window's thread with the outcome. Nothing happens on No.
void run_duplicate_file(QWidget* window, QAbstractButton* status, const DuplicateRequest& request,
                        std::function<void(bool ok)> done = {});

}  // namespace pelm::maintenance
