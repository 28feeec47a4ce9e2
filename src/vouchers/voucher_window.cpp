#include "vouchers/voucher_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/settings/narrations.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/window_frame.h"
#include "platform/report/preview_window.h"
#include "platform/report/report_file.h"
#include "vouchers/ledger_panel.h"
#include "vouchers/voucher_editing.h"
#include "vouchers/voucher_amounts.h"
#include "vouchers/voucher_print.h"

namespace pelm::vouchers {
namespace {

constexpr const char* kEmptyDate = "__/__/__";

QDate parse_short_date(const QString& text) {
  QDate d = QDate::fromString(text.trimmed(), "dd/MM/yy");
  return d.isValid() ? d.addYears(100) : QDate();
}

QString short_date(const QDate& d) { return d.isValid() ? d.toString("dd/MM/yy") : QString(); }

QLineEdit* date_box(const char* name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setInputMask("99/99/99;_");
  box->setMaximumWidth(90);
  return box;
}

QLabel* figure(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setMinimumWidth(90);
  l->setMaximumHeight(26);
  l->setFrameShape(QFrame::StyledPanel);
  return l;
}

QTableWidgetItem* cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

int& voucher_open_mode() {
  static int mode = 0;
  return mode;
}

VoucherWindow::VoucherWindow(pqxx::connection& conn, VoucherKind kind, Period year, QWidget* parent)
    : QWidget(parent), conn_(conn), kind_(kind), rules_(rules_of(kind)), year_(year) {
  setObjectName(rules_.window);
  setWindowTitle(rules_.caption);
  build();
  load_lists();
}

void VoucherWindow::build() {
  const bool receipt = kind_ == VoucherKind::Receipt;
  const bool contra = kind_ == VoucherKind::Contra;
  const bool notes = rules_.notes;
  const bool panel = !notes;

  auto* top = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  top->addLayout(form);
  int row = 0;
  auto label = [&](const QString& text, int r, int c) {
    auto* l = new QLabel(text, this);
    form->addWidget(l, r, c);
    return l;
  };

  // Date, voucher number.
  label(kind_ == VoucherKind::CreditNote ? " DATE- F11" : (contra ? " DATE- F11" : "DATE- F11"), row, 0);
  tex_ = date_box("tex", this);
  tex_->setText(short_date(QDate::currentDate()));
  form->addWidget(tex_, row, 1);
  label(receipt ? "V. NO" : (kind_ == VoucherKind::Payment ? "VNO" : "V NO"), row, 2);
  txt_vno_ = new QLineEdit(this);
  txt_vno_->setObjectName("txt_vno");
  txt_vno_->setMaximumWidth(100);
  form->addWidget(txt_vno_, row, 3);
  ++row;

  // Party and its details.
  const char* party_caption = "RECEIVED FROM";
  const char* counter_caption = "RECEIVED BY";
  switch (kind_) {
    case VoucherKind::Payment: party_caption = "PAID TO", counter_caption = "PAID BY"; break;
    case VoucherKind::Contra: party_caption = "RECEIVED FROM ( CREDIT ACCOUNT )"; break;
    case VoucherKind::CreditNote: party_caption = "NOTE ISSUED TO", counter_caption = "ON ACCOUNT OF"; break;
    case VoucherKind::DebitNote: party_caption = "DEBIT TO", counter_caption = "CREDIT"; break;
    default: break;
  }
  label(party_caption, row, 0);
  combo_accounts_ = new QComboBox(this);
  combo_accounts_->setObjectName("combo_accounts");
  combo_accounts_->setMinimumWidth(280);
  form->addWidget(combo_accounts_, row, 1, 1, 3);
  g_ = new QTableWidget(0, 1, this);
  g_->setObjectName("g");
  g_->horizontalHeader()->hide();
  g_->verticalHeader()->hide();
  g_->horizontalHeader()->setStretchLastSection(true);
  g_->resize(330, 150);
  g_->hide();  // a pop-up under the party list, over the other fields
  ++row;

  // Reference kind, bill, due date.
  lis_cat_ = new QListWidget(this);
  lis_cat_->setObjectName("lis_cat");
  lis_cat_->setMaximumHeight(64);
  lis_cat_->setMaximumWidth(140);
  form->addWidget(lis_cat_, row, 0, 2, 1);
  combo_bills_ = new QComboBox(this);
  combo_bills_->setObjectName("combo_bills");
  combo_bills_->setEditable(true);
  form->addWidget(combo_bills_, row, 1);
  due_label_ = label("DUE ON", row, 2);
  tex1_ = date_box("tex1", this);
  tex1_->setText(kEmptyDate);
  form->addWidget(tex1_, row, 3);
  due_label_->hide();
  tex1_->hide();
  ++row;
  auto* figures = new QHBoxLayout;
  const bool debit = kind_ == VoucherKind::DebitNote;
  const QStringList captions = debit ? QStringList{"REF AMOUNT", "AMOUNT ADJ", "BALANCE", "DISCOUNT", "DUE DATE"}
                               : kind_ == VoucherKind::CreditNote
                                   ? QStringList{"BILL AMOUNT", "AMOUNT RECD", "BALANCE", "DISC GIVEN", "DUE DATE"}
                                   : QStringList{"BILL  AMOUNT",
                                                 kind_ == VoucherKind::Payment ? "AMOUNT PAID" : "AMOUNT  RECD",
                                                 "BALANCE", "DIS AMT", "DUE  DATE"};
  QLabel** boxes[] = {&lbl_ori_amt_, &lbl_rec_amt_, &lbl_bal_amt_, &lbl_dis_amt_, &lbl_due_};
  const char* names[] = {"lbl_ori_amt", "lbl_rec_amt", "lbl_bal_amt", "lbl_dis_amt", "lbl_due"};
  for (int i = 0; i < 5; ++i) {
    figures->addWidget(new QLabel(captions[i], this));
    *boxes[i] = figure(names[i], this);
    figures->addWidget(*boxes[i]);
  }
  lbl_days_ = figure("lbl_days", this);
  if (receipt) {
    figures->addWidget(new QLabel("DAYS", this));
    figures->addWidget(lbl_days_);
  } else {
    lbl_days_->hide();
  }
  form->addLayout(figures, row, 1, 1, 6);
  ++row;
  label(notes ? (debit ? "TOTAL BALANCE" : "PENDING AMOUNT") : "Total  Balance", row, 0);
  tot_due_ = figure("tot_due", this);
  form->addWidget(tot_due_, row, 1);
  txt_unacc_ = new QLabel(" U \n\n A", this);
  txt_unacc_->setObjectName("txt_unacc");
  txt_unacc_->hide();
  form->addWidget(txt_unacc_, row, 2);
  ++row;

  // Counter account, amount, numbers.
  label(counter_caption, row, 0);
  combo_cash_ = new QComboBox(this);
  combo_cash_->setObjectName("combo_cash");
  form->addWidget(combo_cash_, row, 1, 1, 3);
  ++row;
  label(kind_ == VoucherKind::Payment ? "AMOUNT PAID" : "AMOUNT", row, 0);
  txt_rec_amt_ = new QLineEdit(this);
  txt_rec_amt_->setObjectName("txt_rec_amt");
  txt_rec_amt_->setMaxLength(15);
  form->addWidget(txt_rec_amt_, row, 1);
  rec_no_label_ = label("REC NO", row, 2);
  txt_rec_no_ = new QLineEdit(this);
  txt_rec_no_->setObjectName("txt_rec_no");
  txt_rec_no_->setMaxLength(12);
  form->addWidget(txt_rec_no_, row, 3);
  ++row;
  chq_no_label_ = label("CHQ NO", row, 0);
  txt_chq_no_ = new QLineEdit(this);
  txt_chq_no_->setObjectName("txt_chq_no");
  txt_chq_no_->setMaxLength(12);
  form->addWidget(txt_chq_no_, row, 1);
  chq_dt_label_ = label("CHQ DATE", row, 2);
  tex_chq_ = date_box("tex_chq", this);
  tex_chq_->setText(kEmptyDate);
  form->addWidget(tex_chq_, row, 3);
  ++row;

  auto* posting = new QGroupBox("Voucher Posting", this);
  posting->setObjectName("Posting");
  auto* pl = new QHBoxLayout(posting);
  opt_cur_ = new QRadioButton("Current", posting);
  opt_cur_->setObjectName("opt_cur");
  opt_post_ = new QRadioButton("Post Date", posting);
  opt_post_->setObjectName("opt_post");
  opt_cur_->setChecked(true);
  pl->addWidget(opt_cur_);
  pl->addWidget(opt_post_);
  form->addWidget(posting, row, 0, 1, 2);
  chk_acc_ = new QCheckBox("No Accounts", this);
  chk_acc_->setObjectName("chk_acc");
  form->addWidget(chk_acc_, row, 2);
  ++row;
  label("NARRATION", row, 0);
  txt_narration_ = new QLineEdit(this);
  txt_narration_->setObjectName("txt_narration");
  txt_narration_->setMaxLength(receipt ? 249 : (notes ? 50 : 100));
  form->addWidget(txt_narration_, row, 1, 1, 3);
  ++row;

  auto* buttons = new QHBoxLayout;
  cmd_save_ = new QPushButton("&ADD", this);
  cmd_save_->setObjectName("cmd_save");
  cmd_new_ = new QPushButton("&NEW VOUCHER", this);
  cmd_new_->setObjectName("cmd_new");
  cmd_print_ = new QPushButton("&PRINT", this);
  cmd_print_->setObjectName("cmd_print");
  command2_ = new QPushButton("Print Payin Slip", this);
  command2_->setObjectName("Command2");
  command3_ = new QPushButton("AUTO ADJUS&T", this);
  command3_->setObjectName("Command3");
  for (auto* b : {cmd_save_, command3_, cmd_new_, cmd_print_, command2_}) buttons->addWidget(b);
  command2_->setVisible(receipt);
  command3_->setVisible(receipt);
  lbl_total_ = new QLabel(this);
  lbl_total_->setObjectName("lbl_total");
  buttons->addWidget(lbl_total_);
  lbl_total_->setVisible(!notes && !contra);
  form->addLayout(buttons, row, 0, 1, 7);

  // Lines.
  g1_ = new QTableWidget(0, kLineColumnCount, this);
  g1_->setObjectName("g1");
  const QString col0 = receipt ? "DR ACCOUNT/ CR ACCOUNT "
                       : (kind_ == VoucherKind::Payment || debit) ? "CREDIT ACCOUNT"
                                                                  : "DEBIT ACCOUNT";
  g1_->setHorizontalHeaderLabels({col0, "ACCOUNT code", "REF/BILL", "REF CODE", "REC NO", "CHQ NO", "CHQ DT", "AMOUNT",
                                  "POSTING", "ACCOUNT?", "NARRATION", "SERIAL", receipt ? "CR ACCOUNT" : "", "", ""});
  const int widths[] = {200, 0, 87, 0, 80, 80, 73, 113, 67, 60, 333, 60, 60, 0, 0};
  for (int c = 0; c < kLineColumnCount; ++c) {
    g1_->setColumnWidth(c, widths[c]);
    if (widths[c] == 0) g1_->setColumnHidden(c, true);
  }
  if (notes || contra) g1_->setColumnHidden(kColParty, true);
  g1_->verticalHeader()->hide();
  g1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  g1_->setSelectionMode(QAbstractItemView::SingleSelection);
  top->addWidget(g1_, 1);

  // Ledger panel.
  g2_ = new QTableWidget(0, 9, this);
  g2_->setObjectName("g2");
  g2_->setHorizontalHeaderLabels(
      {"Date", "V Type", "Debit", "Credit", "Running Total", "B. No", "Chq. No", "V No", "Narration"});
  const int panel_widths[] = {67, 57, 97, 97, 107, 73, 67, 60, 300};
  for (int c = 0; c < 9; ++c) g2_->setColumnWidth(c, panel_widths[c]);
  g2_->verticalHeader()->hide();
  g2_->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto* frame = new QGroupBox("Ledeger", this);
  frame->setObjectName("Frame1");
  auto* fl = new QHBoxLayout;
  auto* frame_rows = new QVBoxLayout(frame);
  frame_rows->addLayout(fl);
  option1_ = new QRadioButton("ALL", frame);
  option1_->setObjectName("Option1");
  option2_ = new QRadioButton("ACCOUNTED", frame);
  option2_->setObjectName("Option2");
  option3_ = new QRadioButton("UN ACCOUNTED", frame);
  option3_->setObjectName("Option3");
  option2_->setChecked(true);
  for (auto* o : {option1_, option2_, option3_}) fl->addWidget(o);
  command1_ = new QPushButton("&Refresh Ledger", frame);
  command1_->setObjectName("Command1");
  fl->addWidget(command1_);
  lbl_cls_ = new QLabel(frame);
  lbl_cls_->setObjectName("lbl_cls");
  fl->addWidget(lbl_cls_);
  if (contra) {
    command1_->hide();
    tex3_ = date_box("tex3", frame);
    tex3_->setMinimumWidth(80);
    tex3_->setText(short_date(QDate::currentDate()));
    fl->addWidget(tex3_);
    auto* month_row = new QHBoxLayout;
    frame_rows->addLayout(month_row);
    static const char* months[] = {"Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar"};
    for (int i = 0; i < 12; ++i) {
      auto* b = new QPushButton(months[i], frame);
      b->setObjectName(QString("Label18_%1").arg(i + 1));
      b->setFlat(true);
      month_row->addWidget(b);
      connect(b, &QPushButton::clicked, this, [this, i] {
        const QDate first = year_.first.addMonths(i);
        show_panel_period(first, first.addMonths(1));
      });
    }
    connect(tex3_, &QLineEdit::textChanged, this, [this] {
      const QDate day = parse_short_date(tex3_->text());
      if (day.isValid()) show_panel_period(day, day.addDays(1));
    });
    tex3_->installEventFilter(this);
  }
  top->addWidget(frame);
  top->addWidget(g2_, 1);
  frame->setVisible(panel);
  g2_->setVisible(panel);

  // Boxes shown by kind.
  if (notes) {
    for (QWidget* w : {static_cast<QWidget*>(txt_rec_no_), static_cast<QWidget*>(txt_chq_no_),
                       static_cast<QWidget*>(tex_chq_), static_cast<QWidget*>(rec_no_label_),
                       static_cast<QWidget*>(chq_no_label_), static_cast<QWidget*>(chq_dt_label_)})
      w->hide();
  }
  if (contra) {
    lis_cat_->hide();
    combo_bills_->hide();
  }

  // Signals.
  connect(combo_accounts_, &QComboBox::currentIndexChanged, this, [this] { party_chosen(); });
  connect(lis_cat_, &QListWidget::currentRowChanged, this, [this] { kind_chosen(); });
  connect(combo_bills_, &QComboBox::currentIndexChanged, this, [this] { bill_chosen(); });
  connect(combo_cash_, &QComboBox::currentIndexChanged, this, [this] { counter_chosen(); });
  connect(cmd_save_, &QPushButton::clicked, this, [this] { add_clicked(); });
  connect(command3_, &QPushButton::clicked, this, [this] { auto_adjust_clicked(); });
  connect(cmd_new_, &QPushButton::clicked, this, [this] { new_voucher(); });
  connect(cmd_print_, &QPushButton::clicked, this, [this] { print_clicked(false); });
  connect(command2_, &QPushButton::clicked, this, [this] { print_clicked(true); });
  connect(command1_, &QPushButton::clicked, this, [this] { refresh_panel(); });
  connect(txt_vno_, &QLineEdit::textChanged, this, [this] {
    if (voucher_open_mode() == -1) {
      open_number(txt_vno_->text().toInt());
      voucher_open_mode() = 0;
    }
    const int n = txt_vno_->text().toInt();
    if (n != 0 || kind_ == VoucherKind::Contra || kind_ == VoucherKind::DebitNote) cur_vno_ = n;
  });
  connect(tex_, &QLineEdit::editingFinished, this, [this] { date_confirmed(); });
  connect(tex_, &QLineEdit::textChanged, this, [this] {
    if (lbl_due_ && !lbl_due_->text().isEmpty()) bill_chosen();
  });
  for (QObject* o : {static_cast<QObject*>(lis_cat_), static_cast<QObject*>(txt_narration_),
                     static_cast<QObject*>(txt_vno_), static_cast<QObject*>(g1_), static_cast<QObject*>(g2_->viewport()),
                     static_cast<QObject*>(combo_accounts_)})
    o->installEventFilter(this);
  for (QWidget* w : findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) w->installEventFilter(this);

  auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
  f11->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f11, &QShortcut::activated, this, [this] {
    if (tex_->isEnabled()) tex_->setFocus();
  });
}

void VoucherWindow::load_lists() {
  std::vector<AccountEntry> parties, counters;
  try {
    pqxx::read_transaction tx(conn_);
    parties = party_accounts(tx, kind_);
    counters = counter_accounts(tx, kind_);
  } catch (const std::exception& e) {
    core::load_failed("THE ACCOUNTS", e, this);
    return;
  }
  if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment) {
    try {
      const auto n = core::settings::load_narrations(conn_);
      narration_cash_ = kind_ == VoucherKind::Receipt ? n.rv_cash : n.pv_cash;
      narration_other_ = kind_ == VoucherKind::Receipt ? n.rv_other : n.pv_other;
    } catch (const std::exception&) {
      // Missing default narrations leave the box empty.
    }
  }
  if (parties.empty() || counters.empty()) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE VOUCHER.",
                        core::Icon::Critical},
                       this);
    return;
  }
  const QSignalBlocker block_party(combo_accounts_);
  for (const auto& a : parties) combo_accounts_->addItem(a.name, a.code);
  combo_accounts_->setCurrentIndex(-1);
  for (const auto& a : counters) combo_cash_->addItem(a.name, a.code);
  lis_cat_->addItems({kAdvanceText, rules_.against_ref, kOnAccountText});
  lis_cat_->setCurrentRow(-1);
  combo_cash_->setCurrentIndex(0);
  counter_chosen();
  if (kind_ == VoucherKind::Contra) set_cheque_boxes(true, true);
}

