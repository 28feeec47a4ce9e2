// The controls of the voucher window and where they sit: the entry
// fields, the lines grid, the ledger panel; which of them a kind shows;
// the signals that tie them to the window's handlers (voucher_window.cpp).
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <vector>

#include "core/shared/form_keys.h"
#include "core/shared/grids.h"
#include "vouchers/voucher_window.h"
#include "vouchers/voucher_window_parts.h"

namespace pelm::vouchers {

// Creates the window's controls top to bottom, with `row` as the running line of the form, then
// hides what the kind does not use. Nearly every control is made for every kind, so the handlers
// can reach a hidden box as they reach a shown one; `tex3_` alone stays null outside the contra
// window. Starting values are set before the signals that watch them are connected, so opening the
// window runs no handler on their account. The event filters come last, since they are put on
// whatever boxes exist by then.
void VoucherWindow::build() {
  const bool receipt = kind_ == VoucherKind::Receipt;
  const bool contra = kind_ == VoucherKind::Contra;
  const bool notes = rules_.notes;
  const bool panel = !notes;

  auto* top = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  top->addLayout(form);
  int row = 0;
  // Puts a caption into a cell of the form and hands it back, so that a caption which must be
  // hidden along with its box can be kept in a member.
  auto label = [&](const QString& text, int r, int c) {
    auto* l = new QLabel(text, this);
    form->addWidget(l, r, c);
    return l;
  };

  // Date, voucher number.
  label(kind_ == VoucherKind::CreditNote ? " DATE- F11" : (contra ? " DATE- F11" : "DATE- F11"), row, 0);
  tex_ = new DateBox("tex", this);
  tex_->set_year({year_.first, year_.last});
  tex_->set_date(QDate::currentDate());
  calendar_ = new core::Calendar(tex_, this);
  auto* date_row = new QHBoxLayout;
  date_row->addWidget(tex_);
  date_row->addWidget(core::calendar_label("Label17", calendar_, this));
  date_row->addStretch();
  form->addLayout(date_row, row, 1);
  label(receipt ? "V. NO" : (kind_ == VoucherKind::Payment ? "VNO" : "V NO"), row, 2);
  txt_vno_ = new QLineEdit(this);
  txt_vno_->setObjectName("txt_vno");
  txt_vno_->setMaximumWidth(100);
  form->addWidget(txt_vno_, row, 3);
  ++row;

  // Party and its details.
  const char* party_caption = "RECEIVED FROM";
  const char* counter_caption = "RECEIVED BY";
  // The two texts above are the receipt's; a case replaces only what differs. Contra changes the
  // party caption alone and keeps "RECEIVED BY". The comma joins two assignments into one
  // statement ahead of the `break`.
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
  calendar_->set_next(combo_accounts_);  // a day picked moves on to the party
  // Escape in the receipt and the payment keeps its rules with the calendar shown.
  if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment) calendar_->leave_escape_to_window();
  form->addWidget(combo_accounts_, row, 1, 1, 3);
  // Belongs to no layout, so it keeps the size given here and nothing moves it when the window is
  // resized; its position has to be set in code. The single column is stretched over the whole
  // width.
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
  // Two rows high: it stands beside the bill row and the row of figures below, which is why the
  // figures start at column 1.
  form->addWidget(lis_cat_, row, 0, 2, 1);
  combo_bills_ = new QComboBox(this);
  combo_bills_->setObjectName("combo_bills");
  // Editable, so a reference that is not in the list can be typed. This also gives the combo an
  // inner line edit, which the search for boxes at the end of this method finds as well.
  combo_bills_->setEditable(true);
  form->addWidget(combo_bills_, row, 1);
  due_label_ = label("DUE ON", row, 2);
  tex1_ = new DateBox("tex1", this);
  tex1_->setText(kEmptyDate);
  form->addWidget(tex1_, row, 3);
  // Caption and box start hidden and have to be shown or hidden together.
  due_label_->hide();
  tex1_->hide();
  ++row;
  // Each figure under its caption, so that the row fits a screen 1024 wide.
  auto* figures = new QGridLayout;
  const bool debit = kind_ == VoucherKind::DebitNote;
  // The captions, `boxes` and `names` below are read with the same index, so the three must keep
  // one order and five entries each. Receipt and contra share the last list with "AMOUNT  RECD"; a
  // payment changes only that second caption.
  const QStringList captions = debit ? QStringList{"REF AMOUNT", "AMOUNT ADJ", "BALANCE", "DISCOUNT", "DUE DATE"}
                               : kind_ == VoucherKind::CreditNote
                                   ? QStringList{"BILL AMOUNT", "AMOUNT RECD", "BALANCE", "DISC GIVEN", "DUE DATE"}
                                   : QStringList{"BILL  AMOUNT",
                                                 kind_ == VoucherKind::Payment ? "AMOUNT PAID" : "AMOUNT  RECD",
                                                 "BALANCE", "DIS AMT", "DUE  DATE"};
  // Addresses of the members, so that the loop can both create a label and store it. With i = 2 it
  // puts "BALANCE" in column 2, makes a label named `lbl_bal_amt` and leaves it in `lbl_bal_amt_`.
  QLabel** boxes[] = {&lbl_ori_amt_, &lbl_rec_amt_, &lbl_bal_amt_, &lbl_dis_amt_, &lbl_due_};
  const char* names[] = {"lbl_ori_amt", "lbl_rec_amt", "lbl_bal_amt", "lbl_dis_amt", "lbl_due"};
  for (int i = 0; i < 5; ++i) {
    figures->addWidget(new QLabel(captions[i], this), 0, i);
    *boxes[i] = figure(names[i], this);
    figures->addWidget(*boxes[i], 1, i);
  }
  lbl_days_ = figure("lbl_days", this);
  if (receipt) {
    figures->addWidget(new QLabel("DAYS", this), 0, 5);
    figures->addWidget(lbl_days_, 1, 5);
  } else {
    // Outside the layout it would otherwise appear in the window's top left corner.
    lbl_days_->hide();
  }
  figures->setVerticalSpacing(0);
  // Column 6 holds nothing; it takes the spare width and keeps the figures together at the left.
  figures->setColumnStretch(6, 1);
  form->addLayout(figures, row, 1, 1, 3);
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
  tex_chq_ = new DateBox("tex_chq", this);
  tex_chq_->setText(kEmptyDate);
  form->addWidget(tex_chq_, row, 3);
  // In the contra window a click on either caption shows or hides its box.
  if (kind_ == VoucherKind::Contra)
    for (QLabel* caption : {chq_no_label_, chq_dt_label_}) caption->installEventFilter(this);
  ++row;

