// The rate and tax change window (rate_change). See product_windows.h.
#include "masters/products/product_windows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QHeaderView>
#include <QScreen>
#include <cmath>

#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/pick_lists.h"
#include "core/startup/logon.h"

#include "core/startup/logon_state.h"
#include "masters/products/rate_change.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "platform/report/report_job.h"
#include "masters/products/product_window_parts.h"
#include "platform/db/retry.h"

namespace pelm::masters {
using namespace product_ui;

// ---------------------------------------------------------------- rate_change

RateChangeWindow::RateChangeWindow(pqxx::connection& conn, QWidget* parent)
    : MasterWindow(conn, "rate_change", "Change Rates and Tax", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* rates = new QGroupBox("Rate Changes", this);
  auto* rl = new QGridLayout(rates);
  maker_ = named<QComboBox>(rates, "Combo2");
  percent_ = box(rates, "Text1");
  // The percentage is taken out of the rate by division, not subtracted: with .968 a sale rate of
  // 100 becomes 100 / 1.00968 = 99.0413. A positive figure therefore lowers the rates.
  percent_->setText(".968");
  vat_class_ = named<QComboBox>(rates, "Combo1");
  // The class selects lots whose tax_rate equals it exactly; it isn't written to them. After a tax
  // change from 4 to 5 those lots no longer match 4.00, which is why rates have to be changed
  // first.
  vat_class_->addItem("4.00");
  auto* select = new QLabel("Select ( &5 )", rates);
  select->setBuddy(maker_);  // Alt+5, the 5 underlined
  rl->addWidget(select, 0, 0);
  rl->addWidget(maker_, 0, 1);
  rl->addWidget(new QLabel("Change in %", rates), 1, 0);
  rl->addWidget(percent_, 1, 1);
  rl->addWidget(new QLabel("VAT Class", rates), 2, 0);
  rl->addWidget(vat_class_, 2, 1);
  // Takes only member functions without arguments. The two regime buttons below need a number
  // passed along, so they are connected through lambdas instead.
  auto button = [this](QWidget* p, const char* name, const QString& text, void (RateChangeWindow::*slot)()) {
    auto* b = new QPushButton(text, p);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  rl->addWidget(button(rates, "Command1", "Do changes", &RateChangeWindow::change_rates), 3, 0);
  rl->addWidget(button(rates, "Command2", "Restore Original Values", &RateChangeWindow::restore_rates), 3, 1);
  layout->addWidget(rates);
  auto* tax = new QGroupBox("Tax Changes All Products", this);
  auto* tl = new QGridLayout(tax);
  old_tax_ = named<QComboBox>(tax, "Combo3");
  old_tax_->addItem("4.00");
  new_tax_ = named<QComboBox>(tax, "Combo4");
  new_tax_->addItem("5.00");
  tl->addWidget(new QLabel("Old Tax Rate", tax), 0, 0);
  tl->addWidget(old_tax_, 0, 1);
  tl->addWidget(new QLabel("New Tax Rate", tax), 1, 0);
  tl->addWidget(new_tax_, 1, 1);
  tl->addWidget(button(tax, "Command3", "Do changes", &RateChangeWindow::change_tax), 2, 0);
  tl->addWidget(new QLabel("This will change MRP for Tax", tax), 2, 1);
  tl->addWidget(button(tax, "Command4", "Restore Original Values", &RateChangeWindow::restore_tax), 3, 0);
  layout->addWidget(tax);
  auto* k = new QPushButton("Set software to new Karantaka Rules", this);
  k->setObjectName("Command5");
  // The number is both the value stored in super and the choice of TIN check: 11 is refused unless
  // the TIN starts with 29, and 111 is refused if it does.
  connect(k, &QPushButton::clicked, this, [this] { switch_regime(11); });
  auto* m = new QPushButton("Set software to new Maharashtra Rules", this);
  m->setObjectName("Command6");
  connect(m, &QPushButton::clicked, this, [this] { switch_regime(111); });
  layout->addWidget(k);
  layout->addWidget(m);
  warning_ = new QLabel("Change rates before changing tax rates. Wrong operation your risk", this);
  warning_->setObjectName("Label6");
  warning_->setAutoFillBackground(true);
  layout->addWidget(warning_);
  auto* timer = new QTimer(this);
  timer->setObjectName("Timer1");
  timer->setInterval(1000);
  // Makes the warning blink by swapping its colours at each tick. Both choices test the background
  // as it was before the tick: from black it turns to the highlighted text colour with black text,
  // and from any other colour to black with white text.
  connect(timer, &QTimer::timeout, this, [this] {
    QPalette p = warning_->palette();
    const QColor now = p.color(QPalette::Window);
    p.setColor(QPalette::Window, now == Qt::black ? QApplication::palette().color(QPalette::HighlightedText) : QColor(Qt::black));
    p.setColor(QPalette::WindowText, now == Qt::black ? QColor(Qt::black) : QColor(Qt::white));
    warning_->setPalette(p);
  });
  timer->start();

  std::vector<Entry> makers;
  // If this read fails or finds no manufacturer, the list stays empty. chosen_maker then reports
  // no choice, and changing rates, restoring rates and changing tax return without doing anything.
  if (!guarded([&] {
        db::BoundedRead tx(conn);
        for (const auto& m : core::maker_list(tx)) makers.push_back({m.name, m.code});
      }))
    return;
  if (makers.empty()) {
    QTimer::singleShot(0, this, [this] { inform_box("Pelm : DATA NOT FOUND", "NO MANUFACTURERS CREATED.", Severity::Information); });
    return;
  }
  // ALL has to be the first item, because chosen_maker recognises it by index 0 and not by the -1
  // stored with it.
  maker_->addItem("ALL", -1);
  for (const auto& e : makers) maker_->addItem(e.name, e.code);
  // Runs before the user can press a button here, so the first values taken are those from before
  // any change made in this window. On later openings the saved values are found and kept.
  guarded([&] { save_original_values(conn); });
  maker_->setCurrentIndex(0);
}

// The outer optional tells whether anything is chosen, the inner one whether the change is limited
// to one manufacturer. An empty inner value makes on_lots leave out its manufacturer condition, so
// all manufacturers are covered.
std::optional<std::optional<int>> RateChangeWindow::chosen_maker() const {
  if (maker_->currentIndex() < 0) return std::nullopt;
  // The inner type is spelled out on purpose: a plain std::nullopt would empty the outer optional
  // and mean that nothing is chosen.
  if (maker_->currentIndex() == 0) return std::optional<int>();
  return std::optional<int>(maker_->currentData().toInt());
}

namespace {
// A percentage box as exact decimal text for the server.
std::string number_text(const QString& typed) { return core::leading_percent(typed).to_string(4); }
}  // namespace

void RateChangeWindow::change_rates() {
  const auto m = chosen_maker();
  if (!m) return;
  if (guarded([&] { masters::change_rates(conn(), *m, number_text(vat_class_->currentText()), number_text(percent_->text())); }))
    core::show_message({core::kAppTitle, "Changes Done", core::Icon::None, core::Buttons::Ok, {}}, this);
}

// Sets the rate back to the saved one in a single step, however many changes came between. Lots
// with a tax rate of zero or no saved rate are left as they are.
void RateChangeWindow::restore_rates() {
  const auto m = chosen_maker();
  if (!m) return;
  if (guarded([&] { masters::restore_rates(conn(), *m); }))
    core::show_message({core::kAppTitle, "Changes Done", core::Icon::None, core::Buttons::Ok, {}}, this);
}

// The manufacturer comes from the list in the rate group, and the question names it before
// anything is written. For an inclusive lot with an MRP of 105 including tax, going from 4 to 5 %
// sets the MRP before tax to 105 / 1.05 = 100.
void RateChangeWindow::change_tax() {
  const auto m = chosen_maker();
  if (!m) return;
  if (!ask_yes_no("Pelm", "PROCEED WITH CHANGES FOR " + maker_->currentText() + " .?")) return;
  if (guarded([&] {
        masters::change_tax(conn(), *m, number_text(old_tax_->currentText()), number_text(new_tax_->currentText()));
      }))
    core::show_message({"Pelm", "CHANGES DONE", core::Icon::None, core::Buttons::Ok, {}}, this);
}

// Ignores the chosen manufacturer: all lots whose saved tax rate is non-zero and differs from the
// current one get it back, even if the change was made for a single manufacturer.
void RateChangeWindow::restore_tax() {
  if (guarded([&] { masters::restore_tax(conn()); }))
    core::show_message({core::kAppTitle, "Changes Done", core::Icon::None, core::Buttons::Ok, {}}, this);
}

// A refusal over the TIN comes back as ordinary text, just like success, so the returned message
// is shown unchanged.
void RateChangeWindow::switch_regime(int regime) {
  QString said;
  if (guarded([&] { said = switch_vat_regime(conn(), regime); }))
    core::show_message({core::kAppTitle, said, core::Icon::None, core::Buttons::Ok, {}}, this);
}

}  // namespace pelm::masters