std::int32_t VoucherWindow::chosen_code(const QComboBox* combo) const {
  return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

void VoucherWindow::select_code(QComboBox* combo, std::int32_t code) { combo->setCurrentIndex(combo->findData(code)); }

QDate VoucherWindow::date_of_box(const QLineEdit* box) const { return parse_short_date(box->text()); }

void VoucherWindow::set_cheque_boxes(bool rec_no, bool cheque) {
  if (rules_.notes) return;
  txt_rec_no_->setVisible(rec_no);
  rec_no_label_->setVisible(rec_no);
  txt_chq_no_->setVisible(cheque);
  chq_no_label_->setVisible(cheque);
  tex_chq_->setVisible(cheque);
  chq_dt_label_->setVisible(cheque);
}

void VoucherWindow::party_chosen() {
  if (kind_ == VoucherKind::Receipt) {
    g2_->setRowCount(0);
    lbl_total_->clear();
  }
  const std::int32_t party = chosen_code(combo_accounts_);
  if (kind_ == VoucherKind::Contra) {
    if (party == 0) return;
    set_cheque_boxes(true, party != 1);
  }
  combo_bills_->clear();
  bills_.clear();
  lis_cat_->setCurrentRow(-1);
  if (party == 0) return;
  std::optional<AccountDetails> details;
  try {
    pqxx::read_transaction tx(conn_);
    details = account_details(tx, party);
  } catch (const std::exception&) {
  }
  if (!details) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", core::Icon::Critical}, this);
    return;
  }
  g_->setRowCount(0);
  for (const auto& line : details->lines) {
    g_->insertRow(g_->rowCount());
    g_->setItem(g_->rowCount() - 1, 0, cell(line));
  }
  g_->resize(330, std::max(60, g_->verticalHeader()->defaultSectionSize() * g_->rowCount() + 8));
  g_->show();
  place_details();
  party_takes_refs_ = details->takes_references() && kind_ != VoucherKind::Contra;
  if (party_takes_refs_) {
    lis_cat_->setEnabled(true);
  } else {
    lis_cat_->setEnabled(false);
    lis_cat_->setCurrentRow(static_cast<int>(RefKind::OnAccount));
  }
}

