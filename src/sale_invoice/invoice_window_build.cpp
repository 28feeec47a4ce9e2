// The sale invoice window's making, for a screen of 1024x768: the head
// (the instance strip, cash or credit, the customer, bill number and dates,
// the tax type and the due date), the line panel's entry row, the pick
// lists over the lines grid, the side lists with the chart, and the foot
// (delivery details, other debit and credit, the totals, the buttons). See
// invoice_window.h.
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "charts/bar_chart.h"
#include "core/settings/cust_options.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "sale_invoice/customer_account_panel.h"
#include "sale_invoice/invoice_window.h"
#include "sale_invoice/side_grid_width.h"
#include "stock_out/line_panel.h"
#include "stock_out/lot_list_width.h"
#include "stock_out/window_parts.h"

namespace pelm::sale {

using namespace window_parts;

namespace {

constexpr int kSideWidth = 260;  // the side column at rest, in pixels

// The side column's parts other than the overdue bills keep its resting
// width at its right edge while the overdue bills widen it.
void keep_at_side_width(QWidget* side, QWidget* part) {
  part->setFixedWidth(kSideWidth);
  side->layout()->setAlignment(part, Qt::AlignRight);
}

}  // namespace

void InvoiceWindow::build() {
  // Laid out for a screen of 1024x768: the head, the line being entered,
  // the lines grid and the totals all in view; the grid takes the height
  // that is left (the pick lists drop down over its share), the side lists
  // stay narrow and the buttons stand in one row at the foot.
  auto* root = window_column(this, 4, 2);
  root->addWidget(build_head());
  root->addWidget(build_entry());
  auto* middle = new QHBoxLayout;
  auto* centre = new QVBoxLayout;
  centre->setSpacing(2);
  QWidget* lists = build_popups();
  centre->addWidget(lists);
  // The central-sales-tax lines also show the power typed for them and three headings of the layout.
  auto* grid = make_lines_grid(line_headers(core::logon_state().vat_regime) + (cst() ? QStringList{"Power", "ISS", "CST", "DIS IS"} : QStringList{}),
                               line_widths());
  panel_->set_lines(grid);
  // At rest the grid takes the height that is left; while a pick list is
  // open it gives way down to its heading and one line's height, so that
  // the lot list shows three lots whole and the totals and SAVE under it
  // stay on the screen.
  grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() + grid->verticalHeader()->defaultSectionSize() +
                         2 * grid->frameWidth());
  centre->addWidget(grid, 1);
  middle->addLayout(centre, 1);
  QWidget* foot = build_foot();  // makes the buttons too
  QWidget* side = build_side();
  middle->addWidget(side);
  // The lot list open spans the window over the side column.
  new LotListWidth(lists, panel_->g2, grid, side);
  root->addLayout(middle, 1);
  root->addWidget(foot);
  root->addWidget(buttons_);
  // The customer account panel lies over the window; the strip beside the lists opens it.
  account_panel_ = new CustomerAccountPanel(conn_, {combo_accounts_, tex_, combo_bills_, [this] { return today_; }}, this);
  // The central-sales-tax and agent windows offer no profit counting the free quantity.
  QWidget* strip = make_performance_strip(
      side, account_panel_, [this]() -> const std::vector<InvoiceLine>& { return lines_; },
      kind_.kind == InvoiceKind::Vat);
  side->layout()->addWidget(strip);
  keep_at_side_width(side, strip);
  setAutoFillBackground(true);
}

