// The credit-note windows: building, lists, the note's states, opening a
// note (new, recovered, reopened), SAVE and the reset; the line panel's
// rules, the product pick, the line buttons and the grid are in
// credit_note_window_lines.cpp.
#include "credit_notes/credit_note_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/mainwindow/menu_rights.h"
#include "core/shared/date_box.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/text_helpers.h"
#include "core/startup/logon_state.h"
#include "platform/db/connection.h"
#include "credit_notes/credit_note_lists.h"
#include "credit_notes/credit_note_print.h"
#include "document/date_boxes.h"

namespace pelm::credit_notes {
namespace {

const QStringList kHeadings = {"PRODUCT", "PACK", "BATCH", "EXP", "P.QTY", "P.FQTY", "P.RATE", "P.TAX", "EXCISE",
                               "MRP FOR TAX", "MRP INCL", "RATE1", "RATE2", "DISC", "INCL", "P.SCH DIS",
                               "S.SCH DIS", "VAT", "TAX TYPE", "STOCK TYPE", "SHORT.P.QTY", "SHORT.F.QTY", "A.QTY",
                               "A.F.QTY", "NOTE", "CHECK", "MCODE", "INV CODE", "BASIC VALUE", "EXCISE",
                               "SUB TOTAL", "DISCOUNT", "TAX", "TOTAL", "TAX COL ON"};
const std::vector<int> kWidths = {4000, 1400, 1000, 850, 875, 850, 1150, 800, 800, 1500, 1500, 1500,
                                  1500, 800, 800, 1200, 1200, 800, 800, 800, 0, 0, 900, 900,
                                  5000, 1000, 1000, 1000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};
const QColor kPanelColour(0xD3, 0xE3, 0xEB);  // &HEBE3D3
const QColor kLightGrey(0xE0, 0xE0, 0xE0);

QColor window_colour(Trade t) { return t == Trade::Agent ? QColor(0x91, 0xBD, 0xB8) : QColor(0xD1, 0x91, 0x56); }

// Captions of the panel by regime (own window): design, regimes 1, 2, 3.
struct RegimeCaption {
  const char* name;
  std::array<const char*, 4> text;
};
const std::array<RegimeCaption, 8> kRegimeCaptions = {{
    {"Label21", {" VAT SALE R 4 %", "VAT PUR 5%", "VAT PUR 5%", "VAT PUR 5%"}},
    {"Label22", {"O VAT R 4 %", "INPUT VAT 5%", "INPUT VAT 5%", "INPUT VAT 5%"}},
    {"Label31", {" VAT SALE R 12.5 %", "VAT PUR 13.5%", " VAT SALE R 12.5 %", "VAT PUR 14%"}},
    {"Label36", {"O VAT R 12.5 %", "INPUT VAT 13.5%", "O VAT R 12.5 %", "INPUT VAT 14%"}},
    {"Label37", {" TAX EX. SALE R", "TAX EX PUR", "TAX EX PUR", "TAX EX PUR"}},
    {"Label42", {"TAX COL ON FOR 4 %", "MRP TOT FOR 5%", "MRP TOT FOR 5%", "MRP TOT FOR 5%"}},
    {"Label43", {"TAX COL ON FOR 12.5 %", "MRP TOT FOR 13.5%", "TAX COL ON FOR 12.5 %", "MRP TOT FOR 14%"}},
    {"Label63", {" NARRATION", "NARRATION", "NARRATION", "NARRATION"}},
}};

QLineEdit* edit(QWidget* parent, const char* name, const QString& text = {}) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(name);
  return e;
}

core::DateBox* date_box(QWidget* parent, const char* name) {
  auto* d = new core::DateBox(name, parent);
  d->setMaximumWidth(90);
  return d;
}

}  // namespace

CreditNoteWindow::CreditNoteWindow(pqxx::connection& conn, Trade trade, QWidget* parent)
    : DocumentWindow(window_name(trade), "Credit Note", 0, parent), conn_(conn), trade_(trade) {
  const auto& s = core::logon_state();
  vat_regime_ = s.vat_regime;
  user_ = s.cur_user_id > 0 ? s.cur_user_id : 1;
  build();
  connect_rules();
  set_close_refusal("SAVE BEFORE CLOSING.");
  add_escape_step(g_);
  add_escape_step(g3_);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, window_colour(trade_));
  setPalette(pal);
  setAutoFillBackground(true);
  if (trade_ == Trade::Own) adapt_captions();
  // The history reads the listed data files as the user's own role.
  std::vector<std::string> files;
  for (const QString& f : s.data_files) files.push_back(core::std_text(f));
  const auto server = s.server;
  const std::string name = core::std_text(s.cur_user_name), password = core::std_text(s.cur_user_password);
  set_history_source(
      [server, name, password](const std::string& file) { return db::open_as_user(server, file, name, password); },
      files, s.firm_name);
  // PRE NOTES follows the right; the operations ask it again on the server.
  pre_bills_->setEnabled(s.is_admin() || s.cur_user_id == 0 ||
                         core::holds_right(trade_ == Trade::Agent ? core::Right::AgentCreditNoteModification
                                                                  : core::Right::CreditNoteModification));
  refresh_lists();
  combo_stock_type_->setCurrentIndex(0);
  stock_type_chosen();
  combo_inv_type_->setCurrentIndex(-1);
  reset_screen();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) fit_to_screen(screen->availableGeometry().size());
}

