// The utility lists, printer utilities and the shared print steps; see print_windows.h.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "core/shared/messages.h"
#include "core/print/print_windows.h"
#include "core/print/utility_lists.h"
#include "core/mainwindow/window_registry.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::core {

// The printer lookup shows no message itself but hands its text to this callback, which puts it in
// a message box over `parent`.
QString read_default_printer(QWidget* parent) {
  return print::read_default_printer([parent](const QString& text) {
    show_message({kAppTitle, text, Icon::None, Buttons::Ok, {}}, parent);
  });
}

// Works in two stages, fetching all the data and then putting it out. A failure in either stage is
// shown to the user here, so the caller need not show it again.
bool run_report(const report::ReportJob& job, pqxx::connection& conn, ReportOutput output, const QString& printer,
                QWidget* parent) {
  try {
    report::ReportData data;
    {
      // The inner block ends the read before any output starts, so no transaction stays open while
      // the report prints or is previewed; `data` is declared outside to outlive it.
      db::BoundedRead tx(conn);
      data = job.fetch(tx);
    }
    // `printer` matters in this branch alone; a preview ignores it.
    if (output == ReportOutput::Printer) report::print_report(data, printer, 1);
    else report::ReportPreview::show_report(std::move(data), 114);
    return true;
  } catch (const report::ReportError& e) {
    // A ReportError carries its own text for the user; other exceptions go to the general
    // read-failure message below.
    fail(kAppTitle, QString::fromStdString(e.what()), {}, parent);
  } catch (const std::exception& e) {
    show_read_failure(parent, kAppTitle, "THE REPORT COULD NOT BE READ.", e);
  }
  return false;
}

// The radio buttons are created on the window, but adding them to a group box's layout makes the
// box their parent. Qt keeps radio buttons exclusive among siblings, so the list and the display
// mode are chosen independently.
UtilityListsWindow::UtilityListsWindow(pqxx::connection* conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("lists");
  setWindowTitle("Utility Lists");
  auto radio = [this](const char* name, const QString& text) {
    auto* r = new QRadioButton(text, this);
    r->setObjectName(name);
    return r;
  };
  auto* reports = new QGroupBox("Select Report ( &5 )", this);
  auto* rl = new QVBoxLayout(reports);
  const char* names[] = {"Option1", "Option2", "Option3", "Option4", "Option5"};
  const char* texts[] = {"Mailing Labels", "Phone No.s / E - mail ", "Price List ( All )",
                         "Price List ( Shelf Stock )", "Scheme List"};
  // The order must match the enumerators of UtilityList, because show_report casts the index:
  // Option4 is index 3, which is PriceListShelf.
  for (int i = 0; i < 5; ++i) rl->addWidget(lists_[i] = radio(names[i], texts[i]));
  auto* mode = new QGroupBox("Display Mode ( &2 )", this);
  auto* ml = new QVBoxLayout(mode);
  ml->addWidget(screen_ = radio("Optscr", "Screen / Inkjet / Laser Print"));
  ml->addWidget(preview_ = radio("Optprv", "Print Preview"));
  ml->addWidget(printer_ = radio("Optprt", "Printer"));
  // The display mode has a preset and the list has none, so show_report must cope with no list
  // being chosen.
  screen_->setChecked(true);
  auto* show = new QPushButton("SHO&W", this);
  show->setObjectName("Command1");
  connect(show, &QPushButton::clicked, this, &UtilityListsWindow::show_report);
  auto* layout = new QVBoxLayout(this);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(reports);
  boxes->addWidget(mode);
  layout->addLayout(boxes);
  layout->addWidget(show, 0, Qt::AlignRight);
}

void UtilityListsWindow::show_report() {
  int chosen = -1;
  for (int i = 0; i < 5; ++i)
    if (lists_[i]->isChecked()) chosen = i;
  if (chosen < 0) return;  // no report selected: nothing is printed
  // Only a print needs a printer; without one the list is not printed, as
  // the message says. The preview opens on any workstation.
  QString printer;
  if (printer_->isChecked()) {
    printer = read_default_printer(this);
    if (printer.isEmpty()) return;
  }
  // Looked up at each call and not stored, so a window made without a connection uses the session
  // current at that moment. With no session either, nothing happens.
  pqxx::connection* conn = conn_ ? conn_ : session_connection();
  if (!conn) return;
  try {
    // The three display modes stand for two settings. Optscr gives the laser layout in the
    // preview, Optprv the plain layout in the preview, and Optprt the plain layout on the printer.
    const report::ReportJob job =
        utility_list_job(static_cast<UtilityList>(chosen), screen_->isChecked(), logon_state().firm_name);
    run_report(job, *conn, printer_->isChecked() ? ReportOutput::Printer : ReportOutput::Preview, printer, this);
  } catch (const report::ReportError& e) {
    // Catches errors from building the job, such as a layout that does not load; those raised
    // inside run_report were already shown there.
    fail(kAppTitle, QString::fromStdString(e.what()), {}, this);
  }
}

void UtilityListsWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter presses the button that has the focus; on a radio button it moves the focus on,
    // leaving the choice as it is.
    if (auto* b = qobject_cast<QPushButton*>(focusWidget())) b->click();
    else focusNextChild();
  } else {
    QWidget::keyPressEvent(event);
  }
}

// The window is information only: its four buttons are disabled and connected to nothing.
PrinterUtilitiesWindow::PrinterUtilitiesWindow(QWidget* parent) : QWidget(parent) {
  setObjectName("Form1");
  setWindowTitle("ADD PRINTER DRIVER FOR TVSE 9 PIN PRINTERS");
  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
  };
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label("lbl_note",
                          "THIS UTILITY IS FOR 9 PIN TVSE PRINTERS ONLY. INCASE CASE OF NETWORK PRINTERS CONSULT 'BRASK'"));
  layout->addWidget(label("lbl_advise", "USE THIS UTILITY AGAINST ADVISE"));
  layout->addWidget(label("lbl_system",
                          "On this computer printer queues such as BILLING and DC are added and removed in the "
                          "system's printer settings (CUPS), after which they can be chosen in Print / Display "
                          "Options."));
  layout->addWidget(label("Label1", ""));
  // Command4 stands before Command3 so that each "add" is followed by its own "delete".
  const std::pair<const char*, const char*> buttons[] = {{"Command1", "ADD AS 'BILLING' PRINTER"},
                                                         {"Command2", "DELETE 'BILLING' PTINTER"},
                                                         {"Command4", "ADD AS 'DC' PRINTER"},
                                                         {"Command3", "DELETE 'DC' PTINTER"}};
  for (const auto& [name, text] : buttons) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setEnabled(false);
    layout->addWidget(b);
  }
}

void PrinterUtilitiesWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) close();
  else QWidget::keyPressEvent(event);
}

// The factories give their widgets no parent; the registry places them when they are opened.
// `lists` is made without a connection and so uses the session's. Of the three, `pelm` alone is a
// QDialog, so it alone can run modal through WindowRegistry::open.
void register_print_windows() {
  WindowRegistry::register_window("lists", [] { return new UtilityListsWindow; });
  WindowRegistry::register_window("Form1", [] { return new PrinterUtilitiesWindow; });
  WindowRegistry::register_window("pelm", [] { return new AboutWindow; });
}

}  // namespace pelm::core
