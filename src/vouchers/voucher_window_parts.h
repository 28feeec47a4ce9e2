// Small pieces the voucher windows share: the masked short-date box
// (dd/MM/yy, years 2000 to 2099) and its reading, the framed figure label,
// read-only grid cells.
#pragma once

#include <QDate>
#include <QString>

class QLabel;
class QLineEdit;
class QTableWidgetItem;
class QWidget;

namespace pelm::vouchers {

inline constexpr const char* kEmptyDate = "__/__/__";

// The date a dd/MM/yy text stands for; invalid when it is none.
QDate parse_short_date(const QString& text);
QString short_date(const QDate& date);  // empty for an invalid date

QLineEdit* date_box(const char* name, QWidget* parent);
QLabel* figure(const char* name, QWidget* parent);
QTableWidgetItem* grid_cell(const QString& text);

}  // namespace pelm::vouchers
