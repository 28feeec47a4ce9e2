// The purchase window: building it, its lists, states, keys and recovery.
// The line, pick, heads and save handlers are in purchase_window_lines.cpp.
#include "purchase/purchase_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/mainwindow/menu_rights.h"
#include "core/shared/messages.h"
#include "core/shared/missing_masters.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "purchase/purchase_grid.h"
#include "purchase/purchase_lists.h"
#include "purchase/purchase_print_ui.h"
#include "purchase/purchase_summary_popup.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::purchase {

// The stock-in line rules and product pick the windows show.
using namespace stock_in;

namespace {

const QColor kPanelColour(0xD3, 0xE3, 0xEB);  // &HEBE3D3
const QColor kListGrey(0xE0, 0xE0, 0xE0);

QLineEdit* box(QWidget* parent, const char* name, const QString& text = "0", int max_length = 0) {
  auto* b = new QLineEdit(text, parent);
  b->setObjectName(name);
  if (max_length > 0) b->setMaxLength(max_length);
  return b;
}

QComboBox* list(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  return c;
}

QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(name);
  return l;
}

// A label that acts when clicked (the window's label shortcuts).
class ClickLabel : public QLabel {
 public:
  ClickLabel(const QString& text, QWidget* parent, std::function<void()> on_click)
      : QLabel(text, parent), on_click_(std::move(on_click)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { on_click_(); }

 private:
  std::function<void()> on_click_;
};

}  // namespace

PurchaseWindow::PurchaseWindow(pqxx::connection& conn, PurchaseKind kind, QWidget* parent)
    : DocumentWindow(kind == PurchaseKind::Own ? "purchase" : "purchase_CA",
                     kind == PurchaseKind::Own ? " Purchases" : " Purchases For C.A", 0, parent),
      conn_(conn),
      kind_(kind) {
  build();
  set_close_refusal("SAVE PURCHASES");
  // Escape closes these in order and never the window.
  add_escape_step([this] {
    if (!pur_sum_ || !pur_sum_->isVisible()) return false;
    pur_sum_->close();
    return true;
  });
  add_escape_step(g_);
  add_escape_step(g3_);
  if (picture3_) add_escape_step(picture3_);
  if (kind_ == PurchaseKind::Own) {
    set_captions_by_regime();
    set_leave_colour(combo_inv_type_, kListGrey);
    set_leave_colour(combo_stock_type_, kListGrey);
    for (QLineEdit* b : picture1_->findChildren<QLineEdit*>())
      if (b != txt_tot_) set_leave_colour(b, kPanelColour);
    set_leave_colour(combo_debit_, kPanelColour);
    set_leave_colour(combo_credit_, kPanelColour);
  }
  // Reopening saved bills needs the modification right.
  const char* right = kind_ == PurchaseKind::Own ? "mnu_pur_mod" : "mnu_CA_pur_mod";
  pre_bills_->setEnabled(core::logon_state().is_admin() || core::holds_right(right));
  connect_reopening();
  watch_bill_edits();
  refresh_lists();
  combo_stock_type_->setCurrentIndex(0);
  const QString today = document::date_text(QDate::currentDate());
  tex1_->setText(today);
  tex_->setText(today);
  tex_due_->setText(today);
  tex_lrdate_->setText(today);
  set_state(document::DocumentState::New);
}

PurchaseWindow::~PurchaseWindow() {
  if (pur_sum_) pur_sum_->deleteLater();
}

void PurchaseWindow::build() {
  const bool own = kind_ == PurchaseKind::Own;
  QPalette bg = palette();
  bg.setColor(QPalette::Window, own ? QColor(0x98, 0xBE, 0xD1) : QColor(0xFF, 0xFF, 0xC0));
  setPalette(bg);
  setAutoFillBackground(true);

  auto* root = new QHBoxLayout(this);
  root->addWidget(build_line_panel());
  auto* right = new QVBoxLayout;
  root->addLayout(right, 1);
  right->addWidget(build_header());
  auto* grid = make_lines_grid(grid_headers(kind_), grid_widths(kind_));
  grid->installEventFilter(this);
  // The summary pop-up follows the line pressed or, while it shows, the
  // current line.
  connect(grid, &QTableWidget::cellPressed, this, [this] {
    if (QApplication::mouseButtons() & Qt::LeftButton) show_line_summary();
  });
  connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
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
  right->addWidget(build_returns_panel());

  // The product pick list and the history list float over the window.
  g_ = new QTableWidget(0, 9, this);
  g_->setObjectName("g");
  g_->setHorizontalHeaderLabels({"PRODUCT NAME", "PACKING", "S. Qty", "F. Qty", "E. Qty", "Code", "BOX TQY",
                                 "MANUFACTURER", ""});
  g_->verticalHeader()->hide();
  g_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g_->setSelectionBehavior(QAbstractItemView::SelectRows);
  g_->setFocusPolicy(Qt::NoFocus);
  const int gw[] = {4000, 1500, 1000, 1000, 1000, 900, 900, 3000, 1100};
  for (int c = 0; c < 9; ++c) g_->setColumnWidth(c, gw[c] / 15);
  g_->hide();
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
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  for (QLineEdit* d : {tex1_, tex_}) d->installEventFilter(this);
}