void CreditNoteWindow::build() {
  auto* root = new QVBoxLayout(this);
  root->addWidget(build_header());
  auto* middle = new QHBoxLayout;
  middle->addWidget(build_line_panel());
  auto* right = new QVBoxLayout;
  g1_ = make_lines_grid(kHeadings, kWidths);
  g1_->installEventFilter(this);
  right->addWidget(g1_, 1);
  auto* sorts = new QHBoxLayout;
  auto* sort_product = new QPushButton("SORT ON PRODUCT", this);
  sort_product->setObjectName("Label27");
  sort_product->setFlat(true);
  auto* sort_fed = new QPushButton("SORT AS FED", this);
  sort_fed->setObjectName("Label30");
  sort_fed->setFlat(true);
  sorts->addWidget(sort_product);
  sorts->addWidget(sort_fed);
  sorts->addStretch();
  right->addLayout(sorts);
  right->addWidget(build_accounts_panel());
  middle->addLayout(right, 1);
  root->addLayout(middle, 1);

  g_ = new QTableWidget(0, 8, this);
  g_->setObjectName("g");
  g_->verticalHeader()->hide();
  g_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g_->setSelectionBehavior(QAbstractItemView::SelectRows);
  g_->setFocusPolicy(Qt::NoFocus);
  as_pick_list();
  g_->hide();

  g3_ = new QTableWidget(0, 10, this);
  g3_->setObjectName("g3");
  g3_->setHorizontalHeaderLabels({"REF", "DATE", "S.QTY", "S.FQTY", "DISC", "SCHEME DIS", "S.RATE", "TYPE", "BATCH",
                                  "EXP"});
  g3_->verticalHeader()->hide();
  g3_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g3_->setFocusPolicy(Qt::NoFocus);
  g3_->hide();

  connect(sort_product, &QPushButton::clicked, this, &CreditNoteWindow::sort_on_product);
  connect(sort_fed, &QPushButton::clicked, this, &CreditNoteWindow::sort_as_fed);
  connect(command9_, &QPushButton::clicked, this, &CreditNoteWindow::refresh_lists);
  connect(cmd_add_, &QPushButton::clicked, this, &CreditNoteWindow::add_line);
  connect(cmd_modify_, &QPushButton::clicked, this, &CreditNoteWindow::modify_line);
  connect(cmd_delete_row_, &QPushButton::clicked, this, &CreditNoteWindow::delete_row);
  connect(cmd_save_, &QPushButton::clicked, this, &CreditNoteWindow::save);
  connect(pre_bills_, &QPushButton::clicked, this, &CreditNoteWindow::list_previous_notes);
  // Both print the note saved last in this window.
  connect(cmd_print_, &QPushButton::clicked, this,
          [this] { print_credit_note(conn_, trade_, last_saved_vno_, NoteOutput::Preview, this); });
  connect(cmd_print1_, &QPushButton::clicked, this,
          [this] { print_credit_note(conn_, trade_, last_saved_vno_, NoteOutput::Printer, this); });
  connect(combo_accounts_, qOverload<int>(&QComboBox::activated), this, [this] {
    txt_product_->setEnabled(true);
    show_customer_details();
  });
  for (QLabel* label : {label24_, label25_, label26_}) label->installEventFilter(this);
}

QWidget* CreditNoteWindow::build_header() {
  auto* frame = new QWidget(this);
  frame->setObjectName("Frame2");
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  label20_ = new QLabel(heading_of(trade_), frame);
  label20_->setObjectName("Label20");
  QFont f = label20_->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 4);
  label20_->setFont(f);
  grid->addWidget(label20_, 0, 0, 2, 1);

  auto* customer_caption = new QLabel(" SUPPLIER ( &5 )", frame);
  customer_caption->setObjectName("Label26");
  label26_ = customer_caption;
  combo_accounts_ = new QComboBox(frame);
  combo_accounts_->setObjectName("combo_accounts");
  combo_accounts_->setMinimumWidth(240);
  customer_caption->setBuddy(combo_accounts_);
  grid->addWidget(customer_caption, 0, 1);
  grid->addWidget(combo_accounts_, 1, 1);

  grid->addWidget(new QLabel(" BILL NO / DATE", frame), 0, 2, 1, 2);
  txt_bill_no_ = edit(frame, "txt_bill_no");
  txt_bill_no_->setMaxLength(25);
  txt_bill_no_->setMaximumWidth(80);
  txt_bill_no_->setEnabled(false);
  grid->addWidget(txt_bill_no_, 1, 2);
  tex1_ = date_box(frame, "tex1");
  grid->addWidget(tex1_, 1, 3);
  grid->addWidget(new QLabel(" I/P  DATE", frame), 0, 4);
  tex_ = date_box(frame, "tex");
  // Only the I/P date is held to the financial year.
  const auto& s = core::logon_state();
  tex_->set_year({s.fy_start, s.fy_end});
  grid->addWidget(tex_, 1, 4);
  grid->addWidget(new QLabel(" TRANS. / L.R.NO", frame), 0, 5);
  txt_lrno_ = edit(frame, "txt_lrno");
  txt_lrno_->setMaxLength(50);
  grid->addWidget(txt_lrno_, 1, 5);
  grid->addWidget(new QLabel(" L.R. DATE", frame), 0, 6);
  tex_lrdate_ = date_box(frame, "tex_lrdate");
  grid->addWidget(tex_lrdate_, 1, 6);
  pre_bills_ = new QPushButton("PRE NOTES ( &1 )", frame);
  pre_bills_->setObjectName("pre_bills");
  grid->addWidget(pre_bills_, 0, 7);
  combo_bills_ = new QComboBox(frame);
  combo_bills_->setObjectName("Combo_bills");
  combo_bills_->setMinimumWidth(100);
  combo_bills_->installEventFilter(this);
  grid->addWidget(combo_bills_, 1, 7);
  lbl_adj_ = new QLabel(frame);
  lbl_adj_->setObjectName("lbl_adj");
  lbl_adj_->setStyleSheet("color: #b00000; font-weight: bold");
  grid->addWidget(lbl_adj_, 0, 8, 2, 1);
  txt_vno_ = edit(frame, "txt_vno", "0");
  txt_vno_->setReadOnly(true);
  txt_vno_->hide();
  return frame;
}

