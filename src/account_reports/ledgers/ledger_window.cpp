// The interactive ledger `ledger` ("Ledger Reports Zoom"): an account's
// opening, one line per voucher with running balance, totals and closing
// balance, month buttons, and a double click that opens the voucher in its
// entry window. The lines come from the ledger-lines builder; a run also
// rebuilds the session's work table ledger_prt in its panel shape.
#include <QAbstractTableModel>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include "account_reports/ledgers/ledger_windows.h"
#include "account_reports/ledgers/voucher_drilldown.h"
#include "core/mainwindow/main_window.h"
#include "core/mainwindow/menu_rights.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"

namespace pelm::ledgers {
namespace {

enum Column { kDate, kType, kDebit, kCredit, kRunning, kReference, kCheque, kVno, kNarration, kColumns };

// The lines as the grid shows them: the opening row, one row per voucher,
// a blank row and the totals row. Only the rows in view are drawn, so a
// ledger of many thousand vouchers shows at once.
class LedgerModel : public QAbstractTableModel {
 public:
  explicit LedgerModel(QObject* parent) : QAbstractTableModel(parent) {}

  void set(const Ledger* ledger, QString from_text, QString to_text) {
    beginResetModel();
    ledger_ = ledger;
    from_ = std::move(from_text);
    to_ = std::move(to_text);
    endResetModel();
  }
  void clear() { set(nullptr, {}, {}); }

  int rowCount(const QModelIndex& = {}) const override {
    return ledger_ ? static_cast<int>(ledger_->lines.size()) + 3 : 0;
  }
  int columnCount(const QModelIndex& = {}) const override { return kColumns; }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    static const char* names[] = {"Date", "V Type", "Debit", "Credit", "Running Total", "B/R No", "Chq. No", "V No",
                                  "Narration"};
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return names[section];
    return {};
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!ledger_) return {};
    const int row = index.row();
    const int last = rowCount() - 1;
    const bool bold_row = row == 0 || row == last;
    if (role == Qt::FontRole && bold_row) {
      QFont f;
      f.setBold(true);
      return f;
    }
    if (role == Qt::BackgroundRole && bold_row) return QColor(255, 192, 255);
    if (role == Qt::TextAlignmentRole)
      return (index.column() >= kDebit && index.column() <= kRunning) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                                       : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    return text(row, index.column());
  }

  QString text(int row, int column) const {
    const int last = rowCount() - 1;
    const Money zero;
    if (row == 0) {
      const Money op = ledger_->opening;
      switch (column) {
        case kDate: return from_;
        case kType: return "Op Bal";
        case kDebit: return op > zero ? core::money_text(op) : QString();
        case kCredit: return op > zero ? QString() : core::money_text(op.abs());
        default: return {};
      }
    }
    if (row == last - 1) return column == kDate ? " " : QString();
    if (row == last) {
      switch (column) {
        case kDate: return to_;
        case kType: return "Totals";
        case kDebit: return core::money_text(ledger_->total_debit);
        case kCredit: return core::money_text(ledger_->total_credit);
        case kRunning: return core::money_text(ledger_->closing);
        default: return {};
      }
    }
    const LedgerLine& l = ledger_->lines[row - 1];
    switch (column) {
      case kDate: return l.vdate.toString("dd/MM/yy");
      case kType: return l.v_type();
      case kDebit: return l.net() > zero ? core::money_text(l.net()) : QString();
      case kCredit: return l.net() > zero ? QString() : core::money_text(l.net().abs());
      case kRunning: return core::money_text(l.running);
      case kReference: return l.reference();
      case kCheque: return l.chqno();
      case kVno: return QString::number(l.vno);
      case kNarration: return l.narration();
    }
    return {};
  }

 private:
  const Ledger* ledger_ = nullptr;
  QString from_, to_;
};