QWidget* PurchaseWindow::build_header() {
  auto* frame = new QGroupBox(this);
  auto* grid = new QGridLayout(frame);
  combo_accounts_ = list(frame, "combo_accounts");
  supplier_label_ = new ClickLabel(" SUPPLIER ( &5 )", frame, [this] {
    combo_accounts_->setEnabled(true);
    combo_accounts_->setFocus();
  });
  supplier_label_->setObjectName("Label26");
  supplier_label_->setBuddy(combo_accounts_);
  txt_bill_no_ = box(frame, "txt_bill_no", "", 25);
  txt_bill_no_->setMinimumWidth(110);
  tex1_ = document::make_date_box(frame, "tex1");
  tex_ = document::make_date_box(frame, "tex");
  txt_lrno_ = box(frame, "txt_lrno", "", 50);
  tex_lrdate_ = document::make_date_box(frame, "tex_lrdate");
  auto* location = new QGroupBox("Location", frame);
  auto* loc = new QHBoxLayout(location);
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
  grid->addWidget(label(frame, "Profit Margin indicated depends on 'LOCATION'. Select before entry.", "Label28"), 3,
                  0, 1, 6);
  connect(combo_accounts_, qOverload<int>(&QComboBox::activated), this, [this] {
    lbl_msg_->clear();
    if (!is_modification_) combo_bills_->clear();
  });
  return frame;
}

