// `pur_unacc`, "List of Purchases Bill whose accounting is pending.": a
// read-only list of the own-stock bills saved without day-book rows, one
// line per bill (supplier, bill number, bill date, I/P date), made once when
// the window opens. Opened from Misc > Purchases to be Accounted and from
// the VAT reports' question.
#pragma once

#include <QWidget>
#include <pqxx/pqxx>

class QTableWidget;

namespace pelm::purchase {

class PendingPurchasesWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PendingPurchasesWindow(pqxx::connection& conn, QWidget* parent = nullptr);

 private:
  void fill(pqxx::connection& conn);

  QTableWidget* g1_ = nullptr;
};

}  // namespace pelm::purchase