  auto* posting = new QGroupBox("Voucher Posting", this);
  posting->setObjectName("Posting");
  auto* pl = new QHBoxLayout(posting);
  // Radio buttons exclude each other within one parent. The group box keeps this pair apart from
  // the three options of the ledger panel, so a choice in one does not clear the other.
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
  // The limit follows the kind: 249 characters for a receipt, 50 for the notes, 100 for a payment
  // or a contra entry.
  txt_narration_->setMaxLength(receipt ? 249 : (notes ? 50 : 100));
  // A long narration scrolls in its box; the box stays narrower than a small
  // screen, so that focusing it can always bring it whole into view.
  txt_narration_->setMaximumWidth(560);
  form->addWidget(txt_narration_, row, 1, 1, 3);
  ++row;

  auto* buttons = new QHBoxLayout;
  // The letter after `&` is the Alt key of a button. A, N, P and T are taken in this row and L by
  // "Refresh &Ledger" in the panel, so a new button needs another letter.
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
  // Leaves the total to receipts and payments.
  lbl_total_->setVisible(!notes && !contra);
  form->addLayout(buttons, row, 0, 1, 7);

  // Lines.
  g1_ = new QTableWidget(0, kLineColumnCount, this);
  g1_->setObjectName("g1");
  const QString col0 = receipt ? "DR ACCOUNT/ CR ACCOUNT "
                       : (kind_ == VoucherKind::Payment || debit) ? "CREDIT ACCOUNT"
                                                                  : "DEBIT ACCOUNT";
  // The headings stand in the order of `LineColumn`, fifteen in all; a column added to the enum
  // needs its heading and its width at the same place.
  g1_->setHorizontalHeaderLabels({col0, "ACCOUNT code", "REF/BILL", "REF CODE", "REC NO", "CHQ NO", "CHQ DT", "AMOUNT",
                                  "POSTING", "ACCOUNT?", "NARRATION", "SERIAL", receipt ? "CR ACCOUNT" : "", "", ""});
  // A width of 0 marks a column to hide: the account code, the reference code and the two spares.
  // Hidden columns can still hold values for the code to read. The loop runs to
  // `kLineColumnCount`, so a shorter list would be read past its end.
  const std::vector<int> widths = {200, 0, 87, 0, 80, 80, 73, 113, 67, 60, 333, 60, 60, 0, 0};
  for (int c = 0; c < kLineColumnCount; ++c) {
    g1_->setColumnWidth(c, widths[c]);
    if (widths[c] == 0) g1_->setColumnHidden(c, true);
  }
  // The party column is left to receipts and payments; for a payment its heading is empty.
  if (notes || contra) g1_->setColumnHidden(kColParty, true);
  // Every heading whole ("POSTING", never "PO..."), the width shared as above.
  core::keep_columns_readable(g1_, widths);
  g1_->verticalHeader()->hide();
  // Whole rows and one at a time, so there is at most one selected line for a deletion to act on.
  g1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  g1_->setSelectionMode(QAbstractItemView::SingleSelection);
  top->addWidget(g1_, 1);

