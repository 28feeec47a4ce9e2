// The stock report windows; see stock_windows.h.
#include "stock_reports/stock_windows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/mainwindow/window_registry.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "stock_reports/product_windows.h"

namespace pelm::stock_reports {
namespace {

// The object name matters beyond styling: a refused request and the notices below point at a
// control by it, so renaming a box here cuts that link. The starting state is set before a caller
// connects anything, so no handler runs for it.
QCheckBox* check_box(const QString& name, const QString& caption, QWidget* parent, bool checked = false) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(name);
  b->setChecked(checked);
  return b;
}

// With a null group the id is ignored, and Qt keeps the radio buttons of one parent exclusive by
// itself. The bank window relies on that. With a group, the id is what the group's checkedId()
// later reports.
QRadioButton* option(const QString& name, const QString& caption, QWidget* parent, QButtonGroup* group, int id) {
  auto* o = new QRadioButton(caption, parent);
  o->setObjectName(name);
  if (group) group->addButton(o, id);
  return o;
}

// A request refused before it runs: its notice, the focus to its control.
template <class Make>
std::optional<report_window::ReportRequest> ask(QWidget* window, Make make) {
  // The request is built inside this try, so make must be the call that can refuse, not a result
  // computed earlier. Exceptions other than core::Refused pass through to the caller.
  try {
    return make();
  } catch (const core::Refused& r) {
    core::show_notice(window, r.notice());
    return std::nullopt;
  }
}

// Both the constructor and register_windows() take the name from here, so a window's registered
// name and its own name cannot drift apart. Agent windows add "_CA", as in "stk_as_on_CA".
QString window_name(StockWindow::Kind kind, Trade trade) {
  const QString base = kind == StockWindow::Kind::Current ? "stk_cur" : "stk_as_on";
  return trade == Trade::Agent ? base + "_CA" : base;
}

// Current stock has one caption for both trades; the as-on caption alone marks the agent window.
QString window_caption(StockWindow::Kind kind, Trade trade) {
  if (kind == StockWindow::Kind::Current) return "Current Shelf Stock";
  return trade == Trade::Agent ? "Shelf Stock As On Given Data CA" : "Shelf Stock As On Given Data";
}

}  // namespace

// ---------------------------------------------------------------------------
// Current stock and stock as on a day

