// The customer account panel; see customer_account_panel.h.
#include "sale_invoice/customer_account_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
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

#include "core/shared/run.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "stock_out/window_parts.h"

namespace pelm::sale {
namespace {

// Colours of the design (given there as &HBBGGRR).
const QColor kLedgerMark{0xFF, 0xC0, 0xFF};  // &HFFC0FF
const QColor kBillTotals{0xC0, 0xFF, 0xC0};  // &HC0FFC0

// Layout sizes are given in twips and divided by 15 to get pixels; the integer division drops the
// remainder, so 1000 twips become 66 pixels and the row height of 300 becomes 20.
constexpr int kTwipsPerPixel = 15;
constexpr int kRowHeight = 300 / kTwipsPerPixel;

// The order here must match the headings and widths that show_ledger passes to reset_grid. The
// last enumerator is the column count, so a new column goes before it.
enum LedgerColumn { kLDate, kLType, kLDebit, kLCredit, kLRunning, kLBillNo, kLChqNo, kLVno, kLNarration, kLedgerColumns };
// kBillColumns counts the hidden group column too, so show_bills passes eleven headings, the last
// one empty.
enum BillColumn {
  kBBillNo, kBBillDate, kBDueDate, kBAmount, kBReceived, kBRecType, kBRecDate, kBDaysBill, kBDaysDue, kBBalance,
  kBGroup,  // the bill's group number on each of its rows, not shown
  kBillColumns
};
enum ProfitColumn { kPNumber, kPSaleCost, kPLandCost, kPProfit, kPPercent, kProfitColumns };

using document::date_text;
using window_parts::named;

// Puts `text` into a cell, right-aligned when `right`; all at the cell's bottom.
void put(QTableWidget* g, int row, int column, const QString& text, bool right = false) {
  // The table takes ownership of the item and deletes the one it replaces, so putting text into a
  // filled cell is fine.
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom);
  g->setItem(row, column, item);
}

// Appends one empty row at the bottom and returns its index, which callers keep to fill, mark or
// later hide that row.
int add_row(QTableWidget* g) {
  const int row = g->rowCount();
  g->insertRow(row);
  g->setRowHeight(row, kRowHeight);
  return row;
}

// Bold on `colour`, every column (empty cells too).
void mark_row(QTableWidget* g, int row, const QColor& colour) {
  // Font and background belong to the item, not to the cell, so a column without an item first
  // gets an empty one; otherwise the coloured band would have gaps.
  for (int c = 0; c < g->columnCount(); ++c) {
    if (!g->item(row, c)) put(g, row, c, {});
    QFont f = g->item(row, c)->font();
    f.setBold(true);
    g->item(row, c)->setFont(f);
    g->item(row, c)->setBackground(colour);
  }
}

// Runs `f` on the panel's clicks of `watched`.
class ClickFilter : public QObject {
 public:
  // The watched widget is the parent, so the filter is deleted with it and the caller keeps no
  // pointer.
  ClickFilter(QObject* watched, std::function<void()> f) : QObject(watched), f_(std::move(f)) {
    watched->installEventFilter(this);
  }
  // Acts on the release of a mouse button and consumes that event; everything else goes on to the
  // widget, which therefore still paints and behaves as usual.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonRelease) return false;
    f_();
    return true;
  }

 private:
  std::function<void()> f_;
};

}  // namespace

