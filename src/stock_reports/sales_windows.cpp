// The sales report windows (batch-wise and day sales, products sold); see
// sales_windows.h. The area-wise, salesman and profit windows are in
// sales_analysis_windows.cpp.
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/mainwindow/window_registry.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "stock_reports/sales_window_kit.h"
#include "stock_reports/sales_windows.h"

namespace pelm::stock_reports {

using namespace sales_kit;

// ---------------------------------------------------------------------------
// The shared frame

QSize SalesReportWindow::sizeHint() const {
  // The title bar holds the caption, in bold, between the frame's icon and
  // its three buttons (about 7 lines' height of room in all).
  QFont bold = font();
  // Only a copy of the window's font is made bold, so the text in the window keeps its own weight.
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  // With a bold line height of 16 pixels the room added to the caption is 7 * 16 + 24 = 136
  // pixels.
  const int caption = metrics.horizontalAdvance(windowTitle()) + 7 * metrics.height() + 24;
  // expandedTo takes the larger value of each dimension: the caption can widen the hint but not
  // narrow it, and the 0 leaves the height to the base window.
  return ReportWindow::sizeHint().expandedTo(QSize(caption, 0));
}

// The ids follow the order of `choices`, and the show_report methods read them back: id 1 is the
// day sales summary, and the products sold window casts ids straight to SoldKind and SoldFormat.
// Reordering a list of choices therefore changes what the report gets. `checked` must be an index
// into `choices`, because button() returns null for an unknown id and the result is used at once.
QButtonGroup* SalesReportWindow::add_options(QBoxLayout* layout, const QString& title,
                                             const std::vector<Choice>& choices, int checked,
                                             Qt::Orientation orientation) {
  auto* frame = new QGroupBox(title, this);
  // The cast gives both branches of the conditional one type, QBoxLayout*. Passing `frame` to the
  // constructor installs the layout on the group box.
  auto* rows = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(frame)) : new QVBoxLayout(frame);
  auto* group = new QButtonGroup(this);
  int id = 0;
  // option() puts each button into the group under its id. The group is exclusive by default, so
  // choosing one button releases the others.
  for (const Choice& c : choices) rows->addWidget(option(c.name, c.caption, frame, group, id++));
  group->button(checked)->setChecked(true);
  layout->addWidget(frame);
  return group;
}

void SalesReportWindow::add_output(QBoxLayout* layout, const QStringList& captions) {
  layout->addWidget(add_output_choice(captions));
  set_output(report_window::Output::Preview);
}

void SalesReportWindow::add_show(QBoxLayout* layout, const QString& name) {
  auto* show = button(name, "&SHOW", this);
  // The call is virtual, so the click reaches the show_report of the concrete window; its bool
  // result is dropped here. With `this` as context the connection ends with the window.
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  layout->addWidget(show);
}

void SalesReportWindow::add_foot(QBoxLayout* layout, bool with_error, bool with_progress) {
  if (with_error) layout->addWidget(error_label());
  if (with_progress) layout->addWidget(progress_bar());
  // The stretch goes in last and takes the spare height, which keeps the fields together at the
  // top when the window grows.
  layout->addStretch(1);
}

// ---------------------------------------------------------------------------
// Batch-wise sales

