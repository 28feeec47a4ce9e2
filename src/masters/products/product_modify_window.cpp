// The product modify and delete window (Prod_mod). See product_windows.h.
#include "masters/products/product_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "masters/products/product_window_parts.h"

namespace pelm::masters {
using namespace product_ui;

// ---------------------------------------------------------------- Prod_mod

ProductModifyWindow::ProductModifyWindow(pqxx::connection& conn, QWidget* parent)
    : ProductWindow(conn, "Prod_mod", "Product - Modify", parent) {
  set_window_filter(KeyFilter::Modify);
  auto* grid = new QGridLayout;
  int row = 0;
  // Puts a caption and its control on the current grid row, then advances `row`. The counter is
  // shared with the rows added directly below, so the order of the calls in this constructor is
  // the order on the screen.
  auto put = [&](const QString& label, QWidget* w) {
    auto* caption = new QLabel(label, this);
    caption->setBuddy(w);  // "Select ( &5 )": Alt+5, the 5 underlined
    grid->addWidget(caption, row, 0);
    grid->addWidget(w, row++, 1);
  };
  select_ = named<QComboBox>(this, "Combo1");
  put("Select ( &5 )", select_);
  watch(select_, "Select product to be modified. Use F4 to Open / Close list.");
  hold_while_unchosen(select_, "INVALID SELECTION");
  // Qt emits this signal only when the user picks an entry, not when code sets the index. That is
  // why activated() has to call load() itself after choosing the product again.
  connect(select_, qOverload<int>(&QComboBox::activated), this, &ProductModifyWindow::load);
  name_ = box(this, "Text1", 50);
  put("Product", name_);
  watch(name_, "Type name of the medicine. Max Len - 50.", KeyFilter::Field);
  packing_ = named<QComboBox>(this, "Combo2");
  put("Packing", packing_);
  watch(packing_, "Select Packing Style of this product. Use F4 to Open / Close list.");
  box_ = box(this, "Text2");
  put("Qty In Box", box_);
  watch(box_, "Type  Quanity in Box ");
  maker_ = named<QComboBox>(this, "Combo3");
  put("Manufacturer", maker_);
  watch(maker_, "Select manufacturer from the list.");
  category_ = named<QComboBox>(this, "Combo4");
  put("Category", category_);
  watch(category_, "Select  Category of this product. Use F4 to Open / Close list.");
  rack_ = named<QComboBox>(this, "Combo5");
  put("Rack ID", rack_);
  watch(rack_, "Slect Rack ID for this product");
  // The base class creates these three boxes and hands each to `put`, so they take the next rows
  // of this grid.
  add_code_and_stock_boxes(put);
  auto* disc = applicable_options("Discount", "Option1", "Option2", disc_yes_, disc_no_);
  watch(disc_yes_, "Click on this option if discount is applicable to this medicine. You can also move with arrow keys.");
  watch(disc_no_, "Click on this option if discount is not applicable to this medicine. You can also move with arrow keys.");
  grid->addWidget(disc, row++, 1);
  discontinue_ = new QCheckBox("Discontinue This Product", this);
  discontinue_->setObjectName("Check1");
  watch(discontinue_, "Check this if the  product should not be listed for Purchase, Orders & Bills. Use Space Bar to Check / Uncheck");
  grid->addWidget(discontinue_, row++, 1);
  save_ = new QPushButton("&SAVE", this);
  save_->setObjectName("Command1");
  save_->setAutoDefault(false);
  watch(save_, "Press Enter / Space Bar to SAVE.");
  connect(save_, &QPushButton::clicked, this, &ProductModifyWindow::save);
  delete_ = new QPushButton("  &DELETE", this);
  delete_->setObjectName("Command4");
  delete_->setAutoDefault(false);
  watch(delete_, "Press Enter / Space Bar to DELETE the selected medicine.");
  connect(delete_, &QPushButton::clicked, this, &ProductModifyWindow::remove);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addWidget(delete_);
  grid->addLayout(buttons, row++, 1);
  // The option pair is created inside the call, which fills exp_yes_ and exp_no_ by reference.
  // Until then read() would see no exp_yes_ and take the flag as true.
  grid->addWidget(applicable_options("Exp, Batch", "Option3", "Option4", exp_yes_, exp_no_), row++, 1);
  add_help_line("Labhlp");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(help_line());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xC9, 0xB5, 0xA9));
  setPalette(pal);
  setAutoFillBackground(true);
  resize(620, 560);
}

