#include "maintenance/year_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <optional>

#include "core/mainwindow/window_registry.h"
#include "core/shared/messages.h"
#include "core/startup/file_password_box.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "maintenance/background.h"
#include "maintenance/register_windows.h"
#include "maintenance/year_carry.h"
#include "maintenance/year_ops.h"
#include "platform/system/app_paths.h"

namespace pelm::maintenance {

namespace {

bool proceed(QWidget* parent, const QString& question) {
  return core::show_message({.title = "Pelm", .text = question, .icon = core::Icon::Question, .buttons = core::Buttons::YesNo},
                            parent) == core::Answer::Yes;
}

// A name of its own for the new file, typed into a box that takes digits
// and small letters as the restore's name box does; nothing on Cancel or
// an empty name.
std::optional<QString> ask_file_name(QWidget* parent) {
  const auto name = core::ask_line(
      parent, "new_file_name", "NAME OF THE NEW FILE FOR THE NEXT YEAR (SMALL LETTERS a TO z AND DIGITS, WITHOUT SPACE):",
      "txt_new_file", [](QLineEdit* line) {
        line->setValidator(new QRegularExpressionValidator(QRegularExpression("[a-z0-9]{0,63}"), line));
      });
  if (!name || name->isEmpty()) return std::nullopt;
  return name;
}

}  // namespace

YearWindow::YearWindow(YearContext context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
  setObjectName("fin_year");
  setWindowTitle("MOVE TO NEW FINANCIAL YEAR");

  make_ = new QPushButton("Make New File for Next Year", this);
  make_->setObjectName("Command1");
  status_ = new QPushButton(this);
  status_->setObjectName("Command2");
  status_->setEnabled(false);
  grid_ = new QTableWidget(kRows, kColumns, this);
  grid_->setObjectName("g1");
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setMinimumSectionSize(1);
  grid_->verticalHeader()->setMinimumSectionSize(1);
  grid_->setShowGrid(false);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setFocusPolicy(Qt::NoFocus);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->viewport()->installEventFilter(this);
  rules14_ = new QCheckBox("NEW KARNATAKA VAT RULES 14%", this);
  rules14_->setObjectName("Check1");
  rules14_->setChecked(true);
  rules125_ = new QCheckBox("APPLY NEW VAT TAXATION (5, 12.5,0) AS DECLARED BY MAHARASHTRA STATE GOVERNMENT 2010", this);
  rules125_->setObjectName("Check2");
  bills_ = new QPushButton("GET PREVIOUS PENDING BILLS", this);
  bills_->setObjectName("Command3");
  balances_ = new QPushButton("GET PREVIOUS CLOSING BALANCES", this);
  balances_->setObjectName("Command4");

  auto* layout = new QGridLayout(this);
  layout->addWidget(make_, 0, 0);
  layout->addWidget(status_, 0, 1);
  layout->addWidget(grid_, 1, 0, 1, 2);
  layout->addWidget(rules14_, 2, 0, 1, 2);
  layout->addWidget(rules125_, 3, 0, 1, 2);
  layout->addWidget(bills_, 4, 0);
  layout->addWidget(balances_, 4, 1);
  layout->setRowStretch(1, 1);
  layout->setColumnStretch(1, 1);
  resize(760, 460);

  // The two rule sets exclude each other; both may be clear.
  connect(rules14_, &QCheckBox::clicked, this, [this](bool on) {
    if (on) rules125_->setChecked(false);
  });
  connect(rules125_, &QCheckBox::clicked, this, [this](bool on) {
    if (on) rules14_->setChecked(false);
  });
  connect(make_, &QPushButton::clicked, this, &YearWindow::make_next_year_file);
  connect(bills_, &QPushButton::clicked, this, &YearWindow::fetch_pending_bills);
  connect(balances_, &QPushButton::clicked, this, &YearWindow::fetch_closing_balances);
}

// A column is a thirty-fourth of the grid's width, a row a hundredth of its height.
bool YearWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_->viewport() && event->type() == QEvent::Resize) size_grid();
  return QWidget::eventFilter(watched, event);
}

