// The window `fin_year` "MOVE TO NEW FINANCIAL YEAR": makes the next year's
// data file from the open one (Command1), with the new year's VAT rules
// chosen by two tick boxes, its progress on the status line `Command2` and
// the grid `g1`; a name taken by another firm's file is refused and a name
// of the new file's own asked for (the box `new_file_name`); inside the new
// file, fetches the previous year's pending bills (Command3) and closing
// balances (Command4) from the previous year's file the carry finds, asking
// the user for his password of that file where his password of this one
// does not open it (the box `file_password`). The work runs off the
// window's thread; the window takes no other input meanwhile.
#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "maintenance/year_carry.h"
#include "platform/db/connection.h"

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace pelm::maintenance {

struct YearContext {
  db::Target user;   // the logged-on user on the open file
  db::Target owner;  // the role that makes and owns data files
  QDate fy_start, fy_end;
  QStringList data_files;  // the data files listed at start
  std::filesystem::path scripts_dir;
  // Ends the program once the new file is made (tests replace it).
  std::function<void()> quit;
};

class YearWindow : public QWidget {
  Q_OBJECT
 public:
  explicit YearWindow(YearContext context, QWidget* parent = nullptr);

  void make_next_year_file();   // Command1
  void fetch_pending_bills();   // Command3
  void fetch_closing_balances();  // Command4
  void show_not_found(const QStringList& names);
  bool busy() const { return busy_; }

  static constexpr int kColumns = 50;
  static constexpr int kRows = 100;

 signals:
  void finished(bool ok);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // `own_name`: a name of the new file's own; empty: named from the open file.
  void make_file(bool replace_existing, const QString& own_name);
  using Carry = std::function<CarryOutcome(const core::FilePasswords&)>;
  void run_carry(Carry carry);
  bool password_given(const CarryOutcome& outcome);
  void show_refusal(const CarryOutcome& outcome);
  bool replace_existing_file(const QString& name);
  void set_busy(bool busy);
  void status(const QString& text);
  void paint_column(int column);
  void size_grid();

  YearContext context_;
  QPushButton* make_;
  QPushButton* status_;
  QTableWidget* grid_;
  QCheckBox* rules14_;
  QCheckBox* rules125_;
  QPushButton* bills_;
  QPushButton* balances_;
  bool busy_ = false;
  core::FilePasswords passwords_;  // the user's passwords of other files, as he gave them here
};

// Registers the window with the main window's registry by its name.
void register_year_window();

}  // namespace pelm::maintenance