// The main window's registry, for a ledger inside the main window.
WindowOpener main_window_opener(QWidget* w) {
  return [w](const QString& name, const QString& caption) -> QWidget* {
    auto* main = dynamic_cast<core::MainWindow*>(w->window());
    return main ? main->windows().open(name, caption) : nullptr;
  };
}

}  // namespace

LedgerWindow::LedgerWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "ledger", "Ledger Reports Zoom", parent), model_(new LedgerModel(this)) {
  opener_ = main_window_opener(this);
  auto* grid = new QGridLayout(this);

  combo1_ = new QComboBox(this);
  combo1_->setObjectName("Combo1");
  fill_accounts(combo1_, conn, "select code, name from ledger_acts order by name, code");
  combo1_->setCurrentIndex(-1);
  card_ = new QTableWidget(this);
  card_->setObjectName("g");
  card_->hide();
  combo2_ = new QComboBox(this);
  combo2_->setObjectName("Combo2");
  combo2_->addItems({"ALL", "RV", "CE", "PV", "JV", "CN", "DN", "SR", "PR"});
  tex1_ = add_date_box("tex1", year().start);
  tex2_ = add_date_box("tex2", year().end);

  auto* books = new QGroupBox("Select Transactions", this);
  auto* books_row = new QHBoxLayout(books);
  const char* captions[] = {"All", "Accounted", "Unaccounted"};
  for (int i = 0; i < 3; ++i) {
    book_[i] = new QRadioButton(captions[i], books);
    book_[i]->setObjectName(QString("Option%1").arg(i + 1));
    books_row->addWidget(book_[i]);
  }
  book_[1]->setChecked(true);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");

  grid->addWidget(new QLabel("Account", this), 0, 0);
  grid->addWidget(combo1_, 0, 1, 1, 3);
  grid->addWidget(new QLabel("Vouch. Type", this), 0, 4);
  grid->addWidget(combo2_, 0, 5);
  grid->addWidget(new QLabel("From", this), 1, 0);
  grid->addWidget(tex1_, 1, 1);
  grid->addWidget(new QLabel("To", this), 1, 2);
  grid->addWidget(tex2_, 1, 3);
  grid->addWidget(books, 1, 4, 1, 2);
  grid->addWidget(show, 1, 6);
  grid->addWidget(card_, 2, 0, 1, 7);
  grid->addWidget(error_label(), 3, 0, 1, 7);

  g1_ = new QTableView(this);
  g1_->setObjectName("g1");
  g1_->setModel(model_);
  g1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  g1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g1_->verticalHeader()->hide();
  const int widths[] = {1000, 850, 1450, 1450, 1600, 1425, 1425, 900, 7550};
  for (int c = 0; c < kColumns; ++c) g1_->setColumnWidth(c, widths[c] / 15);
  grid->addWidget(g1_, 4, 0, 1, 7);

  auto* months = new QHBoxLayout;
  struct MonthButton {
    const char* name;
    const char* caption;
    int month;
  };
  const MonthButton buttons[] = {{"Command15", "&H O M E", 0}, {"Command25", "&A P R I L", 4},
                                 {"Command24", "&M A Y ", 5},  {"Command27", "&J U N E", 6},
                                 {"Command26", "J &U L Y", 7}, {"Command21", "A U &G", 8},
                                 {"Command20", "S E &P T ", 9}, {"Command23", "&O C T ", 10},
                                 {"Command22", "&N O V ", 11}, {"Command17", "&D E C", 12},
                                 {"Command16", "J A &N", 1},   {"Command19", "&F E B", 2},
                                 {"Command18", "M A R &C H", 3}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.caption, this);
    button->setObjectName(b.name);
    const int month = b.month;
    connect(button, &QPushButton::clicked, this, [this, month] { scroll_to_month(month); });
    months->addWidget(button);
  }
  grid->addLayout(months, 5, 0, 1, 7);
  auto* closing = new QHBoxLayout;
  closing->addStretch();
  closing->addWidget(new QLabel("   CLOSING  BALANCE", this));
  label4_ = new QLabel("0.00", this);
  label4_->setObjectName("Label4");
  closing->addWidget(label4_);
  grid->addLayout(closing, 6, 0, 1, 7);

  connect(combo1_, qOverload<int>(&QComboBox::activated), this, [this] { account_chosen(); });
  connect(show, &QPushButton::clicked, this, [this] { show_lines(); });
  connect(g1_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { open_voucher_at(i.row()); });
  resize(1000, 600);
}

