// `led_list` and `opbal_list`: option groups and SHOW, printed through the
// report engine (preview or printer).
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "masters/accounts/account_lists.h"
#include "masters/accounts/ledger_windows.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::masters::accounts {

// Builds a window of radio button groups and a SHOW button for one of two account listings, and
// turns the checked buttons into a report. Each button's id is its position in the option list,
// and show_list passes those ids on as plain numbers, so the order of the captions must match the
// order that the choice functions in account_lists.cpp expect. show_list makes the choice, builds
// the job from it, fetches the data in a bounded read and only then prints or previews. The event
// filter set on the radio buttons and on SHOW fills the help line and handles Escape and Enter.
AccountListWindow::AccountListWindow(pqxx::connection& conn, Kind kind, QWidget* parent)
    : QWidget(parent), conn_(conn), kind_(kind) {
  const bool ledger = kind == Kind::Ledger;
  setObjectName(ledger ? "led_list" : "opbal_list");
  setWindowTitle(ledger ? "Ledger A/c Listings" : "List Of Opening Balance");
  auto* layout = new QVBoxLayout(this);
  // The button group is taken by reference, so each call fills a member. The ledger kind makes no
  // selection group here, and show_list therefore reads selection_ only for the other kind.
  auto group = [&](const QString& title, const char* name, const QStringList& options, QButtonGroup*& buttons,
                   const QStringList& helps = {}) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(name);
    auto* v = new QVBoxLayout(box);
    buttons = new QButtonGroup(this);
    for (int i = 0; i < options.size(); ++i) {
      auto* r = new QRadioButton(options[i], box);
      r->setObjectName(QString("%1_%2").arg(name).arg(i));
      if (i < helps.size()) r->setProperty("help", helps[i]);
      r->installEventFilter(this);
      // The id is the option's index: "Discontinued A/cs." gets 4 and so picks the fifth row of
      // the ledger table.
      buttons->addButton(r, i);
      v->addWidget(r);
    }
    // With the first option checked at the start, checkedId() gives a real id even if the user
    // goes straight to SHOW.
    buttons->button(0)->setChecked(true);
    layout->addWidget(box);
  };
  if (ledger) {
    group("Report &Format", "Frame1",
          {"Alphabetical", "Areawise", "Citywise", "Groupwise", "Discontinued A/cs."}, format_,
          {"Select this option to get a list of all Ledger A/cs in Alphabetical Order",
           "Select this option to get a list of  Ledger A/cs grouped by their Area ( All / Selected ).",
           "Select this option to get a list of  Ledger A/cs grouped by their City ( All / Selected ).",
           "Select this option to get a list of  Ledger A/cs grouped by their Type ( All / Selected ).",
           "Select this option to get a list of the Discontinued Ledger A/cs."});
    // show_list casts this group's id straight to Display, so the three options must stand in the
    // order Screen, Preview, Print.
    group("Display &Mode", "Frame2", {"Screen / Inkjet Print", "Print Preview", "Print"}, display_);
  } else {
    group("Report &Format", "Frame1", {"Alphabetical", "Groupwise"}, format_);
    group("Report Sele&ction", "Frame3",
          {"All", "Credit Balance", "Debit Balance", "Balance = Zero", "Balance Not = Zero"}, selection_);
    group("Display &Mode", "Frame2", {"Screen / Inkjet / Laser Print", "Draft Print Preview", "Draft Print"}, display_);
  }
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  show->installEventFilter(this);
  connect(show, &QPushButton::clicked, this, &AccountListWindow::show_list);
  layout->addWidget(show);
  help_ = new QLabel(this);
  help_->setObjectName("Label1");
  help_->setMinimumHeight(22);
  layout->addWidget(help_);
}

bool AccountListWindow::eventFilter(QObject* o, QEvent* e) {
  // A widget without a "help" property yields an empty text, which leaves the help line blank.
  if (e->type() == QEvent::FocusIn) help_->setText(o->property("help").toString());
  else if (e->type() == QEvent::FocusOut) help_->clear();
  else if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Escape) {
      close();
      return true;
    }
    // Enter moves on from a box and presses a button, as everywhere.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && o->isWidgetType()) {
      core::enter_moves_on(static_cast<QWidget*>(o));
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void AccountListWindow::show_list() {
  const auto display = static_cast<Display>(display_->checkedId());
  const ListChoice choice = kind_ == Kind::Ledger
                                ? ledger_list_choice(format_->checkedId(), display)
                                : opbal_list_choice(format_->checkedId(), selection_->checkedId(), display);
  try {
    auto job = make_list_job(choice, core::logon_state().firm_name);
    report::ReportData data;
    {
      // The inner block ends the read before printing or the preview starts, so neither holds the
      // database transaction open.
      db::BoundedRead tx(conn_);
      data = job.fetch(tx);
    }
    if (display == Display::Print) {
      const QString printer =
          print::read_default_printer([this](const QString& text) { core::show_message({"", text, core::Icon::None}, this); });
      if (printer.isEmpty()) return;  // told: nothing to print on
      report::print_report(data, printer, 1);
    } else {
      report::ReportPreview::show_report(std::move(data), 114);
    }
  } catch (const std::exception& e) {
    // Reached when building the job, fetching, printing or previewing throws.
    core::show_read_failure(this, "Pelm : ERROR", "THE LIST COULD NOT BE SHOWN.", e);
  }
}

}  // namespace pelm::masters::accounts
