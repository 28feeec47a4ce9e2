// Small pieces the sales report windows share: captioned rows, option
// buttons, list filling and the "left by the user" test of a field.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/shared/pick_lists.h"
#include "report_window/report_period.h"

namespace pelm::stock_reports::sales_kit {

inline QHBoxLayout* labelled(const QString& caption, QWidget* field, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(caption, parent));
  row->addWidget(field, 1);
  return row;
}

inline QHBoxLayout* period_row(QLineEdit* from, QLineEdit* to, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("From", parent));
  row->addWidget(from);
  row->addWidget(new QLabel("To", parent));
  row->addWidget(to);
  row->addStretch(1);
  return row;
}

inline QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

inline QRadioButton* option(const QString& name, const QString& caption, QWidget* parent, QButtonGroup* group,
                            int id) {
  auto* o = new QRadioButton(caption, parent);
  o->setObjectName(name);
  group->addButton(o, id);
  return o;
}

// The list's entries with their codes as item data; nothing chosen.
inline void fill(QComboBox* box, const core::PickList& list) {
  for (const auto& e : list) box->addItem(e.name, e.code);
  box->setCurrentIndex(-1);
}

inline void set_box_date(QLineEdit* box, const QDate& date) { box->setText(report_window::box_text(date)); }

// The focus left the field for another field of the window (not for a
// menu, another window, or the window's own moving of the focus).
inline bool left_by_user(QEvent* event) {
  if (event->type() != QEvent::FocusOut) return false;
  const auto reason = static_cast<QFocusEvent*>(event)->reason();
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason;
}

}  // namespace pelm::stock_reports::sales_kit