Book LedgerWindow::book() const {
  if (book_[0]->isChecked()) return Book::All;
  if (book_[2]->isChecked()) return Book::Unaccounted;
  return Book::Accounted;
}

void LedgerWindow::account_chosen() {
  static_cast<LedgerModel*>(model_)->clear();
  label4_->setText("0.00");
  card_->hide();
  const int account = combo1_->currentData().toInt();
  // The default chart's accounts have no card.
  if (combo1_->currentIndex() < 0 || account <= 100) return;
  show_card(card_, conn(), account);
}

void LedgerWindow::show_lines() {
  auto* model = static_cast<LedgerModel*>(model_);
  model->clear();
  error_label()->clear();
  auto period = checked_period(tex1_, tex2_);
  if (!period) return;
  const int account = combo1_->currentIndex() < 0 ? 0 : combo1_->currentData().toInt();
  try {
    pqxx::read_transaction tx(conn());
    ledger_ = build_ledger(tx, {.account = account, .period = {period->from, period->to}, .book = book()});
  } catch (const std::exception& e) {
    ledger_ = {};
    core::load_failed("THE LEDGER", e, this);
    return;
  }
  // The work table follows once the lines are on screen.
  QTimer::singleShot(0, this, [this, from = tex1_->text()] {
    try {
      pqxx::work tx(conn());
      write_ledger_panel(tx, ledger_, from);
      tx.commit();
    } catch (const std::exception& e) {
      core::load_failed("THE LEDGER", e, this);
    }
  });
  if (ledger_.lines.empty()) {
    error_label()->setText("NO TRANSACTIONS PERTAINING TO THIS ACT DURING THE SPECIFIED DURATION");
    combo1_->setFocus();
  }
  model->set(&ledger_, tex1_->text(), tex2_->text());
  label4_->setText(balance_text(ledger_.closing));
  g1_->scrollToBottom();
  g1_->selectRow(model->rowCount() - 1);
}

void LedgerWindow::scroll_to_month(int month) {
  auto* model = static_cast<LedgerModel*>(model_);
  if (month == 0) {
    g1_->scrollToTop();
    return;
  }
  if (model->rowCount() == 0) return;
  const int line = first_line_of_month(ledger_, month);
  // The totals row holds the to date and can match too.
  int row = line >= 0 ? line + 1 : -1;
  if (row < 0 && ledger_.period.to.month() == month) row = model->rowCount() - 1;
  if (row < 0) return;
  g1_->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtTop);
}

void LedgerWindow::open_voucher_at(int row) {
  if (row < 1 || row > static_cast<int>(ledger_.lines.size())) return;  // opening, blank and totals rows
  if (!core::logon_state().is_admin() && !core::holds_right(core::Right::VoucherModification)) return;
  const LedgerLine& line = ledger_.lines[row - 1];
  const QString kind = line.v_type();
  const auto target = voucher_window_for(kind);
  if (!target || !opener_) return;
  QWidget* window = opener_(target->name, target->caption);
  auto* voucher = dynamic_cast<OpensVouchers*>(window);
  if (!voucher) return;  // not built yet: the "not available" window shows
  if (voucher->holds_voucher()) return;  // the user finishes the voucher there first
  if (!core::ask("Pelm", "OPEN FOR MODIFICATION?", this)) {
    core::close_window(window);
    return;
  }
  voucher->open_voucher(kind, line.vno);
}

}  // namespace pelm::ledgers