// Builds the controls once; the three views then refill the same grid. The panel is a child of
// `window`, which also deletes it, and both the connection and the widgets in `sources` are only
// referred to, so they must outlive its use.
CustomerAccountPanel::CustomerAccountPanel(pqxx::connection& conn, Sources sources, QWidget* window)
    : QFrame(window), conn_(conn), sources_(std::move(sources)), window_(window) {
  setObjectName("pic_perform");
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);

  auto* col = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* cmd_ledger = named(new QPushButton("Ledger", this), "cmd_ledger");
  auto* cmd_payments = named(new QPushButton("Bills And Payments", this), "cmd_payments");
  auto* command2 = named(new QPushButton("Profits Billwise", this), "Command2");
  auto* cmd_close = named(new QPushButton("&Close", this), "cmd_close");
  chk_zero_ = named(new QCheckBox("Hide Cleared Bills", this), "chk_zero");
  chk_zero_->hide();
  auto* frame5 = named(new QGroupBox("Ledeger", this), "Frame5");
  auto* books = new QHBoxLayout(frame5);
  // The three buttons share the parent frame5, which makes them exclusive: checking one unchecks
  // the others. They have no connection of their own, so a changed book takes effect at the next
  // click on "Ledger".
  opt_all_ = named(new QRadioButton("ALL", frame5), "Option1_2");
  opt_accounted_ = named(new QRadioButton("ACCOUNTED", frame5), "Option2");
  opt_unaccounted_ = named(new QRadioButton("UN ACCOUNTED", frame5), "Option3");
  opt_accounted_->setChecked(true);
  for (QRadioButton* b : {opt_all_, opt_accounted_, opt_unaccounted_}) books->addWidget(b);
  lbl_cls_ = named(new QLabel(this), "lbl_cls");
  QFont bold = lbl_cls_->font();
  bold.setBold(true);
  lbl_cls_->setFont(bold);
  // Measured with the bold font the label really uses, on a long sample balance, so the row of
  // buttons does not shift as the balance changes.
  lbl_cls_->setMinimumWidth(QFontMetrics(bold).horizontalAdvance("C Bal : 0000000000.00  Dr.") + 8);
  lbl_cls_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  top->addWidget(cmd_ledger);
  top->addWidget(frame5);
  top->addWidget(cmd_payments);
  top->addWidget(chk_zero_);
  top->addWidget(command2);
  top->addStretch();
  top->addWidget(lbl_cls_);
  top->addWidget(cmd_close);
  col->addLayout(top);

  // Starts with the ledger's column count; reset_grid sets the count anew for each view.
  g_perform_ = named(new QTableWidget(0, kLedgerColumns, this), "g_perform");
  g_perform_->verticalHeader()->hide();
  g_perform_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g_perform_->setSelectionBehavior(QAbstractItemView::SelectRows);
  g_perform_->setSelectionMode(QAbstractItemView::SingleSelection);
  QFont header = g_perform_->horizontalHeader()->font();
  header.setBold(true);
  g_perform_->horizontalHeader()->setFont(header);
  col->addWidget(g_perform_, 1);

  connect(cmd_ledger, &QPushButton::clicked, this, &CustomerAccountPanel::show_ledger);
  connect(cmd_payments, &QPushButton::clicked, this, &CustomerAccountPanel::show_bills);
  connect(command2, &QPushButton::clicked, this, &CustomerAccountPanel::show_profits);
  // `clicked` comes from the user's click and not from setChecked, so code that sets the box must
  // call hide_cleared itself, as show_bills does.
  connect(chk_zero_, &QCheckBox::clicked, this, &CustomerAccountPanel::hide_cleared);
  connect(cmd_close, &QPushButton::clicked, this, [this] {
    chk_zero_->hide();
    hide();
  });
  // The panel is not in a layout of the window, so it watches the window's resize events to keep
  // covering it.
  window_->installEventFilter(this);
  hide();
}

// Gives 0 when there is no customer box, nothing is chosen or the item's data is not a number; the
// views treat 0 and below as no customer.
int CustomerAccountPanel::customer() const {
  const QComboBox* c = sources_.customers;
  return c && c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
}

// Accounted is the fallback as well as the button checked at the start, so no fourth case arises.
Book CustomerAccountPanel::book() const {
  if (opt_all_->isChecked()) return Book::All;
  if (opt_unaccounted_->isChecked()) return Book::Unaccounted;
  return Book::Accounted;
}

// Leaves a strip of 100 / 15 = 6 pixels free at the right and the bottom: a window 800 wide gives
// a panel 794 wide.
void CustomerAccountPanel::fit_to_window() {
  const int margin = 100 / kTwipsPerPixel;
  setGeometry(0, 0, window_->width() - margin, window_->height() - margin);
}

// A hidden panel is not resized here, because open() fits it before showing it. The event is
// passed on, so the window still handles its own resize.
bool CustomerAccountPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize && isVisible()) fit_to_window();
  return QFrame::eventFilter(watched, event);
}

// Drops the rows of the last view but keeps its columns and headings until a view button is
// clicked. raise() is needed to put the panel above the window's other children.
void CustomerAccountPanel::open() {
  g_perform_->setRowCount(0);
  fit_to_window();
  show();
  raise();
}