StockWindow::StockWindow(pqxx::connection& conn, Kind kind, Trade trade, QWidget* parent)
    : ReportWindow(conn, window_name(kind, trade), window_caption(kind, trade), parent), kind_(kind), trade_(trade) {
  // One constructor builds four variants. Controls that a variant lacks keep their null pointers
  // from the header, so later code must test the kind, the trade or the pointer before using them.
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  outer->addLayout(left);

  // The name "tex1" is also given to the first period box of the current stock window. The two
  // cannot meet, because one window has a single kind.
  if (kind_ == Kind::AsOn) {
    as_on_ = add_date_box("tex1", QDate::currentDate());
    report_window::DateRule rule;
    // Own stock replaces the texts for both kinds of bad date and sends the second to a message
    // box. Agent stock replaces just the first and keeps the rule's defaults for the rest.
    if (trade_ == Trade::Own) {
      rule.not_a_date = report_window::kOutsideYear;
      rule.outside_year = report_window::kInvalidDate;
      rule.outside_year_in_message_box = true;
    } else {
      rule.not_a_date = report_window::kOutsideYear;
    }
    set_date_rule(as_on_, rule);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Closing Stock As On", this));
    row->addWidget(as_on_);
    row->addStretch(1);
    left->addLayout(row);
  }

  auto* format = new QGroupBox("Report &Format", this);
  format->setObjectName("Frame1");
  auto* fv = new QVBoxLayout(format);
  format_ = new QButtonGroup(this);
  const char* names[] = {"opt1", "opt2", "opt3", "Opt4", "Opt5"};
  const char* captions[] = {"Alphabetical", "Supplierwise", "Manufacturerwise", "Categorywise", "Rack ID"};
  // The loop index becomes the button id, and choice() casts that id straight to Format. Captions
  // and enumerators must therefore stay in the same order: "Categorywise" is id 3, which is
  // Format::Category.
  for (int i = 0; i < 5; ++i) fv->addWidget(option(names[i], captions[i], format, format_, i));
  // An exclusive group with one button checked cannot be clicked empty, so checkedId() does not
  // return -1 and the cast in choice() gets a real format.
  format_->button(0)->setChecked(true);
  if (kind_ == Kind::AsOn) {
    // idClicked comes from the user's clicks and not from setChecked(), so the default format
    // chosen above puts no text in the label.
    connect(format_, &QButtonGroup::idClicked, this, [this](int id) {
      if (id == 0) error_label()->clear();
      if (id == 1)
        error_label()->setText("This report lists the products with qty in stock             only. Products with No "
                               "Stock now are not listed. Products are arranged Supplierwise.");
      if (id == 2)
        error_label()->setText("This report lists the products with              only. Products with No Stock now "
                               "are not listed. Products are arranged Manufacturerwise.");
    });
  }
  left->addWidget(format);

  auto* level = new QGroupBox("Grouping", this);
  auto* lv = new QVBoxLayout(level);
  auto* levels = new QButtonGroup(this);
  by_pack_ = option("optPP", "Product, Packing", level, levels, 0);
  // A local is enough here: the two options exclude each other, so choice() reads an unchecked
  // by_pack_ as grouping by batch.
  auto* by_batch = option("optPPB", "Product, Packing, Batch", level, levels, 1);
  by_batch->setChecked(true);
  lv->addWidget(by_pack_);
  lv->addWidget(by_batch);
  left->addWidget(level);

  auto* output = add_output_choice({"Screen / Inkjet / Laser Print", "Print Preview", "Print"});
  left->addWidget(output);
  // Current stock starts on the preview, stock as on a day on the screen output.
  set_output(kind_ == Kind::Current ? report_window::Output::Preview : report_window::Output::Screen);

  // These boxes exist for current stock alone. In the as-on window all_stock_ stays null, which
  // choice() treats as unticked.
  if (kind_ == Kind::Current) {
    tree_ = check_box("chk_tree", "Show Tree", this, true);
    all_stock_ = check_box("all_stock", "Include Non Salable Stock", this);
    left->addWidget(tree_);
    left->addWidget(all_stock_);
  }
  auto* buttons = new QHBoxLayout;
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  advanced_ = new QPushButton("&Advanced", this);
  advanced_->setObjectName("Command2");
  // The right is read once, when the window is built, to grey the button. show_advanced() asks
  // again at the moment of use.
  advanced_->setEnabled(may_see_stock_values());
  connect(advanced_, &QPushButton::clicked, this, [this] { show_advanced(); });
  buttons->addWidget(show);
  buttons->addWidget(advanced_);
  left->addLayout(buttons);
  left->addWidget(error_label());
  if (kind_ == Kind::Current) {
    auto* note = new QLabel(
        "This report lists the products with Qty>0 only. Products which are not in stock now will not be listed.",
        this);
    note->setWordWrap(true);
    left->addWidget(note);
  }
  left->addWidget(progress_bar());
  left->addStretch(1);

  // The right half: valuation, MRP and criteria, behind "&Advanced".
  right_ = new QWidget(this);
  right_->setObjectName("right_half");
  auto* rv = new QVBoxLayout(right_);
  rv->setContentsMargins(0, 0, 0, 0);
  auto* value = new QGroupBox(trade_ == Trade::Agent || kind_ == Kind::AsOn ? "With Stock &Value"
                                                                           : "With Stock &Value ( Landed Cost )",
                              right_);
  value->setObjectName("Frame_value");
  auto* vv = new QVBoxLayout(value);
  ex_free_ = check_box("Ex_Fre", "Valuate Excluding Free Qty", value);
  in_free_ = check_box("In_Fre", "Valuate Including Free Qty", value);
  in_tax_ = check_box("In_tax", "Valuate Including Tax", value);
  vv->addWidget(ex_free_);
  vv->addWidget(in_free_);
  vv->addWidget(in_tax_);
  rv->addWidget(value);
  // These use clicked, which setChecked() does not emit, so a handler can clear the other boxes
  // without setting off their handlers. The enabling of ex_free_ below uses toggled instead, so it
  // also follows changes made by code.
  connect(ex_free_, &QCheckBox::clicked, this, [this] { free_box_changed(ex_free_); });
  connect(in_free_, &QCheckBox::clicked, this, [this] { free_box_changed(in_free_); });
  // As on a date, valuing with the free quantity leaves no choice of valuing without it.
  if (kind_ == Kind::AsOn) connect(in_free_, &QCheckBox::toggled, ex_free_, [this](bool on) { ex_free_->setEnabled(!on); });
  // Tax qualifies a landed cost valuation and has no meaning alone. A tick made while both
  // free-quantity boxes are off is taken back at once.
  connect(in_tax_, &QCheckBox::clicked, this, [this] {
    if (!ex_free_->isChecked() && !in_free_->isChecked()) in_tax_->setChecked(false);
  });
  // Valuing at MRP is offered for own current stock only. In the other three variants both
  // pointers stay null, and the code that reads or clears them tests for that.
  if (kind_ == Kind::Current && trade_ == Trade::Own) {
    auto* mrp = new QGroupBox("On MRP", right_);
    mrp->setObjectName("Frame_mrp");
    auto* mv = new QVBoxLayout(mrp);
    mrp_without_ = check_box("Check1", "Without Free", mrp);
    mrp_with_ = check_box("Check2", "With Free", mrp);
    mv->addWidget(mrp_without_);
    mv->addWidget(mrp_with_);
    rv->addWidget(mrp);
    connect(mrp_without_, &QCheckBox::clicked, this, [this] { mrp_box_changed(mrp_without_); });
    connect(mrp_with_, &QCheckBox::clicked, this, [this] { mrp_box_changed(mrp_with_); });
  }
  auto* selected = new QGroupBox("Sele&cted Stock", right_);
  selected->setObjectName("Frame_criteria");
  auto* sg = new QGridLayout(selected);
  criteria_ = check_box("stk_cri", "Criteria", selected);
  auto* kinds = new QButtonGroup(this);
  by_qty_ = option("Optqty", "Quantity", selected, kinds, 0);
  by_value_ = option("Optval", "Value", selected, kinds, 1);
  by_qty_->setChecked(true);
  sign_ = new QComboBox(selected);
  sign_->setObjectName("List1");
  // choice() turns the chosen text into a Sign through sign_named(), so these entries must be
  // texts it knows. The first is also the one show_advanced() resets to.
  sign_->addItems({">", "<", "="});
  amount_ = new QLineEdit("0", selected);
  amount_->setObjectName("Text1");
  sg->addWidget(criteria_, 0, 0);
  sg->addWidget(by_qty_, 0, 1);
  sg->addWidget(by_value_, 0, 2);
  sg->addWidget(sign_, 1, 1);
  sg->addWidget(amount_, 1, 2);
  // Criteria by value need something to value by, so choosing Value with no landed cost box ticked
  // turns on the valuation without free quantity. Going back to Quantity leaves that tick in
  // place.
  connect(by_value_, &QRadioButton::clicked, this, [this] {
    if (!ex_free_->isChecked() && !in_free_->isChecked()) ex_free_->setChecked(true);
  });
  // The kind in force is shown bold only while the criteria are ticked. The lambda captures just
  // this, so the copies held by the connections stay usable after the constructor returns.
  auto bold_kind = [this] {
    for (QRadioButton* o : {by_qty_, by_value_}) {
      QFont f = o->font();
      f.setBold(criteria_->isChecked() && o->isChecked());
      o->setFont(f);
    }
  };
  connect(criteria_, &QCheckBox::toggled, this, bold_kind);
  // Switching the kind toggles two buttons and so runs this twice. Both fonts are worked out
  // afresh each time, so the last run leaves the right one bold.
  connect(kinds, &QButtonGroup::idToggled, this, bold_kind);
  if (kind_ == Kind::Current) {
    input_ = check_box("In_pur", "Material Input Date Between", selected);
    from_ = add_date_box("tex1", year().start);
    to_ = add_date_box("tex2", year().end);
    // Own stock switches the year test off for both boxes, while agent stock keeps the default
    // rule. show_report() also treats the trades differently when a box holds no date.
    if (trade_ == Trade::Own) {
      report_window::DateRule rule;
      rule.test_year = false;
      set_date_rule(from_, rule);
      set_date_rule(to_, rule);
    } else {
      set_date_rule(from_, {});
      set_date_rule(to_, {});
    }
    auto* between = new QHBoxLayout;
    between->addWidget(from_);
    between->addWidget(new QLabel("And", selected));
    between->addWidget(to_);
    sg->addWidget(input_, 2, 0, 1, 3);
    // Joining the group box's grid makes the date boxes children of that group box, so they are
    // disabled and enabled together with it.
    sg->addLayout(between, 3, 0, 1, 3);
    // The two date boxes are Tab stops only while the period is ticked.
    auto stops = [this] {
      const Qt::FocusPolicy p = input_->isChecked() ? Qt::StrongFocus : Qt::ClickFocus;
      from_->setFocusPolicy(p);
      to_->setFocusPolicy(p);
    };
    connect(input_, &QCheckBox::toggled, this, stops);
    // toggled is not emitted for the state a box starts in, so the focus policy is set once by
    // hand.
    stops();
  }
  rv->addWidget(selected);
  rv->addStretch(1);
  outer->addWidget(right_);
  // Until show_advanced() runs, the right half is hidden and its boxes keep their unticked
  // defaults. choice() reads them all the same and gets no valuation and no criteria, which is a
  // report of quantities only.
  value->setEnabled(false);
  selected->setEnabled(false);
  right_->setVisible(false);
}