QWidget* PurchaseWindow::build_line_panel() {
  const bool own = kind_ == PurchaseKind::Own;
  auto* frame = new QGroupBox(own ? "PURCHASE ENTRY" : "PURCHASE ENTRY C.A.", this);
  auto* form = new QGridLayout(frame);
  int row = 0;
  const auto add = [&](const QString& caption, QWidget* field, QWidget* second = nullptr) {
    auto* l = label(frame, caption);
    if (!caption.isEmpty()) l->setBuddy(field);
    form->addWidget(l, row, 0);
    if (second) {
      form->addWidget(field, row, 1);
      form->addWidget(second, row, 2);
    } else {
      form->addWidget(field, row, 1, 1, 2);
    }
    ++row;
  };
  combo_man_ = list(frame, "combo_man");
  txt_product_ = box(frame, "txt_product", "");
  txt_product_->setProperty("mcode", 0);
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
  if (!own) combo_stock_type_->addItems({"13. C.A.SALABLE", "14. C.A.NON SALABLE"});
  txt_schm_s_percent_ = box(frame, "txt_schm_s_percent", "0.00");
  txt_schm_s_percent_->setEnabled(false);
  cmd_add_ = new QPushButton("&ADD", frame);
  cmd_add_->setObjectName("cmd_add");
  cmd_modify_ = new QPushButton("&MODIFY", frame);
  cmd_modify_->setObjectName("cmd_modify");
  cmd_delete_row_ = new QPushButton("&DELETE", frame);
  cmd_delete_row_->setObjectName("cmd_delete_row");
  profit_sale_ = label(frame, kInvalidParameterText, "profit_sale");
  lbl_msg_ = label(frame, "", "lbl_msg");
  lbl_msg_->setStyleSheet("color: #c00000; font-weight: bold");
  cmd_save_ = new QPushButton(own ? "&SAVE" : "SAVE", frame);
  cmd_save_->setObjectName("cmd_save");
  command9_ = new QPushButton("&Refresh Lists", frame);
  command9_->setObjectName("Command9");
  cmd_print_ = new QPushButton("&PRINT", frame);
  cmd_print_->setObjectName("cmd_print");

  auto* man_label = new ClickLabel("&3", frame, [this] {
    combo_man_->setEnabled(true);
    combo_man_->setFocus();
  });
  man_label->setObjectName("Label25");
  man_label->setBuddy(combo_man_);
  form->addWidget(man_label, row, 0);
  form->addWidget(combo_man_, row++, 1, 1, 2);
  auto* product_label = new ClickLabel("&4", frame, [this] {
    txt_product_->setEnabled(true);
    txt_product_->setFocus();
  });
  product_label->setObjectName("Label24");
  product_label->setBuddy(txt_product_);
  form->addWidget(product_label, row, 0);
  form->addWidget(txt_product_, row, 1);
  form->addWidget(txt_pack_, row++, 2);
  form->addWidget(combo_mrp_, row++, 0, 1, 3);
  add(" BATCH", txt_batch_);
  add(" EXP", tex_exp_);
  add(" QTY", txt_p_qty_, txt_p_fqty_);
  add(" RATE", txt_p_rate_);
  add(" P.TAX", txt_p_tax_);
  add(" Ex / U", txt_p_excise_);
  add(" DISC", txt_disc_);
  add(" MRP IN", txt_mrp_in_);
  add(" VAT CLASS", txt_tax_rate_);
  add(" MRP Tax", txt_mrp_);
  form->addWidget(opt_inclusive_, row, 1);
  form->addWidget(opt_exclusive_, row++, 2);
  add(" SC DIS %", txt_schm_percent_);
  add(" T. R. P", txt_s_rate1_);
  add(" D. RATE", txt_s_rate2_);
  add(" SCHEME", txt_scheme_);
  add(" RACK", combo_rak_);
  add(" NOTE", txt_tag1_);
  form->addWidget(combo_inv_type_, row++, 0, 1, 3);
  form->addWidget(combo_stock_type_, row++, 0, 1, 3);
  auto* sch_label = new ClickLabel(" SCH % ?", frame, [this] { lbl_msg_->setText("Indicates % discount on sale price."); });
  sch_label->setObjectName("Label16");
  form->addWidget(sch_label, row, 0);
  form->addWidget(txt_schm_s_percent_, row++, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmd_add_);
  buttons->addWidget(cmd_modify_);
  buttons->addWidget(cmd_delete_row_);
  form->addLayout(buttons, row++, 0, 1, 3);
  form->addWidget(profit_sale_, row++, 0, 1, 3);
  form->addWidget(lbl_msg_, row++, 0, 1, 3);
  auto* lower = new QHBoxLayout;
  lower->addWidget(cmd_save_);
  lower->addWidget(command9_);
  lower->addWidget(cmd_print_);
  form->addLayout(lower, row++, 0, 1, 3);
  if (own) {
    auto* landscape = new QCheckBox("Print Landscape", frame);
    landscape->setObjectName("Check1");
    form->addWidget(landscape, row++, 0, 1, 3);
  }
  form->setRowStretch(row, 1);

  connect(cmd_add_, &QPushButton::clicked, this, &PurchaseWindow::add_line);
  connect(cmd_modify_, &QPushButton::clicked, this, &PurchaseWindow::modify_line);
  connect(cmd_delete_row_, &QPushButton::clicked, this, &PurchaseWindow::delete_line);
  connect(cmd_save_, &QPushButton::clicked, this, &PurchaseWindow::save);
  // PRINT shows the bill saved last in this window, in the landscape layout when ticked.
  connect(cmd_print_, &QPushButton::clicked, this, [this] {
    auto* landscape = findChild<QCheckBox*>("Check1");
    print_purchase(conn_, bill_vno_, landscape && landscape->isChecked(), this);
  });
  connect(command9_, &QPushButton::clicked, this, &PurchaseWindow::refresh_lists);
  connect_live_figures();
  return frame;
}