// Every view calls this before it adds rows. The number of widths decides the number of columns,
// so `headers` must have as many entries, in the same order.
void CustomerAccountPanel::reset_grid(const QStringList& headers, const std::vector<int>& twips) {
  g_perform_->clear();
  g_perform_->setRowCount(0);
  g_perform_->setColumnCount(static_cast<int>(twips.size()));
  g_perform_->setHorizontalHeaderLabels(headers);
  for (int c = 0; c < g_perform_->columnCount(); ++c) {
    // A hidden column is a state of the header that clear() does not touch, so it is undone here;
    // show_bills hides its group column again afterwards.
    g_perform_->setColumnHidden(c, false);
    g_perform_->setColumnWidth(c, twips[c] / kTwipsPerPixel);
  }
  // These entries hold row numbers of the rows just removed; kept, they would make hide_cleared
  // act on rows of another view.
  bill_rows_.clear();
}

// The grid is reset before the customer is checked and the ledger read, so without a customer, or
// when the read fails, the headings stand over no rows.
void CustomerAccountPanel::show_ledger() {
  chk_zero_->hide();
  reset_grid({"Date", "V Type", "Debit", "Credit", "Running Total", "B. No", "Chq. No", "V No", "Narration"},
             {1000, 850, 1450, 1450, 1600, 1100, 1000, 900, 7550});
  const int account = customer();
  if (account <= 0) return;
  const auto& s = core::logon_state();
  // This view needs a pqxx::work because customer_ledger also writes the work table; the two other
  // views go through core::read.
  const auto found = core::run(this, conn_, "THE LEDGER", [&](pqxx::work& tx) {
    return customer_ledger(tx, account, s.fy_start, s.fy_end, book());
  });
  if (!found) return;
  const ledgers::Ledger& ledger = *found;
  g_perform_->setUpdatesEnabled(false);
  // The sign picks the column and the figure is shown without it: 250 goes under Debit, -250 shows
  // as 250 under Credit, and zero goes under Credit too.
  const auto amount_cells = [this](int row, Money net) {
    put(g_perform_, row, net > Money() ? kLDebit : kLCredit, core::money_text(net.abs()), true);
  };
  int row = add_row(g_perform_);
  put(g_perform_, row, kLDate, date_text(s.fy_start));
  put(g_perform_, row, kLType, "Op Bal");
  amount_cells(row, ledger.opening);
  mark_row(g_perform_, row, kLedgerMark);
  for (const ledgers::LedgerLine& line : ledger.lines) {
    row = add_row(g_perform_);
    put(g_perform_, row, kLDate, date_text(line.vdate));
    put(g_perform_, row, kLType, line.v_type());
    amount_cells(row, line.net());
    put(g_perform_, row, kLRunning, core::money_text(line.running), true);
    put(g_perform_, row, kLBillNo, line.bill_no());
    put(g_perform_, row, kLChqNo, line.chqno());
    put(g_perform_, row, kLVno, QString::number(line.vno));
    put(g_perform_, row, kLNarration, line.narration());
  }
  // A row holding a single space separates the vouchers from the totals.
  put(g_perform_, add_row(g_perform_), kLDate, " ");
  row = add_row(g_perform_);
  put(g_perform_, row, kLDate, date_text(s.fy_end));
  put(g_perform_, row, kLType, "Totals");
  put(g_perform_, row, kLDebit, core::money_text(ledger.total_debit), true);
  put(g_perform_, row, kLCredit, core::money_text(ledger.total_credit), true);
  put(g_perform_, row, kLRunning, core::money_text(ledger.closing), true);
  mark_row(g_perform_, row, kLedgerMark);
  lbl_cls_->setText(closing_balance_text(ledger.closing));
  g_perform_->setUpdatesEnabled(true);
  // Making the totals row current selects it and scrolls a long ledger to its end.
  g_perform_->setCurrentCell(row, 0);
}

