// `qty_convert`: the quantity conversion window; see qty_convert_window.h.
#include "delivery_notes/qty_convert_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "delivery_notes/qty_convert.h"

namespace pelm::delivery {

namespace {

// Empty or non-numeric text counts as 0, so new quantities left blank make a split of 0 and 0,
// which convert_lot refuses unless the shown split also adds up to 0.
long number_in(const QLineEdit* box) { return box->text().trimmed().toLong(); }

}  // namespace

// Products are read once, here; batches are read when a product is chosen and quantities when a
// batch is chosen, so each step depends on the one before it.
QtyConvertWindow::QtyConvertWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("qty_convert");
  setWindowTitle("QUANTITY CONVERTION  -  Sale Qty To  Free Qty,    Free Qty To Sale Qty");
  auto* grid = new QGridLayout(this);
  // Returns the pointer with its own type, so a widget can be created, named and stored in one
  // expression.
  auto named = [](auto* w, const char* name) {
    w->setObjectName(name);
    return w;
  };
  combo_accounts_ = named(new QComboBox(this), "combo_accounts");
  combo_accounts_->setMinimumWidth(360);
  combo_batch_ = named(new QComboBox(this), "combo_batch");
  txt_sqty_ = named(new QLineEdit(this), "txt_sqty");
  txt_fqty_ = named(new QLineEdit(this), "txt_fqty");
  text1_ = named(new QLineEdit(this), "Text1");
  text2_ = named(new QLineEdit(this), "Text2");
  cmd_save_ = named(new QPushButton("&CONVERT", this), "cmd_save");
  grid->addWidget(new QLabel("PRODUCT", this), 0, 0);
  grid->addWidget(combo_accounts_, 0, 1, 1, 3);
  grid->addWidget(new QLabel("BATCH", this), 1, 0);
  grid->addWidget(combo_batch_, 1, 1);
  grid->addWidget(new QLabel("S. QTY", this), 2, 0);
  grid->addWidget(txt_sqty_, 2, 1);
  grid->addWidget(text1_, 2, 2);
  grid->addWidget(new QLabel("F. QTY", this), 3, 0);
  grid->addWidget(txt_fqty_, 3, 1);
  grid->addWidget(text2_, 3, 2);
  grid->addWidget(cmd_save_, 4, 2);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(3, 1);
  new core::FormKeys(this, {true, true, {}, true});

  const auto products = core::read(this, conn_, "THE PRODUCTS", [](auto& tx) { return conversion_products(tx); });
  // A failed read gives no list at all and skips this block; the "no products" message is for a
  // read that worked and found none.
  if (products) {
    for (const auto& p : *products) combo_accounts_->addItem(p.name, p.code);
    if (products->empty())
      core::show_message({"Pelm : MISSING DATA INFORMATION", kNoProductsText, core::Icon::Critical}, this);
  }
  // Qt selects the first entry when a combo box is filled, so the selection is taken back and the
  // user has to choose.
  combo_accounts_->setCurrentIndex(-1);
  // `activated` comes from the user's choice and not from setCurrentIndex, so filling the list
  // above does not start a read. The quantities are cleared because they belong to a lot of the
  // product chosen before.
  connect(combo_accounts_, QOverload<int>::of(&QComboBox::activated), this, [this] {
    combo_batch_->clear();
    txt_sqty_->clear();
    txt_fqty_->clear();
    product_left();
  });
  connect(combo_batch_, QOverload<int>::of(&QComboBox::activated), this, [this] { lot_chosen(); });
  connect(cmd_save_, &QPushButton::clicked, this, [this] { convert(); });
}

// The batch list is emptied before anything can return, so no lots of another product stay on
// offer when none is chosen or the read fails.
void QtyConvertWindow::product_left() {
  combo_batch_->clear();
  if (combo_accounts_->currentIndex() < 0) return;
  const int mcode = combo_accounts_->currentData().toInt();
  const auto lots = core::read(this, conn_, "THE BATCHES", [&](auto& tx) { return conversion_lots(tx, mcode); });
  if (!lots) return;
  for (const auto& l : *lots) combo_batch_->addItem(l.name, l.code);
  combo_batch_->setCurrentIndex(-1);
}

void QtyConvertWindow::lot_chosen() {
  if (combo_batch_->currentIndex() < 0) return;
  const int lot = combo_batch_->currentData().toInt();
  const auto q = core::read(this, conn_, "THE BATCH", [&](auto& tx) { return lot_quantities(tx, lot); });
  // The outer value is missing when the read failed, the inner one when lot_quantities found no
  // salable row.
  if (!q || !*q) return;
  txt_sqty_->setText(QString::number((*q)->a_sqty));
  txt_fqty_->setText(QString::number((*q)->a_fqty));
}

// Passes on both the split shown and the split typed, because convert_lot checks their totals
// against each other and writes the difference.
bool QtyConvertWindow::convert() {
  if (combo_accounts_->currentIndex() < 0) {
    combo_accounts_->setFocus();
    return false;
  }
  if (combo_batch_->currentIndex() < 0) {
    combo_batch_->setFocus();
    return false;
  }
  const core::Outcome o = convert_lot(conn_, combo_batch_->currentData().toInt(),
                                      {number_in(txt_sqty_), number_in(txt_fqty_)}, {number_in(text1_), number_in(text2_)});
  if (!o.ok) {
    core::show_message({"", o.notice->text, core::Icon::None, core::Buttons::Ok, o.notice->details}, this);
    // Focus goes back to the new sale quantity only when the totals differ, which typing can put
    // right; other failures leave it where it is.
    if (o.notice->text == kInvalidQuantityText) text1_->setFocus();
    return false;
  }
  // The product stays chosen but its batches are gone, so a second click stops at the batch check.
  // Choosing the product again reads its lots afresh.
  combo_batch_->clear();
  for (QLineEdit* b : {txt_sqty_, txt_fqty_, text1_, text2_}) b->clear();
  return true;
}

}  // namespace pelm::delivery
