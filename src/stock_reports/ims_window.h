// The window `ims` "IMS SALES / PURCHASE" and the window `com_stmt`
// "Company Name": the month's IMS files and the daily company statement.
// Each reads its controls, calls ims_files.h / com_stmt.h and tells the outcome.
#pragma once

#include <QWidget>
#include <filesystem>
#include <pqxx/pqxx>

class QComboBox;
class QLineEdit;
class QListWidget;

namespace pelm::stock_reports {

class ImsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ImsWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void set_folder(const std::filesystem::path& folder) { folder_ = folder; }
  bool change_code();  // "Change Stockist Code"
  bool make_sale_file() { return make_file(true); }
  bool make_purchase_file() { return make_file(false); }

 private:
  bool make_file(bool sale);

  pqxx::connection& conn_;
  QLineEdit* code_ = nullptr;
  QComboBox* month_ = nullptr;
  std::filesystem::path folder_;
};

class CompanyStatementWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CompanyStatementWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void set_folder(const std::filesystem::path& folder) { folder_ = folder; }
  bool generate();  // "Generate"

 private:
  void maker_chosen();

  pqxx::connection& conn_;
  QComboBox* makers_ = nullptr;
  QListWidget* members_ = nullptr;
  QLineEdit* date_ = nullptr;
  std::filesystem::path folder_;
};

void register_file_windows();

}  // namespace pelm::stock_reports
