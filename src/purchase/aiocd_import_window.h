// The window `aiocd_imp` ("AIOCD Import Module"): choose the supplier and
// a bill file in the AIOCD layout, show its lines, map each line to one of
// the distributor's products (learned supplier codes map lines by
// themselves), type the I/P date and import the bill as saved own-stock
// lots (aiocd_import.h). Opened from the main menu by its name.
#pragma once

#include <QWidget>
#include <pqxx/pqxx>
#include <vector>

#include "purchase/aiocd_import.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableWidget;
class QTreeView;

namespace pelm::purchase {

// Columns of the grid `fg1`: field n of a bill line is in column n + 3.
namespace import_col {
inline constexpr int kProduct = 1, kMcode = 2, kFirstField = 4, kExpiry = 13, kCount = 50;
}

class AiocdImportWindow : public QWidget {
  Q_OBJECT
 public:
  explicit AiocdImportWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  // Dir1 goes to `folder` and File1 lists its "*.csv" files.
  void show_folder(const QString& folder);
  // "Show Invoice": the chosen file's header into the boxes, its lines into the grid.
  void show_supplier_bill();
  // "Import".
  void start_import();
  // Maps grid row `row` to the product `mcode` (what picking in the drop-down does).
  void map_line(int row, int mcode);

 private:
  void build();
  void load_lists();
  void clear_lines();
  ImportRequest request() const;
  void show_refusal(const ImportRefusal& refusal);

  pqxx::connection& conn_;
  QComboBox* combo_accounts_ = nullptr;
  QLineEdit* txt_bill_no_ = nullptr;
  QLineEdit* tex1_ = nullptr;
  QLineEdit* tex_ = nullptr;
  QLineEdit* txt_lrno_ = nullptr;
  QLineEdit* tex_lrdate_ = nullptr;
  QTreeView* dir1_ = nullptr;
  QFileSystemModel* folders_ = nullptr;
  QListWidget* file1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QTableWidget* fg1_ = nullptr;
  QLabel* label2_ = nullptr;
  QStandardItemModel* products_ = nullptr;  // the drop-down's entries, item data mcode
  QString folder_;
  std::vector<AiocdLine> lines_;  // the grid's lines as read, row for row
};

}  // namespace pelm::purchase
