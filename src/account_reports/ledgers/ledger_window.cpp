// The interactive ledger `ledger` ("Ledger Reports Zoom"): an account's
// opening, one line per voucher with running balance, totals and closing
// balance, month buttons, and a double click that opens the voucher in its
// entry window. The ledger is read a page at a time: SHOW reads its
// outline and the page at its end, where the grid opens, and paints; the
// other pages follow behind the screen in blocks (or at once when the
// grid shows a line not read yet). A run also rebuilds the session's work
// table ledger_prt in its panel shape.
#include <QAbstractTableModel>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "account_reports/ledgers/ledger_windows.h"
#include "account_reports/ledgers/voucher_drilldown.h"
#include "core/mainwindow/main_window.h"
#include "core/mainwindow/menu_rights.h"
#include "core/shared/read_failure.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "platform/db/retry.h"

namespace pelm::ledgers {
namespace {

enum Column { kDate, kType, kDebit, kCredit, kRunning, kReference, kCheque, kVno, kNarration, kColumns };

constexpr const char* kInvalidSelection = "INVALID SELECTION";

// Lines in a page of the ledger, and pages read in one block behind the
// screen.
constexpr int kPageLines = 250;
constexpr int kPagesInBlock = 16;

// The lines as the grid shows them: the opening row, one row per voucher,
// a blank row and the totals row. Only the rows in view are drawn, so a
// ledger of many thousand vouchers shows at once.
class LedgerModel : public QAbstractTableModel {
 public:
  // `need_line` reads the page of a line that is not read yet.
  LedgerModel(QObject* parent, std::function<bool(int)> need_line)
      : QAbstractTableModel(parent), need_line_(std::move(need_line)) {}