void VoucherWindow::kind_chosen() {
  for (auto* l : {lbl_rec_amt_, lbl_ori_amt_, lbl_bal_amt_, lbl_dis_amt_, lbl_due_}) l->clear();
  const int row = lis_cat_->currentRow();
  {
    const QSignalBlocker block(combo_bills_);
    combo_bills_->clear();
  }
  bills_.clear();
  if (row == static_cast<int>(RefKind::Advance)) {
    combo_bills_->setEditText(kAdvanceText);
    combo_bills_->setEnabled(false);
    tex1_->show();
    due_label_->show();
    if (kind_ == VoucherKind::Receipt && !date_of_box(tex1_).isValid() && date_of_box(tex_).isValid())
      tex1_->setText(tex_->text());
  } else if (row == static_cast<int>(RefKind::AgainstRef)) {
    combo_bills_->setEnabled(true);
    tex1_->hide();
    due_label_->hide();
    list_bills();
  } else {
    if (row == static_cast<int>(RefKind::OnAccount)) combo_bills_->setEditText(kOnAccountText);
    combo_bills_->setEnabled(false);
    tex1_->hide();
    due_label_->hide();
  }
}

void VoucherWindow::list_bills() {
  const std::int32_t party = chosen_code(combo_accounts_);
  if (party == 0) {
    combo_accounts_->setEnabled(true);
    return;
  }
  const QDate vdate = date_of_box(tex_);
  if (!vdate.isValid() && kind_ != VoucherKind::Payment) return;
  try {
    pqxx::read_transaction tx(conn_);
    bills_ = open_bills(tx, kind_, party, vdate);
  } catch (const std::exception& e) {
    core::load_failed("THE BILLS", e, this);
    return;
  }
  if (bills_.empty()) {
    const QString text = kind_ == VoucherKind::Receipt ? QString("NO REFERENCES FOUND AS ON ") + tex_->text()
                                                       : QString("NO REFERENCES FOUND.");
    core::show_message({"Pelm", text, core::Icon::Critical}, this);
    if (rules_.notes) {
      lis_cat_->setCurrentRow(static_cast<int>(RefKind::Advance));
      lis_cat_->setFocus();
    } else {
      combo_accounts_->setEnabled(true);
      combo_accounts_->setFocus();
    }
    return;
  }
  {
    const QSignalBlocker block(combo_bills_);
    for (const auto& b : bills_) combo_bills_->addItem(b.bill_no, QVariant::fromValue<qlonglong>(b.code));
    combo_bills_->setCurrentIndex(-1);
  }
  tot_due_->setText(core::money_text(total_open(bills_)));
  combo_accounts_->setEnabled(false);
  if (rules_.notes) {
    tex_->setEnabled(false);
  } else {
    combo_bills_->setCurrentIndex(0);
  }
}

