/*
 * Makes the masked line edits for day and month entry and turns their text into QDate and back,
 * with an invalid QDate and an empty string standing for "no date".
 */
#include "document/date_boxes.h"

#include <QLineEdit>
#include <QRegularExpression>

#include "core/shared/date_box.h"

namespace pelm::document {

QLineEdit* make_date_box(QWidget* parent, const QString& name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setInputMask("99/99/99;_");
  core::advance_on_last_digit(box);
  return box;
}

QLineEdit* make_month_box(QWidget* parent, const QString& name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setInputMask("99/99;_");
  return box;
}

QDate date_of(const QString& text) {
  static const QRegularExpression form("^(\\d\\d)/(\\d\\d)/(\\d\\d)$");
  const auto m = form.match(text.trimmed());
  if (!m.hasMatch()) return {};
  // "05/04/24" gives 5 April 2024; "31/02/24" passes the pattern, but QDate is invalid for it.
  return QDate(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QDate month_of(const QString& text) {
  static const QRegularExpression form("^(\\d\\d)/(\\d\\d)$");
  const auto m = form.match(text.trimmed());
  if (!m.hasMatch()) return {};
  return QDate(2000 + m.captured(2).toInt(), m.captured(1).toInt(), 1);
}

// The century is dropped here, so only years 2000 to 2099 come back unchanged through date_of().
QString date_text(const QDate& date) { return date.isValid() ? date.toString("dd/MM/yy") : QString(); }
QString month_text(const QDate& date) { return date.isValid() ? date.toString("MM/yy") : QString(); }

}  // namespace pelm::document
