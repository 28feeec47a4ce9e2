// The purchase window's making: the line entry panel down the left, the
// header, the lines grid with its labels, the heads and returns panels on
// the right, and the product pick and history lists that float over them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <type_traits>

#include "core/shared/date_box.h"
#include "core/shared/form_keys.h"
#include "core/shared/grids.h"
#include "document/date_boxes.h"
#include "purchase/purchase_grid.h"
#include "purchase/purchase_print_ui.h"
#include "purchase/purchase_summary_popup.h"
#include "purchase/purchase_window.h"
#include "purchase/purchase_window_parts.h"
#include "stock_in/line_rules.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::purchase {

using namespace parts;

// Lays out the purchase window for either kind and connects its controls to the handlers of the
// class. build() sets the line panel on the left, stacks header, lines grid, labels and heads on
// the right, then adds two lists outside the layout and the tab order. The line panel must come
// first because the grid's connections use its product box, and the tab order must follow both the
// header and the line panel because it names fields of each. The kind decides the colour,
// captions, grid columns, extra stock types, and whether there is a rate summary and a landscape
// tick.
void PurchaseWindow::build() {
  const bool own = kind_ == PurchaseKind::Own;
  QPalette bg = palette();
  bg.setColor(QPalette::Window, own ? QColor(0x98, 0xBE, 0xD1) : QColor(0xFF, 0xFF, 0xC0));
  setPalette(bg);
  // A child widget does not paint its own Window colour by default, so without this the colour set
  // above would not show when the window sits inside another widget.
  setAutoFillBackground(true);

  auto* root = new QHBoxLayout(this);
  root->addWidget(build_line_panel());
  auto* right = new QVBoxLayout;
  // The stretch of 1 gives spare width to the right-hand side, so the lines grid grows and not the
  // entry panel.
  root->addLayout(right, 1);
  right->addWidget(build_header());
  auto* grid = make_lines_grid(grid_headers(kind_), grid_widths(kind_));
  // Enter, Delete, Escape and F8 on the grid are handled in eventFilter(), which sees them only
  // through this filter.
  grid->installEventFilter(this);
  // The summary pop-up follows the line pressed or, while it shows, the
  // current line.
  connect(grid, &QTableWidget::cellPressed, this, [this] {
    // cellPressed comes for any mouse button and does not say which, so the button is asked of the
    // application. The right button is left to the column widths below.
    if (QApplication::mouseButtons() & Qt::LeftButton) show_line_summary();
  });
  // A click on the lines leaves the product being looked for.
  connect(grid, &QTableWidget::cellClicked, txt_product_, &QLineEdit::clear);
  bold_current_cell(grid);
  // The right button narrows or widens the column under it; on the product
  // it gives the nine columns after it their widths back (in twips, 15 a pixel).
  grid->horizontalHeader()->setMinimumSectionSize(8);  // a narrowed column is 250 twips
  connect(grid, &QTableWidget::cellPressed, this, [grid](int, int column) {
    if (!(QApplication::mouseButtons() & Qt::RightButton)) return;
    const auto width_of = [grid](int c) { return grid->columnWidth(c) * 15; };
    // Widths go out as pixels times 15 and come back divided by 15, so 80 pixels is passed as 1200
    // twips and returns as 80. Division cuts to whole pixels: 250 twips becomes 16 pixels, which
    // is reported as 240 the next time.
    for (const auto& [c, twips] : stock_in::toggled_batch_widths(column, width_of)) grid->setColumnWidth(c, twips / 15);
  });
  connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
    // The signal also fires when only the column changes; comparing the rows avoids filling the
    // pop-up again for the same line. This refreshes an open pop-up but does not open one.
    if (row != previous && pur_sum_ && pur_sum_->isVisible()) show_line_summary();
  });
  if (kind_ == PurchaseKind::Own) build_rate_summary();
  right->addWidget(grid, 1);
  auto* labels = new QHBoxLayout;
  auto* sort_product = new ClickLabel("SORT ON PRODUCT", this, [this] { sort_lines(true); });
  sort_product->setObjectName("Label27");
  auto* sort_fed = new ClickLabel("SORT AS FED", this, [this] { sort_lines(false); });
  sort_fed->setObjectName("Label30");
  // The own window shows its rate-wise summary, the agent window the pop-up.
  auto* summary = new ClickLabel("SUMMARY", this, [this] {
    if (kind_ == PurchaseKind::Own) show_rate_summary();
    else show_line_summary();
  });
  summary->setObjectName("Label61");
  labels->addWidget(sort_product);
  labels->addWidget(sort_fed);
  labels->addWidget(summary);
  labels->addWidget(build_returns_toggle());
  labels->addStretch();
  right->addLayout(labels);
  right->addWidget(build_heads_panel());
  build_returns_panel();  // laid over the lines grid when asked for

  // The product pick list and the history list float over the window.
  g_ = new QTableWidget(0, 9, this);
  g_->setObjectName("g");
  g_->setHorizontalHeaderLabels({"PRODUCT NAME", "PACKING", "S. Qty", "F. Qty", "E. Qty", "Code", "BOX TQY",
                                 "MANUFACTURER", ""});
  g_->verticalHeader()->hide();
  bold_current_cell(g_);
  g_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The product box must keep the focus while the list shows, since eventFilter() moves the
  // current row from the keys typed in that box.
  g_->setFocusPolicy(Qt::NoFocus);
  const int gw[] = {4000, 1500, 1000, 1000, 1000, 900, 900, 3000, 1100};
  // The widths are in twips: 4000 / 15 gives 266 pixels. The array must keep one entry for each of
  // the nine columns.
  for (int c = 0; c < 9; ++c) g_->setColumnWidth(c, gw[c] / 15);
  core::widen_to_headings(g_);
  g_->hide();
  // Like the pick list it belongs to no layout and is created after the panels, so Qt stacks it
  // above them.
  g3_ = new QTableWidget(0, 11, this);
  g3_->setObjectName("g3");
  g3_->setHorizontalHeaderLabels({"P.PROFIT", "S.PROFIT", "BILL NO", "DATE", "SCHEME", "SCHEME DIS", "DISC",
                                  "P.RATE", "S.RATE", "EXCISE", "VAT"});
  g3_->verticalHeader()->hide();
  g3_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g3_->setFocusPolicy(Qt::NoFocus);
  g3_->hide();

  // Enter and Tab: the header, then the line panel down to ADD.
  const std::vector<QWidget*> order = {
      combo_accounts_, txt_bill_no_, tex1_, tex_, txt_lrno_, tex_lrdate_, option1_, txt_product_, combo_mrp_,
      txt_batch_, tex_exp_, txt_p_qty_, txt_p_fqty_, txt_p_rate_, txt_p_tax_, txt_p_excise_, txt_disc_, txt_mrp_in_,
      txt_tax_rate_, txt_mrp_, opt_inclusive_, txt_schm_percent_, txt_s_rate1_, txt_s_rate2_, txt_scheme_,
      combo_rak_, txt_tag1_, combo_inv_type_, combo_stock_type_, cmd_add_};
  // setTabOrder() links one pair at a time, so the pairs must run in list order for the chain to
  // hold. Of each pair of radio buttons only the first is named; the arrow keys reach the other.
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  // eventFilter() checks these dates when the box loses the focus. The L.R. date is not checked
  // there, so it needs no filter here.
  for (QLineEdit* d : {tex1_, tex_}) d->installEventFilter(this);
}