void VoucherWindow::bill_chosen() {
  for (auto* l : {lbl_rec_amt_, lbl_ori_amt_, lbl_bal_amt_, lbl_dis_amt_, lbl_due_}) l->clear();
  lbl_days_->clear();
  const int i = combo_bills_->currentIndex();
  if (i < 0 || i >= static_cast<int>(bills_.size()) || combo_bills_->currentText() != bills_[i].bill_no) {
    txt_unacc_->hide();
    return;
  }
  // The bill as it stands now: another workstation may have settled some of it.
  try {
    pqxx::read_transaction tx(conn_);
    if (auto now = open_bill(tx, kind_, bills_[i].code)) bills_[i] = *now;
  } catch (const std::exception&) {
  }
  const auto& b = bills_[i];
  txt_rec_amt_->setText(core::money_text(b.open));
  lbl_bal_amt_->setText(core::money_text(b.open));
  lbl_ori_amt_->setText(core::money_text(b.billed));
  lbl_rec_amt_->setText(core::money_text(b.settled()));
  lbl_dis_amt_->setText(core::money_text(b.dis_amt));
  lbl_due_->setText(short_date(b.due_dt));
  const QDate vdate = date_of_box(tex_);
  if (b.due_dt.isValid() && vdate.isValid()) lbl_days_->setText(QString::number(b.due_dt.daysTo(vdate)));
  txt_unacc_->setVisible(kind_ == VoucherKind::Receipt && b.unaccounted);
}

