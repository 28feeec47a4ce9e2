// Ledger printing `ledger_prt`: the ledgers of one account, of the accounts
// of one parent group, or of every account but those in the exclude list,
// listing the ticked voucher kinds posting by posting and the rest as net
// voucher lines, into one of the ledger layouts.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <utility>

#include "account_reports/ledgers/ledger_print.h"
#include "account_reports/ledgers/ledger_windows.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"

namespace pelm::ledgers {
namespace {

// One row per check box of "Explore Vouchers". The row's position ties box and kind together: the
// constructor puts box i into kinds_[i], and show_report() takes the kind from row i, so the
// caption is display text only.
struct KindBox {
  const char* caption;
  const char* kind;
  bool shown;
  bool ticked;
};
// Hidden rows still count, because show_report() asks only whether a box is checked. YE is hidden
// but ticked, so its postings are listed in every run; DN, CN, PR and SR are hidden and unticked,
// so they come out as net lines. The two rows captioned JOURNAL VOUCHERS differ only in kind.
constexpr KindBox kKinds[] = {
    {"RECEIPT VOUCHERS", "RV", true, true},   {"PAYMENT VOUCHERS", "PV", true, true},
    {"JOURNAL VOUCHERS", "JV", true, true},   {"CONTRA ENTRIES", "CE", true, true},
    {"DEBIT NOTES", "DN", false, false},      {"CREDIT NOTES", "CN", false, false},
    {"PURCHASE VOUCHERS", "PR", false, false}, {"SALES VOUCHERS", "SR", false, false},
    {"JOURNAL VOUCHERS", "YE", false, true},
};

// Event filter that runs a callback when Delete is pressed in the widget it is installed on.
// Installing a filter does not hand over ownership, so the parent passed in is what deletes it.
class DeleteKey : public QObject {
 public:
  DeleteKey(QObject* parent, std::function<void()> on_delete) : QObject(parent), on_delete_(std::move(on_delete)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
      on_delete_();
      // Returning true swallows the key, so the watched widget never sees it; every other event
      // passes through untouched.
      return true;
    }
    return false;
  }

 private:
  std::function<void()> on_delete_;
};

}  // namespace