QWidget* PurchaseWindow::build_heads_panel() {
  const bool own = kind_ == PurchaseKind::Own;
  picture1_ = new QFrame(this);
  picture1_->setObjectName("Picture1");
  picture1_->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(picture1_);
  auto* title = new ClickLabel("ACCOUNTS ( &2 )", picture1_, [this] { focus_heads(); });
  title->setObjectName("Label_accounts");
  grid->addWidget(title, 0, 0, 1, 2);
  for (int h = 0; h < kHeadCount; ++h)
    head_boxes_[h] = box(picture1_, head_box(static_cast<Head>(h)), h >= static_cast<int>(Head::Debit) ? "" : "0");
  title->setBuddy(own ? head_boxes_[0] : head_boxes_[static_cast<int>(Head::Pur4)]);
  txt_mrp_tot4old_ = box(picture1_, "txt_mrp_tot4old");
  txt_mrp_tot4_ = box(picture1_, "txt_mrp_tot4");
  txt_mrp_tot12_ = box(picture1_, "txt_mrp_tot12");
  txt_tot_ = box(picture1_, "txt_tot", "0.00");
  txt_tot_->setReadOnly(true);
  txt_tot_->setFocusPolicy(Qt::NoFocus);
  combo_debit_ = list(picture1_, "combo_debit");
  combo_credit_ = list(picture1_, "combo_credit");
  txt_tag_ = box(picture1_, "txt_tag", "");
  tex_due_ = document::make_date_box(picture1_, "tex_due");
  chk_account_ = new QCheckBox("No Accounts", picture1_);
  chk_account_->setObjectName("chk_account");
  chk1_ = new QCheckBox(own ? "C" : "Checked", picture1_);
  chk1_->setObjectName("chk1");
  const auto at = [&](Head h) { return head_boxes_[static_cast<int>(h)]; };
  const auto put = [&](int r, int c, const char* caption, QWidget* w, const char* label_name = nullptr) {
    grid->addWidget(label(picture1_, caption, label_name), r, c * 2);
    grid->addWidget(w, r, c * 2 + 1);
  };
  if (own) {
    put(1, 0, " PUR 4% OLD", at(Head::Pur4Old));
    put(1, 1, " VAT 4% OLD", at(Head::Vat4Old));
    put(1, 2, " MRP TOT 4% OLD", txt_mrp_tot4old_);
  } else {
    at(Head::Pur4Old)->hide();
    at(Head::Vat4Old)->hide();
    txt_mrp_tot4old_->hide();
  }
  put(2, 0, " PURCHASE 4 %", at(Head::Pur4), "lbl_pur4");
  put(2, 1, " VAT 4 %", at(Head::Vat4), "lbl_vat4");
  put(2, 2, " MRP TOT 4 %", txt_mrp_tot4_, "lbl_mrp4");
  put(3, 0, " PURCHASE 12.5 %", at(Head::Pur12), "lbl_pur12");
  put(3, 1, " VAT 12.5 %", at(Head::Vat12), "lbl_vat12");
  if (own) put(3, 2, " MRP TOT 12.5 %", txt_mrp_tot12_, "lbl_mrp12");
  else txt_mrp_tot12_->hide();
  put(4, 0, " TAX EXEMPT", at(Head::Pur0));
  put(4, 1, " INTER STATE", at(Head::PurIs));
  put(4, 2, " C S T", at(Head::Cst));
  put(5, 0, " ROUND OFF", at(Head::Round));
  put(5, 1, " TOTAL", txt_tot_);
  put(5, 2, " DUE DATE", tex_due_);
  grid->addWidget(label(picture1_, " DEDUCTIONS"), 6, 0);
  grid->addWidget(combo_debit_, 6, 1, 1, 2);
  grid->addWidget(at(Head::Debit), 6, 3);
  grid->addWidget(label(picture1_, " ADDITIONS"), 7, 0);
  grid->addWidget(combo_credit_, 7, 1, 1, 2);
  grid->addWidget(at(Head::Credit), 7, 3);
  grid->addWidget(label(picture1_, " NARRATION"), 8, 0);
  grid->addWidget(txt_tag_, 8, 1, 1, 3);
  grid->addWidget(chk_account_, 6, 4);
  grid->addWidget(chk1_, 7, 4);
  // Enter and Tab take the heads in the order they are typed from the bill;
  // an account is chosen before its amount.
  std::vector<QWidget*> order;
  if (own) order = {at(Head::Pur4Old), at(Head::Vat4Old), txt_mrp_tot4old_};
  for (QWidget* w : std::initializer_list<QWidget*>{at(Head::Pur4), at(Head::Vat4), at(Head::Pur12), at(Head::Vat12),
                                                     at(Head::Pur0), txt_mrp_tot4_, at(Head::PurIs), at(Head::Cst),
                                                     at(Head::Round)})
    order.push_back(w);
  if (own) order.push_back(txt_mrp_tot12_);
  for (QWidget* w : {static_cast<QWidget*>(combo_debit_), static_cast<QWidget*>(at(Head::Debit)),
                     static_cast<QWidget*>(combo_credit_), static_cast<QWidget*>(at(Head::Credit)),
                     static_cast<QWidget*>(txt_tag_), static_cast<QWidget*>(chk1_),
                     static_cast<QWidget*>(chk_account_), static_cast<QWidget*>(tex_due_)})
    order.push_back(w);
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  // TOTAL follows every head when it is left; a head never changes otherwise.
  for (int h = 0; h < kHeadCount; ++h) head_boxes_[h]->installEventFilter(this);
  tex_due_->installEventFilter(this);
  return picture1_;
}