// Refills the five lists from the database and puts back what was chosen. The choices are noted
// first as codes, and the packing as text, because positions can shift when entries were added or
// removed meanwhile.
void ProductModifyWindow::activated() {
  const int product = code_of(select_), maker = code_of(maker_), category = code_of(category_), rack = code_of(rack_);
  const QString packing = packing_->currentIndex() < 0 ? QString() : packing_->currentText();
  std::vector<Entry> products;
  ProductPicks picks;
  // Both reads go into locals before any list is cleared, so a failed read returns with the window
  // still showing its former lists.
  if (!guarded([&] {
        products = product_entries(conn(), " >> ");
        picks = product_picks(conn());
      }))
    return;
  for (QComboBox* c : {select_, packing_, maker_, category_, rack_}) c->clear();
  fill_codes(select_, products);
  // All five lists were cleared above, so stopping at an empty one leaves it and the lists after
  // it empty, and no choice is restored.
  if (products.empty()) return;
  fill_texts(packing_, picks.packings);
  if (picks.packings.empty()) return;
  fill_selection(maker_, picks.manufacturers);
  if (picks.manufacturers.empty()) return;
  fill_codes(category_, picks.categories);
  if (picks.categories.empty()) return;
  fill_codes(rack_, picks.racks);
  // The product comes first because load() sets the other lists from the stored row. The choices
  // noted at the top are laid over that afterwards; in the other order load() would overwrite
  // them. A product that has left the list is not chosen again, while the remaining choices still
  // are.
  if (product >= 0 && select_->findData(product) >= 0) {
    choose_code(select_, product);
    load(select_->currentIndex());
  }
  if (!packing.isEmpty() && packing_->findText(packing) >= 0) choose_text(packing_, packing);
  if (maker >= 0 && maker_->findData(maker) >= 0) choose_code(maker_, maker);
  if (category >= 0 && category_->findData(category) >= 0) choose_code(category_, category);
  if (rack >= 0 && rack_->findData(rack) >= 0) choose_code(rack_, rack);
}

// Fills the controls from a fresh read of the row rather than from anything held in the list, so
// changes saved by another workstation appear. The list can still name a product that was deleted
// since it was filled; that case ends with the message and leaves the other controls untouched.
void ProductModifyWindow::load(int index) {
  if (index < 0) return;
  std::optional<Product> p;
  if (!guarded([&] { p = load_product(conn(), select_->itemData(index).toInt()); })) return;
  if (!p) {
    inform_box("Pelm : DATA NOT TRACED", "DETAILS OF THIS PRODUCT CANNOT BE TRACED.", Severity::Information);
    select_->setFocus();
    return;
  }
  // Every list shows this product's own entry, or none: nothing of the
  // product loaded before stays chosen.
  choose_code(maker_, p->manufacturer);
  choose_code(category_, p->category);
  choose_code(rack_, p->rack);
  choose_text(packing_, p->packing);
  box_->setText(p->box);
  name_->setText(p->name);
  (p->disc_app ? disc_yes_ : disc_no_)->setChecked(true);
  (p->exp_app ? exp_yes_ : exp_no_)->setChecked(true);
  // The two option pairs above need only the matching button checked: Qt unchecks the other button
  // of the same group box.
  discontinue_->setChecked(p->discontinue);
  com_->setText(p->com_code);
  min_->setText(p->min_stk);
  max_->setText(p->max_stk);
}

// Adds the product list to the controls a refusal can focus; the base class answers nullptr for
// Select.
QWidget* ProductModifyWindow::focus_of(ProductField f) {
  return f == ProductField::Select ? select_ : ProductWindow::focus_of(f);
}

// Passes the controls' contents to modify_product, which does the checking and the writing. A
// refusal or failure returns before anything is cleared, so the user can correct the entries and
// save again.
void ProductModifyWindow::save() {
  const int code = code_of(select_);
  if (code < 0) {
    refuse({Refusal{"Pelm : INVALID DATA", "INVALID SELECTION", Severity::Information, Field::None}, ProductField::Select});
    return;
  }
  ProductOutcome out;
  Product p = read();
  // read() does not look at this check box and leaves the flag false. Without this line every save
  // would put a discontinued product back into use.
  p.discontinue = discontinue_->isChecked();
  if (!guarded([&] { out = modify_product(conn(), code, p); })) return;
  if (!out.ok()) {
    refuse(*out.refusal);
    return;
  }
  name_->clear();
  box_->clear();
  // The choices must be dropped before activated() runs, since it restores whatever is still
  // chosen. With every index at -1 it finds nothing to restore and only refreshes the lists, so a
  // changed name shows up in the product list.
  for (QComboBox* c : {select_, packing_, maker_, category_, rack_}) c->setCurrentIndex(-1);
  disc_yes_->setChecked(true);
  min_->setText("0");
  max_->setText("0");
  discontinue_->setChecked(false);
  activated();
  select_->setFocus();
}

// Looks for stock lots before asking for confirmation, so the user is not asked about a product
// that cannot go. That answer can be out of date by the time the user replies, and delete_product
// therefore tests again.
void ProductModifyWindow::remove() {
  const int code = code_of(select_);
  if (code < 0) return;
  std::optional<ProductRefusal> refused;
  if (!guarded([&] { refused = product_reference(conn(), code); })) return;
  if (refused) {
    refuse(*refused);
    return;
  }
  if (ask_yes_no("Pelm : CONFIRMATION", "THIS PRODUCT WILL BE PERMANENTLY DELETED. PROCEED ?", false)) {
    ProductOutcome out;
    if (!guarded([&] { out = delete_product(conn(), code); })) return;
    if (!out.ok()) {
      refuse(*out.refusal);
      return;
    }
    select_->removeItem(select_->currentIndex());
    // Removing the current entry can make Qt move the choice to a neighbour. Resetting it keeps a
    // second press of DELETE from acting on a product the user never picked: remove() returns at
    // once when nothing is chosen.
    select_->setCurrentIndex(-1);
    name_->clear();
    for (QComboBox* c : {packing_, maker_, category_}) c->setCurrentIndex(-1);
  }
  select_->setFocus();
}

}  // namespace pelm::masters