QWidget* CreditNoteWindow::build_line_panel() {
  auto* frame = new QWidget(this);
  frame->setObjectName("Frame1");
  frame->setMaximumWidth(330);
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);
  int row = 0;
  auto put = [&](const QString& caption, QWidget* w, QWidget* second = nullptr) {
    auto* label = new QLabel(caption, frame);
    grid->addWidget(label, row, 0);
    if (second) {
      grid->addWidget(w, row, 1);
      grid->addWidget(second, row, 2);
    } else {
      grid->addWidget(w, row, 1, 1, 2);
    }
    ++row;
    return label;
  };
  combo_man_ = new QComboBox(frame);
  combo_man_->setObjectName("combo_man");
  label25_ = put("&3", combo_man_);
  label25_->setObjectName("Label25");
  label25_->setBuddy(combo_man_);
  txt_product_ = edit(frame, "txt_product");
  txt_product_->setEnabled(false);
  txt_product_->installEventFilter(this);
  txt_pack_ = edit(frame, "txt_pack");
  txt_pack_->setReadOnly(true);
  txt_pack_->setMaximumWidth(80);
  label24_ = put("&4", txt_product_, txt_pack_);
  label24_->setObjectName("Label24");
  label24_->setBuddy(txt_product_);
  combo_mrp_ = new QComboBox(frame);
  combo_mrp_->setObjectName("combo_mrp");
  put("", combo_mrp_);
  combo_inv_type_ = new QComboBox(frame);
  combo_inv_type_->setObjectName("combo_inv_type");
  combo_inv_type_->addItems({"1. TRP ON P.QTY", "2. TRP ON P.QTY + F.QTY", "3. MRP ON P.QTY",
                             "4. MRP ON P.QTY + F.QTY", "5. REDUCTION ON MRP"});
  put("", combo_inv_type_);
  combo_stock_type_ = new QComboBox(frame);
  combo_stock_type_->setObjectName("combo_stock_type");
  combo_stock_type_->addItems({"1. SALABLE", "2. EXTRA1", "3. EXTRA2", "4. EXTRA3", "5. EXTRA4",
                               "6. SHORT SUPPLIED", "7. BROKEN", "8. EXPIRED", "9. DISCONTINUED", "10. DEFECTIVE",
                               "11. NON MOVING", "12. OTHER NON SALABLE"});
  if (trade_ == Trade::Agent) combo_stock_type_->addItems({"13.C.A. SALES", "14.C.A. NON SALABLE"});
  put("", combo_stock_type_);
  // In the agent window these two lists keep their colour with the focus.
  if (trade_ == Trade::Own) {
    set_leave_colour(combo_inv_type_, kLightGrey);
    set_leave_colour(combo_stock_type_, kLightGrey);
  }
  txt_batch_ = edit(frame, "txt_batch");
  txt_batch_->setMaxLength(12);
  tex_exp_ = document::make_month_box(frame, "tex_exp");
  put(" BATCH / EXP", txt_batch_, tex_exp_);
  txt_p_qty_ = edit(frame, "txt_p_qty", "0");
  txt_p_qty_->setMaxLength(4);
  txt_p_fqty_ = edit(frame, "txt_p_fqty", "0");
  txt_p_fqty_->setMaxLength(4);
  put(" QTY / F. QTY", txt_p_qty_, txt_p_fqty_);
  txt_p_rate_ = edit(frame, "txt_p_rate", "0");
  txt_p_tax_ = edit(frame, "txt_p_tax", "0");
  put(" RATE / RTN.TAX %", txt_p_rate_, txt_p_tax_);
  txt_disc_ = edit(frame, "txt_disc", "0");
  txt_mrp_in_ = edit(frame, "txt_mrp_in", "0");
  put(" DISC / MRP IN", txt_disc_, txt_mrp_in_);
  txt_tax_rate_ = edit(frame, "txt_tax_rate", "0");
  txt_tax_rate_->installEventFilter(this);
  txt_mrp_ = edit(frame, "txt_mrp", "0");
  txt_mrp_->setReadOnly(true);
  put(" VAT CLASS / MRP Tax", txt_tax_rate_, txt_mrp_);
  opt_inclusive_ = new QRadioButton("INCLUSIVE", frame);
  opt_inclusive_->setObjectName("opt_inclusive");
  opt_inclusive_->setChecked(true);
  opt_exclusive_ = new QRadioButton("EXCLUSIVE", frame);
  opt_exclusive_->setObjectName("opt_exclusive");
  put("", opt_inclusive_, opt_exclusive_);
  txt_schm_percent_ = edit(frame, "txt_schm_percent", "0");
  txt_s_rate1_ = edit(frame, "txt_s_rate1", "0");
  put(" SC DIS % / T. R. P", txt_schm_percent_, txt_s_rate1_);
  txt_s_rate2_ = edit(frame, "txt_s_rate2", "0");
  txt_scheme_ = edit(frame, "txt_scheme");
  put(" D. RATE / SCHEME", txt_s_rate2_, txt_scheme_);
  combo_rak_ = new QComboBox(frame);
  combo_rak_->setObjectName("combo_rak");
  put(" RACK", combo_rak_);
  txt_schm_s_percent_ = edit(frame, "txt_schm_s_percent", "0");
  txt_schm_s_percent_->hide();
  txt_p_excise_ = edit(frame, "txt_p_excise", "0");
  txt_p_excise_->hide();
  cmd_add_ = new QPushButton("&ADD", frame);
  cmd_add_->setObjectName("cmd_add");
  cmd_modify_ = new QPushButton("&MODIFY", frame);
  cmd_modify_->setObjectName("cmd_modify");
  cmd_delete_row_ = new QPushButton("&DELETE ROW", frame);
  cmd_delete_row_->setObjectName("cmd_delete_row");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmd_add_);
  buttons->addWidget(cmd_modify_);
  buttons->addWidget(cmd_delete_row_);
  grid->addLayout(buttons, row++, 0, 1, 3);
  combo_srep_ = new QComboBox(frame);
  combo_srep_->setObjectName("combo_srep");
  put("Salesman", combo_srep_);
  cmd_save_ = new QPushButton("&SAVE", frame);
  cmd_save_->setObjectName("cmd_save");
  cmd_print_ = new QPushButton("&PRINT PREVIEW", frame);
  cmd_print_->setObjectName("cmd_print");
  cmd_print1_ = new QPushButton("PRINT(F12)", frame);
  cmd_print1_->setObjectName("cmd_print1");
  command9_ = new QPushButton("&Refresh Lists", frame);
  command9_->setObjectName("Command9");
  auto* saves = new QGridLayout;
  saves->addWidget(cmd_save_, 0, 0);
  saves->addWidget(command9_, 0, 1);
  saves->addWidget(cmd_print_, 1, 0);
  saves->addWidget(cmd_print1_, 1, 1);
  grid->addLayout(saves, row++, 0, 1, 3);
  profit_sale_ = new QLabel(frame);
  profit_sale_->setObjectName("profit_sale");
  grid->addWidget(profit_sale_, row++, 0, 1, 3);
  lbl_msg_ = new QLabel(frame);
  lbl_msg_->setObjectName("lbl_msg");
  lbl_msg_->setStyleSheet("color: #d00000; font-weight: bold");
  lbl_msg_->setWordWrap(true);
  grid->addWidget(lbl_msg_, row++, 0, 1, 3);
  grid->setRowStretch(row, 1);
  return frame;
}