QWidget* InvoiceWindow::build_head() {
  auto* head = new QWidget(this);
  auto* row = new QGridLayout(head);
  row->setContentsMargins(0, 0, 0, 0);

  auto* strip = named(new QFrame(head), "Picture2");
  auto* strip_row = new QHBoxLayout(strip);
  strip_row->setContentsMargins(0, 0, 0, 0);
  // The agent window's labels 4 to 6 open the VAT invoice's instances.
  lbl_active_ = add_instance_strip(strip_row, strip, kind_.kind == InvoiceKind::Agent ? 6 : kind_.instances, this);

  auto* frame1 = named(new QGroupBox(head), "Frame1");
  auto* kind_row = new QVBoxLayout(frame1);  // Cash over Credit: narrow
  kind_row->setContentsMargins(4, 0, 4, 0);
  kind_row->setSpacing(0);
  opt_cash_ = named(new QRadioButton("Cash", frame1), "Option1_0");
  opt_credit_ = named(new QRadioButton("Credit", frame1), "Option1_1");
  kind_row->addWidget(opt_cash_);
  kind_row->addWidget(opt_credit_);

  combo_accounts_ = named(new QComboBox(head), "combo_accounts");
  combo_accounts_->setEditable(true);
  combo_accounts_->setInsertPolicy(QComboBox::NoInsert);
  combo_accounts_->lineEdit()->setPlaceholderText("Select Customer");
  combo_accounts_->setMinimumWidth(200);
  // A customer's name longer than the box shows its start, the city cut:
  // once chosen, and once typing in it ends (never while it is typed).
  connect(combo_accounts_, &QComboBox::currentIndexChanged, combo_accounts_, [c = combo_accounts_] {
    if (!c->lineEdit()->hasFocus()) c->lineEdit()->setCursorPosition(0);
  });
  connect(combo_accounts_->lineEdit(), &QLineEdit::editingFinished, combo_accounts_,
          [c = combo_accounts_] { c->lineEdit()->setCursorPosition(0); });
  combo_accounts_->installEventFilter(this);
  txt_bill_no_ = box(head, "txt_bill_no");
  txt_bill_no_->installEventFilter(this);
  tex_ = document::make_date_box(head, "tex");
  txt_vno_ = box(head, "txt_vno");
  txt_vno_->setReadOnly(true);
  txt_vno_->setMaximumWidth(70);
  tex_->setMinimumWidth(80);
  combo_inv_type_ = named(new QComboBox(head), "combo_inv_type");
  combo_inv_type_->addItems(tax_type_items(kind_.cst_lines));
  if (cst()) {
    txt_cst_ = box(head, "txt_cst");
    txt_cst_->setText("2");
    txt_cst_->setMaximumWidth(60);
  }
  cmd_bills_ = named(new QPushButton("Pre. Bills ( &1 )", head), "cmd_bills");
  combo_bills_ = named(new QComboBox(head), "combo_bills");
  // Narrow lists: the head must fit a screen 1024 wide.
  for (QComboBox* c : {combo_inv_type_, combo_bills_}) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(c == combo_bills_ ? 6 : 11);
  }
  check1_ = named(new QCheckBox("RATE", head), "Check1");
  chk_dealer_ = named(new QCheckBox("Use Dealer Rate", head), "chk_dealer");
  chk_pre_rates_ = named(new QCheckBox("Dispaly Pre  Rates", head), "chk_pre_rates");
  check2_ = named(new QCheckBox("Gr", head), "Check2");

  frame4_ = named(new QGroupBox("&4", head), "Frame4");
  auto* due_row = new QGridLayout(frame4_);
  due_row->setVerticalSpacing(2);  // as tight as the foot's frames: the lot list's three lots stay in view
  due_row->setContentsMargins(4, 2, 4, 2);
  txt_days_ = box(frame4_, "txt_days");
  tex1_ = document::make_date_box(frame4_, "tex1");
  txt_days_->setMaximumWidth(60);
  tex1_->setMinimumWidth(80);
  due_row->addWidget(label(frame4_, "Label1_1", "  Days     On"), 0, 0);
  due_row->addWidget(txt_days_, 0, 1);
  due_row->addWidget(label(frame4_, "Label1_5", "Bill Due By"), 1, 0);
  due_row->addWidget(tex1_, 1, 1);

  txt_bill_no_->setMaximumWidth(90);
  row->addWidget(strip, 0, 0, 1, 9);
  row->addWidget(frame1, 1, 0, 2, 1);
  add_number_line(row, 1, 1, 3, label(head, "Label113", "Customer ( &5 )"), combo_accounts_, "Bill No", txt_bill_no_,
                  tex_, txt_vno_);
  date_caption_ = head->findChild<QLabel*>("label112");
  // In the central-sales-tax and agent windows the caption is one of the `Label1` captions.
  if (kind_.kind != InvoiceKind::Vat) date_caption_->setObjectName("Label1_12");
  row->addWidget(combo_inv_type_, 2, 1, 1, 2);
  if (txt_cst_) {
    auto* cst_box = new QHBoxLayout;
    cst_box->addWidget(label(head, "Label1_4", "C S T %"));
    cst_box->addWidget(txt_cst_);
    row->addLayout(cst_box, 0, 9);
  }
  row->addWidget(cmd_bills_, 2, 3);
  row->addWidget(combo_bills_, 2, 4);
  auto* ticks = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{check1_, chk_dealer_, chk_pre_rates_, check2_}) ticks->addWidget(w);
  row->addLayout(ticks, 2, 5, 1, 5);
  row->addWidget(frame4_, 0, 10, 3, 1);
  row->setColumnStretch(2, 1);
  return head;
}