// Runs after the click, so the box already holds its new state. Moving the tick from Ex_Fre to
// In_Fre keeps the tax box, because one free box is still on: valuation 1 becomes 3. Unticking the
// last free box drops the tax too, which gives valuation 0.
void StockWindow::free_box_changed(QCheckBox* box) {
  if (box->isChecked()) {
    (box == ex_free_ ? in_free_ : ex_free_)->setChecked(false);
    // A landed cost and a valuation at MRP exclude each other; mrp_box_changed() does the same in
    // the other direction.
    if (mrp_without_) mrp_without_->setChecked(false);
    if (mrp_with_) mrp_with_->setChecked(false);
  }
  if (!ex_free_->isChecked() && !in_free_->isChecked()) in_tax_->setChecked(false);
}

// The landed cost boxes and the non-salable box are cleared on every click, also when the MRP box
// is being unticked. The partner box is cleared only when this one has been ticked.
void StockWindow::mrp_box_changed(QCheckBox* box) {
  if (box->isChecked()) (box == mrp_without_ ? mrp_with_ : mrp_without_)->setChecked(false);
  for (QCheckBox* b : {in_free_, ex_free_, all_stock_, in_tax_})
    if (b) b->setChecked(false);
}

void StockWindow::show_advanced() {
  // Guards callers that reach this public method without going through the button, which is
  // disabled for users without the right.
  if (!may_see_stock_values()) return;
  right_->setVisible(true);
  // findChildren searches the whole right half, so the MRP frame is covered where it exists, and a
  // group box added there later will be enabled as well.
  for (QGroupBox* frame : right_->findChildren<QGroupBox*>()) frame->setEnabled(true);
  sign_->setCurrentIndex(0);
  // The window was laid out with the right half hidden, so it has to grow to make room for it.
  adjustSize();
  focusNextChild();
}

