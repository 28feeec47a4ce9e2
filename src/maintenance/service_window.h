// The service tools window `service` ("SERVICE TOOLS"): the maker's checks
// and repairs of the open data file, the administrator's free statement and
// the one-off transfers, every tool locked until the service access code is
// typed into the PASSWORD box. The window only reads its controls, calls the
// operations (each of which checks on the server that the caller is the
// administrator) and shows their lists in `g1`; a repair lists first, asks,
// and then runs in one transaction (service_tool.h). The tools themselves
// are in service_tools.cpp.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <pqxx/pqxx>

#include "maintenance/service_tool.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pelm::maintenance {

enum class Transfer;

// The choice of the old data file of "Reduction errors" (tests answer it).
void set_old_file_chooser(std::function<std::optional<QString>(const QStringList&)> chooser);

class ServiceWindow : public QDialog {
  Q_OBJECT
 public:
  // `data_files`: the data files the rate-reduction repair may read.
  ServiceWindow(pqxx::connection& conn, QStringList data_files, QWidget* parent = nullptr);

  // A tool button of another part of the program (e.g. "Command14", the
  // duplicate file): wired when the window is built, locked like the rest.
  using Tool = std::function<void(ServiceWindow&)>;
  static void add_tool(const QString& button, Tool tool);

  // Whether the access code was accepted.
  bool unlocked() const { return unlocked_; }
  pqxx::connection& connection() { return conn_; }

  // The volume line: "VOLUME SERIAL NUMBER :  " followed by the serial
  // number and the time as "hhmm", read back as one number.
  static QString volume_line(long serial, const QTime& time);

 private:
  void build();
  void load_manufacturers();
  void accept_code();
  QPushButton* tool(const char* name, const QString& caption, bool enabled_at_open);
  int chosen_manufacturer() const;

  // g1 with a header and rows of text.
  void show_rows(const QStringList& header, const std::vector<QStringList>& rows);
  void fit_rows();
  // Asks the question; No or Escape leaves everything as it is.
  bool confirm(const QString& text);
  // A plain message.
  void say(const QString& text);

  // Runs a tool: its check lists, then (after Yes) its repair runs in one
  // transaction. True when a repair was made.
  template <class Found>
  bool run_tool(const ServiceTool<Found>& tool);

  // The tools.
  void stock_variations();
  void line_batches();
  void touch_lines();
  void negative_batches();
  void debit_line_status();
  void delete_manufacturer();
  void manufacturer_discount();
  void packing_list();
  void rate_reduction();
  void unposted_sale_items();
  void posting_accounts();
  void account_groups();
  void items_without_postings();
  void sales_without_items();
  void income_expense_opening();
  void duplicate_vno();
  void books();
  void receipt_links();
  void agent_accounts();
  void uncoded_accounts();
  void execute();
  void cash_bill_vat();
  void transfer(Transfer t);

  pqxx::connection& conn_;
  QStringList data_files_;
  bool unlocked_ = false;
  QLineEdit* password_ = nullptr;
  QLabel* number_ = nullptr;
  QComboBox* manufacturers_ = nullptr;
  QLineEdit* discount_ = nullptr;
  QLineEdit* statement_ = nullptr;
  QTableWidget* grid_ = nullptr;
  std::vector<QPushButton*> locked_;
};

}  // namespace pelm::maintenance
