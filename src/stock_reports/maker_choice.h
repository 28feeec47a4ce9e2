// The manufacturer list of the statement and minimum-stock windows: "ALL"
// first, then every maker with its code; the first entry stands for every
// further entry of the list at that moment. Its button narrows the list to
// the chosen maker's group ("Filter Group Members") and fills it again
// ("Fill All").
#pragma once

#include <QObject>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

class QComboBox;
class QPushButton;
class QWidget;

namespace pelm::stock_reports {

inline constexpr const char* kFilterGroup = "Filter Group Members";
inline constexpr const char* kFillAll = "Fill All";

class MakerChoice : public QObject {
 public:
  // `filter` may be null (a window without the group filter).
  MakerChoice(pqxx::connection& conn, QWidget* window, QComboBox* list, QPushButton* filter);

  // Reads the makers; with none, "NO MANUFACTURERS CREATED." and false.
  bool load();
  // The codes the chosen entry stands for; nothing when no entry is chosen.
  std::optional<std::vector<int>> chosen() const;
  bool first_chosen() const;
  void filter_clicked();

 private:
  void fill_all(bool tell_none);

  pqxx::connection& conn_;
  QWidget* window_;
  QComboBox* list_;
  QPushButton* filter_;
};

}  // namespace pelm::stock_reports