  // Ledger panel.
  g2_ = new QTableWidget(0, 9, this);
  g2_->setObjectName("g2");
  g2_->setHorizontalHeaderLabels(
      {"Date", "V Type", "Debit", "Credit", "Running Total", "B. No", "Chq. No", "V No", "Narration"});
  const std::vector<int> panel_widths = {67, 57, 97, 97, 107, 73, 67, 60, 300};
  for (int c = 0; c < 9; ++c) g2_->setColumnWidth(c, panel_widths[c]);
  core::keep_columns_readable(g2_, panel_widths);
  g2_->verticalHeader()->hide();
  g2_->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto* frame = new QGroupBox("Ledeger", this);
  frame->setObjectName("Frame1");
  auto* fl = new QHBoxLayout;
  // The options go into the first row of a vertical layout, so that the contra window can add its
  // months beneath them.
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
  command1_ = new QPushButton("Refresh &Ledger", frame);
  command1_->setObjectName("Command1");
  fl->addWidget(command1_);
  lbl_cls_ = new QLabel(frame);
  lbl_cls_->setObjectName("lbl_cls");
  fl->addWidget(lbl_cls_);
  // The contra window picks the panel's span by day or month in place of the refresh button.
  // `tex3_` exists only from here on, so code that uses it must know the kind first.
  if (contra) {
    command1_->hide();
    tex3_ = new DateBox("tex3", frame);
    tex3_->setMinimumWidth(80);
    // Set before `textChanged` is connected below, so today's date does not fill the panel while
    // the window is still being built.
    tex3_->setText(short_date(QDate::currentDate()));
    fl->addWidget(tex3_);
    auto* month_row = new QHBoxLayout;
    frame_rows->addLayout(month_row);
    // The names count from April because button i stands for the month i months after
    // `year_.first`; they are right only for a year that begins in April.
    static const char* months[] = {"Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar"};
    for (int i = 0; i < 12; ++i) {
      auto* b = new QPushButton(months[i], frame);
      b->setObjectName(QString("Label18_%1").arg(i + 1));
      b->setFlat(true);
      b->setMinimumWidth(36);  // twelve in a row within a screen 1024 wide
      month_row->addWidget(b);
      // `i` is captured by value, as the loop is over long before a click. The end passed on is
      // the first day after the span: in a year from 1 April 2024, "Jan" (i = 9) gives 1 January
      // 2025 and 1 February 2025.
      connect(b, &QPushButton::clicked, this, [this, i] {
        const QDate first = year_.first.addMonths(i);
        show_panel_period(first, first.addMonths(1), PanelSpan::Month);
      });
    }
    // Runs at every change of the text, so a half-typed date empties the grid until it reads as a
    // day. A single day is passed as that day and the next, like the months.
    connect(tex3_, &QLineEdit::textChanged, this, [this] {
      const QDate day = parse_short_date(tex3_->text());
      if (day.isValid())
        show_panel_period(day, day.addDays(1), PanelSpan::Day);
      else
        g2_->setRowCount(0);  // no day: nothing to show
    });
    tex3_->installEventFilter(this);
  }
  top->addWidget(frame);
  // Both grids have stretch 1 and share the spare height equally; with the panel hidden the lines
  // grid gets all of it.
  top->addWidget(g2_, 1);
  // For the notes the panel is built and then hidden, so `g2_` and the options are still valid
  // pointers.
  frame->setVisible(panel);
  g2_->setVisible(panel);

  // Boxes shown by kind.
  if (notes) {
    // The casts give the list one element type, which the loop needs to deduce it from boxes and
    // labels.
    for (QWidget* w : {static_cast<QWidget*>(txt_rec_no_), static_cast<QWidget*>(txt_chq_no_),
                       static_cast<QWidget*>(tex_chq_), static_cast<QWidget*>(rec_no_label_),
                       static_cast<QWidget*>(chq_no_label_), static_cast<QWidget*>(chq_dt_label_)})
      w->hide();
  }
  if (contra) {
    lis_cat_->hide();
    combo_bills_->hide();
  }