void VoucherWindow::counter_chosen() {
  if (rules_.notes || kind_ == VoucherKind::Contra) return;
  const std::int32_t code = chosen_code(combo_cash_);
  if (code == 0) return;
  try {
    pqxx::read_transaction tx(conn_);
    const auto boxes = cheque_boxes(tx, code);
    set_cheque_boxes(boxes.receipt_number, boxes.cheque);
  } catch (const std::exception&) {
  }
}

void VoucherWindow::narration_entered() {
  txt_narration_->selectAll();
  if (!txt_narration_->text().isEmpty()) return;
  if (kind_ != VoucherKind::Receipt && kind_ != VoucherKind::Payment) return;
  txt_narration_->setText(chosen_code(combo_cash_) == 1 ? narration_cash_ : narration_other_);
  txt_narration_->selectAll();
}

LineEntry VoucherWindow::read_entry() const {
  LineEntry e;
  e.kind = kind_;
  e.vno = vno_taken_ ? txt_vno_->text().toInt() : 0;
  e.vdate = date_of_box(tex_);
  e.party = chosen_code(combo_accounts_);
  if (lis_cat_->currentRow() >= 0) e.ref = static_cast<RefKind>(lis_cat_->currentRow());
  e.counter = chosen_code(combo_cash_);
  e.reference = combo_bills_->currentText();
  const int i = combo_bills_->currentIndex();
  if (i >= 0 && i < static_cast<int>(bills_.size()) && combo_bills_->currentText() == bills_[i].bill_no)
    e.bill = bills_[i];
  e.due_shown = !tex1_->isHidden();
  e.due_date = date_of_box(tex1_);
  e.cheque_shown = !tex_chq_->isHidden();
  e.chq_no = txt_chq_no_->text();
  e.chq_dt = date_of_box(tex_chq_);
  e.rec_no = txt_rec_no_->isHidden() ? QString() : txt_rec_no_->text();
  e.amount_text = txt_rec_amt_->text();
  e.post_dated = opt_post_->isChecked();
  e.no_accounts = chk_acc_->isChecked();
  e.narration = txt_narration_->text();
  if (kind_ == VoucherKind::Contra) {
    e.ref = RefKind::OnAccount;
    // The first line after the credited account is chosen carries "ON ACCOUNT".
    e.reference = e.party != last_contra_party_ ? QString(kOnAccountText) : QString();
  }
  return e;
}

void VoucherWindow::show_notice(const core::Notice& n) {
  if (!n.text.isEmpty()) {
    const core::Icon icon = n.icon == core::NoticeIcon::Critical ? core::Icon::Critical : core::Icon::Information;
    core::show_message({n.title, n.text, icon, core::Buttons::Ok, n.details}, this);
  }
  if (!n.focus.isEmpty())
    if (auto* w = findChild<QWidget*>(n.focus)) {
      w->setEnabled(true);
      w->setFocus();
    }
}

void VoucherWindow::add_clicked() {
  const LineEntry entry = read_entry();
  auto checked = check_line(entry, year_);
  if (auto* n = std::get_if<core::Notice>(&checked)) {
    show_notice(*n);
    return;
  }
  if (kind_ == VoucherKind::Receipt || rules_.notes) tex_->setEnabled(false);
  const auto& line = std::get<VoucherLine>(checked);
  auto added = add_line(conn_, line);
  if (auto* n = std::get_if<core::Notice>(&added)) {
    show_notice(*n);
    return;
  }
  append_line(line, std::get<AddedLine>(added));
  if (kind_ == VoucherKind::Contra) last_contra_party_ = line.party;
  after_line(std::get<AddedLine>(added).vno);
}

void VoucherWindow::append_line(const VoucherLine& line, const AddedLine& added) {
  SavedLine s;
  s.sl_no = added.sl_no;
  s.recact = rules_.party_credited ? line.counter : line.party;
  s.payact = rules_.party_credited ? line.party : line.counter;
  s.recact_name = rules_.party_credited ? combo_cash_->currentText() : combo_accounts_->currentText();
  s.payact_name = rules_.party_credited ? combo_accounts_->currentText() : combo_cash_->currentText();
  s.reference = line.reference.trimmed();
  s.item_code = added.item_code;
  s.rec_no = line.rec_no;
  s.chq_no = line.chq_no;
  s.chq_dt = line.chq_dt;
  s.amount = line.amount;
  s.post_dated = line.post_dated;
  s.no_accounts = line.no_accounts;
  s.narration = line.narration;
  append_saved(s);
}