// Painting is off while the grid is rebuilt, so every way out must turn it on again, the early
// returns included.
void CustomerAccountPanel::show_bills() {
  g_perform_->setUpdatesEnabled(false);
  chk_zero_->setChecked(false);
  // Must come before reset_grid, which empties bill_rows_: the rows to show again are found
  // through it.
  hide_cleared(false);
  reset_grid({"BILL NO", "BILL DATE", "DUE DATE", "BILL .AMT", "REC AMT", "REC TYPE", "REC DATE", "DAYS BILL DT",
              "DAYS DUE DT", "BALANCE", ""},
             std::vector<int>(kBillColumns, 1100));
  g_perform_->setColumnHidden(kBGroup, true);
  const int account = customer();
  if (account <= 0) {
    g_perform_->setUpdatesEnabled(true);
    if (sources_.customers) sources_.customers->setFocus();
    return;
  }
  const auto found = core::read(this, conn_, "THE BILLS", [&](auto& tx) { return bills_and_payments(tx, account); });
  if (!found) {
    g_perform_->setUpdatesEnabled(true);
    return;
  }
  const std::vector<OpenBill>& bills = *found;
  // Reached only after a successful read, so a failed one leaves the previous-bills list as it
  // was.
  if (sources_.previous_bills) sources_.previous_bills->clear();
  const QDate today = sources_.today ? sources_.today() : QDate::currentDate();
  // Painting is turned on before the message box so that the emptied grid is drawn behind it. The
  // code then runs on: the loop adds nothing and the check box still appears.
  if (bills.empty()) {
    g_perform_->setUpdatesEnabled(true);
    core::show_message({"Pelm", "NO REFERENCES FOUND AS ON " + (sources_.invoice_date ? sources_.invoice_date->text() : QString()),
                        core::Icon::Critical},
                       this);
  }
  // Each bill becomes one unbroken block: its own row, one row per settlement, then the totals
  // row. The bill's index in the list is written on each of them as the group.
  for (std::size_t n = 0; n < bills.size(); ++n) {
    const OpenBill& b = bills[n];
    const QString group = QString::number(n);
    const int first = add_row(g_perform_);
    put(g_perform_, first, kBBillNo, b.bill_no);
    put(g_perform_, first, kBBillDate, date_text(b.bill_dt));
    put(g_perform_, first, kBDueDate, date_text(b.due_dt));
    put(g_perform_, first, kBAmount, core::money_text(b.amount), true);
    put(g_perform_, first, kBGroup, group);
    if (b.settlements.empty()) put(g_perform_, first, kBReceived, "0.00", true);
    for (const Settlement& s : b.settlements) {
      const int row = add_row(g_perform_);
      put(g_perform_, row, kBGroup, group);
      put(g_perform_, row, kBRecType, s.v_type);
      put(g_perform_, row, kBRecDate, date_text(s.date));
      // A credit note appears as a negative amount, so the amount column adds up to the bill's
      // total. A bill of 1000 with a credit note of 100 and a receipt of 400 shows 1000 and -100,
      // then totals of 900 billed, 400 received and a balance of 500.
      if (s.credit_note())
        put(g_perform_, row, kBAmount, core::money_text(-s.amount), true);
      else
        put(g_perform_, row, kBReceived, core::money_text(s.amount), true);
    }
    const int totals = add_row(g_perform_);
    const QDate to = b.reckoned_to(today);
    put(g_perform_, totals, kBBillNo, "TOTALS");
    put(g_perform_, totals, kBGroup, group);
    put(g_perform_, totals, kBBillDate, date_text(b.bill_dt));
    put(g_perform_, totals, kBDueDate, date_text(b.due_dt));
    put(g_perform_, totals, kBAmount, core::money_text(b.billed()), true);
    put(g_perform_, totals, kBReceived, core::money_text(b.received()), true);
    put(g_perform_, totals, kBRecDate, date_text(to));
    // Days run from the bill date to the last receipt, even on a bill only partly paid: billed on
    // 1 April and last received on 11 April gives 10. The due-date count turns negative when that
    // day comes before the due date. A missing date leaves its cell empty.
    if (b.bill_dt.isValid()) put(g_perform_, totals, kBDaysBill, QString::number(b.bill_dt.daysTo(to)), true);
    if (b.due_dt.isValid()) put(g_perform_, totals, kBDaysDue, QString::number(b.due_dt.daysTo(to)), true);
    put(g_perform_, totals, kBBalance, core::money_text(b.balance()), true);
    mark_row(g_perform_, totals, kBillTotals);
    // Cleared means a balance of exactly zero, so an overpaid bill, with a negative balance, stays
    // visible.
    bill_rows_.push_back({first, totals, b.cleared()});
  }
  // The view has no widths of its own: each column as wide as its heading and cells.
  g_perform_->resizeColumnsToContents();
  chk_zero_->show();
  // The view opens with cleared bills hidden; setting the box does not run its click handler,
  // hence the direct call.
  chk_zero_->setChecked(true);
  hide_cleared(true);
  g_perform_->setUpdatesEnabled(true);
}

