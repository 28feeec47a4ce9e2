// Small widget helpers shared by the product windows, and the product
// window base; see product_window_parts.h and product_windows.h.
#include "masters/products/product_window_parts.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <cmath>

#include "masters/products/product_rows.h"
#include "masters/products/product_windows.h"

namespace pelm::masters::product_ui {

// Builds the controls that the product windows share and carries values between them and a
// Product. The fill functions load a list and leave nothing chosen; code_of turns a choice into
// its code, and choose_code and choose_text go the other way. ProductWindow::read() collects the
// controls for the checks in the row functions, and refuse() shows their answer and moves the
// focus. A window must have created its name, packing, box, maker, category, rack and discount
// controls before read() is called.
QLineEdit* box(QWidget* p, const char* name, int max) {
  auto* b = named<QLineEdit>(p, name);
  if (max) b->setMaxLength(max);
  return b;
}
QRadioButton* option(QWidget* p, const char* name, const QString& text) {
  auto* o = new QRadioButton(text, p);
  o->setObjectName(name);
  return o;
}
void fill_codes(QComboBox* c, const std::vector<Entry>& entries) {
  // blockSignals returns the former state, which is put back at the end, so a caller that had
  // already blocked signals keeps them blocked. Index -1 is set explicitly because Qt chooses the
  // first entry added to an empty list.
  const bool b = c->blockSignals(true);
  c->clear();
  for (const auto& e : entries) c->addItem(e.name, e.code);
  c->setCurrentIndex(-1);
  c->blockSignals(b);
}
void fill_texts(QComboBox* c, const std::vector<QString>& texts) {
  const bool b = c->blockSignals(true);
  c->clear();
  for (const auto& t : texts) c->addItem(t);
  c->setCurrentIndex(-1);
  c->blockSignals(b);
}
int code_of(const QComboBox* c) { return c->currentIndex() < 0 ? -1 : c->currentData().toInt(); }
// Chooses the entry with item data `code`; none when it is not in the list.
void choose_code(QComboBox* c, int code) { c->setCurrentIndex(code < 0 ? -1 : c->findData(code)); }
void choose_text(QComboBox* c, const QString& t) {
  // Stays -1 when no entry matches, so a packing missing from the list clears the choice instead
  // of leaving the previous one.
  int at = -1;
  for (int i = 0; i < c->count(); ++i)
    if (c->itemText(i).trimmed() == t.trimmed()) {
      at = i;
      break;
    }
  c->setCurrentIndex(at);
}
void stock_box_on_leave(QLineEdit* b) {
  // 12.7 becomes "12" on leaving the box. The 'f' format with no decimals matters for large
  // numbers: by default Qt would write 2000000 as "2e+06".
  QObject::connect(b, &QLineEdit::editingFinished, b, [b] { b->setText(QString::number(std::trunc(leading_number(b->text())), 'f', 0)); });
}

}  // namespace pelm::masters::product_ui

namespace pelm::masters {
using namespace product_ui;

// The controls tested for null are optional: a window without them gets empty texts, and the
// expiry flag true. `discontinue` is not read here and keeps its default, so a window with that
// check box must set it itself.
Product ProductWindow::read() const {
  Product p;
  p.name = name_->text();
  p.packing = packing_->currentIndex() < 0 ? QString() : packing_->currentText();
  p.box = box_->text();
  p.manufacturer = code_of(maker_);
  p.category = code_of(category_);
  p.rack = code_of(rack_);
  if (com_) p.com_code = com_->text();
  if (min_) p.min_stk = min_->text();
  if (max_) p.max_stk = max_->text();
  p.disc_app = disc_yes_->isChecked();
  p.exp_app = exp_yes_ ? exp_yes_->isChecked() : true;
  return p;
}

QWidget* ProductWindow::focus_of(ProductField f) {
  switch (f) {
    case ProductField::Name: return name_;
    case ProductField::Packing: return packing_;
    case ProductField::Manufacturer: return maker_;
    case ProductField::Category: return category_;
    case ProductField::Rack: return rack_;
    default: return nullptr;
  }
}

void ProductWindow::refuse(const ProductRefusal& r) {
  inform_box(r.refusal.title, r.refusal.text, r.refusal.icon);
  // With no control for the field, focus_of gives nullptr and the focus is not moved.
  if (QWidget* w = focus_of(r.focus)) w->setFocus(Qt::OtherFocusReason);
}

// Both buttons are children of the new group box, so Qt makes them exclusive within it and two
// such pairs in one window do not affect each other. The caller's pointers are set through the
// references, with "Applicable" checked at first.
QGroupBox* ProductWindow::applicable_options(const QString& title, const char* yes_name, const char* no_name,
                                             QRadioButton*& yes, QRadioButton*& no) {
  auto* group = new QGroupBox(title, this);
  auto* layout = new QHBoxLayout(group);
  yes = option(group, yes_name, "Applicable");
  no = option(group, no_name, "Not Applicable");
  layout->addWidget(yes);
  layout->addWidget(no);
  yes->setChecked(true);
  return group;
}

void ProductWindow::add_code_and_stock_boxes(const std::function<void(const QString&, QWidget*)>& put) {
  com_ = box(this, "Text3", 20);
  put("Common Code", com_);
  min_ = box(this, "Text4", 20);
  put("Min Stock", min_);
  max_ = box(this, "Text5", 20);
  put("Max Stock", max_);
  stock_box_on_leave(min_);
  stock_box_on_leave(max_);
}

}  // namespace pelm::masters