void VoucherWindow::append_saved(const SavedLine& s) {
  const int r = g1_->rowCount();
  g1_->insertRow(r);
  QString account;
  switch (kind_) {
    case VoucherKind::Receipt: account = "Dr - " + s.recact_name + "\rCr - " + s.payact_name; break;
    case VoucherKind::Payment: account = "Cr - " + s.payact_name + "\rDr - " + s.recact_name; break;
    case VoucherKind::Contra:
    case VoucherKind::CreditNote: account = s.recact_name; break;
    case VoucherKind::DebitNote: account = s.payact_name; break;
  }
  g1_->setItem(r, kColAccount, cell(QString(account).replace('\r', '\n')));
  g1_->setItem(r, kColAccountCode, cell(QString::number(s.counter(kind_))));
  g1_->setItem(r, kColRef, cell(s.reference));
  g1_->setItem(r, kColRefCode, cell(QString::number(s.item_code)));
  g1_->setItem(r, kColRecNo, cell(s.rec_no));
  g1_->setItem(r, kColChqNo, cell(s.chq_no));
  g1_->setItem(r, kColChqDt, cell(s.chq_no.isEmpty() ? QString() : short_date(s.chq_dt)));
  g1_->setItem(r, kColAmount, cell(core::money_text(s.amount)));
  g1_->setItem(r, kColPosting, cell(s.post_dated ? "POST" : "CURRENT"));
  g1_->setItem(r, kColNoAccounts, cell(s.no_accounts ? "YES" : "NO"));
  g1_->setItem(r, kColNarration, cell(s.narration));
  g1_->setItem(r, kColSerial, cell(QString::number(s.sl_no)));
  if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment)
    g1_->setItem(r, kColParty, cell(QString::number(s.party(kind_))));
  if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment)
    g1_->setRowHeight(r, g1_->verticalHeader()->defaultSectionSize() * 5 / 2);
}

void VoucherWindow::show_total() {
  if (rules_.total_label[0] == '\0') return;
  Money total;
  for (int r = 0; r < g1_->rowCount(); ++r)
    if (auto m = Money::parse(g1_->item(r, kColAmount)->text().toStdString())) total += *m;
  lbl_total_->setText(rules_.total_label + core::money_text(total));
}

void VoucherWindow::clear_line_boxes() {
  {
    const QSignalBlocker block(combo_bills_);
    combo_bills_->clear();
  }
  bills_.clear();
  lis_cat_->setCurrentRow(-1);
  for (auto* l : {lbl_rec_amt_, lbl_ori_amt_, lbl_bal_amt_, lbl_dis_amt_, lbl_due_, lbl_days_}) l->clear();
  txt_rec_amt_->clear();
  tex1_->setText(kEmptyDate);
  opt_cur_->setChecked(true);
  txt_narration_->clear();
  chk_acc_->setChecked(false);
  if (rules_.notes || kind_ == VoucherKind::Contra) {
    txt_rec_no_->clear();
    txt_chq_no_->clear();
    tex_chq_->setText(kEmptyDate);
  }
}

void VoucherWindow::after_line(int vno) {
  {
    const QSignalBlocker block(txt_vno_);
    txt_vno_->setText(QString::number(vno));
  }
  txt_vno_->setReadOnly(true);
  cur_vno_ = vno;
  vno_taken_ = true;
  clear_line_boxes();
  show_total();
  txt_unacc_->hide();
  if (rules_.notes) {
    if (lis_cat_->isEnabled()) {
      lis_cat_->setFocus();
    } else {
      combo_accounts_->setCurrentIndex(-1);
      combo_accounts_->setFocus();
    }
    return;
  }
  combo_accounts_->setEnabled(true);
  // The party stays: one that takes no references stays "ON ACCOUNT".
  if (kind_ != VoucherKind::Contra && party_takes_refs_) lis_cat_->setEnabled(true);
  if (!party_takes_refs_ && chosen_code(combo_accounts_) != 0) lis_cat_->setCurrentRow(static_cast<int>(RefKind::OnAccount));
  combo_accounts_->setFocus();
}

void VoucherWindow::auto_adjust_clicked() {
  const auto amount = line_amount(txt_rec_amt_->text());
  if (!amount) return;  // an amount of 0 or less does nothing
  if (lis_cat_->currentRow() != static_cast<int>(RefKind::AgainstRef) || bills_.empty()) {
    core::show_message({"Pelm", "CHOOSE AGAINST REF AND A BILL TO ADJUST.", core::Icon::Information}, this);
    lis_cat_->setFocus();
    return;
  }
  LineEntry entry = read_entry();
  // The checks of ADD, but the amount may be more than the chosen bill's balance.
  if (entry.bill) entry.bill->open = *amount;
  auto checked = check_line(entry, year_);
  if (auto* n = std::get_if<core::Notice>(&checked)) {
    show_notice(*n);
    return;
  }
  tex_->setEnabled(false);
  // The chosen bill first, then the rest in the list's order.
  std::vector<OpenBill> order;
  const int chosen = combo_bills_->currentIndex();
  if (chosen >= 0) order.push_back(bills_[chosen]);
  for (int i = 0; i < static_cast<int>(bills_.size()); ++i)
    if (i != chosen) order.push_back(bills_[i]);
  VoucherLine base = std::get<VoucherLine>(checked);
  auto result = auto_adjust(conn_, base, order, *amount);
  for (std::size_t i = 0; i < result.lines.size(); ++i) {
    VoucherLine l = base;
    l.amount = result.amounts[i];
    l.reference = order[i].bill_no;
    append_line(l, result.lines[i]);
  }
  if (!result.lines.empty()) {
    // Settled bills leave the list; the rest stay for the next line.
    std::vector<OpenBill> rest(order.begin() + static_cast<long>(result.lines.size()), order.end());
    if (!result.left.is_zero() || result.notice) rest = {};
    after_line(result.lines.front().vno);
    const QSignalBlocker block(combo_bills_);
    for (const auto& b : rest) combo_bills_->addItem(b.bill_no, QVariant::fromValue<qlonglong>(b.code));
    bills_ = rest;
  }
  if (result.notice) {
    show_notice(*result.notice);
  } else if (!result.left.is_zero()) {
    // Money no bill took is kept in the box for the user to post, never dropped.
    txt_rec_amt_->setText(core::money_text(result.left));
    core::show_message({"Pelm", QString("NO MORE BILLS TO ADJUST. AMOUNT LEFT : ") + core::money_text(result.left),
                        core::Icon::Information},
                       this);
    txt_rec_amt_->setFocus();
  }
}

