// Small widget helpers shared by the product windows: named boxes, filling and
// choosing combo entries, and the whole-number stock boxes.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <vector>

#include "masters/master_rows.h"

namespace pelm::masters::product_ui {

template <typename T>
T* named(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(name);
  return w;
}
QLineEdit* box(QWidget* p, const char* name, int max = 0);
QRadioButton* option(QWidget* p, const char* name, const QString& text);
void fill_codes(QComboBox* c, const std::vector<Entry>& entries);
void fill_texts(QComboBox* c, const std::vector<QString>& texts);
int code_of(const QComboBox* c);
// Chooses the entry with item data `code`; none when it is not in the list.
void choose_code(QComboBox* c, int code);
void choose_text(QComboBox* c, const QString& t);
// A stock box keeps whole numbers: what is typed is cut to its integer part on leaving.
void stock_box_on_leave(QLineEdit* b);

}  // namespace pelm::masters::product_ui