BatchSalesWindow::BatchSalesWindow(pqxx::connection& conn, Trade trade, QWidget* parent)
    : SalesReportWindow(conn, trade == Trade::Agent ? "sales_batch_CA" : "sales_batch", "Stock Out - Batchwise", parent),
      trade_(trade) {
  auto* layout = new QVBoxLayout(this);
  product_ = new QComboBox(this);
  product_->setObjectName("Combo1");
  product_->setMinimumWidth(420);
  // The filter lets eventFilter see the focus leave the list, which the agent window answers with
  // a check.
  product_->installEventFilter(this);
  layout->addLayout(labelled("Product", product_, this));
  const bool agent = trade_ == Trade::Agent;
  // The own window tells a wrong date in a message box when SHOW is
  // pressed; the agent window in err_msg as the box is left.
  from_ = add_date_box("tex1", {}, agent ? report_window::DateErrors::InLabel : report_window::DateErrors::MessageBox);
  to_ = add_date_box("tex2", {}, agent ? report_window::DateErrors::InLabel : report_window::DateErrors::MessageBox);
  // Only the agent boxes get this rule, so their refusal of a text that is no date reads "INVALID
  // DATE."; the own window keeps the default rule.
  if (agent) {
    report_window::DateRule rule;
    rule.not_a_date = "INVALID DATE.";
    set_date_rule(from_, rule);
    set_date_rule(to_, rule);
  }
  layout->addLayout(period_row(from_, to_, this));
  add_show(layout, "Command1");
  add_foot(layout, agent);

  const auto list = core::read(this, conn, "THE PRODUCTS", [&](auto& tx) { return batch_product_list(tx, trade_); });
  // After a failed read the window still opens, with an empty list and empty dates. SHOW then
  // stops at its first test, since the list has no current row.
  if (!list) return;
  if (list->empty()) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "NO PRODUCT FOUND. UNABLE TO INITIALISE PRODUCT LIST.",
                        core::Icon::Critical},
                       this);
    return;  // the dates stay empty
  }
  // fill leaves the index at -1, so a product has to be chosen before SHOW goes on.
  fill(product_, *list);
  set_box_date(from_, year().start);
  set_box_date(to_, QDate::currentDate());
}

// Only the agent window checks the product as the list is left; the own window waits for SHOW. The
// event goes on to the base filter in either case, so the check adds to the normal handling and
// does not replace it.
bool BatchSalesWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == product_ && trade_ == Trade::Agent && left_by_user(event) && product_->currentIndex() < 0) {
    error_label()->setText("INVALID SELECTION OF PRODUCT");
    core::return_focus(product_, true);
  }
  return ReportWindow::eventFilter(watched, event);
}

bool BatchSalesWindow::show_report() {
  // An index of -1 means no product is chosen, either because the user has not picked one or
  // because the list was never filled.
  if (product_->currentIndex() < 0) {
    if (trade_ == Trade::Agent) {
      error_label()->setText("INVALID SELECTION OF PRODUCT");
    } else {
      core::show_message({report_window::kInvalidDataTitle, "INVALID SELECTION", core::Icon::Information}, this);
    }
    product_->setFocus();
    return false;
  }
  std::optional<report_window::Period> period;
  if (trade_ == Trade::Agent) {
    // The boxes were tested as they were left; SHOW only wants two dates.
    for (QLineEdit* box : {from_, to_}) {
      if (!report_window::read_box_date(box->text(), year().start).isValid()) {
        box->setFocus();
        return false;
      }
    }
    // The loop above has returned unless both texts read as dates, so this second reading yields
    // two valid dates.
    period = report_window::Period{report_window::read_box_date(from_->text(), year().start),
                                   report_window::read_box_date(to_->text(), year().start)};
  } else {
    period = checked_period(from_, to_);
    // An empty result means the boxes were refused; it must be tested before *period is read
    // below.
    if (!period) return false;
  }
  BatchSalesChoice c;
  c.trade = trade_;
  // The item data is the product code stored by fill, and the item text is its name.
  c.mcode = product_->currentData().toInt();
  c.product = product_->currentText();
  c.period = *period;
  return run_report(batch_sales_request(c));
}

// ---------------------------------------------------------------------------
// Day sales