QWidget* CreditNoteWindow::build_accounts_panel() {
  picture1_ = new QWidget(this);
  picture1_->setObjectName("Picture1");
  auto* grid = new QGridLayout(picture1_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);
  auto* heading = new QLabel("ACCOUNTS", picture1_);
  grid->addWidget(heading, 0, 0, 1, 4);
  chk1_ = new QCheckBox("Checked", picture1_);
  chk1_->setObjectName("chk1");
  grid->addWidget(chk1_, 0, 5);
  auto amount = [&](const char* name, const char* label_name, const char* caption, int row, int col) {
    auto* label = new QLabel(caption, picture1_);
    label->setObjectName(label_name);
    auto* box = edit(picture1_, name, "0");
    box->setEnabled(false);
    box->setMaximumWidth(110);
    set_leave_colour(box, kPanelColour);
    grid->addWidget(label, row, col);
    grid->addWidget(box, row, col + 1);
    return box;
  };
  head_boxes_[static_cast<int>(Head::Pur4)] = amount("txt_pur_4", "Label21", " VAT SALE R 4 %", 1, 0);
  head_boxes_[static_cast<int>(Head::Vat4)] = amount("txt_vat_4", "Label22", "O VAT R 4 %", 2, 0);
  head_boxes_[static_cast<int>(Head::Pur12)] = amount("txt_pur_12", "Label31", " VAT SALE R 12.5 %", 3, 0);
  head_boxes_[static_cast<int>(Head::Vat12)] = amount("txt_vat_12", "Label36", "O VAT R 12.5 %", 4, 0);
  head_boxes_[static_cast<int>(Head::Pur0)] = amount("txt_pur_0", "Label37", " TAX EX. SALE R", 5, 0);
  txt_mrp_tot4_ = amount("txt_mrp_tot4", "Label42", "TAX COL ON FOR 4 %", 6, 0);
  head_boxes_[static_cast<int>(Head::PurIs)] = amount("txt_pur_is", "Label38", " I. STATE SALE R", 1, 2);
  head_boxes_[static_cast<int>(Head::Cst)] = amount("txt_cst", "Label39", " CST R", 2, 2);
  head_boxes_[static_cast<int>(Head::Round)] = amount("txt_round", "Label40", " ROUND OFF +/-", 3, 2);
  txt_mrp_tot12_ = amount("txt_mrp_tot12", "Label43", "TAX COL ON FOR 12.5 %", 4, 2);
  txt_tot_ = amount("txt_tot", "Label41", "TOTAL", 5, 2);
  txt_tot_->setEnabled(true);
  txt_tot_->setReadOnly(true);
  set_leave_colour(txt_tot_, QColor(0x98, 0xBE, 0xD1));
  grid->addWidget(new QLabel("DUE DATE", picture1_), 6, 2);
  tex_due_ = date_box(picture1_, "tex_due");
  set_leave_colour(tex_due_, kPanelColour);
  grid->addWidget(tex_due_, 6, 3);
  combo_debit_ = new QComboBox(picture1_);
  combo_debit_->setObjectName("combo_debit");
  combo_debit_->setEnabled(false);
  grid->addWidget(combo_debit_, 1, 4, 1, 2);
  head_boxes_[static_cast<int>(Head::Debit)] = amount("txt_debit", "Label44", "DEDUCTIONS", 2, 4);
  combo_credit_ = new QComboBox(picture1_);
  combo_credit_->setObjectName("combo_credit");
  combo_credit_->setEnabled(false);
  grid->addWidget(combo_credit_, 3, 4, 1, 2);
  head_boxes_[static_cast<int>(Head::Credit)] = amount("txt_credit", "Label45", "ADDITIONS", 4, 4);
  chk_account_ = new QCheckBox("No Accounts", picture1_);
  chk_account_->setObjectName("chk_account");
  grid->addWidget(chk_account_, 6, 4, 1, 2);
  auto* narration = new QLabel(" NARRATION", picture1_);
  narration->setObjectName("Label63");
  txt_tag_ = edit(picture1_, "txt_tag");
  txt_tag_->setMaxLength(200);
  set_leave_colour(txt_tag_, kPanelColour);
  grid->addWidget(narration, 7, 0);
  grid->addWidget(txt_tag_, 7, 1, 1, 5);
  return picture1_;
}