void VoucherWindow::open_number(int vno) {
  if (vno <= 0) return;
  auto r = open_voucher(conn_, kind_, vno);
  voucher_open_mode() = 0;
  if (auto* n = std::get_if<core::Notice>(&r)) {
    show_notice(*n);
    if (n->text == kNoVoucherText) {
      const QSignalBlocker block(txt_vno_);
      txt_vno_->clear();
    }
    return;
  }
  const auto& v = std::get<SavedVoucher>(r);
  {
    const QSignalBlocker block(tex_);
    tex_->setText(short_date(v.vdate));
  }
  loaded_date_ = v.vdate;
  g1_->setRowCount(0);
  for (const auto& l : v.lines) append_saved(l);
  {
    const QSignalBlocker block(txt_vno_);
    txt_vno_->setText(QString::number(vno));
  }
  if (kind_ != VoucherKind::CreditNote) cur_vno_ = vno;
  txt_vno_->setReadOnly(true);
  vno_taken_ = true;
  if (kind_ == VoucherKind::Contra || rules_.notes) {
    select_code(combo_accounts_, v.party());
    combo_accounts_->setEnabled(false);
    if (rules_.notes) tex_->setEnabled(false);
  } else if (kind_ == VoucherKind::Receipt) {
    combo_accounts_->setCurrentIndex(-1);
    combo_cash_->setCurrentIndex(-1);
  }
  last_contra_party_ = v.party();
  show_total();
  g_->hide();
}

void VoucherWindow::number_entered() {
  if (txt_vno_->isReadOnly()) return;
  open_number(txt_vno_->text().toInt());
}

void VoucherWindow::delete_selected_line() {
  const int r = g1_->currentRow();
  if (r < 0 || !g1_->item(r, kColSerial)) return;
  const int sl_no = g1_->item(r, kColSerial)->text().toInt();
  if (sl_no == 0) return;
  auto result = delete_line(conn_, kind_, txt_vno_->text().toInt(), sl_no);
  if (auto* n = std::get_if<core::Notice>(&result)) {
    show_notice(*n);  // the grid keeps the line
    return;
  }
  // Committed: the line goes back into the boxes, then leaves the grid.
  const auto& line = std::get<DeletedLine>(result).line;
  if (!txt_rec_no_->isHidden()) txt_rec_no_->setText(line.rec_no == "0" ? QString() : line.rec_no);
  txt_chq_no_->setText(line.chq_no);
  if (line.chq_dt.isValid()) tex_chq_->setText(short_date(line.chq_dt));
  txt_rec_amt_->setText(core::money_text(line.amount));
  (line.post_dated ? opt_post_ : opt_cur_)->setChecked(true);
  chk_acc_->setChecked(line.no_accounts);
  select_code(combo_cash_, line.counter(kind_));
  txt_narration_->setText(line.narration);
  if (kind_ == VoucherKind::Receipt) select_code(combo_accounts_, line.party(kind_));
  g1_->removeRow(r);
  if (g1_->rowCount() == 0) {
    const QSignalBlocker block(txt_vno_);
    txt_vno_->clear();
    txt_vno_->setReadOnly(false);
    vno_taken_ = false;
    if (kind_ == VoucherKind::DebitNote) cur_vno_ = 0;
  }
  if (kind_ == VoucherKind::Receipt) {
    combo_bills_->clear();
    combo_accounts_->setEnabled(true);
    combo_accounts_->setFocus();
  }
  show_total();
}

void VoucherWindow::date_confirmed() {
  const QDate date = date_of_box(tex_);
  if (auto n = refuse_date(year_, date)) {
    show_notice(*n);
    return;
  }
  // Re-dating only a numbered voucher shown in the window, to a date the user confirms.
  if (rules_.notes || !vno_taken_ || !loaded_date_.isValid() || date == loaded_date_) return;
  const int vno = txt_vno_->text().toInt();
  if (!core::ask("Pelm", QString("CHANGE THE DATE OF VOUCHER %1 TO %2?").arg(vno).arg(tex_->text()), this)) {
    const QSignalBlocker block(tex_);
    tex_->setText(short_date(loaded_date_));
    return;
  }
  if (auto n = redate_voucher(conn_, kind_, vno, date, year_)) {
    show_notice(*n);
    const QSignalBlocker block(tex_);
    tex_->setText(short_date(loaded_date_));
    return;
  }
  loaded_date_ = date;
}

void VoucherWindow::new_voucher() {
  if (kind_ == VoucherKind::CreditNote) cur_vno_ = txt_vno_->text().toInt();
  {
    const QSignalBlocker block(txt_vno_);
    txt_vno_->clear();
  }
  if (kind_ == VoucherKind::DebitNote) cur_vno_ = 0;
  clear_line_boxes();
  txt_rec_no_->clear();
  txt_chq_no_->clear();
  tex_chq_->setText(kEmptyDate);
  tot_due_->clear();
  g1_->setRowCount(0);
  txt_unacc_->hide();
  combo_accounts_->setEnabled(true);
  txt_vno_->setReadOnly(false);
  tex_->setEnabled(true);
  if (kind_ == VoucherKind::Receipt) lbl_total_->clear();
  vno_taken_ = false;
  loaded_date_ = QDate();
  last_contra_party_ = 0;
  (kind_ == VoucherKind::Receipt ? static_cast<QWidget*>(tex_) : combo_accounts_)->setFocus();
}