  void set(const PagedLedger* paged, QString from_text, QString to_text) {
    beginResetModel();
    paged_ = paged;
    ledger_ = paged ? &paged->ledger : nullptr;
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
    const int index = row - 1;
    if (!paged_->pages[paged_->page_of(index)].read && !need_line_(index)) return {};
    const LedgerLine& l = ledger_->lines[index];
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
  std::function<bool(int)> need_line_;
  const PagedLedger* paged_ = nullptr;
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
    : ReportWindow(conn, "ledger", "Ledger Reports Zoom", parent),
      model_(new LedgerModel(this, [this](int index) { return read_line(index); })) {
  opener_ = main_window_opener(this);
  auto* grid = new QGridLayout(this);

  combo1_ = new QComboBox(this);
  combo1_->setObjectName("Combo1");
  if (const auto accounts = core::read(this, conn, "THE ACCOUNTS",
                                      [](auto& tx) { return core::account_list(tx, {.capitals = true}); }))
    fill_accounts(combo1_, *accounts);
  combo1_->setCurrentIndex(-1);
  card_ = new QTableWidget(this);
  card_->setObjectName("g");
  card_->hide();
  combo2_ = new QComboBox(this);
  combo2_->setObjectName("Combo2");
  combo2_->addItems({"ALL", "RV", "CE", "PV", "JV", "CN", "DN", "SR", "PR"});
  combo2_->setCurrentIndex(0);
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
  // Twips of the design at 15 to a pixel; the date and the voucher type
  // never narrower than their text, and the narration takes what is left of
  // the grid's width, so that the whole line is seen without scrolling.
  const int widths[] = {1000, 850, 1450, 1450, 1600, 1425, 1425, 900};
  const QFontMetrics metrics(g1_->font());
  for (int c = 0; c < kNarration; ++c) g1_->setColumnWidth(c, widths[c] / 15);
  g1_->setColumnWidth(kDate, std::max(widths[kDate] / 15, metrics.horizontalAdvance("00/00/00") + 14));
  g1_->setColumnWidth(kType, std::max(widths[kType] / 15, metrics.horizontalAdvance("Op Bal") + 14));
  g1_->horizontalHeader()->setStretchLastSection(true);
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
    // As narrow as the caption allows: thirteen buttons in the screen's width.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QString(b.caption).remove('&')) + 12);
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

  installEventFilter(this);
  g1_->installEventFilter(this);
  combo1_->installEventFilter(this);
  combo2_->installEventFilter(this);
  connect(combo1_, qOverload<int>(&QComboBox::activated), this, [this] { account_chosen(); });
  connect(show, &QPushButton::clicked, this, [this] { show_lines(); });
  connect(g1_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { open_voucher_at(i.row()); });
  resize(1000, 640);
  core::top_left_when_shown(this, true);
}

bool LedgerWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == combo1_ || watched == combo2_) && event->type() == QEvent::FocusOut)
    choice_left(static_cast<QComboBox*>(watched), static_cast<QFocusEvent*>(event)->reason());
  if (event->type() != QEvent::KeyPress || (watched != this && watched != g1_))
    return ReportWindow::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool in_grid = g1_->hasFocus();
  if (watched == g1_) {
    if (key == Qt::Key_F8) {
      combo1_->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
    // The grid keeps its keys: the window's Enter and Escape wait until it is left.
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
  }
  if (in_grid) return false;
  if (key == Qt::Key_F10) return true;
  if (key == Qt::Key_F8) {
    focus_grid();
    return true;
  }
  return ReportWindow::eventFilter(watched, event);
}

void LedgerWindow::choice_left(QComboBox* box, Qt::FocusReason reason) {
  if (box == combo1_) {
    card_->hide();
    // Not when the focus goes back to a refused box: its message stays.
    if (reason != Qt::OtherFocusReason) error_label()->clear();
  }
  // Only the user moving on leaves the box: not another window, a menu or
  // the focus this window puts back.
  const bool left = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason;
  if (!left || box->currentIndex() >= 0) return;
  error_label()->setText(kInvalidSelection);
  core::return_focus(box);
}

void LedgerWindow::focus_grid() {
  g1_->setFocus(Qt::ShortcutFocusReason);
  const int rows = model_->rowCount();
  if (rows == 0) return;
  // The totals row when it is in view, else the opening row.
  const QModelIndex totals = model_->index(rows - 1, 0);
  const bool totals_seen = g1_->viewport()->rect().intersects(g1_->visualRect(totals));
  const QModelIndex at = totals_seen ? totals : model_->index(0, 0);
  g1_->setCurrentIndex(at);
  g1_->selectRow(at.row());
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
  ++run_;
  broken_ = false;
  error_label()->clear();
  // The account box cannot be left empty, so neither is SHOW run without one.
  if (combo1_->currentIndex() < 0) {
    error_label()->setText(kInvalidSelection);
    combo1_->setFocus(Qt::OtherFocusReason);
    return;
  }
  auto period = checked_period(tex1_, tex2_);
  if (!period) return;
  const int account = combo1_->currentData().toInt();
  LedgerQuery query{.account = account, .period = {period->from, period->to}, .book = book()};
  // A voucher type chosen lists that type's vouchers alone: the opening is
  // the account's, the running total, the totals and the closing those of
  // the vouchers listed.
  if (combo2_->currentIndex() > 0) query.only_kinds = {combo2_->currentText().toStdString()};
  auto outline = core::read(this, conn(), "THE LEDGER", [&](auto& tx) {
    PagedLedger paged = outline_ledger(tx, query, kPageLines);
    // The grid opens at the end of the ledger: its last page, and the one
    // before when the last holds less than a screen.
    const int last = static_cast<int>(paged.pages.size()) - 1;
    if (last >= 0) read_ledger_pages(tx, paged, paged.pages[last].lines < 60 && last > 0 ? last - 1 : last, last);
    return paged;
  });
  paged_ = outline ? std::move(*outline) : PagedLedger{};
  if (!outline) return;
  // The work table and the other pages follow once the lines are on screen.
  QTimer::singleShot(0, this, [this, from = tex1_->text(), run = run_] {
    if (run != run_) return;
    core::run(this, conn(), "THE LEDGER", [&](pqxx::work& tx) { write_ledger_panel(tx, paged_.ledger, from); });
    read_rest();
  });
  if (paged_.ledger.lines.empty()) {
    error_label()->setText("NO TRANSACTIONS PERTAINING TO THIS ACT DURING THE SPECIFIED DURATION");
    combo1_->setFocus();
  }
  model->set(&paged_, tex1_->text(), tex2_->text());
  label4_->setText(balance_text(paged_.ledger.closing));
  g1_->scrollToBottom();
  g1_->selectRow(model->rowCount() - 1);
}

bool LedgerWindow::read_pages(int first, int last) {
  if (broken_) return false;
  try {
    db::BoundedRead tx(conn());
    read_ledger_pages(tx, paged_, first, last);
    return true;
  } catch (const std::exception& e) {
    // Lines that no longer add up are never shown: the ledger goes, SHOW
    // reads it again. A read asked for by the grid comes in the middle of
    // painting it, so the message waits for the event loop.
    ++run_;
    broken_ = true;
    const db::DbError error(e.what(), {}, db::is_lock_held(e) ? db::kLockHeldState : "");
    QTimer::singleShot(0, this, [this, error] {
      static_cast<LedgerModel*>(model_)->clear();
      core::show_read_failure(this, core::kReadFailedTitle, "THE LEDGER COULD NOT BE READ.", error);
    });
    return false;
  }
}

bool LedgerWindow::read_line(int index) {
  const int page = paged_.page_of(index);
  return page >= 0 && read_pages(page, page);
}

void LedgerWindow::read_rest() {
  const auto& pages = paged_.pages;
  int first = 0;
  while (first < static_cast<int>(pages.size()) && pages[first].read) ++first;
  if (first == static_cast<int>(pages.size())) return;
  int last = first;
  while (last + 1 < static_cast<int>(pages.size()) && last - first + 1 < kPagesInBlock && !pages[last + 1].read) ++last;
  if (!read_pages(first, last)) return;
  g1_->viewport()->update();
  QTimer::singleShot(0, this, [this, run = run_] {
    if (run == run_) read_rest();
  });
}

void LedgerWindow::scroll_to_month(int month) {
  auto* model = static_cast<LedgerModel*>(model_);
  if (month == 0) {
    g1_->scrollToTop();
    return;
  }
  if (model->rowCount() == 0) return;
  if (!paged_.complete() && !read_pages(0, static_cast<int>(paged_.pages.size()) - 1)) return;
  const int line = first_line_of_month(paged_.ledger, month);
  // The totals row holds the to date and can match too.
  int row = line >= 0 ? line + 1 : -1;
  if (row < 0 && paged_.ledger.period.to.month() == month) row = model->rowCount() - 1;
  if (row < 0) return;
  g1_->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtTop);
}

void LedgerWindow::open_voucher_at(int row) {
  if (row < 1 || row > static_cast<int>(paged_.ledger.lines.size())) return;  // opening, blank and totals rows
  if (!core::logon_state().is_admin() && !core::holds_right(core::Right::VoucherModification)) return;
  if (!paged_.pages[paged_.page_of(row - 1)].read && !read_line(row - 1)) return;
  const LedgerLine& line = paged_.ledger.lines[row - 1];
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