void CreditNoteWindow::adapt_captions() {
  if (vat_regime_ < 1 || vat_regime_ > 3) return;
  for (const auto& c : kRegimeCaptions)
    if (auto* label = findChild<QLabel*>(c.name)) label->setText(c.text[vat_regime_]);
}

void CreditNoteWindow::refresh_lists() {
  const int customer_code = customer();
  const int maker = combo_man_->currentData().toInt();
  const int rack = combo_rak_->currentData().toInt();
  const int debit = combo_debit_->currentIndex() >= 0 ? combo_debit_->currentData().toInt() : 0;
  const int credit = combo_credit_->currentIndex() >= 0 ? combo_credit_->currentData().toInt() : 0;
  const auto lists = core::read(this, conn_, "THE LISTS", [](auto& tx) { return read_lists(tx); });
  if (!lists) return;
  auto fill = [](QComboBox* box, const std::vector<ListEntry>& entries) {
    box->clear();
    for (const auto& e : entries) box->addItem(e.name, e.code);
  };
  fill(combo_accounts_, lists->customers);
  fill(combo_debit_, lists->head_accounts);
  fill(combo_credit_, lists->head_accounts);
  combo_man_->clear();
  combo_man_->addItem("ALL", 0);
  for (const auto& e : lists->makers) combo_man_->addItem(e.name, e.code);
  fill(combo_srep_, lists->salesmen);
  // Racks are kept by their code, so a lot's rack is found again.
  fill(combo_rak_, lists->racks);
  // Each list comes back on the entry it stood on, found by its code.
  auto restore = [](QComboBox* box, int code) { box->setCurrentIndex(code < 0 ? -1 : box->findData(code)); };
  restore(combo_accounts_, customer_code > 0 ? customer_code : -1);
  restore(combo_man_, maker);
  if (combo_man_->currentIndex() < 0) combo_man_->setCurrentIndex(0);
  if (combo_rak_->count() > 0) combo_rak_->setCurrentIndex(std::max(0, combo_rak_->findData(rack)));
  restore(combo_debit_, debit > 0 ? debit : -1);
  restore(combo_credit_, credit > 0 ? credit : -1);
  // The salesman comes again from the customer (own window), else none;
  // the customer's details are read again and not shown.
  combo_srep_->setCurrentIndex(-1);
  if (customer() > 0) {
    show_customer_details();
    g_->hide();
  }
}