void PurchaseWindow::set_captions_by_regime() {
  const int regime = core::logon_state().vat_regime;
  const QString low = regime == 0 ? "4 %" : "5%";
  const QString high = regime == 1 ? "13.5 %" : regime == 3 ? "14 %" : "12.5 %";
  const auto set = [this](const char* name, const QString& text) {
    if (auto* l = findChild<QLabel*>(name)) l->setText(text);
  };
  set("lbl_pur4", " PURCHASE " + low);
  set("lbl_vat4", " VAT " + low);
  set("lbl_mrp4", " MRP TOT " + low);
  set("lbl_pur12", " PURCHASE " + high);
  set("lbl_vat12", " VAT " + high);
  set("lbl_mrp12", " MRP TOT " + high);
}

void PurchaseWindow::fill_list(QComboBox* list, const std::vector<ListEntry>& entries, bool all_first) {
  list->clear();
  if (all_first) list->addItem("ALL", 0);
  for (const auto& e : entries) list->addItem(QString::fromStdString(e.name), e.code);
}

void PurchaseWindow::refresh_lists() {
  // The user's choices are given back after the lists are read again.
  const auto chosen = [this](QComboBox* c) {
    return isVisible() && c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
  };
  const int supplier = chosen(combo_accounts_), maker = chosen(combo_man_), credit = chosen(combo_credit_),
            debit = chosen(combo_debit_);
  try {
    pqxx::read_transaction tx(conn_);
    const auto missing = [this](const QString& text) { core::fail(kMissingDataTitle, text, {}, this); };
    auto suppliers = supplier_list(tx);
    if (suppliers.empty()) return missing(core::with_missing(kNoSuppliersText, core::kMissingSupplier));
    fill_list(combo_accounts_, suppliers);
    combo_accounts_->setCurrentIndex(-1);
    auto accounts = head_account_list(tx);
    if (accounts.empty()) return missing(core::with_missing(kNoHeadAccountsText, core::kMissingBillAccount));
    fill_list(combo_debit_, accounts);
    fill_list(combo_credit_, accounts);
    combo_debit_->setCurrentIndex(-1);
    combo_credit_->setCurrentIndex(-1);
    fill_list(combo_rtn_debit_, accounts);
    fill_list(combo_rtn_credit_, accounts);
    combo_rtn_debit_->setCurrentIndex(-1);
    combo_rtn_credit_->setCurrentIndex(-1);
    auto makers = manufacturer_list(tx);
    if (makers.empty()) return missing(kNoMakersText);
    fill_list(combo_man_, makers, true);
    auto racks = rack_list(tx);
    if (racks.empty()) return missing(kNoRacksText);
    fill_list(combo_rak_, racks);
    combo_rak_->setCurrentIndex(0);
    combo_man_->setCurrentIndex(0);
  } catch (const std::exception& e) {
    core::load_failed("THE LISTS OF THE PURCHASE WINDOW", e, this);
    return;
  }
  const auto give_back = [](QComboBox* c, int code) {
    if (code <= 0 || !c->isVisible()) return;
    if (int i = c->findData(code); i >= 0) c->setCurrentIndex(i);
  };
  give_back(combo_accounts_, supplier);
  if (supplier > 0) g_->hide();
  give_back(combo_man_, maker);
  give_back(combo_credit_, credit);
  give_back(combo_debit_, debit);
}

void PurchaseWindow::apply_state(document::DocumentState state) {
  const bool is_new = state == document::DocumentState::New;
  const bool read_only = state == document::DocumentState::ReadOnly;
  combo_accounts_->setEnabled(is_new);
  combo_bills_->setEnabled(is_new);
  // Only a bill saved in this window prints; a reopened bill waits for its save.
  cmd_print_->setEnabled(is_new && bill_vno_ > 0);
  for (QWidget* w : {static_cast<QWidget*>(command9_), static_cast<QWidget*>(cmd_add_),
                     static_cast<QWidget*>(cmd_modify_), static_cast<QWidget*>(lines_grid()),
                     static_cast<QWidget*>(picture1_)})
    w->setEnabled(!read_only);
  is_modification_ = !is_new;
  apply_reopen_state(state);
}