LedgerPrintWindow::LedgerPrintWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "ledger_prt", "Ledger Printing", parent) {
  set_preview_zoom(109);
  auto* grid = new QGridLayout(this);
  auto* scope = new QGroupBox(this);
  auto* scope_row = new QHBoxLayout(scope);
  const char* scopes[] = {"Single Account", "Single Group", "All Accounts"};
  for (int i = 0; i < 3; ++i) {
    scope_[i] = new QRadioButton(scopes[i], scope);
    // These become Option4 to Option6; the book buttons further down take Option1 to Option3.
    scope_[i]->setObjectName(QString("Option%1").arg(i + 4));
    scope_row->addWidget(scope_[i]);
  }
  scope_[2]->setChecked(true);
  one_per_page_ = new QCheckBox("One Account Per Page", this);
  one_per_page_->setObjectName("Check1");

  combo1_ = new QComboBox(this);
  combo1_->setObjectName("Combo1");
  combo1_->installEventFilter(new DeleteKey(combo1_, [this] { exclude_chosen(); }));
  card_ = new QTableWidget(this);
  card_->setObjectName("g");
  card_->hide();
  excluded_ = new QTableWidget(0, 2, this);
  excluded_->setObjectName("g1");
  excluded_->setHorizontalHeaderLabels({"Exclude List", ""});
  // The hidden column keeps the account code as text, which include_back() needs to rebuild the
  // entry in the account box.
  excluded_->setColumnHidden(1, true);
  excluded_->horizontalHeader()->setStretchLastSection(true);
  excluded_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  combo2_ = new QComboBox(this);
  combo2_->setObjectName("Combo2");
  // Both lists come from one read. If it fails the boxes stay empty and the window still opens.
  const auto lists = core::read(this, conn, "THE ACCOUNTS", [](auto& tx) {
    return std::pair(printable_accounts(tx), printable_groups(tx));
  });
  if (lists) {
    for (const auto& a : lists->first) combo1_->addItem(a.name, a.code);
    for (const auto& g : lists->second) combo2_->addItem(g.name, g.code);
  }
  // Qt selects the first item added to an empty combo box. Going back to -1 leaves nothing chosen,
  // so show_report() can tell a missing choice from a real one.
  combo1_->setCurrentIndex(-1);
  combo2_->setCurrentIndex(-1);

  auto* kinds = new QGroupBox("Explore Vouchers", this);
  auto* kinds_col = new QVBoxLayout(kinds);
  // The bound must match the number of rows in kKinds: a row added there gets no box until it is
  // raised, and a removed row would make the loop read past the end.
  for (int i = 0; i < 9; ++i) {
    auto* box = new QCheckBox(kKinds[i].caption, kinds);
    box->setObjectName(QString("exp_vouch_%1").arg(i));
    box->setChecked(kKinds[i].ticked);
    box->setVisible(kKinds[i].shown);
    kinds_col->addWidget(box);
    kinds_.push_back(box);
  }
  auto* books = new QGroupBox("Select", this);
  auto* books_row = new QHBoxLayout(books);
  const char* captions[] = {"All", "Accounted", "Unaccounted"};
  for (int i = 0; i < 3; ++i) {
    book_[i] = new QRadioButton(captions[i], books);
    book_[i]->setObjectName(QString("Option%1").arg(i + 1));
    books_row->addWidget(book_[i]);
  }
  book_[1]->setChecked(true);
  tex1_ = add_date_box("tex1", year().start, report_window::DateErrors::MessageBox);
  tex2_ = add_date_box("tex2", year().end, report_window::DateErrors::MessageBox);
  auto* output = add_output_choice({"Inkjet / Laser Print", "Draft Print Preview", "Draft Print"});
  set_output(report_window::Output::Preview);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");

  grid->addWidget(scope, 0, 0, 1, 3);
  grid->addWidget(one_per_page_, 0, 3);
  grid->addWidget(new QLabel("Account", this), 1, 0);
  grid->addWidget(combo1_, 1, 1, 1, 2);
  grid->addWidget(card_, 2, 0, 1, 3);
  grid->addWidget(new QLabel("Group", this), 3, 0);
  grid->addWidget(combo2_, 3, 1, 1, 2);
  grid->addWidget(new QLabel("From", this), 4, 0);
  grid->addWidget(tex1_, 4, 1);
  grid->addWidget(new QLabel("To", this), 5, 0);
  grid->addWidget(tex2_, 5, 1);
  grid->addWidget(books, 6, 0, 1, 3);
  grid->addWidget(output, 7, 0, 1, 3);
  grid->addWidget(show, 8, 0);
  grid->addWidget(excluded_, 1, 3, 4, 1);
  grid->addWidget(kinds, 5, 3, 4, 1);

  // The activated signal comes only from the user's pick, so the removal of an entry in
  // exclude_chosen() does not call show_card().
  connect(combo1_, qOverload<int>(&QComboBox::activated), this, [this] {
    if (combo1_->currentIndex() >= 0) show_card(card_, this->conn(), combo1_->currentData().toInt());
  });
  connect(excluded_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { include_back(row); });
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
}

// Moves the current account out of the box instead of marking it. An account is thus in the box or
// in the list, and an All Accounts run simply takes what the box still holds. A group run reads
// its members from the database and does not consult the list.
void LedgerPrintWindow::exclude_chosen() {
  const int i = combo1_->currentIndex();
  if (i < 0) return;
  const int row = excluded_->rowCount();
  excluded_->insertRow(row);
  excluded_->setItem(row, 0, new QTableWidgetItem(combo1_->itemText(i)));
  excluded_->setItem(row, 1, new QTableWidgetItem(QString::number(combo1_->itemData(i).toInt())));
  combo1_->removeItem(i);
}

// The account returns at the end of the box, not at its old place. With A, B, C in the box,
// excluding A and bringing it back gives B, C, A, which is then also the order of an All Accounts
// run.
void LedgerPrintWindow::include_back(int row) {
  if (row < 0 || row >= excluded_->rowCount()) return;
  // Must come before removeRow(), which deletes the items read here.
  combo1_->addItem(excluded_->item(row, 0)->text(), excluded_->item(row, 1)->text().toInt());
  excluded_->removeRow(row);
}