// Reads without checking anything. The material input period is left unset, because its dates must
// first prove valid; show_report() fills it in.
StockChoice StockWindow::choice() const {
  StockChoice c;
  c.trade = trade_;
  c.format = static_cast<Format>(format_->checkedId());
  c.by_batch = !by_pack_->isChecked();
  c.all_stock = all_stock_ && all_stock_->isChecked();
  c.valuation = landed_cost_valuation(ex_free_->isChecked(), in_free_->isChecked(), in_tax_->isChecked());
  // The MRP boxes are read last and win over the landed cost. Both can be ticked: with Check1 on,
  // clicking Value also ticks Ex_Fre by code. The landed cost then gives 2, and this line makes it
  // 5.
  if (mrp_without_ && mrp_without_->isChecked()) c.valuation = Valuation::SaleQtyAtMrp;
  if (mrp_with_ && mrp_with_->isChecked()) c.valuation = Valuation::AllQtyAtMrp;
  // Unticked criteria stay an empty optional, whatever the kind, sign and amount controls hold.
  if (criteria_->isChecked()) {
    Criteria cri;
    cri.kind = by_value_->isChecked() ? CriteriaKind::Value : CriteriaKind::Quantity;
    cri.sign = sign_named(sign_->currentText()).value_or(Sign::Greater);
    // The amount travels as text, so a decimal is not rounded through floating point. Whether it
    // is a usable number is not decided here.
    cri.amount = amount_->text().trimmed().toStdString();
    c.criteria = cri;
  }
  c.laser = laser();
  return c;
}