// Creates the header's fields as members and returns the frame for build() to place. The grid has
// six columns; the location box spans rows 1 and 2 in the last, so those rows must leave column 5
// free.
QWidget* PurchaseWindow::build_header() {
  auto* frame = new QGroupBox(this);
  auto* grid = new QGridLayout(frame);
  grid->setVerticalSpacing(2);
  combo_accounts_ = list(frame, "combo_accounts");
  supplier_label_ = new ClickLabel(" SUPPLIER ( &5 )", frame, [this] {
    // apply_state() disables the supplier for a bill that is not new; a click on the caption opens
    // it again. It must be enabled first, as a disabled widget cannot take the focus.
    combo_accounts_->setEnabled(true);
    combo_accounts_->setFocus();
  });
  supplier_label_->setObjectName("Label26");
  // The "&5" in the caption works as a shortcut only because the label has a buddy to pass the
  // focus to.
  supplier_label_->setBuddy(combo_accounts_);
  txt_bill_no_ = box(frame, "txt_bill_no", "", 25);
  txt_bill_no_->setMinimumWidth(110);
  tex1_ = new core::DateBox("tex1", frame);
  tex_ = new core::DateBox("tex", frame);
  txt_lrno_ = box(frame, "txt_lrno", "", 50);
  tex_lrdate_ = new core::DateBox("tex_lrdate", frame);
  auto* location = new QGroupBox("Location", frame);
  // The two places one above the other, beside the bill and transport rows.
  auto* loc = new QVBoxLayout(location);
  // Radio buttons with the same parent exclude each other, so both places must be children of this
  // group box.
  option1_ = new QRadioButton(" Within State", location);
  option1_->setObjectName("Option1");
  out_state_ = new QRadioButton("Outside State", location);
  out_state_->setObjectName("out_state");
  option1_->setChecked(true);
  loc->addWidget(option1_);
  loc->addWidget(out_state_);
  pre_bills_ = new QPushButton("PREVIOUS  BILLS ( &1 )", frame);
  pre_bills_->setObjectName("pre_bills");
  combo_bills_ = list(frame, "Combo_bills");
  txt_vno_ = box(frame, "txt_vno");
  txt_vno_->setReadOnly(true);
  // The box is hidden and in no layout, so it takes no room; being read-only, its text comes from
  // code alone.
  txt_vno_->hide();
  grid->addWidget(supplier_label_, 0, 0);
  grid->addWidget(combo_accounts_, 0, 1, 1, 3);
  grid->addWidget(pre_bills_, 0, 4);
  grid->addWidget(combo_bills_, 0, 5);
  grid->addWidget(label(frame, " BILL NO / DATE", "Label34"), 1, 0);
  grid->addWidget(txt_bill_no_, 1, 1);
  grid->addWidget(tex1_, 1, 2);
  grid->addWidget(label(frame, " I/P  DATE", "Label29"), 1, 3);
  grid->addWidget(tex_, 1, 4);
  grid->addWidget(label(frame, " TRANS. / L.R.NO", "Label18"), 2, 0);
  grid->addWidget(txt_lrno_, 2, 1);
  grid->addWidget(label(frame, " L.R. DATE", "Label19"), 2, 2);
  grid->addWidget(tex_lrdate_, 2, 3);
  grid->addWidget(location, 1, 5, 2, 1);
  // The advice wraps under the location rather than widening the header.
  auto* advice = new WrappedLine("Profit Margin indicated depends on 'LOCATION'. Select before entry.", frame, "Label28");
  grid->addWidget(advice, 3, 0, 1, 6);
  // activated fires only when the user picks an entry, so the index changes made by
  // refresh_lists() do not empty the bills list. While a saved bill is open the list is kept.
  connect(combo_accounts_, qOverload<int>(&QComboBox::activated), this, [this] {
    lbl_msg_->clear();
    if (!is_modification_) combo_bills_->clear();
  });
  return frame;
}

