// What the two conversion windows share; see convert_windows.h.
#include <QKeyEvent>

#include "core/shared/date_box.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/convert_windows.h"

namespace pelm::delivery {

namespace {

constexpr const char* kIrreversible =
    "DELIVERY NOTES WILL BE CONVERTED TO INVOICES FOR THE SELECTED PARTY. THIS OPERATION IS IRREVERSIBLE. PROCEED?";

}  // namespace

ConvertWindow::ConvertWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {}

// The derived window must have created its three date boxes first, since the pointers are null
// until then.
void ConvertWindow::set_dates() {
  const QDate today = QDate::currentDate();
  tex_->set_date(today);
  tex2_->set_date(today);
  tex1_->set_date(core::logon_state().fy_start.isValid() ? core::logon_state().fy_start : today);
}

bool ConvertWindow::hold_dates() {
  for (core::DateBox* box : {tex1_, tex2_, tex_})
    if (!box->date().isValid()) {
      box->setFocus();
      // The text is selected so that typing replaces the bad date at once.
      box->selectAll();
      return false;
    }
  return true;
}

// Works in the order check, question, conversion, and the caller may tidy its lists only on true.
// The invoice date is taken from `tex_`, so the box must exist and hold a valid date, which
// `hold_dates` makes sure of beforehand.
bool ConvertWindow::run_conversion(const char* right_item, bool cash, const QString& title,
                                   const std::function<void()>& conversion) {
  // The date and the right are checked before the question; the run checks them again as it writes.
  const QDate invoice_date = tex_->date();
  if (!core::read(this, conn_, "THE INVOICES",
                  [&](auto& tx) { check_conversion(tx, right_item, invoice_date, cash); }))
    return false;
  if (core::show_message({title, kIrreversible, core::Icon::None, core::Buttons::YesNo, {}}, this) != core::Answer::Yes)
    return false;
  try {
    conversion();
  } catch (const core::Refused& r) {
    core::show_notice(this, r.notice());
    return false;
  } catch (const std::exception& e) {
    core::show_failure(this, "THE CONVERSION", e);
    return false;
  }
  return true;
}

// Receives the keys that the focused control has not used itself. Escape and Enter end here; other
// keys go on to QWidget.
void ConvertWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    core::close_window(this);
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace pelm::delivery