QWidget* InvoiceWindow::build_entry() {
  LinePanelConfig lines;
  lines.kind = &kind_;
  lines.ca_sale = kind_.ca_sale;
  lines.out_of_stock_rates_yes = true;
  if (kind_.kind != InvoiceKind::Vat) lines.product_disc_column = false;
  if (kind_.kind == InvoiceKind::CentralSalesTax) {
    lines.other_stock_heading = "POWER";
    lines.needs_batch_text = true;
  }
  panel_ = new LinePanel(conn_, this, lines);
  // The maker's list follows the product box, as the clerk moves on.
  QWidget::setTabOrder(panel_->txt_product, panel_->combo_man);
  QWidget::setTabOrder(panel_->combo_man, panel_->txt_packing);
  // Characters the texts of a bill never take (see eventFilter).
  for (QLineEdit* q : {panel_->txt_product, panel_->txt_sqty, panel_->txt_fqty, panel_->txt_dis1})
    q->installEventFilter(this);
  QWidget* entry = panel_->entry_row(120);
  if (cst()) {
    // The product's power, typed beside the packing.
    txt_power_ = box(entry, "txt_power");
    txt_power_->setMaximumWidth(80);
    txt_power_->installEventFilter(this);
    auto* row = static_cast<QGridLayout*>(entry->layout());
    const int add_column = LinePanel::kEntryColumns - 1;
    row->removeWidget(panel_->cmd_add);
    row->addWidget(label(entry, "Label_power", "POWER"), 0, add_column);
    row->addWidget(txt_power_, 1, add_column);
    row->addWidget(panel_->cmd_add, 1, add_column + 1);
    QWidget::setTabOrder(panel_->txt_packing, txt_power_);
    QWidget::setTabOrder(txt_power_, panel_->txt_batch);
  }
  return entry;
}

QWidget* InvoiceWindow::build_popups() {
  auto* box = new QWidget(this);
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);  // as the window's other columns: the lists open leave the totals and SAVE in view
  panel_->g->installEventFilter(this);
  fg1_ = pick_grid(box, "fg1", {"PRODUCT NAME", "PACK", "S.QTY", "F.QTY", "MANUFACTURER"});
  // The product and batch lists draw their current cell in bold.
  for (QTableWidget* list : {panel_->g, panel_->g2}) bold_current_cell(list);
  for (QTableWidget* t : {panel_->g, panel_->g2, panel_->g6, fg1_}) {
    t->setMaximumHeight(150);  // the lines grid keeps room for several lines below
    // Three lots whole: the product list (down to its chosen product) and
    // the lines grid give way.
    if (t == panel_->g) t->setMinimumHeight(rows_whole_height(t, 1));
    if (t == panel_->g2) {
      t->setMinimumHeight(rows_whole_height(t, 3));
      t->setMaximumHeight(std::max(150, t->minimumHeight()));
    }
    t->hide();
    if (t == panel_->g2) col->addWidget(batch_captions(box));
    col->addWidget(t);
  }
  for (QLabel* l : {panel_->lbl_msg, panel_->lbl_msg1}) {
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // the grid below takes the height
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet("color: #a00000");
  }
  auto* msgs = new QHBoxLayout;
  msgs->addWidget(panel_->lbl_msg, 1);
  msgs->addWidget(panel_->lbl_msg1, 1);
  col->addLayout(msgs);
  return box;
}

QWidget* InvoiceWindow::build_side() {
  auto* side = new QWidget(this);
  auto* col = new QVBoxLayout(side);
  col->setContentsMargins(0, 0, 0, 0);
  g3_ = pick_grid(side, "g3", {"D.Notes", "", ""});
  // Overdue bills: the central-sales-tax window adds the days overdue
  // without a heading, the agent window shows the bills alone.
  const QStringList overdue = {"Ref", "Date", "Due Date", "Amount"};
  switch (kind_.kind) {
    case InvoiceKind::Vat:
      g5_ = pick_grid(side, "g5", overdue + QStringList{"O. Due By", "% Disc"});
      break;
    case InvoiceKind::CentralSalesTax:
      g5_ = pick_grid(side, "g5", overdue + QStringList{""});
      g5_->setColumnWidth(4, 500 / 15);
      break;
    case InvoiceKind::Agent: g5_ = pick_grid(side, "g5", overdue); break;
  }
  g4_ = pick_grid(side, "g4", {"Reference NO", "DATE", "DUE DATE", "AMOUNT", "ADJUST", "V TYPE", "VNO", "LIST", "", ""});
  g4_->setColumnHidden(8, true);
  g4_->setColumnHidden(9, true);
  msc1_ = new charts::BarChart("msc1", side);
  msc1_->chart()->setTitle("For Credit Bills");
  msc1_->setMinimumHeight(220);
  msc1_->hide();
  for (QTableWidget* t : {g3_, g5_, g4_}) {
    t->setMaximumHeight(150);
    t->setMinimumHeight(48);
  }
  col->setSpacing(2);
  col->addWidget(g3_);
  col->addWidget(g5_);
  col->addWidget(g4_);
  col->addWidget(msc1_);
  keep_at_side_width(side, msc1_);
  // The grids widen past the column when clicked (the delivery notes to
  // 5000 twips, the overdue bills to 5000, the credits to 8000) and the
  // overdue bills also when filled (to each kind's width); each narrows
  // back when left.
  for (QWidget* w : std::initializer_list<QWidget*>{g3_, g5_, g4_}) side->layout()->setAlignment(w, Qt::AlignRight);
  new SideGridWidth(g3_, side, kSideWidth, 5000);
  g4_width_ = new SideGridWidth(g4_, side, kSideWidth, 8000);
  g5_width_ = new SideGridWidth(g5_, side, kSideWidth, 5000);
  return side;
}

