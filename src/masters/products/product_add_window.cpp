// The product add windows (prod, prod_homeo). See product_windows.h.
#include "masters/products/product_windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/shared/grids.h"
#include "masters/products/product_window_parts.h"

namespace pelm::masters {
using namespace product_ui;

// ---------------------------------------------------------------- prod, prod_homeo

ProductAddWindow::ProductAddWindow(pqxx::connection& conn, bool homeo, QWidget* parent)
    : ProductWindow(conn, homeo ? "prod_homeo" : "prod",
                    homeo ? "Product - Add New For Homeo / Generic" : "Product - Add New", parent),
      homeo_(homeo) {
  // This applies to every watched box of the window and acts before the box's own filter.
  set_window_filter(KeyFilter::Add);
  auto* grid = new QGridLayout;
  int row = 0;
  // Each call fills the next grid row. The lambda refers to locals of this constructor, so it must
  // not be kept beyond it.
  auto put = [&](const QString& label, QWidget* w) {
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(w, row++, 1);
  };
  name_ = box(this, "Text1", 50);
  put("Product", name_);
  watch(name_, "Type name of the product. Max Len - 50.", KeyFilter::Field);
  hold_while_empty(name_, "INVALID DATA");
  packing_ = named<QComboBox>(this, "Combo1");
  put("Packing", packing_);
  watch(packing_, "Select Packing Style of this product. Use F4 to Open / Close list.");
  hold_while_unchosen(packing_, "INVALID DATA");
  box_ = box(this, "Text2");
  put("Qty In Box", box_);
  watch(box_, "Type Qty in Box. ");
  maker_ = named<QComboBox>(this, "Combo2");
  put("Manufacturer", maker_);
  watch(maker_, "Select Manufacturer of this product. Use F4 to Open / Close list.");
  // In the homeo window the manufacturers come from the rows of makers_, so this list may be left
  // without a choice.
  if (!homeo_) hold_while_unchosen(maker_, "INVALID DATA");
  maker_->installEventFilter(this);
  category_ = named<QComboBox>(this, "Combo3");
  put("Category", category_);
  watch(category_, "Select Category. Use F4 to Open / Close list.");
  hold_while_unchosen(category_, "INVALID DATA");
  rack_ = named<QComboBox>(this, "Combo4");
  put("Rack ID", rack_);
  watch(rack_, "Select Rack ID from list. For a Rack ID which isnot in list, it should be created at Rack ID - Addnew.");
  hold_while_unchosen(rack_, "INVALID SELECTION");
  if (!homeo_) {
    add_code_and_stock_boxes(put);
    // The empty help text blanks the help line while one of these boxes has the focus.
    for (QLineEdit* b : {com_, min_, max_}) watch(b, {});
    min_->setText("0");
    max_->setText("0");
  }
  // The call fills in the two button pointers, so the watch calls have to come after it.
  auto* disc = applicable_options("Discount", "Option1", "Option2", disc_yes_, disc_no_);
  watch(disc_yes_, "Click on this option if discount is applicable to this Product.");
  watch(disc_no_, "Click on this option if discount is not applicable to this medicine.");
  grid->addWidget(disc, row++, 1);
  if (!homeo_) grid->addWidget(applicable_options("Exp, Batch", "Option3", "Option4", exp_yes_, exp_no_), row++, 1);
  save_ = new QPushButton("&SAVE", this);
  save_->setObjectName("Command1");
  save_->setAutoDefault(false);
  watch(save_, "Press 'Enter' or 'Space' to save this product.");
  connect(save_, &QPushButton::clicked, this, &ProductAddWindow::save);
  grid->addWidget(save_, row++, 1);

  auto* right = new QVBoxLayout;
  auto* frame = new QGroupBox("Similar Products", this);
  auto* fl = new QVBoxLayout(frame);
  // The column order must match the one in which show_similar sets its items.
  similar_ = make_live_list(frame, "g1", {"Product", "Packing", "Manufacturer"}, {3400, 900, 3400});
  fl->addWidget(similar_);
  right->addWidget(frame, 2);
  if (homeo_) {
    makers_ = new QTableWidget(0, 2, this);
    makers_->setObjectName("g2");
    makers_->setHorizontalHeaderLabels({"MANUFACTURER", ""});
    // The hidden column carries the manufacturer's code, which save reads back; the visible one
    // holds only the name.
    makers_->setColumnHidden(1, true);
    makers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    core::keep_columns_readable(makers_);
    // A double click takes a manufacturer off the list again; only the window's list changes, not
    // the database.
    connect(makers_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { makers_->removeRow(r); });
    right->addWidget(makers_, 1);
  }
  // show_similar writes to similar_, so the connection is made once that list exists.
  connect(name_, &QLineEdit::textChanged, this, &ProductAddWindow::show_similar);
  // help_line() returns null until this call, so it must come before the label is added to the
  // layout.
  add_help_line("Labhlp");
  auto* top = new QHBoxLayout;
  top->addLayout(grid, 1);
  top->addLayout(right, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(help_line());
  resize(1100, 520);
}

void ProductAddWindow::show_similar(const QString& typed) {
  const auto rows = index_.matching(typed);
  // No result means the list keeps what it shows, whereas an empty result clears it.
  if (!rows) return;
  similar_->setUpdatesEnabled(false);
  similar_->setRowCount(0);
  similar_->setRowCount(static_cast<int>(rows->size()));
  for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
    similar_->setItem(i, 0, new QTableWidgetItem((*rows)[i].name));
    similar_->setItem(i, 1, new QTableWidgetItem((*rows)[i].packing));
    similar_->setItem(i, 2, new QTableWidgetItem((*rows)[i].manufacturer));
  }
  similar_->setUpdatesEnabled(true);
  if (rows->empty() && isVisible()) name_->setFocus();
}

void ProductAddWindow::activated() {
  // The choices stand across a visit to another window; new entries appear.
  const QString packing = packing_->currentIndex() < 0 ? QString() : packing_->currentText();
  // The choices are noted before the fills below replace the entries. Packing is remembered by its
  // text, the other three by code, where a negative value stands for no choice.
  const int maker = code_of(maker_), category = code_of(category_), rack = code_of(rack_);
  ProductPicks picks;
  // Both loads must succeed before a list is touched, so after a failure the old entries and
  // choices remain on screen.
  if (!guarded([&] {
        picks = product_picks(conn());
        index_.load(conn());
      }))
    return;
  fill_codes(maker_, picks.manufacturers);
  fill_codes(category_, picks.categories);
  fill_codes(rack_, picks.racks);
  fill_texts(packing_, picks.packings);
  // The first rack is the default, and an earlier choice replaces it below only if it is still in
  // the list. If rack 7 was chosen and has since been deleted, the first rack stays selected.
  if (rack_->count() > 0) rack_->setCurrentIndex(0);
  if (!packing.isEmpty()) choose_text(packing_, packing);
  if (maker >= 0) choose_code(maker_, maker);
  if (category >= 0) choose_code(category_, category);
  if (rack >= 0 && rack_->findData(rack) >= 0) choose_code(rack_, rack);
}

bool ProductAddWindow::eventFilter(QObject* watched, QEvent* e) {
  // F12 in the manufacturer list is handled ahead of the base class and consumed; every other key
  // takes the usual path through the filters.
  if (homeo_ && watched == maker_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12) {
    add_manufacturer_to_list();
    return true;
  }
  return ProductWindow::eventFilter(watched, e);
}

void ProductAddWindow::add_manufacturer_to_list() {
  // makers_ exists only in the homeo window, and without a chosen manufacturer there is nothing to
  // add.
  if (!makers_ || maker_->currentIndex() < 0) return;
  const int r = makers_->rowCount();
  makers_->insertRow(r);
  makers_->setItem(r, 0, new QTableWidgetItem(maker_->currentText()));
  // The code is stored as text and turned back into a number in save, so this column must hold
  // nothing else.
  makers_->setItem(r, 1, new QTableWidgetItem(QString::number(code_of(maker_))));
}

void ProductAddWindow::save() {
  const Product p = read();
  if (!homeo_) {
    ProductOutcome out;
    // On a failure or a refusal the method returns before anything is cleared, so the user can
    // correct the entries and save again.
    if (!guarded([&] { out = add_product(conn(), p); })) return;
    if (!out.ok()) {
      refuse(*out.refusal);
      return;
    }
    // The new product joins the similar-products index without a reload, with packing " tab "
    // entered as "TAB". This must precede the resets below, because the manufacturer's name is
    // read from the list's current choice.
    index_.add({p.name.trimmed(), p.packing.trimmed().toUpper(), maker_->currentText()});
    // Clearing the name emits textChanged, so show_similar runs again with an empty text.
    name_->clear();
    box_->clear();
    com_->clear();
    min_->setText("0");
    max_->setText("0");
  } else {
    std::vector<int> makers;
    for (int r = 0; r < makers_->rowCount(); ++r) makers.push_back(makers_->item(r, 1)->text().toInt());
    std::vector<ProductOutcome> outs;
    if (!guarded([&] { outs = add_product_for_each(conn(), p, makers); })) return;
    // A single refusal with INVALID in its title is taken as a fault in the entries themselves, so
    // they stay for correction. Otherwise each refusal is reported and the form is cleared: with
    // three manufacturers and the second refused, one message appears and the window is ready for
    // the next product.
    if (outs.size() == 1 && !outs[0].ok() && outs[0].refusal->refusal.title.contains("INVALID")) {
      refuse(*outs[0].refusal);
      return;
    }
    for (const auto& o : outs)
      if (!o.ok()) inform_box(o.refusal->refusal.title, o.refusal->refusal.text, o.refusal->refusal.icon);
    name_->clear();
    box_->clear();
  }
  // The rack loses its choice too; the default first rack returns only when activated runs again.
  for (QComboBox* c : {packing_, maker_, category_, rack_}) c->setCurrentIndex(-1);
  if (homeo_) {
    // Answering No keeps the rows, so the next product is saved for the same manufacturers.
    if (ask_yes_no("Pelm ", "CLEAR MANUACTURER LIST?")) makers_->setRowCount(0);
  } else {
    disc_yes_->setChecked(true);
  }
  name_->setFocus();
}

}  // namespace pelm::masters