void CreditNoteWindow::show_customer_details() {
  lbl_msg_->clear();
  // The previous notes listed belong to the customer shown.
  if (!modifying_note()) combo_bills_->clear();
  g_->setShowGrid(false);
  if (customer() <= 0) return;
  const int code = customer();
  const auto details = core::read(this, conn_, "THE CUSTOMER", [code](auto& tx) { return customer_details(tx, code); });
  if (!details) return;
  if (!*details) {
    core::show_notice(this, {"Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.",
                             core::NoticeIcon::Critical, "combo_accounts"});
    return;
  }
  const CustomerDetails& c = **details;
  // Beside the customer list, 400 x 200 pixels.
  const QPoint beside = combo_accounts_->mapTo(this, QPoint(combo_accounts_->width(), 0));
  g_->setGeometry(beside.x(), 267, 400, 200);
  // Own window: the customer's salesman becomes the note's; a customer with
  // none clears the choice, one the list lacks leaves it as it was. The
  // agent window leaves the salesman alone.
  if (trade_ == Trade::Own) {
    if (c.salesman <= 0) combo_srep_->setCurrentIndex(-1);
    else if (const int i = combo_srep_->findData(c.salesman); i >= 0) combo_srep_->setCurrentIndex(i);
  }
  // One column, no heading, a text line a row; no product row to pick.
  picks_.clear();
  g_shows_customer_ = true;
  g_->clear();
  g_->setColumnCount(1);
  g_->horizontalHeader()->hide();
  g_->setRowCount(static_cast<int>(c.lines.size()));
  const int line_height = g_->fontMetrics().height() + 6;  // all eight lines fit the pop-up
  for (int r = 0; r < c.lines.size(); ++r) {
    auto* item = new QTableWidgetItem(c.lines[r]);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    g_->setItem(r, 0, item);
    g_->setRowHeight(r, line_height);
  }
  g_->horizontalHeader()->setStretchLastSection(true);
  g_->show();
  g_->raise();
}

void CreditNoteWindow::as_pick_list() {
  g_shows_customer_ = false;
  g_->setColumnCount(8);
  g_->setHorizontalHeaderLabels({"PRODUCT NAME", "PACKING", "S. Qty", "F. Qty", "E. Qty", "Code", "BOX TQY",
                                 "MANUFACTURER"});
  g_->horizontalHeader()->setStretchLastSection(false);
  g_->horizontalHeader()->show();
  g_->setColumnWidth(0, 260);
}

int CreditNoteWindow::customer() const {
  return combo_accounts_->currentIndex() >= 0 ? combo_accounts_->currentData().toInt() : 0;
}

void CreditNoteWindow::apply_state(document::DocumentState state) {
  const bool read_only = state == document::DocumentState::ReadOnly;
  const bool saved_note = state != document::DocumentState::New;
  for (QWidget* w : {static_cast<QWidget*>(cmd_add_), static_cast<QWidget*>(cmd_modify_),
                     static_cast<QWidget*>(cmd_delete_row_), static_cast<QWidget*>(cmd_save_),
                     static_cast<QWidget*>(txt_tag_), static_cast<QWidget*>(tex_due_),
                     static_cast<QWidget*>(chk_account_), static_cast<QWidget*>(tex_), static_cast<QWidget*>(tex1_)})
    w->setEnabled(!read_only);
  combo_accounts_->setEnabled(!saved_note);
  combo_bills_->setEnabled(!saved_note);
  if (!read_only) lbl_adj_->clear();
}

void CreditNoteWindow::show_refusal(const core::Notice& n) {
  // Refusals of the header and the line go to the message line, the field
  // at fault takes the focus; what needs the user's attention is a box.
  if (n.icon == core::NoticeIcon::Critical || (!n.title.isEmpty() && n.title != "Pelm")) {
    core::show_notice(this, n);
    return;
  }
  lbl_msg_->setText(n.text);
  if (!n.focus.isEmpty()) core::focus_field(this, n.focus);
}

CreditNote CreditNoteWindow::current_note() const {
  CreditNote n;
  n.trade = trade_;
  n.user = user_;
  n.vno = vno_;
  n.number = static_cast<int>(core::leading_number(txt_bill_no_->text()));
  n.customer = customer();
  n.bill_date = tex1_->date();
  n.ip_date = tex_->reading().problem == core::DateProblem::None ? tex_->date() : QDate();
  n.due_date = tex_due_->date();
  n.lr_date = tex_lrdate_->date();
  n.lr_no = txt_lrno_->text();
  n.narration = txt_tag_->text();
  n.no_accounts = chk_account_->isChecked();
  n.salesman = combo_srep_->currentIndex() >= 0 ? combo_srep_->currentData().toInt() : 0;
  for (const auto& l : lines_) n.lots.push_back(l.stored.code);
  n.heads = heads_;
  n.head_codes = head_codes_;
  return n;
}

void CreditNoteWindow::save() {
  const CreditNote note = current_note();
  const auto& s = core::logon_state();
  try {
    const SavedNote saved = save_credit_note(conn_, note, s.fy_start, s.fy_end);
    last_saved_vno_ = saved.vno;
    lbl_msg_->setText(QString("CREDIT NOTE SAVED. NO. %1").arg(saved.number));
    core::show_on_status_line(this, QString("CREDIT NOTE NO. %1 SAVED.  V. NO %2").arg(saved.number).arg(saved.vno));
    reset_screen();
    set_state(document::DocumentState::New);
    combo_accounts_->setFocus();
    // Lines of a further note left by an interruption come back next.
    open(document::OpenMode::Recover);
  } catch (const core::Refused& r) {
    if (r.notice().text.isEmpty() && r.notice().focus == "txt_bill_no") {
      txt_bill_no_->setEnabled(true);
      txt_bill_no_->setFocus();
      txt_bill_no_->selectAll();
      return;
    }
    show_refusal(r.notice());
  } catch (const std::exception& e) {
    // The note stays as it was, with its numbers, to be saved again.
    core::show_failure(this, "THE CREDIT NOTE", e);
  }
}