QWidget* InvoiceWindow::build_foot() {
  auto* foot = new QWidget(this);
  auto* row = new QHBoxLayout(foot);
  row->setContentsMargins(0, 0, 0, 0);

  auto* frames = new QVBoxLayout;
  frame2_ = named(new QGroupBox("Delivery Details", foot), "Frame2");
  auto* d = new QGridLayout(frame2_);
  add_people_lists(d, frame2_, combo_srep_, combo_mrep_, combo_del_boy_);
  txt_lrno_ = box(frame2_, "txt_lrno");
  tex_lrdate_ = document::make_date_box(frame2_, "tex_lrdate");
  tex_lrdate_->setEnabled(false);
  txt_transporter_ = box(frame2_, "txt_transporter");
  txt_transporter_->setMaxLength(50);
  txt_tag_ = box(frame2_, "txt_tag");
  txt_tag_->setMaxLength(250);
  for (QLineEdit* b : {txt_lrno_, txt_transporter_}) b->setMinimumWidth(110);
  tex_lrdate_->setMinimumWidth(80);
  chk_account_ = named(new QCheckBox("No Accounts", frame2_), "chk_account");
  chk_account_->setVisible(core::cust_opt().opt_no_accounts == 1);
  d->addWidget(label(frame2_, "Label14", " L.R.No"), 0, 2);
  d->addWidget(txt_lrno_, 0, 3);
  d->addWidget(label(frame2_, "Label13", " L.R. Date"), 1, 2);
  d->addWidget(tex_lrdate_, 1, 3);
  d->addWidget(label(frame2_, "Label16", "Transporter"), 2, 2);
  d->addWidget(txt_transporter_, 2, 3);
  d->addWidget(label(frame2_, "Label18", "Invoice Foot Note"), 3, 0);
  d->addWidget(txt_tag_, 3, 1, 1, 2);
  d->addWidget(chk_account_, 3, 3);
  d->setVerticalSpacing(2);
  d->setContentsMargins(4, 2, 4, 2);
  frames->addWidget(frame2_);

  frame3_ = named(new QGroupBox("Other Debit / Credit", foot), "Frame3");
  auto* o = new QGridLayout(frame3_);
  o->setVerticalSpacing(2);
  o->setContentsMargins(4, 2, 4, 2);
  combo_debit_ = named(new QComboBox(frame3_), "combo_debit");
  combo_credit_ = named(new QComboBox(frame3_), "combo_credit");
  txt_debit_ = box(frame3_, "txt_debit");
  txt_credit_ = box(frame3_, "txt_credit");
  for (QLineEdit* b : {txt_debit_, txt_credit_}) b->setMinimumWidth(80);
  o->addWidget(label(frame3_, "Label21", "Debit  +"), 0, 0);
  o->addWidget(combo_debit_, 0, 1);
  o->addWidget(txt_debit_, 0, 2);
  o->addWidget(label(frame3_, "Label22", "Credit  -"), 1, 0);
  o->addWidget(combo_credit_, 1, 1);
  o->addWidget(txt_credit_, 1, 2);
  frames->addWidget(frame3_);
  row->addLayout(frames);

  auto* totals = new QWidget(foot);
  auto* t = new QGridLayout(totals);
  t->setContentsMargins(0, 0, 0, 0);
  int r = 0, c = 0;
  auto total = [&](const char* caption_name, const char* caption, const char* name) {
    auto* value = label(totals, name, "0.00");
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(72);
    value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    value->setFrameShape(QFrame::Panel);
    value->setFrameShadow(QFrame::Sunken);
    t->addWidget(label(totals, caption_name, caption), r, c);
    t->addWidget(value, r, c + 1);
    if (++r == 5) r = 0, c += 2;
    return value;
  };
  tot_vat_sales4_ = total("Label2", " 4 % VAT SALES", "tot_vat_sales4");
  tot_vat_sales12_ = total("Label3", " 12.5 %  VAT SALES", "tot_vat_sales12");
  tot_te_sales_ = total("Label4", " TAX EXEMPT SALES", "tot_te_sales");
  tot_mrp_4_ = total("Label29", " TAX COL ON 4%", "tot_mrp_4");
  tot_mrp_12_ = total("Label28", " TAX COL ON 12.5", "tot_mrp_12");
  tot_dis4_ = total("Label6", " DIS ON 4", "tot_dis4");
  tot_dis12_ = total("Label7", " DIS ON 12.5", "tot_dis12");
  tot_dis0_ = total("Label5", " DIS ON TE", "tot_dis0");
  tot_vat4_ = total("Label10", " VAT 4 %", "tot_vat4");
  tot_vat12_ = total("Label9", " VAT 12.5  %", "tot_vat12");
  txt_round_ = box(totals, "txt_round");
  txt_round_->setReadOnly(true);
  txt_round_->setAlignment(Qt::AlignRight);
  t->addWidget(label(totals, "Label1_0", " ROUND"), r, c);
  t->addWidget(txt_round_, r++, c + 1);
  inv_value_ = total("Label19", " INV VAL", "inv_value");
  tot_credits_ = total("Label20", " CREDITS", "tot_credits");
  tot_debits_ = total("Label_debits", " DEBITS", "tot_debits");
  tot_payable_ = total("Label24", "RECEIVABLE", "tot_payable");
  row->addWidget(totals);

  // The buttons in one row, the printer lists under them.
  buttons_ = new QWidget(this);
  auto* button_rows = new QVBoxLayout(buttons_);
  button_rows->setContentsMargins(0, 0, 0, 0);
  button_rows->setSpacing(2);
  auto* buttons = new QHBoxLayout;
  printer_row_ = new QHBoxLayout;
  button_rows->addLayout(buttons);
  button_rows->addLayout(printer_row_);
  // The VAT invoice's buttons, its retail print and its transfer file; the
  // central-sales-tax invoice has a retail print of its own, the agent
  // invoice neither.
  const bool vat = kind_.kind == InvoiceKind::Vat;
  cmd_save_ = named(new QPushButton(vat ? "&Save" : "&SAVE", buttons_), "cmd_save");
  auto* cmd_print = named(new QPushButton(vat ? "&Print Preview" : "&PRINT Preview", buttons_), "cmd_print");
  auto* cmd_print1 = named(new QPushButton(vat ? "Print (F12)" : "PRINT (F12)", buttons_), "cmd_print1");
  std::vector<QPushButton*> prints = {cmd_print, cmd_print1};
  if (vat) {
    prints.push_back(named(new QPushButton("Re&tail Print", buttons_), "cmd_r_prt"));
    prints.push_back(named(new QPushButton("&ITP", buttons_), "Command5"));
  } else if (cst()) {
    prints.push_back(named(new QPushButton("Ret&ial Print", buttons_), "mmd_r_print"));
  }
  cmd_delete_ = named(new QPushButton(vat ? "Delete" : "DELETE", buttons_), "Command1");
  cmd_refresh_ = named(new QPushButton("Refresh &Lists", buttons_), "Command9");
  // Only the VAT invoice has the supervisor's password box.
  if (vat) {
    cmd_super_ = named(new QPushButton("Super User ", buttons_), "Command6");
    txt_password_ = box(buttons_, "txt_password");
    txt_password_->setEchoMode(QLineEdit::Password);
    txt_password_->installEventFilter(this);
    txt_password_->setMaximumWidth(120);
  }
  // The VAT invoice's printing and transfer file wait for a bill saved here;
  // the other kinds' print buttons are always there and do nothing until then.
  if (vat)
    for (QPushButton* b : prints) b->setEnabled(false);
  buttons->addWidget(cmd_save_);
  for (QPushButton* b : prints) buttons->addWidget(b);
  for (QWidget* b : std::initializer_list<QWidget*>{cmd_delete_, cmd_refresh_, cmd_super_, txt_password_})
    if (b) buttons->addWidget(b);
  buttons->addStretch();
  row->addStretch();
  return foot;
}

}  // namespace pelm::sale