// Goes over whole blocks, first row to totals row inclusive, so a bill is never partly hidden.
// With `hide` false every block is shown.
void CustomerAccountPanel::hide_cleared(bool hide) {
  for (const BillRows& b : bill_rows_)
    for (int r = b.first; r <= b.totals; ++r) g_perform_->setRowHidden(r, hide && b.cleared);
}

// Unlike the ledger, this reads before it resets the grid, so without a customer or after a failed
// read the former rows stay.
void CustomerAccountPanel::show_profits() {
  chk_zero_->hide();
  const int account = customer();
  if (account <= 0) return;
  const auto found = core::read(this, conn_, "THE PROFITS", [&](auto& tx) { return profits_billwise(tx, account); });
  if (!found) return;
  const std::vector<ProfitSection>& sections = *found;
  reset_grid({"BILL NO", "SALE COST", "LAND COST", "PROFIT AMT", "PROFIT %"}, std::vector<int>(kProfitColumns, 1500));
  for (const ProfitSection& s : sections) {
    put(g_perform_, add_row(g_perform_), kPNumber, s.caption);
    for (const DocumentProfit& d : s.documents) {
      const int row = add_row(g_perform_);
      put(g_perform_, row, kPNumber, QString::number(d.number));
      put(g_perform_, row, kPSaleCost, core::money_text(d.sale_cost), true);
      put(g_perform_, row, kPLandCost, core::money_text(d.land_cost), true);
      put(g_perform_, row, kPProfit, core::money_text(d.profit()), true);
      // With a sale cost of 0 there is no ratio and the fixed text stands in. Otherwise a sale of
      // 200 that cost 150 has a profit of 50, which is 25 per cent of the sale, not of the cost.
      const auto p = d.percent();
      put(g_perform_, row, kPPercent, p ? core::percent_text(*p) : QString("-100%"), true);
    }
    // gain() rounds each profit before adding, so two profits of 10.004 give 20.00 and not 20.008.
    const int gain = add_row(g_perform_);
    put(g_perform_, gain, kPNumber, "GAIN:");
    put(g_perform_, gain, kPProfit, core::money_text(s.gain()), true);
  }
}

// The click handlers keep the bare `panel` pointer, so the panel must live as long as the strip
// can be clicked.
QWidget* make_performance_strip(QWidget* parent, CustomerAccountPanel* panel,
                                std::function<const std::vector<InvoiceLine>&()> lines, bool profit_with_free) {
  auto* strip = named(new QFrame(parent), "Picture4");
  auto* grid = new QGridLayout(strip);
  grid->setContentsMargins(0, 0, 0, 0);
  // Makes a label that looks like a button; it has no clicked signal, so a ClickFilter is put on
  // it below.
  const auto link = [strip](const char* name, const QString& text) {
    auto* l = named(new QLabel(text, strip), name);
    l->setCursor(Qt::PointingHandCursor);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    return l;
  };
  auto* label25 = link("Label25", "Performance");
  auto* lbl_profit = link("lbl_profit", "Show Profit");
  auto* label35 = link("Label35", "Profits Including Free Qty");
  grid->addWidget(label25, 0, 0);
  grid->addWidget(lbl_profit, 0, 1);
  grid->addWidget(label35, 1, 0, 1, 2);
  new ClickFilter(label25, [panel] { panel->open(); });
  // `lines` is called at each click, so the profit follows the invoice as it stands then. One line
  // of 10 sold and 2 free, at a net rate of 12 and a landing cost of 9, gives 120 - 90 = 30, or
  // 120 - 108 = 12 with the free quantity counted.
  const auto tell = [lines, strip](bool count_free) {
    const auto& l = lines();
    if (l.empty()) return;
    core::show_message({core::kAppTitle, core::money_text(invoice_profit(l, count_free)), core::Icon::None}, strip);
  };
  new ClickFilter(lbl_profit, [tell] { tell(false); });
  if (profit_with_free) new ClickFilter(label35, [tell] { tell(true); });
  return strip;
}

}  // namespace pelm::sale