void PurchaseWindow::before_close() {
  if (view_only_) leave_view();
  if (pur_sum_) pur_sum_->close();
}

void PurchaseWindow::focus_heads() {
  QLineEdit* first = head_boxes_[static_cast<int>(kind_ == PurchaseKind::Own ? Head::Pur4Old : Head::Pur4)];
  first->setFocus();
  first->selectAll();
}

bool PurchaseWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* g1 = lines_grid();
    const auto jump_to_grid = [g1] {
      if (g1->rowCount() == 0) return false;
      g1->setFocus();
      g1->setCurrentCell(g1->rowCount() - 1, 0);
      g1->selectRow(g1->rowCount() - 1);
      return true;
    };
    if (watched == this && key->key() == Qt::Key_F8) return jump_to_grid();
    if (watched == this && key->key() == Qt::Key_F12) {
      cmd_print_->click();
      return true;
    }
    if (watched == txt_product_) {
      switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
          if (!g_->isVisible() || g_->rowCount() == 0) return true;
          const int r = std::clamp(g_->currentRow() + (key->key() == Qt::Key_Down ? 1 : -1), 0, g_->rowCount() - 1);
          g_->setCurrentCell(r, 0);
          return true;
        }
        case Qt::Key_F8: jump_to_grid(); return true;
        case Qt::Key_Escape:
          if (!picture3_ || !picture3_->isVisible()) break;
          hide_rate_summary();
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: pick_product(); return true;
        default: break;
      }
    }
    if (watched == txt_tax_rate_ && key->text() == "+") {
      const auto next = next_vat_rate(leading_percent(txt_tax_rate_->text().toStdString()),
                                      core::logon_state().vat_regime, kind_ == PurchaseKind::Agent);
      if (next) {
        txt_tax_rate_->setText(QString::fromStdString(*next));
        txt_tax_rate_->selectAll();
      }
      return true;
    }
    if (watched == g1) {
      switch (key->key()) {
        case Qt::Key_Escape:
          if (pur_sum_) pur_sum_->close();
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          if (g1->currentRow() >= 0) take_back_row(g1->currentRow());
          return true;
        case Qt::Key_Delete: cmd_delete_row_->click(); return true;
        case Qt::Key_F8: txt_product_->setFocus(); return true;
        default: break;
      }
    }
  }
  if (event->type() == QEvent::FocusIn) {
    if (watched == txt_product_) product_typing_ = true;
    if (watched == txt_tax_rate_) lbl_msg_->setText("HIT ' + ' KEY ON NUM PAD TO CHANGE VAT % FOR SALE");
  }
  if (event->type() == QEvent::FocusOut) {
    if (watched == txt_tax_rate_) lbl_msg_->clear();
    check_return_box(watched);
    // The bill date and due date must be dates; the I/P date must also lie
    // in the financial year. A refused date keeps the focus.
    if ((watched == tex_due_ || watched == tex1_ || watched == tex_) && isVisible()) {
      auto* box = static_cast<QLineEdit*>(watched);
      const QDate d = document::date_of(box->text());
      const auto& ls = core::logon_state();
      if (!d.isValid() || (watched == tex_ && (d < ls.fy_start || d > ls.fy_end))) {
        lbl_msg_->setText("INVALID DATE");
        QTimer::singleShot(0, box, [box] {
          box->setFocus();
          box->selectAll();
        });
      }
    }
    const auto* head = qobject_cast<QLineEdit*>(watched);
    for (int h = 0; h < kHeadCount; ++h) {
      if (head != head_boxes_[h]) continue;
      const auto which = static_cast<Head>(h);
      if (which == Head::Credit &&
          !check_head_amount(head_boxes_[h], combo_credit_, "SELECT ACCOUNT FOR ADDITIONS."))
        break;
      if (which == Head::Debit &&
          !check_head_amount(head_boxes_[h], combo_debit_, "SELECT ACCOUNT FOR DEDUCTIONS."))
        break;
      if (which != Head::Round && which != Head::Credit && which != Head::Debit &&
          leading_money(head_boxes_[h]->text().toStdString()).is_negative()) {
        // A negative head would count in TOTAL with no day-book row to carry it.
        lbl_msg_->setText("INVALID VALUE");
        QTimer::singleShot(0, head_boxes_[h], [b = head_boxes_[h]] { b->setFocus(); });
        break;
      }
      update_total();
    }
  }
  return DocumentWindow::eventFilter(watched, event);
}

}  // namespace pelm::purchase