void LedgerPrintWindow::show_report() {
  if (scope_[0]->isChecked() && combo1_->currentIndex() < 0) {
    core::inform("Pelm", "INVALID SELECTION.", this);
    combo1_->setFocus();
    return;
  }
  if (scope_[1]->isChecked() && combo2_->currentIndex() < 0) {
    core::inform("Pelm", "INVALID SELECTION.", this);
    combo2_->setFocus();
    return;
  }
  auto period = checked_period(tex1_, tex2_);
  if (!period) return;

  LedgerPrintQuery query{.period = {period->from, period->to}};
  query.book = book_[0]->isChecked() ? Book::All : book_[2]->isChecked() ? Book::Unaccounted : Book::Accounted;
  for (std::size_t i = 0; i < kinds_.size(); ++i)
    if (kinds_[i]->isChecked()) query.listed_kinds.push_back(kKinds[i].kind);
  if (scope_[0]->isChecked()) {
    query.accounts = {combo1_->currentData().toInt()};
  } else if (scope_[1]->isChecked()) {
    const int group = combo2_->currentData().toInt();
    const auto members = core::read(this, conn(), "THE ACCOUNTS", [&](auto& tx) { return accounts_of_group(tx, group); });
    // No value means the read failed; an empty list means it worked but the group has no accounts,
    // which gets its own message below.
    if (!members) return;
    for (const auto& a : *members) query.accounts.push_back(a.code);
    if (query.accounts.empty()) {
      core::inform("Pelm", "NO LEDGER ACCOUNTS FOUND IN THIS GROUP", this);
      combo2_->setFocus();
      return;
    }
  } else {
    for (int i = 0; i < combo1_->count(); ++i) query.accounts.push_back(combo1_->itemData(i).toInt());
  }

  const bool single = scope_[0]->isChecked();
  // One account gives ledger_prt_standard, whatever the page box says. Several accounts give
  // ledger_prt_standard_grp with one account per page ticked, ledger_prt_standard_grp_cont
  // without.
  std::string layout = "ledger_prt_standard";
  if (!single) layout += one_per_page_->isChecked() ? "_grp" : "_grp_cont";
  report_window::ReportRequest req{"acc_rpts", layout, laser()};
  if (!single && laser()) req.paper = "eight_by_thirteen";
  req.formulas.push_back({"hd1", report::Value::of_text(("Ledger Of " + combo1_->currentText().trimmed() + " From " +
                                                         tex1_->text() + " To " + tex2_->text())
                                                            .toStdString())});
  req.formulas.push_back({"op_dt", report::Value::of_date(period->from)});
  req.formulas.push_back({"to_dt", report::Value::of_date(period->to)});
  // Declared outside the fill callback, which captures it by reference, so that the result can
  // still be examined after run_report().
  std::vector<PrintedAccount> printed;
  req.fill = [&](pqxx::work& tx, const report_window::Progress&) { printed = build_ledger_print(tx, query); };
  if (single) {
    // The opening goes to the layout as formulas by its side; it is known
    // once the fill ran, so the single account's opening is read first.
    const auto opening = core::read(this, conn(), "THE LEDGER", [&](auto& tx) {
      return opening_balance(tx, query.accounts[0], period->from, query.book);
    });
    if (!opening) return;
    const Money op = *opening;
    // Exactly one of the three formulas is set, and the sign is carried by its name: an opening of
    // 250 goes out as opbal_dr 250, one of -250 as opbal_cr 250.
    if (op > Money()) req.formulas.push_back({"opbal_dr", report::Value::of_number(op.to_string(2))});
    else if (op < Money()) req.formulas.push_back({"opbal_cr", report::Value::of_number(op.abs().to_string(2))});
    else req.formulas.push_back({"opbal_0", report::Value::of_text("0.00")});
  }
  run_report(req);
  // Reached by an account that has an opening but no lines. One with a zero opening and no amounts
  // is left out of the result altogether, so printed is empty and this message does not appear.
  if (single && printed.size() == 1 && printed[0].summarised == 0 && printed[0].listed == 0)
    core::inform("Pelm : NO DATA FOUND", "NO TRANSACTIONS PERTAINING TO THIS ACCOUNT DURING THE SPECIFIED DURATION",
                 this);
}

}  // namespace pelm::ledgers