  // Enter runs through the entry fields in this order; the date box is no
  // stop (F11, a click or the calendar reach it), and Enter from it goes on
  // to the party.
  tex_->setFocusPolicy(Qt::ClickFocus);
  // One order serves every kind, so it also names boxes that some kinds have hidden above.
  core::set_enter_order({tex_, combo_accounts_, lis_cat_, combo_bills_, tex1_, combo_cash_, txt_rec_amt_, txt_rec_no_,
                         txt_chq_no_, tex_chq_, opt_cur_, opt_post_, txt_narration_, cmd_save_, g_, g1_, chk_acc_,
                         txt_vno_, cmd_new_, cmd_print_});

  // Signals.
  connect(combo_accounts_, &QComboBox::currentIndexChanged, this, [this] { party_chosen(); });
  // Qt sends this signal, and the combos' `currentIndexChanged`, when code changes the choice as
  // well. Filling or resetting a list therefore runs its handler unless the signals are blocked.
  connect(lis_cat_, &QListWidget::currentRowChanged, this, [this] { kind_chosen(); });
  connect(combo_bills_, &QComboBox::currentIndexChanged, this, [this] { bill_chosen(); });
  // Ticked or unticked by the clerk (not when a deleted line's boxes are set).
  connect(chk_acc_, &QCheckBox::clicked, this, [this] { book_chosen(); });
  connect(combo_cash_, &QComboBox::currentIndexChanged, this, [this] { counter_chosen(); });
  connect(cmd_save_, &QPushButton::clicked, this, [this] { add_clicked(); });
  connect(command3_, &QPushButton::clicked, this, [this] { auto_adjust_clicked(); });
  connect(cmd_new_, &QPushButton::clicked, this, [this] { new_voucher(); });
  connect(cmd_print_, &QPushButton::clicked, this, [this] { print_clicked(false); });
  connect(command2_, &QPushButton::clicked, this, [this] { print_clicked(true); });
  connect(command1_, &QPushButton::clicked, this, [this] { refresh_panel(); });
  // Only notes the number, at each keystroke; it loads nothing. An empty or non-numeric text reads
  // as 0, which a receipt, payment or credit note ignores: with 12 in the box, clearing it at once
  // leaves `cur_vno_` at 12. Contra and debit note take the 0.
  connect(txt_vno_, &QLineEdit::textChanged, this, [this] {
    const int n = txt_vno_->text().toInt();
    if (n != 0 || kind_ == VoucherKind::Contra || kind_ == VoucherKind::DebitNote) cur_vno_ = n;
  });
  // Sent on Enter and when the box loses the focus, and the calendar's pick below leads to the
  // same handler. `date_confirmed` must therefore bear being called again with an unchanged date.
  connect(tex_, &QLineEdit::editingFinished, this, [this] { date_confirmed(); });
  connect(tex_, &DateBox::picked, this, [this] { date_confirmed(); });
  // A filled due date means a bill is on show, so its figures are worked out anew for the changed
  // date. This happens while typing too, so `bill_chosen` must cope with a text that is not yet a
  // date.
  connect(tex_, &QLineEdit::textChanged, this, [this] {
    if (lbl_due_ && !lbl_due_->text().isEmpty()) bill_chosen();
  });
  // The panel is watched through its viewport because a table's mouse events arrive there, not at
  // the table itself. `g1_` is watched directly, where its key presses arrive.
  for (QObject* o : {static_cast<QObject*>(lis_cat_), static_cast<QObject*>(txt_narration_),
                     static_cast<QObject*>(txt_vno_), static_cast<QObject*>(g1_), static_cast<QObject*>(g2_->viewport()),
                     static_cast<QObject*>(combo_accounts_)})
    o->installEventFilter(this);
  // The search goes through all levels, so it also reaches the date boxes and the line edits
  // inside editable combos. A box created after this point is not watched. Those already given the
  // filter above are not called twice, as Qt moves a filter installed again instead of doubling
  // it.
  for (QWidget* w : findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) w->installEventFilter(this);

  auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
  // F11 counts only while the focus is in this window or one of its children, so several voucher
  // windows side by side do not compete for the key.
  f11->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f11, &QShortcut::activated, this, [this] {
    if (tex_->isEnabled()) tex_->setFocus();
  });
}

}  // namespace pelm::vouchers