DaySalesWindow::DaySalesWindow(pqxx::connection& conn, QWidget* parent)
    : SalesReportWindow(conn, "day_sales", "Manufacturerwise Sales", parent) {
  auto* layout = new QVBoxLayout(this);
  maker_ = new QComboBox(this);
  maker_->setObjectName("Combo1");
  maker_->setMinimumWidth(300);
  maker_->installEventFilter(this);
  layout->addLayout(labelled("Manufacturer", maker_, this));
  const QDate today = QDate::currentDate();
  // The period starts as the current month so far: opened on 17 March it runs from 1 to 17 March,
  // and opened on the 1st both boxes show the same day.
  from_ = add_date_box("tex1", QDate(today.year(), today.month(), 1));
  to_ = add_date_box("tex2", today);
  layout->addLayout(period_row(from_, to_, this));
  format_ = add_options(layout, "Report &Format", {{"optPPB", "Detail"}, {"optMAN", "Summary"}}, 0);
  add_output(layout);
  add_show(layout, "Command1");
  add_foot(layout);

  const auto makers = core::read(this, conn, "THE MANUFACTURERS", [](auto& tx) { return core::maker_list(tx); });
  // "ALL" is added only after both early returns, so a failed read or an empty result leaves the
  // list without a row and SHOW refuses it. The dates are already filled in by then.
  if (!makers) return;
  if (makers->empty()) {
    core::show_message({"Pelm : DATA NOT FOUND", "NO MANUFACTURERS CREATED.", core::Icon::Information}, this);
    return;
  }
  // "ALL" must stay in row 0: show_report takes any later row as a single manufacturer.
  maker_->addItem("ALL", 0);
  for (const auto& m : *makers) maker_->addItem(m.name, m.code);
  maker_->setCurrentIndex(0);
}

bool DaySalesWindow::eventFilter(QObject* watched, QEvent* event) {
  // Once the list is filled a row is always current, so this refusal appears when no manufacturers
  // were loaded.
  if (watched == maker_ && left_by_user(event) && maker_->currentIndex() < 0) {
    error_label()->setText("INVALID SELECTION");
    core::return_focus(maker_, true);
  }
  return ReportWindow::eventFilter(watched, event);
}

bool DaySalesWindow::show_report() {
  if (maker_->currentIndex() < 0) {
    error_label()->setText("INVALID SELECTION");
    maker_->setFocus();
    return false;
  }
  // Both boxes must hold dates before either is tested against the year.
  for (QLineEdit* box : {from_, to_}) {
    if (!report_window::read_box_date(box->text(), year().start).isValid()) {
      error_label()->setText(report_window::kInvalidDate);
      box->setFocus();
      return false;
    }
  }
  // Runs after the loop, so the label above has already told of a box without a date.
  const auto period = checked_period(from_, to_);
  if (!period) return false;
  DaySalesChoice c;
  // For row 0, "ALL", c.maker is left as DaySalesChoice sets it; from row 1 on it gets the code of
  // the chosen manufacturer.
  if (maker_->currentIndex() > 0) c.maker = maker_->currentData().toInt();
  c.period = *period;
  // The texts go along as they stand in the boxes, beside the dates read from them.
  c.from_text = from_->text();
  c.to_text = to_->text();
  c.summary = format_->checkedId() == 1;
  c.laser = laser();
  return run_report(day_sales_request(c));
}

// ---------------------------------------------------------------------------
// Products sold