void CreditNoteWindow::reset_screen() {
  lines_.clear();
  redraw_lines();
  recalled_code_ = 0;
  combo_accounts_->setCurrentIndex(-1);
  combo_bills_->clear();
  heads_ = NoteHeads{};
  head_codes_ = {};
  combo_debit_->setCurrentIndex(-1);
  combo_credit_->setCurrentIndex(-1);
  show_heads();
  head_boxes_[static_cast<int>(Head::Debit)]->clear();
  head_boxes_[static_cast<int>(Head::Credit)]->clear();
  chk_account_->setChecked(false);
  txt_tag_->clear();
  vno_ = 0;
  txt_vno_->setText("0");
  txt_bill_no_->clear();
  txt_bill_no_->setEnabled(false);
  const QDate today = QDate::currentDate();
  for (core::DateBox* d : {tex1_, tex_, tex_due_, tex_lrdate_}) d->set_date(today);
  txt_lrno_->clear();
  combo_srep_->setCurrentIndex(-1);
  lbl_adj_->clear();
}

void CreditNoteWindow::load(const LoadedNote& loaded) {
  const CreditNote& n = loaded.note;
  reset_screen();
  if (int i = combo_accounts_->findData(n.customer); i >= 0) combo_accounts_->setCurrentIndex(i);
  txt_product_->setEnabled(true);
  vno_ = n.vno;
  txt_vno_->setText(QString::number(n.vno));
  if (n.number > 0) txt_bill_no_->setText(QString::number(n.number));
  const QDate today = QDate::currentDate();
  tex_->set_date(n.ip_date.isValid() ? n.ip_date : today);
  tex1_->set_date(n.bill_date.isValid() ? n.bill_date : tex_->date());
  tex_due_->set_date(n.due_date.isValid() ? n.due_date : tex_->date());
  tex_lrdate_->set_date(n.lr_date.isValid() ? n.lr_date : tex_->date());
  txt_lrno_->setText(n.lr_no);
  txt_tag_->setText(n.narration);
  chk_account_->setChecked(n.no_accounts);
  if (int i = combo_srep_->findData(n.salesman); i >= 0 && n.salesman > 0) combo_srep_->setCurrentIndex(i);
  heads_ = n.heads;
  head_codes_ = n.head_codes;
  combo_debit_->setCurrentIndex(combo_debit_->findData(heads_.debit_act));
  combo_credit_->setCurrentIndex(combo_credit_->findData(heads_.credit_act));
  for (const auto& s : loaded.lines) lines_.push_back({s, document::month_text(s.line.expiry)});
  redraw_lines();
  show_totals();
}

bool CreditNoteWindow::open_document(document::OpenMode mode, int id) {
  using document::OpenMode;
  switch (mode) {
    case OpenMode::New:
      reset_screen();
      set_state(document::DocumentState::New);
      return true;
    case OpenMode::Recover: {
      std::optional<Recovered> r;
      try {
        r = recover_note(conn_, trade_, user_, vat_regime_);
      } catch (const std::exception& e) {
        core::show_read_failure(this, "THE UNSAVED CREDIT NOTE", e);
        return false;
      }
      if (r->released)
        core::show_message({"Pelm", "THE CREDIT NOTE BEING CHANGED WAS GIVEN BACK UNCHANGED: IT MAY NO LONGER CHANGE.",
                            core::Icon::Information, core::Buttons::Ok, {}},
                           this);
      if (r->loaded.lines.empty()) return false;
      load(r->loaded);
      set_state(vno_ > 0 ? document::DocumentState::Modification : document::DocumentState::New);
      core::show_message({"", "UN SAVED CREDIT NOTE ITEMS RETREIVED.", core::Icon::None, core::Buttons::Ok, {}}, this);
      return true;
    }
    case OpenMode::Reopen:
    case OpenMode::View: {
      std::optional<LoadedNote> loaded;
      try {
        loaded = reopen_note(conn_, trade_, user_, id, vat_regime_);
      } catch (const core::Refused& r) {
        core::show_notice(this, r.notice());
        return false;
      } catch (const std::exception& e) {
        core::show_read_failure(this, "THE CREDIT NOTE", e);
        return false;
      }
      load(*loaded);
      set_state(loaded->claimed ? document::DocumentState::Modification : document::DocumentState::ReadOnly);
      if (!loaded->bar.adjusted_by.isEmpty()) lbl_adj_->setText("READ ONLY. ADJ BILL NO " + loaded->bar.adjusted_by);
      else if (loaded->bar.locked_month) lbl_adj_->setText("READ ONLY. MONTH LOCKED");
      else if (loaded->bar.no_right) lbl_adj_->setText("READ ONLY.");
      txt_product_->setFocus();
      return true;
    }
  }
  return false;
}

bool CreditNoteWindow::release_document() {
  try {
    release_note(conn_, trade_, user_, vno_);
  } catch (const std::exception& e) {
    core::show_failure(this, "THE CREDIT NOTE", e);
    return false;
  }
  reset_screen();
  return true;
}

