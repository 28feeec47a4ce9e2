#include "vouchers/voucher_window_parts.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidgetItem>

namespace pelm::vouchers {

QDate parse_short_date(const QString& text) {
  // Two-digit years read as 19yy; the data files' years are 20yy.
  const QDate d = QDate::fromString(text.trimmed(), "dd/MM/yy");
  return d.isValid() ? d.addYears(100) : QDate();
}

QString short_date(const QDate& date) { return date.isValid() ? date.toString("dd/MM/yy") : QString(); }

QLineEdit* date_box(const char* name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setInputMask("99/99/99;_");
  box->setMaximumWidth(90);
  return box;
}

QLabel* figure(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setMinimumWidth(90);
  l->setMaximumHeight(26);
  l->setFrameShape(QFrame::StyledPanel);
  return l;
}

QTableWidgetItem* grid_cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace pelm::vouchers