// Everything that can stop the report comes before run_report(): the period, then the day, then
// the request's own refusals. Each of these returns false with nothing run.
bool StockWindow::show_report() {
  // Must come before choice(), which copies the amount. An emptied box counts as 0, and the user
  // sees the 0 appear.
  if (amount_->text().trimmed().isEmpty()) amount_->setText("0");
  StockChoice c = choice();
  // The kind is tested first because input_ is null in the as-on window.
  if (kind_ == Kind::Current && input_->isChecked()) {
    if (trade_ == Trade::Own) {
      // A box without a date takes the focus; nothing is said.
      for (QLineEdit* box : {from_, to_}) {
        if (!report_window::read_box_date(box->text(), year().start).isValid()) {
          box->setFocus();
          box->selectAll();
          return false;
        }
      }
    } else {
      // Agent stock reports the first bad box in a notice that carries the box's object name. With
      // both boxes bad, from_ is the one reported.
      for (QLineEdit* box : {from_, to_}) {
        if (!report_window::read_box_date(box->text(), year().start).isValid()) {
          core::show_notice(this, core::Notice{report_window::kInvalidDataTitle, report_window::kInvalidDate,
                                               core::NoticeIcon::Information, box->objectName(), {}});
          return false;
        }
      }
    }
    // Both boxes have been read successfully by now, so the period is built from two valid dates.
    c.input = report_window::Period{report_window::read_box_date(from_->text(), year().start),
                                    report_window::read_box_date(to_->text(), year().start)};
  }
  std::optional<QDate> as_on;
  if (kind_ == Kind::AsOn) {
    as_on = checked_date(as_on_);
    if (!as_on) return false;
  }
  // The lambda runs at once inside ask(), so capturing locals by reference is sound. as_on is
  // dereferenced on the as-on branch alone, where the check above has already filled it.
  const auto req = ask(this, [&] {
    return kind_ == Kind::Current ? current_stock_request(c) : stock_as_on_request(c, *as_on);
  });
  if (!req) return false;
  return run_report(*req);
}

// ---------------------------------------------------------------------------
// Stock statement for the bank

BankStockWindow::BankStockWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "stk_bnk", "Stock Statement For Bank", parent) {
  auto* layout = new QVBoxLayout(this);
  as_on_ = add_date_box("tex1", QDate::currentDate());
  // The values are matched to the fields of DateRule by position, so reordering that struct would
  // change what they mean here.
  set_date_rule(as_on_, {"INVALID DATE", true, "INVALID DATE", false});
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Closing Stock As On", this));
  row->addWidget(as_on_);
  row->addStretch(1);
  layout->addLayout(row);
  in_free_ = check_box("In_fre", "Valuate Including Free Qty.", this, true);
  in_tax_ = check_box("In_tax", "Valuate Including Tax", this, true);
  layout->addWidget(in_free_);
  layout->addWidget(in_tax_);
  auto* format = new QGroupBox("Report &Format", this);
  auto* fv = new QVBoxLayout(format);
  // No button group is passed; sharing the group box as parent keeps the two options exclusive.
  // by_product_ alone is stored, since unchecked means grouping by manufacturer.
  auto* by_man = option("optM", "Manufacturer", format, nullptr, 0);
  by_man->setChecked(true);
  by_product_ = option("optPM", "Product, Manufacturer", format, nullptr, 1);
  fv->addWidget(by_man);
  fv->addWidget(by_product_);
  layout->addWidget(format);
  // The percentage the landing costs are raised by, under the caption the
  // window has always had.
  auto* markup_row = new QHBoxLayout;
  markup_row->addWidget(new QLabel("Font Size", this));
  markup_ = new QLineEdit("1", this);
  markup_->setObjectName("Text1");
  // Tab skips this box, so the preset 1 stays unless the user clicks into it.
  markup_->setFocusPolicy(Qt::ClickFocus);
  markup_row->addWidget(markup_);
  markup_row->addStretch(1);
  layout->addLayout(markup_row);
  layout->addWidget(add_output_choice({"Screen / Inkjet / Laser Print", "Print Preview", "Print"}));
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  layout->addWidget(show);
  layout->addWidget(error_label());
  layout->addWidget(progress_bar());
}

// The date is the one input checked here, and a refused date ends the call before the other
// controls are read.
bool BankStockWindow::show_report() {
  const auto as_on = checked_date(as_on_);
  if (!as_on) return false;
  BankChoice c;
  c.as_on = *as_on;
  c.with_free = in_free_->isChecked();
  c.with_tax = in_tax_->isChecked();
  c.by_product = by_product_->isChecked();
  // The markup is not refused for odd text: its leading number counts, and text without one gives
  // 0.
  c.markup = leading_number(markup_->text());
  c.laser = laser();
  return run_report(bank_stock_request(c));
}

// ---------------------------------------------------------------------------
// Non-salable stock