void YearWindow::size_grid() {
  const int width = grid_->viewport()->width() / 34, height = std::max(1, grid_->viewport()->height() / kRows);
  for (int c = 0; c < kColumns; ++c) grid_->setColumnWidth(c, std::max(1, width));
  for (int r = 0; r < kRows; ++r) grid_->setRowHeight(r, height);
}

void YearWindow::paint_column(int column) {
  if (column < 0 || column >= kColumns) return;
  for (int r = kRows - 1; r >= 0; --r) {
    auto* item = grid_->item(r, column);
    if (!item) grid_->setItem(r, column, item = new QTableWidgetItem);
    item->setBackground(QColor(r + 140, 0, 0));
  }
}

void YearWindow::status(const QString& text) { status_->setText(text); }

void YearWindow::set_busy(bool busy) {
  busy_ = busy;
  for (QWidget* w : std::initializer_list<QWidget*>{make_, rules14_, rules125_, bills_, balances_}) w->setEnabled(!busy);
}

void YearWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    core::inform("Pelm", "THE WORK OF THE NEW YEAR IS GOING ON. PLEASE WAIT TILL IT ENDS.", this);
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void YearWindow::make_next_year_file() {
  if (busy_) return;
  const QString data_file = QString::fromStdString(context_.user.database);
  const QString name = next_year_file_name(data_file, context_.fy_start, context_.fy_end);
  if (core::show_message({.title = "Pelm",
                          .text = "THIS WILL CREATE NEW FILE FOR " + data_file + ". NEW FILE NAME WILL BE " + name,
                          .icon = core::Icon::Information,
                          .buttons = core::Buttons::YesNo},
                         this) != core::Answer::Yes)
    return;
  make_file(false, {});
}

// A file of the new name is dropped only after both questions are answered Yes.
bool YearWindow::replace_existing_file(const QString& name) {
  return proceed(this, name + "  ALREADRY FOUND. YOU WANT TO DELETE EXISTING  DATAFILE AND RECREATE AGAIN?") &&
         proceed(this, "ONCE DELETED SAME CAN NOT BE RECALLED. CONTINUE?");
}

void YearWindow::make_file(bool replace_existing, const QString& own_name) {
  NextYearRequest request{.user = context_.user,
                          .owner = context_.owner,
                          .data_file = context_.user.database,
                          .fy_start = context_.fy_start,
                          .fy_end = context_.fy_end,
                          .tax = rules14_->isChecked()    ? NewYearTax::FiveFourteen
                                 : rules125_->isChecked() ? NewYearTax::FiveTwelveHalf
                                                          : NewYearTax::Keep,
                          .scripts_dir = context_.scripts_dir,
                          .replace_existing = replace_existing,
                          .new_name = own_name};
  set_busy(true);
  QWidget* self = this;
  YearProgress progress = [self, this](int column, const QString& text) {
    on_window_thread(self, [this, column, text] {
      if (!text.isEmpty()) status(text);
      paint_column(column);
    });
  };
  run_in_background<NextYearOutcome>(
      this, [request, progress] { return maintenance::make_next_year_file(request, progress); },
      [this](NextYearOutcome outcome) {
        set_busy(false);
        if (outcome.exists) {
          if (replace_existing_file(outcome.new_file)) {
            make_file(true, {});
            return;
          }
          emit finished(false);
          return;
        }
        // Another firm's file of the name, or a name given that will not
        // do: said, then a name of the file's own is asked for.
        if (outcome.needs_own_name) {
          core::fail("Pelm", outcome.message, outcome.details, this);
          if (const auto name = ask_file_name(this)) {
            make_file(false, *name);
            return;
          }
          emit finished(false);
          return;
        }
        if (!outcome.ok) {
          status(outcome.message);
          core::fail("Pelm", outcome.message, outcome.details, this);
          emit finished(false);
          return;
        }
        core::show_message({.title = "Pelm", .text = outcome.message, .icon = core::Icon::None}, this);
        emit finished(true);
        if (context_.quit) context_.quit();
      });
}