ProductsSoldWindow::ProductsSoldWindow(pqxx::connection& conn, bool by_delivery_boy, QWidget* parent)
    : SalesReportWindow(conn, by_delivery_boy ? "ItemList_del_boy" : "ItemList",
                   by_delivery_boy ? "List Of Sold Products - Grouped By Delivery Boy" : "List Of Products Sold",
                   parent),
      by_boy_(by_delivery_boy) {
  auto* layout = new QVBoxLayout(this);
  kind_ = add_options(layout, "Document", {{"Opt1", "Cash Bill"}, {"Opt2", "Delivery Note"}, {"Opt3", "Credit Bill"}},
                      by_boy_ ? 1 : 0);

  // These boxes hold document numbers, not dates, so they are plain line edits and this class does
  // their focus painting, hints and checks itself.
  from_ = new QLineEdit(this);
  from_->setObjectName("Text1");
  to_ = new QLineEdit(this);
  to_->setObjectName("Text2");
  for (QLineEdit* box : {from_, to_}) {
    box->setMaximumWidth(110);
    box->installEventFilter(this);
  }
  layout->addLayout(period_row(from_, to_, this));

  // boy_ stays null in the ungrouped window, so each use of it has to test by_boy_ first.
  if (by_boy_) {
    boy_ = new QComboBox(this);
    boy_->setObjectName("Combo1");
    boy_->setMinimumWidth(260);
    layout->addLayout(labelled("Delivery Boy", boy_, this));
  }

  format_ = add_options(layout, "Report &Format",
                        {{"Opt4", "Alphabetical"}, {"Opt5", "Manufacturer"}, {"Opt6", "Rack ID "}}, by_boy_ ? 1 : 2);
  add_output(layout, {by_boy_ ? "Screen / Inkjet / Laser" : "Screen / Inkjet / Laser Print", "Draft Print Preview",
                      "Draft Print"});
  add_show(layout, "Command1");
  add_foot(layout);

  if (by_boy_) {
    // "ALL" goes in before the read, so it remains usable when the read fails. When the read
    // succeeds but finds nobody, the list is cleared, the index falls to -1 and SHOW refuses.
    boy_->addItem("ALL", 0);
    boy_->setCurrentIndex(0);
    const auto boys = core::read(this, conn, "THE DELIVERY BOYS", [](auto& tx) { return delivery_boy_list(tx); });
    if (!boys) return;
    if (boys->empty()) {
      boy_->clear();
      core::show_message({"Pelm : DATA NOT TRACED", "NOTHING TO MODIFY.", core::Icon::Information}, this);
      return;
    }
    for (const auto& b : *boys) boy_->addItem(b.name, b.code);
  }
}

QString ProductsSoldWindow::hint(QLineEdit* box) const {
  if (by_boy_ || box == to_) return "Enter Delivery Note No.s 'From', 'To'";
  // The kind is looked up at each call, so a changed document option shows in the hint the next
  // time the first box is entered.
  switch (kind_->checkedId()) {
    case 0: return "Enter Cash Bill No.s 'From', 'To'";
    case 1: return "Enter Delivery Note No.s 'From', 'To'";
    default: return "Enter Credit Bill No.s 'From', 'To'";
  }
}

bool ProductsSoldWindow::eventFilter(QObject* watched, QEvent* event) {
  // The cast gives null for a watched object that is no line edit, and the next test lets only the
  // two number boxes through.
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box && (box == from_ || box == to_)) {
    if (event->type() == QEvent::FocusIn) {
      core::paint_focus(box, true);
      // The selection waits for the event loop: a click that brings the focus would otherwise
      // place the cursor afterwards and undo it. With `box` as context the call is dropped if the
      // box is gone.
      QTimer::singleShot(0, box, &QLineEdit::selectAll);
      // The focus sent back to a refused box keeps the refusal in view.
      if (static_cast<QFocusEvent*>(event)->reason() != Qt::OtherFocusReason) error_label()->setText(hint(box));
    } else if (event->type() == QEvent::FocusOut) {
      core::paint_focus(box, false);
      // The painting ends on every loss of focus, but the number is checked only when the user
      // moves on by Tab, Backtab or mouse. Opening a menu or switching windows raises no refusal.
      if (left_by_user(event)) number_left(box);
    }
  }
  return ReportWindow::eventFilter(watched, event);
}

void ProductsSoldWindow::number_left(QLineEdit* box) {
  // Cleared first because holds_number writes only on refusal; a good number thus removes the hint
  // or an earlier refusal.
  error_label()->clear();
  holds_number(box);
}

// Shared by leaving a box and by SHOW. The number must be above zero, so 0 is refused and 1
// passes. SHOW asks for the first box before the second and stops at the first refusal, so the
// label and the focus concern the same box.
bool ProductsSoldWindow::holds_number(QLineEdit* box) {
  if (box_number(box->text()) > 0) return true;
  error_label()->setText(box == from_ ? "INVALID 'From' No." : "INVALID 'To' value. ");
  core::return_focus(box, true);
  return false;
}

