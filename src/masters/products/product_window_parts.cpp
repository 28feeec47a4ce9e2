// Small widget helpers shared by the product windows; see product_window_parts.h.
#include "masters/products/product_window_parts.h"

#include <QFrame>
#include <cmath>

#include "masters/products/product_rows.h"

namespace pelm::masters::product_ui {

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
QLabel* help_label(QWidget* p) {
  auto* help = named<QLabel>(p, "Labhlp");
  help->setFrameShape(QFrame::Panel);
  help->setFrameShadow(QFrame::Sunken);
  help->setMinimumHeight(22);
  return help;
}
void fill_codes(QComboBox* c, const std::vector<Entry>& entries) {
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
  int at = -1;
  for (int i = 0; i < c->count(); ++i)
    if (c->itemText(i).trimmed() == t.trimmed()) {
      at = i;
      break;
    }
  c->setCurrentIndex(at);
}
void stock_box_on_leave(QLineEdit* b) {
  QObject::connect(b, &QLineEdit::editingFinished, b, [b] { b->setText(QString::number(std::trunc(leading_number(b->text())), 'f', 0)); });
}


}  // namespace pelm::masters::product_ui