// The accounts a carry did not find, one line each; nothing of theirs was carried.
void YearWindow::show_not_found(const QStringList& names) {
  if (names.isEmpty()) return;
  QStringList lines;
  for (const auto& name : names) lines << "DETAILS OF LEDGER ACCOUNT  " + name + " NOT FOUND.";
  core::show_message({.title = "Pelm", .text = lines.join('\n'), .icon = core::Icon::Information}, this);
}

// A carry refused as it stands (carried earlier, or an item settled here
// that the previous year changed) says so under its own title, whichever
// button was pressed; a failure shows the server's words.
void YearWindow::show_refusal(const CarryOutcome& outcome) {
  if (outcome.denied)
    core::fail("Pelm CAN NOT PROCEED.", outcome.message, {}, this);
  else if (outcome.nothing)
    core::show_message({.title = "Pelm", .text = outcome.message, .icon = core::Icon::Information}, this);
  else
    core::fail("Pelm", outcome.message, outcome.details, this);
}

void YearWindow::fetch_pending_bills() {
  if (busy_) return;
  if (!proceed(this, "THIS WILL TRANSFER PREVIOUS BALANCES TO THIS FILE. PROCEED?")) return;
  run_carry([c = context_](const core::FilePasswords& passwords) {
    return carry_pending_bills(c.user, c.data_files, c.fy_start, passwords);
  });
}

void YearWindow::fetch_closing_balances() {
  if (busy_) return;
  if (!proceed(this, "THIS WILL FILL OPENING BALANCES TO THIS FILE FROM PREVIOUS FINANCIAL YEAR. PROCEED?")) return;
  run_carry([c = context_](const core::FilePasswords& passwords) {
    return carry_closing_balances(c.user, c.data_files, c.fy_start, passwords);
  });
}

// Where the previous year's file refused the user, his password of that
// file: true when he gave one (kept while the window is open, to press
// again with). A password he gave refused in turn (told only once every
// file that may be the previous year refused the one given for it) forgets
// all he gave here, so that each of them is asked for again.
bool YearWindow::password_given(const CarryOutcome& outcome) {
  const auto& refused = outcome.refused;
  if (!refused) return false;
  if (refused->password_given) passwords_.clear();
  const auto password = core::ask_file_password(this, *refused);
  if (password) passwords_[refused->database] = *password;
  return password.has_value();
}

// A carry off the window's thread; its outcome shown: the accounts it did
// not find, then what it did or why it did nothing. Refused by the previous
// year's file, it runs again with the password he gives for it.
void YearWindow::run_carry(Carry carry) {
  set_busy(true);
  run_in_background<CarryOutcome>(this, [carry, passwords = passwords_] { return carry(passwords); },
                                  [this, carry](CarryOutcome outcome) {
                                    set_busy(false);
                                    if (password_given(outcome)) return run_carry(carry);
                                    show_not_found(outcome.missing);
                                    if (outcome.ok)
                                      core::show_message(
                                          {.title = "Pelm", .text = outcome.message, .icon = core::Icon::None}, this);
                                    else
                                      show_refusal(outcome);
                                    emit finished(outcome.ok);
                                  });
}

void register_year_window() {
  core::WindowRegistry::register_window("fin_year", [] {
    const auto& state = core::logon_state();
    return new YearWindow({.user = core::user_target(state.data_file),
                           .owner = restore_context().server,
                           .fy_start = state.fy_start,
                           .fy_end = state.fy_end,
                           .data_files = state.data_files,
                           .scripts_dir = sys::beside_program("createfile"),
                           .quit = [] { QCoreApplication::exit(0); }});
  });
}

}  // namespace pelm::maintenance
