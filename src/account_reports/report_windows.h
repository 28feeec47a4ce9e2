// The windows of the account reports: trial balance, balance sheet, trading
// and profit and loss account, monthly closing balances, interest report
// and the transfer to profit and loss. Each is a report window (dates,
// output choice, keys, the run) with its own controls; the figures come
// from the operations beside them.
#pragma once

#include <QWidget>
#include <optional>
#include <pqxx/pqxx>

#include "account_reports/balance_sheet.h"
#include "account_reports/interest.h"
#include "account_reports/trading_account.h"
#include "report_window/report_window.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::account_reports {

class TrialBalanceWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit TrialBalanceWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_report();

 private:
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QButtonGroup* selection_ = nullptr;
  QCheckBox* closing_ = nullptr;
  QRadioButton* parent_groups_ = nullptr;
};

// What the balance sheet and the trading account share: the date row ("As
// On" `tex`, SHOW `Command1`, PRINT `cmd_print`), a statement built as on
// that date and shown in grids, and printing what is shown. A wrong date
// shows nothing and says nothing.
class StatementWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  bool show_statement();
  bool print_statement();

 protected:
  StatementWindow(pqxx::connection& conn, const QString& name, const QString& caption, QWidget* parent);
  // The date row; PRINT stays off until a statement is shown.
  QHBoxLayout* date_row(const QDate& initial);

  // Forgets the statement and empties the grids.
  virtual void clear_statement() = 0;
  // Builds the statement; false when there is none.
  virtual bool build(pqxx::read_transaction& tx, const QDate& as_on) = 0;
  virtual void show_built() = 0;
  virtual report_window::ReportRequest print_request(const QDate& fy_start, const QString& as_on) const = 0;

 private:
  QLineEdit* as_on_ = nullptr;
  QPushButton* print_ = nullptr;
  bool built_ = false;  // the last SHOW built a statement
  QString as_on_text_;
};

class BalanceSheetWindow : public StatementWindow {
  Q_OBJECT
 public:
  explicit BalanceSheetWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_sheet() { return show_statement(); }
  bool print_sheet() { return print_statement(); }
  const std::optional<BalanceSheet>& sheet() const { return sheet_; }

 private:
  void clear_statement() override;
  bool build(pqxx::read_transaction& tx, const QDate& as_on) override;
  void show_built() override;
  report_window::ReportRequest print_request(const QDate& fy_start, const QString& as_on) const override;

  QTableWidget *g1_ = nullptr, *g2_ = nullptr, *g3_ = nullptr, *g4_ = nullptr;
  std::optional<BalanceSheet> sheet_;
};

class TradingWindow : public StatementWindow {
  Q_OBJECT
 public:
  explicit TradingWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_account() { return show_statement(); }
  bool print_account() { return print_statement(); }
  const std::optional<TradingAccount>& account() const { return account_; }

 private:
  void clear_statement() override;
  bool build(pqxx::read_transaction& tx, const QDate& as_on) override;
  void show_built() override;
  report_window::ReportRequest print_request(const QDate& fy_start, const QString& as_on) const override;

  QTableWidget* grids_[8] = {};
  std::optional<TradingAccount> account_;
};

class MonthlyBalancesWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit MonthlyBalancesWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_report();

 private:
  void fill_groups(bool top_groups_only);
  QComboBox *from_ = nullptr, *to_ = nullptr, *group_ = nullptr;
  QRadioButton* parent_groups_ = nullptr;
};

class InterestWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit InterestWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool run();
  const std::optional<InterestRun>& shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool show_interest();
  bool print_interest();
  void set_period_enabled(bool enabled);
  QComboBox* account_ = nullptr;
  QLineEdit *from_ = nullptr, *to_ = nullptr, *rate_ = nullptr, *shown_name_ = nullptr, *shown_rate_ = nullptr;
  QButtonGroup* mode_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLabel* total_ = nullptr;
  std::optional<InterestRun> shown_;
};

class TransferWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TransferWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void create_vouchers();
  void delete_vouchers();

 private:
  pqxx::connection& conn_;
  QLineEdit *direct_ = nullptr, *indirect_ = nullptr;
  QPushButton *create_ = nullptr, *delete_ = nullptr;
};

// Registers trial_bal, bal_sheet, trading, mon_bal, int_rpt and tra_pl
// with the main window.
void register_windows();

}  // namespace pelm::account_reports
