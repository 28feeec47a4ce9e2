// Small pieces the voucher windows share: the framed figure label and
// read-only grid cells. Dates are read and written as every window does
// (core/shared/short_date.h), in the kit's date box (core/shared/date_box.h).
#pragma once

#include <QDate>
#include <QString>

#include "core/shared/date_box.h"
#include "core/shared/short_date.h"

class QLabel;
class QTableWidgetItem;
class QWidget;

namespace pelm::vouchers {

inline constexpr const char* kEmptyDate = core::kEmptyDateText;
using core::DateBox;
using core::parse_short_date;
using core::short_date;

QLabel* figure(const char* name, QWidget* parent);
QTableWidgetItem* grid_cell(const QString& text);

}  // namespace pelm::vouchers