bool ProductsSoldWindow::show_report() {
  // No row is current only after the list was cleared for want of delivery boys; otherwise "ALL"
  // or a name is chosen.
  if (by_boy_ && boy_->currentIndex() < 0) {
    core::show_message({report_window::kInvalidDataTitle, "INVALID SELECTION", core::Icon::Information}, this);
    boy_->setFocus();
    return false;
  }
  // The boxes as leaving them checks them: a box never entered, or left by
  // a click elsewhere, holds no number and makes no report.
  if (!holds_number(from_) || !holds_number(to_)) return false;
  SoldChoice c;
  // The button ids 0 to 2 become enum values directly, so the order of the captions in the
  // constructor and the order of SoldKind must agree. The same holds for SoldFormat below.
  c.kind = static_cast<SoldKind>(kind_->checkedId());
  c.from = box_number(from_->text());
  c.to = box_number(to_->text());
  c.from_text = from_->text();
  c.to_text = to_->text();
  c.format = static_cast<SoldFormat>(format_->checkedId());
  c.by_delivery_boy = by_boy_;
  // Row 0 is "ALL" and leaves c.boy unset; row 1 is the first delivery boy and passes both code
  // and name.
  if (by_boy_ && boy_->currentIndex() > 0) c.boy = core::PickEntry{boy_->currentData().toInt(), boy_->currentText()};
  c.laser = laser();
  return run_report(products_sold_request(c));
}

// ---------------------------------------------------------------------------

void register_sales_windows() {
  using core::WindowRegistry;
  using report_window::on_session;
  // The trade is captured by value, so each stored function keeps its own after the loop variable
  // is gone. The names are spelled again in the window's constructor, and the two places have to
  // be changed together.
  for (Trade t : {Trade::Own, Trade::Agent})
    WindowRegistry::register_window(t == Trade::Agent ? "sales_batch_CA" : "sales_batch",
                                    on_session([t](pqxx::connection& c) { return new BatchSalesWindow(c, t); }));
  WindowRegistry::register_window("day_sales", on_session([](pqxx::connection& c) { return new DaySalesWindow(c); }));
  // One class serves both names; the flag picks the name here and the caption, defaults and
  // delivery boy list in the constructor.
  for (bool boy : {false, true})
    WindowRegistry::register_window(boy ? "ItemList_del_boy" : "ItemList", on_session([boy](pqxx::connection& c) {
                                      return new ProductsSoldWindow(c, boy);
                                    }));
  const struct {
    const char* name;
    AreaSource source;
  } areas[] = {{"sal_areawise", AreaSource::OwnSales},
               {"sal_areawise_ca", AreaSource::AgentSales},
               {"sal_rtn_areawise", AreaSource::Returns}};
  for (const auto& a : areas) {
    // Copied into a local so that the lambda holds the value itself and does not refer to the
    // array, which ends with this function.
    const AreaSource s = a.source;
    WindowRegistry::register_window(a.name,
                                    on_session([s](pqxx::connection& c) { return new AreaSalesWindow(c, s); }));
  }
  WindowRegistry::register_window("sal_man_per", on_session([](pqxx::connection& c) { return new SalesmanWindow(c); }));
  // Two names open the same chooser class, told apart by the `Of` value alone.
  WindowRegistry::register_window("Sal_man_sales", on_session([](pqxx::connection& c) {
                                    return new SalesChooserWindow(c, SalesChooserWindow::Of::Salesman);
                                  }));
  WindowRegistry::register_window("mr_sale", on_session([](pqxx::connection& c) {
                                    return new SalesChooserWindow(c, SalesChooserWindow::Of::Representative);
                                  }));
  // The false pass registers the billwise window and the true pass the productwise one, with the
  // same flag handed to the constructor.
  for (bool prod : {false, true})
    WindowRegistry::register_window(prod ? "profits_prodwise" : "profits_billwise",
                                    on_session([prod](pqxx::connection& c) { return new ProfitWindow(c, prod); }));
  // The name is a lookup key, so its spelling must match wherever the window is asked for.
  WindowRegistry::register_window("prof_negetive",
                                  on_session([](pqxx::connection& c) { return new NegativeProfitWindow(c); }));
}

}  // namespace pelm::stock_reports