NonSalableWindow::NonSalableWindow(pqxx::connection& conn, Trade trade, QWidget* parent)
    : ReportWindow(conn, trade == Trade::Agent ? "stk_non_sal_ca" : "stk_non_sal", "Non Salable Stock Report",
                   parent),
      trade_(trade) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Shelf Stock Expired On / Before", this));
  month_ = new QLineEdit(this);
  month_->setObjectName("tex1");
  // The mask lets in digits alone and keeps the slash fixed, but it does not judge whether they
  // form a month or are complete. checked_month() does that. The preset "MM/yy" text fits the
  // mask's four digits.
  month_->setInputMask("99/99;_");
  month_->setText(QDate::currentDate().toString("MM/yy"));
  // The filter is needed because the check depends on why the box loses focus, which the line
  // edit's own signals do not tell.
  month_->installEventFilter(this);
  row->addWidget(month_);
  row->addStretch(1);
  layout->addLayout(row);
  in_free_ = check_box("In_fre", "Valuate Including Free Qty", this, true);
  in_tax_ = check_box("In_tax", "Valuate Including Tax", this, true);
  layout->addWidget(in_free_);
  layout->addWidget(in_tax_);
  layout->addWidget(add_output_choice());
  set_output(report_window::Output::Preview);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command3");
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  layout->addWidget(show);
  layout->addWidget(error_label());
  layout->addWidget(progress_bar());
}

// Puts a day in front of the text so that it reads as a full date: "07/25" becomes "01/07/25". On
// failure it writes the message and sends the focus back, so callers need only test the result and
// stop.
QDate NonSalableWindow::checked_month() {
  const QDate first = report_window::read_box_date("01/" + month_->text(), year().start);
  if (first.isValid()) return first;
  error_label()->setText(report_window::kInvalidDate);
  core::return_focus(month_, true);
  return {};
}

bool NonSalableWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == month_ && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Leaving by Tab or mouse is checked. Other reasons, such as switching to another program or
    // opening a popup, are let through, so the user is not called back while merely looking
    // elsewhere.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) {
      // Cleared first, so an old message disappears once the month has been corrected.
      error_label()->clear();
      // The result is dropped on purpose: here the message and the returned focus are the whole
      // effect.
      checked_month();
    }
  }
  // The event is passed on even after a failed check, so the line edit still gets its own
  // focus-out handling.
  return ReportWindow::eventFilter(watched, event);
}

bool NonSalableWindow::show_report() {
  // Checked again because the filter covers only some ways of leaving the box, and the report can
  // be asked for without any of them.
  const QDate month = checked_month();
  if (!month.isValid()) return false;
  NonSalableChoice c;
  c.trade = trade_;
  c.month = month;
  // The typed text goes along with the parsed date: the date is for selecting the lots, the text
  // for the heading.
  c.month_text = month_->text();
  c.with_free = in_free_->isChecked();
  c.with_tax = in_tax_->isChecked();
  c.laser = laser();
  return run_report(non_salable_request(c));
}

// ---------------------------------------------------------------------------

void register_windows() {
  using core::WindowRegistry;
  using report_window::on_session;
  // Registers a factory for each kind and trade. Kind and trade are captured by value, because the
  // factories are called after the loop variables are gone.
  for (Trade t : {Trade::Own, Trade::Agent}) {
    for (auto k : {StockWindow::Kind::Current, StockWindow::Kind::AsOn})
      WindowRegistry::register_window(window_name(k, t), on_session([k, t](pqxx::connection& c) {
                                        return new StockWindow(c, k, t);
                                      }));
    // These names repeat the ones the NonSalableWindow constructor gives its base, so a change
    // must be made in both places.
    WindowRegistry::register_window(t == Trade::Agent ? "stk_non_sal_ca" : "stk_non_sal",
                                    on_session([t](pqxx::connection& c) { return new NonSalableWindow(c, t); }));
  }
  for (Trade t : {Trade::Own, Trade::Agent}) {
    const bool agent = t == Trade::Agent;
    WindowRegistry::register_window(agent ? "prod_input_CA" : "prod_input", on_session([t](pqxx::connection& c) {
                                      return new ProductInputWindow(c, t);
                                    }));
    WindowRegistry::register_window(agent ? "pro_led_CA" : "pro_led", on_session([t](pqxx::connection& c) {
                                      return new ProductLedgerWindow(c, t);
                                    }));
  }
  WindowRegistry::register_window("stk_bnk", on_session([](pqxx::connection& c) { return new BankStockWindow(c); }));
  // Brings in the remaining stock windows, so a caller of register_windows() needs no second call
  // for them.
  register_statement_windows();
}

}  // namespace pelm::stock_reports