// The fields are created first, then laid out, then connected. The layout hangs on the counter
// `row`: place() writes at the current row without moving it, add() fills one row and moves on,
// and calls outside them use row++ themselves.
QWidget* PurchaseWindow::build_line_panel() {
  const bool own = kind_ == PurchaseKind::Own;
  auto* frame = new QGroupBox(own ? "PURCHASE ENTRY" : "PURCHASE ENTRY C.A.", this);
  auto* form = new QGridLayout(frame);
  int row = 0;
  // A row of two captioned fields; a field is a box or a small layout.
  const auto place = [&](const QString& caption, auto* field, int column) {
    auto* l = label(frame, caption);
    form->addWidget(l, row, column);
    // The branch is chosen at compile time from the type of the field. An ordinary if would not
    // compile, since a layout cannot be passed to addWidget() nor a box to addLayout().
    if constexpr (std::is_convertible_v<decltype(field), QWidget*>) {
      l->setBuddy(field);
      form->addWidget(field, row, column + 1);
    } else {
      // A layout cannot be a buddy, so its first widget stands in, as txt_p_qty_ does for the
      // quantities. The layout must therefore be filled before it is passed in; itemAt(0) of an
      // empty one is null.
      l->setBuddy(field->itemAt(0)->widget());
      form->addLayout(field, row, column + 1);
    }
  };
  const auto add = [&](const QString& caption, auto* field, const QString& second_caption, QWidget* second) {
    place(caption, field, 0);
    place(second_caption, second, 2);
    ++row;
  };
  combo_man_ = list(frame, "combo_man");
  txt_product_ = box(frame, "txt_product", "");
  txt_product_->setProperty("mcode", 0);
  // Through this filter the arrow keys and Enter typed here work the pick list, which takes no
  // focus itself.
  txt_product_->installEventFilter(this);
  txt_pack_ = box(frame, "txt_pack", "");
  txt_pack_->setReadOnly(true);
  combo_mrp_ = list(frame, "combo_mrp");
  txt_batch_ = box(frame, "txt_batch", "", 12);
  tex_exp_ = document::make_month_box(frame, "tex_exp");
  txt_p_qty_ = box(frame, "txt_p_qty", "0", 4);
  txt_p_fqty_ = box(frame, "txt_p_fqty", "0", 4);
  txt_p_rate_ = box(frame, "txt_p_rate", "0.00");
  txt_p_tax_ = box(frame, "txt_p_tax", "0.00");
  txt_p_excise_ = box(frame, "txt_p_excise", "0.00");
  txt_disc_ = box(frame, "txt_disc", "0");
  txt_mrp_in_ = box(frame, "txt_mrp_in", "0.00");
  txt_tax_rate_ = box(frame, "txt_tax_rate", "0");
  txt_tax_rate_->installEventFilter(this);
  txt_mrp_ = box(frame, "txt_mrp", "0.00");
  txt_mrp_->setReadOnly(true);
  core::stop_at_read_only_box(txt_mrp_);  // Enter shows the MRP for tax on its way
  // This pair excludes each other through the shared parent `frame`. Another radio button placed
  // directly in this frame would join the pair.
  opt_inclusive_ = new QRadioButton("INCLUSIVE", frame);
  opt_inclusive_->setObjectName("opt_inclusive");
  opt_exclusive_ = new QRadioButton("EXCLUSIVE", frame);
  opt_exclusive_->setObjectName("opt_exclusive");
  opt_inclusive_->setChecked(true);
  txt_schm_percent_ = box(frame, "txt_schm_percent", "0");
  txt_s_rate1_ = box(frame, "txt_s_rate1", "0.00");
  txt_s_rate2_ = box(frame, "txt_s_rate2", "0.00");
  txt_scheme_ = box(frame, "txt_scheme", "");
  combo_rak_ = list(frame, "combo_rak");
  txt_tag1_ = box(frame, "txt_tag1", "", 50);
  combo_inv_type_ = list(frame, "combo_inv_type");
  combo_inv_type_->addItems({"1. TRP ON P.QTY", "2. TRP ON P.QTY + F.QTY", "3. MRP ON P.QTY", "4. MRP ON P.QTY + F.QTY"});
  combo_stock_type_ = list(frame, "combo_stock_type");
  combo_stock_type_->addItems({"1. SALABLE", "2. EXTRA1", "3. EXTRA2", "4. EXTRA3", "5. EXTRA4", "6. SHORT SUPPLIED",
                               "7. BROKEN", "8. EXPIRED", "9. DISCONTINUED", "10. DEFECTIVE", "11. NON MOVING",
                               "12. OTHER NON SALABLE"});
  // These take indexes 12 and 13 and must stay behind the twelve common entries: the constructor
  // selects index 12 for the agent window, expecting "13. C.A.SALABLE" there.
  if (!own) combo_stock_type_->addItems({"13. C.A.SALABLE", "14. C.A.NON SALABLE"});
  txt_schm_s_percent_ = box(frame, "txt_schm_s_percent", "0.00");
  txt_schm_s_percent_->setEnabled(false);
  cmd_add_ = new QPushButton("&ADD", frame);
  cmd_add_->setObjectName("cmd_add");
  cmd_modify_ = new QPushButton("&MODIFY", frame);
  cmd_modify_->setObjectName("cmd_modify");
  cmd_delete_row_ = new QPushButton("&DELETE", frame);
  cmd_delete_row_->setObjectName("cmd_delete_row");
  profit_sale_ = label(frame, "", "profit_sale");
  // Three lines: a bill saved without accounts is named whole.
  lbl_msg_ = new WrappedLine("", frame, "lbl_msg", 3);
  lbl_msg_->setStyleSheet("color: #c00000; font-weight: bold");
  cmd_save_ = new QPushButton(own ? "&SAVE" : "SAVE", frame);
  cmd_save_->setObjectName("cmd_save");
  command9_ = new QPushButton("Refresh &Lists", frame);
  command9_->setObjectName("Command9");
  cmd_print_ = new QPushButton("&PRINT", frame);
  cmd_print_->setObjectName("cmd_print");

  auto* man_label = new ClickLabel("&3", frame, [this] {
    combo_man_->setEnabled(true);
    combo_man_->setFocus();
  });
  man_label->setObjectName("Label25");
  man_label->setBuddy(combo_man_);
  // Two fields to a row, so that the panel fits beside the grid at 1024x768.
  form->addWidget(man_label, row, 0);
  // The increment sits in the last call for a row, so the label added just before shares row 0
  // with this combo, which spans columns 1 to 3. Adding a widget after this call puts it on the
  // next row.
  form->addWidget(combo_man_, row++, 1, 1, 3);
  auto* product_label = new ClickLabel("&4", frame, [this] {
    txt_product_->setEnabled(true);
    txt_product_->setFocus();
  });
  product_label->setObjectName("Label24");
  product_label->setBuddy(txt_product_);
  form->addWidget(product_label, row, 0);
  form->addWidget(txt_product_, row, 1, 1, 2);
  form->addWidget(txt_pack_, row++, 3);
  form->addWidget(combo_mrp_, row++, 0, 1, 4);
  auto* quantities = new QHBoxLayout;
  quantities->addWidget(txt_p_qty_);
  quantities->addWidget(txt_p_fqty_);
  add(" BATCH", txt_batch_, " EXP", tex_exp_);
  add(" QTY", quantities, " RATE", txt_p_rate_);
  add(" P.TAX", txt_p_tax_, " Ex / U", txt_p_excise_);
  add(" DISC", txt_disc_, " MRP IN", txt_mrp_in_);
  add(" VAT CLASS", txt_tax_rate_, " MRP Tax", txt_mrp_);
  form->addWidget(opt_inclusive_, row, 0, 1, 2);
  form->addWidget(opt_exclusive_, row++, 2, 1, 2);
  add(" SC DIS %", txt_schm_percent_, " T. R. P", txt_s_rate1_);
  add(" D. RATE", txt_s_rate2_, " SCHEME", txt_scheme_);
  add(" RACK", combo_rak_, " NOTE", txt_tag1_);
  form->addWidget(combo_inv_type_, row++, 0, 1, 4);
  form->addWidget(combo_stock_type_, row++, 0, 1, 4);
  auto* sch_label = new ClickLabel(" SCH % ?", frame, [this] { lbl_msg_->setText("Indicates % discount on sale price."); });
  sch_label->setObjectName("Label16");
  form->addWidget(sch_label, row, 0);
  form->addWidget(txt_schm_s_percent_, row, 1);
  // Shares the row with the label and box just added, taking columns 2 and 3, and only then moves
  // the counter.
  form->addWidget(profit_sale_, row++, 2, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmd_add_);
  buttons->addWidget(cmd_modify_);
  buttons->addWidget(cmd_delete_row_);
  form->addLayout(buttons, row++, 0, 1, 4);
  // A long message wraps rather than widening the panel.
  form->addWidget(lbl_msg_, row++, 0, 1, 4);
  auto* lower = new QHBoxLayout;
  lower->addWidget(cmd_save_);
  lower->addWidget(command9_);
  lower->addWidget(cmd_print_);
  form->addLayout(lower, row++, 0, 1, 4);
  if (own) {
    // The tick box is no member; the PRINT handler finds it by the object name set below, so the
    // two names must stay the same.
    auto* landscape = new QCheckBox("Print Landscape", frame);
    landscape->setObjectName("Check1");
    form->addWidget(landscape, row++, 0, 1, 4);
  }
  // This is the empty row after the last one used, one further down in the own window because of
  // the tick box. It takes the spare height, so the fields stay together at the top.
  form->setRowStretch(row, 1);
  // The right-hand boxes keep room for "99999.99" whatever the other fields
  // hold, and the margin's text ("INVALID PARAMETER" or "12.50") never
  // moves the columns: a line typed in leaves every box as wide as before.
  const int readable = fontMetrics().horizontalAdvance("99999.99") + 16;
  for (QWidget* w : std::initializer_list<QWidget*>{txt_pack_, tex_exp_, txt_p_rate_, txt_p_excise_, txt_mrp_in_,
                                                    txt_mrp_, txt_s_rate1_, txt_scheme_, txt_tag1_})
    w->setMinimumWidth(readable);
  // Ignored makes the layout disregard the width the text asks for, while the vertical policy is
  // kept as it was.
  profit_sale_->setSizePolicy(QSizePolicy::Ignored, profit_sale_->sizePolicy().verticalPolicy());

  connect(cmd_add_, &QPushButton::clicked, this, &PurchaseWindow::add_line);
  connect(cmd_modify_, &QPushButton::clicked, this, &PurchaseWindow::modify_line);
  connect(cmd_delete_row_, &QPushButton::clicked, this, &PurchaseWindow::delete_line);
  connect(cmd_save_, &QPushButton::clicked, this, &PurchaseWindow::save);
  // PRINT shows the bill saved last in this window, in the landscape layout when ticked.
  connect(cmd_print_, &QPushButton::clicked, this, [this] {
    // Gives null in the agent window, whose panel has no such box; the test below then passes
    // false for landscape. The box and bill_vno_ are both read at the click, so the values of that
    // moment count.
    auto* landscape = findChild<QCheckBox*>("Check1");
    print_purchase(conn_, bill_vno_, landscape && landscape->isChecked(), this);
  });
  connect(command9_, &QPushButton::clicked, this, &PurchaseWindow::refresh_lists);
  // Comes after the fields of this panel exist. build() has not called build_header() yet, so
  // header members such as option1_ are still null at this point.
  connect_live_figures();
  return frame;
}


}  // namespace pelm::purchase
