// The masked date boxes of the document windows: "dd/MM/yy" dates and
// "MM/yy" months (expiry), with "_" for an empty place. A two-digit year is
// read in this century. An incomplete or impossible entry reads as no date.
#pragma once

#include <QDate>
#include <QString>

class QLineEdit;
class QWidget;

namespace pelm::document {

QLineEdit* make_date_box(QWidget* parent, const QString& name);
QLineEdit* make_month_box(QWidget* parent, const QString& name);

// The date of a "dd/MM/yy" text; an invalid QDate when it is none.
QDate date_of(const QString& text);
// The first day of the month of a "MM/yy" text; invalid when it is none.
QDate month_of(const QString& text);

QString date_text(const QDate& date);   // "dd/MM/yy"
QString month_text(const QDate& date);  // "MM/yy"

}  // namespace pelm::document