void CreditNoteWindow::closeEvent(QCloseEvent* event) {
  // A note shown only holds nothing: it leaves as it came.
  if (state() == document::DocumentState::ReadOnly) {
    reset_screen();
    set_state(document::DocumentState::New);
  }
  DocumentWindow::closeEvent(event);
}

void CreditNoteWindow::list_previous_notes() {
  if (!lines_.empty()) {
    core::show_message({"Pelm INVALID OPERATION", "COMPLETE EXISING ENTRY", core::Icon::Critical, core::Buttons::Ok, {}},
                       this);
    txt_product_->setFocus();
    return;
  }
  if (customer() <= 0) {
    core::show_message({"Pelm INVALID SELECTION", "SELECT SUPPLIER", core::Icon::Critical, core::Buttons::Ok, {}}, this);
    combo_accounts_->setFocus();
    return;
  }
  const int code = customer();
  const auto notes = core::read(this, conn_, "THE CREDIT NOTES", [&](auto& tx) { return saved_notes(tx, trade_, code); });
  if (!notes) return;
  combo_bills_->clear();
  for (const auto& n : *notes) combo_bills_->addItem(QString::number(n.number), n.vno);
  if (notes->empty()) return;
  combo_bills_->setEnabled(true);
  combo_bills_->setFocus();
}

void CreditNoteWindow::open_previous_note() {
  if (combo_bills_->currentIndex() < 0 || !lines_.empty()) return;
  open(document::OpenMode::Reopen, combo_bills_->currentData().toInt());
}

bool CreditNoteWindow::window_keys_on() const {
  // The product box, the line grid and the previous-notes list keep the
  // keys to themselves, and so do the own window's rack, salesman and
  // manufacturer lists.
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return true;
  auto in = [focus](const QWidget* w) { return w && (focus == w || w->isAncestorOf(focus)); };
  if (in(txt_product_) || in(g1_) || in(combo_bills_)) return false;
  if (trade_ == Trade::Own && (in(combo_rak_) || in(combo_srep_) || in(combo_man_))) return false;
  return true;
}

void CreditNoteWindow::jump_to_grid() {
  if (lines_.empty()) return;
  int row = static_cast<int>(lines_.size()) - 1;
  // Looked at before the grid scrolls to its current cell.
  const QRect cell = g1_->visualRect(g1_->model()->index(row, 0));
  if (!g1_->viewport()->rect().intersects(cell)) row = 0;
  g1_->setFocus();
  g1_->setCurrentCell(row, 0);
  g1_->selectRow(row);
}

void CreditNoteWindow::fit_to_screen(const QSize& screen) {
  if (trade_ == Trade::Agent || windowState() != Qt::WindowNoState || screen.isEmpty()) return;
  const double rx = screen.width() / 1024.0, ry = screen.height() / 768.0;
  move(0, 0);
  if (rx > 0.98 && rx < 1.05 && ry > 0.98 && ry < 1.05) return;
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * std::min(rx, ry));
  setFont(f);
}

bool CreditNoteWindow::eventFilter(QObject* watched, QEvent* event) {
  // The customer's details go when the customer list is left (not when
  // its own drop-down opens).
  if (event->type() == QEvent::FocusOut && watched == combo_accounts_ && g_shows_customer_ &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    g_->hide();
  if (event->type() == QEvent::MouseButtonPress) {
    // A click on a caption enables its box and puts the focus in it.
    QWidget* target = watched == label26_ ? static_cast<QWidget*>(combo_accounts_)
                      : watched == label25_ ? static_cast<QWidget*>(combo_man_)
                      : watched == label24_ ? static_cast<QWidget*>(txt_product_)
                                            : nullptr;
    if (target) {
      target->setEnabled(true);
      target->setFocus();
      return true;
    }
  }
  if (trade_ == Trade::Agent && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
      (watched == txt_lrno_ || watched == combo_inv_type_ || watched == combo_stock_type_))
    return QWidget::eventFilter(watched, event);  // these keep their colour in the agent window
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == combo_bills_ && enter) {
      open_previous_note();
      return true;
    }
    if (watched == txt_product_) {
      if (key->key() == Qt::Key_Down) return move_pick(1), true;
      if (key->key() == Qt::Key_Up) return move_pick(-1), true;
      if (key->key() == Qt::Key_F8) return jump_to_grid(), true;
      if (enter) return pick_product(), true;
    }
    if (watched == txt_tax_rate_ && key->text() == "+") return step_vat(), true;
    if (watched == g1_) {
      if (enter) {
        if (g1_->currentRow() >= 0) recall_line(g1_->currentRow());
        return true;
      }
      if (key->key() == Qt::Key_F8) {
        txt_product_->setFocus();
        return true;
      }
      if (key->key() == Qt::Key_Delete) {
        if (g1_->currentRow() >= 0) cmd_delete_row_->click();
        return true;
      }
    }
    // The window's own keys, where the field with the focus lets them through.
    if (watched == this) {
      if (!window_keys_on()) return true;
      if (key->key() == Qt::Key_F12) {
        cmd_print1_->click();
        return true;
      }
      if (key->key() == Qt::Key_F8) {
        jump_to_grid();
        return true;
      }
    }
  }
  if (event->type() == QEvent::FocusIn && watched == txt_product_) lookup_armed_ = true;
  return DocumentWindow::eventFilter(watched, event);
}

}  // namespace pelm::credit_notes