void VoucherWindow::print_clicked(bool pay_in_slip) {
  if (cur_vno_ == 0) return;
  try {
    auto job = voucher_print_job(kind_, cur_vno_, pay_in_slip);
    pqxx::read_transaction tx(conn_);
    report::ReportPreview::show_report(job.fetch(tx), 120);
  } catch (const std::exception& e) {
    core::fail("Pelm", "THE VOUCHER COULD NOT BE PRINTED.", QString::fromUtf8(e.what()), this);
  }
}

void VoucherWindow::refresh_panel() {
  const std::int32_t party = chosen_code(combo_accounts_);
  if (party == 0) return;
  show_panel_period(year_.first, QDate());
}

void VoucherWindow::show_panel_period(const QDate& first, const QDate& end) {
  const std::int32_t account = chosen_code(combo_accounts_);
  if (account == 0) return;
  const LedgerBook book = option1_->isChecked()   ? LedgerBook::All
                          : option3_->isChecked() ? LedgerBook::Unaccounted
                                                  : LedgerBook::Accounted;
  LedgerPanel p;
  try {
    pqxx::read_transaction tx(conn_);
    p = ledger_panel(tx, account, book, first, end);
  } catch (const std::exception& e) {
    core::load_failed("THE LEDGER", e, this);
    return;
  }
  g2_->setRowCount(0);
  auto add_row = [this](const QStringList& cells) {
    const int r = g2_->rowCount();
    g2_->insertRow(r);
    for (int c = 0; c < cells.size(); ++c) g2_->setItem(r, c, cell(cells[c]));
  };
  const bool debit_opening = p.opening > Money();
  add_row({short_date(first), "Op Bal", debit_opening ? core::money_text(p.opening) : QString(),
           debit_opening ? QString() : core::money_text(-p.opening)});
  for (const auto& row : p.rows)
    add_row({short_date(row.vdate), row.v_type, row.net > Money() ? core::money_text(row.net) : QString(),
             row.net > Money() ? QString() : core::money_text(-row.net), core::money_text(row.running),
             row.bill_no, row.chq_no, QString::number(row.vno), row.narration});
  add_row({" "});
  add_row({short_date(end.isValid() ? end.addDays(-1) : year_.last), "Totals", core::money_text(p.debits),
           core::money_text(p.credits), core::money_text(p.closing())});
  lbl_cls_->setText(closing_text(p.closing()));
  g2_->scrollToBottom();
}

void VoucherWindow::panel_clicked(int row, bool right_button) {
  if (row < 0 || row >= g2_->rowCount() || !g2_->item(row, 1)) return;
  const QString v_type = g2_->item(row, 1)->text();
  const int vno = g2_->item(row, 7) ? g2_->item(row, 7)->text().toInt() : 0;
  if (right_button) {
    if (kind_ == VoucherKind::Contra || v_type != rules_.v_type || vno == 0) return;
    const int keep = cur_vno_;
    cur_vno_ = vno;
    print_clicked(false);
    cur_vno_ = keep;
    return;
  }
  if (v_type != rules_.v_type || vno == 0 || g1_->rowCount() > 0) return;
  if (!core::ask("Pelm", "OPEN FOR MODIFICATION?", this)) return;
  open_number(vno);  // the operation checks the right and the month lock
}

bool VoucherWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (auto* w = qobject_cast<QWidget*>(watched)) core::paint_focus(w, true);
    if (watched == lis_cat_ && lis_cat_->currentRow() < 0 && lis_cat_->count() > 0)
      lis_cat_->setCurrentRow(rules_.notes ? static_cast<int>(RefKind::Advance) : static_cast<int>(RefKind::AgainstRef));
    if (watched == txt_narration_) narration_entered();
  } else if (event->type() == QEvent::FocusOut) {
    if (auto* w = qobject_cast<QWidget*>(watched)) core::paint_focus(w, false);
    if (watched == combo_accounts_) g_->hide();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == txt_vno_ && enter) {
      number_entered();
      return true;
    }
    if (watched == g1_ && key->key() == Qt::Key_Delete) {
      delete_selected_line();
      return true;
    }
    if (watched == tex3_ && (key->text() == "+" || key->text() == "-")) {
      const QDate d = parse_short_date(tex3_->text());
      if (d.isValid()) tex3_->setText(short_date(d.addDays(key->text() == "+" ? 1 : -1)));
      return true;
    }
    if (enter && watched != g1_) {
      focusNextChild();
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonPress && watched == g2_->viewport()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    panel_clicked(g2_->rowAt(mouse->position().toPoint().y()), mouse->button() == Qt::RightButton);
  }
  return QWidget::eventFilter(watched, event);
}

void VoucherWindow::place_details() {
  // Its top left corner at the party list's bottom right corner, inside the window.
  const QRect party = combo_accounts_->geometry();
  g_->move(std::max(0, std::min(party.right() - g_->width() / 2, width() - g_->width())), party.bottom() + 1);
  g_->raise();
}

void VoucherWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (g_->isVisible()) place_details();
}

void VoucherWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment) {
      QWidget* f = focusWidget();
      if (f == lis_cat_) return;
      if (f != combo_accounts_) {
        combo_accounts_->setEnabled(true);
        combo_accounts_->setFocus();
        return;
      }
    }
    if (rules_.notes) return;  // the note windows do not close on Escape
    core::close_window(this);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace pelm::vouchers
