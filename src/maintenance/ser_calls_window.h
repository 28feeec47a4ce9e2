// The service-call window `ser_calls` ("Service Calls") and the enquiry
// window `enq` ("Enquiry Form"): one grid `g1` of sixteen labelled entry
// cells (date, list, tick and text cells, each list cell keeping the code
// of the item chosen) above "&Save", which checks the required cells and
// adds one row to `enquiry`. The service-call window finds its customer
// among the accounts. Cell widgets are named "g1_r<row>".
#pragma once

#include <QComboBox>
#include <QWidget>
#include <pqxx/pqxx>

class QTableWidget;
class QPushButton;

namespace pelm::maintenance {

// A list cell: says when its list is about to open and keeps the code of
// the item chosen (0 again once the text is typed over).
class ListCell : public QComboBox {
  Q_OBJECT
 public:
  explicit ListCell(QWidget* parent = nullptr);
  int code() const { return code_; }
  void set_code(int code) { code_ = code; }
  void showPopup() override;

 signals:
  void about_to_open();
  void chosen(int code);

 private:
  int code_ = 0;
};

class RegisterWindow : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { ServiceCalls, Enquiries };
  RegisterWindow(pqxx::connection& conn, Kind kind, QWidget* parent = nullptr);

  // The list of a row, filled as when it is about to open (tests).
  void fill_list(int row);
  // Saves the entry; false when a required cell stopped it (its cell has
  // the focus) or the row could not be stored (the user was told).
  bool save();

  enum : int { kRows = 17 };

 private:
  QWidget* cell(int row) const;
  QString cell_text(int row) const;
  void choose(int row, int code);
  void clear_entries();

  pqxx::connection& conn_;
  Kind kind_;
  QTableWidget* grid_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace pelm::maintenance
