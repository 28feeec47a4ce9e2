// The service commands wired into the main window.
#include "core/mainwindow/service_commands_ui.h"

#include <QAction>
#include <QEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>

#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "core/mainwindow/main_window.h"
#include "core/shared/messages.h"
#include "core/print/print_windows.h"
#include "core/mainwindow/service_commands.h"
#include "core/print/utility_lists.h"
#include "core/mainwindow/window_registry.h"
#include "platform/report/preview_window.h"
#include "platform/system/app_paths.h"
#include "platform/system/server_settings.h"

namespace pelm::core {

namespace {

// The one prompter shared by all the commands, made on first use. An empty function means that the
// input box is used.
CodePrompter& prompter() {
  static CodePrompter p;
  return p;
}

// A twip is 1/1440 inch, which makes 15 to a pixel at 96 dots per inch: 300 twips become 20
// pixels, and 500 become 33 by integer division.
constexpr int kTwipsPerPixel = 15;

// Keeps a cancelled box apart from an empty answer: cancel gives nullopt, OK on an empty field
// gives an empty string. An installed prompter replaces the box entirely, including its position
// and hidden echo.
std::optional<QString> prompt_for_code(const CodePrompt& prompt, QWidget* parent) {
  if (prompter()) return prompter()(prompt);
  QInputDialog box(parent);
  box.setObjectName("code_prompt");
  box.setWindowTitle(prompt.title);
  box.setLabelText(prompt.prompt);
  box.setTextValue(prompt.default_text);
  box.setTextEchoMode(QLineEdit::Password);  // an access code is not shown as it is typed
  const QPoint at(prompt.x_twips / kTwipsPerPixel, prompt.y_twips / kTwipsPerPixel);
  // The position counts from the top left corner of the parent's client area, or of the screen
  // when there is no parent.
  box.move(parent ? parent->mapToGlobal(at) : at);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue();
}

// Loaded at each call instead of being kept here, and called only after the prompt has been
// answered.
sys::Secrets settings() { return sys::Secrets::load(sys::beside_program("8.3txt")); }

// Works as a toggle on the visibility of one menu. Hiding it needs no code; showing it does, and a
// wrong code or a cancelled box ends without a message. Showing also brings up two further items,
// which the hiding branch leaves as they are.
void show_makers_menu(MainWindow& window) {
  QAction* top = window.menu_action("mnu_logoff");
  if (!top) return;
  if (top->isVisible()) {
    top->setVisible(false);
    return;
  }
  const auto typed = prompt_for_code({"Pelm", "PASSWORD", "-", 300, 300}, &window);
  if (!access_code_accepted(settings(), AccessCode::MakersMenu, typed)) return;
  top->setEnabled(true);
  top->setVisible(true);
  for (const char* name : {"mnu_enq", "mnu_ser"}) {
    if (QAction* item = window.menu_action(name)) {
      item->setVisible(true);
      item->setEnabled(true);
    }
  }
}

// Three gates come before the change: the access code, an explicit Yes to the warning, and the
// user's right, which change_tax_four_to_five() asks on the server. A cancelled prompt gets the
// same message as a wrong code.
void change_tax(MainWindow& window) {
  const auto typed = prompt_for_code({"Pelm", "PASSWORD REQUIRED", "", 500, 500}, &window);
  if (!access_code_accepted(settings(), AccessCode::TaxChange, typed)) {
    show_message({kAppTitle, "ERROR IN PASSWORD", Icon::None, Buttons::Ok, {}}, &window);
    return;
  }
  const Answer answer = show_message(
      {"Pelm WARNING : READ CAREFULLY.",
       "BACK UP DATA BEFORE YOU PROCEED. THIS WILL CHANGE TAX RATE FROM 4 TO 5 AND RATE WILL BE REDUCED BY 1 % FOR "
       "ALL PRODUCT OF TAX 4%. PROCEED ?",
       Icon::None, Buttons::YesNo, {}},
      &window);
  if (answer != Answer::Yes) return;
  TaxChangeResult result;
  // Without a connection the result keeps its defaults, so ok is false and the user is told that
  // the changes were not done.
  if (window.connection()) result = change_tax_four_to_five(*window.connection());
  // Looked at before ok, because a refusal leaves ok false too and would otherwise be shown as a
  // failed change without details.
  if (result.refusal) {
    show_message({result.refusal->title, result.refusal->text, Icon::Critical, Buttons::Ok, {}}, &window);
    return;
  }
  if (!result.ok) {
    show_message({kAppTitle, "ERROR. CHANGES NOT DONE", Icon::None, Buttons::Ok, QString::fromStdString(result.details)},
                 &window);
    return;
  }
  show_message({kAppTitle, "CHANGES DONE", Icon::None, Buttons::Ok, {}}, &window);
}

// Unlike the tax change, a wrong code here ends silently.
void open_rate_change(MainWindow& window) {
  const auto typed = prompt_for_code({"Pelm", "PASSWORD REQUIRED", "", 500, 500}, &window);
  if (!access_code_accepted(settings(), AccessCode::RateChange, typed)) return;
  window.windows().open("rate_change", "Change Rates And Tax");
}

// For anyone but the administrator, or with no connection, the command does nothing and shows
// nothing. The user number is passed on because reset_all_users() tests it itself.
void reset_users(MainWindow& window) {
  if (!logon_state().is_admin() || !window.connection()) return;
  try {
    reset_all_users(*window.connection(), logon_state().cur_user_id);
  } catch (const std::exception& e) {
    fail("Pelm : CRITICAL ERROR", "THE USERS COULD NOT BE RESET.", QString::fromUtf8(e.what()), &window);
    return;
  }
  show_message({"Pelm : SUCCUSFUL OPERATION.", "ALL USERS ARE SET TO OPERATE NOW ONWARDS.", Icon::Information,
                Buttons::Ok, {}},
               &window);
}

// The screen mode belongs to the desktop session here; the window only
// fills the screen it has again.
void minimum_screen_mode(MainWindow& window) {
  inform(kAppTitle, "On this computer the screen mode is set by the desktop, so Pelm leaves it as it is.", &window);
  // Leaves the maximized state first, since showMaximized() on a window that is already maximized
  // changes nothing.
  window.showNormal();
  window.showMaximized();
}

// "Listing" of the Manufacturers menu: the list of manufacturers in the
// preview (which needs no printer: nothing is said of a missing one).
void print_manufacturer_list(MainWindow& window) {
  if (!window.connection()) return;
  try {
    run_report(manufacturer_list_job(logon_state().firm_name), *window.connection(), ReportOutput::Preview, {},
               &window);
  } catch (const report::ReportError& e) {
    fail(kAppTitle, QString::fromStdString(e.what()), {}, &window);
  }
}

// "Stock wrt Taxation": Yes the dot-matrix layout, No the laser layout, both
// in the preview. The open preview closes before the question, so Cancel
// leaves none open.
void print_stock_by_tax(MainWindow& window) {
  if (report::ReportPreview* open = report::ReportPreview::current()) open->close();
  const Answer answer =
      show_message({"Pelm : CONFIRMATION", "Print To Printer?", Icon::Question, Buttons::YesNoCancel, {}}, &window);
  if (answer == Answer::Cancel || !window.connection()) return;
  try {
    // Only Yes or No can arrive here. The flag is true for No, which picks the laser layout, and
    // false for Yes, which picks the dot-matrix one.
    run_report(stock_by_tax_job(logon_state().firm_name, answer == Answer::No), *window.connection(),
               ReportOutput::Preview, {}, &window);
  } catch (const report::ReportError& e) {
    fail(kAppTitle, QString::fromStdString(e.what()), {}, &window);
  }
}

// Double-clicks on the empty background of the main window (the MDI area's
// viewport; a double-click inside a child window goes to that window).
class BackgroundDoubleClick : public QObject {
 public:
  // The window is also the Qt parent, so the filter is deleted along with the window it refers to.
  BackgroundDoubleClick(MainWindow& window) : QObject(&window), window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning true ends the handling of this double-click; other events return false and go on
    // to the viewport as usual.
    if (event->type() == QEvent::MouseButtonDblClick && watched == window_.mdi_area()->viewport()) {
      show_makers_menu(window_);
      return true;
    }
    return false;
  }

 private:
  MainWindow& window_;
};

}  // namespace

void set_code_prompter(CodePrompter p) { prompter() = std::move(p); }

// The commands are registered through a static function and receive their window when they run;
// the double-click filter is tied to this one window. The MDI area must exist by now.
void register_service_commands(MainWindow& window) {
  MainWindow::register_command("mnu_four", change_tax);
  MainWindow::register_command("mnu_ch_rates", open_rate_change);
  MainWindow::register_command("mnu_rest", reset_users);
  MainWindow::register_command("mnu_set_scr", minimum_screen_mode);
  MainWindow::register_command("mnu_man_list", print_manufacturer_list);
  MainWindow::register_command("stk_tax", print_stock_by_tax);
  auto* filter = new BackgroundDoubleClick(window);
  // Qt delivers mouse events of a scroll area to its viewport, so a filter on the MDI area itself
  // would miss them.
  window.mdi_area()->viewport()->installEventFilter(filter);
}

}  // namespace pelm::core
