// The product windows; see product_windows.h.
#include "masters/products/product_windows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QHeaderView>
#include <QScreen>
#include <cmath>

#include "core/messages.h"
#include "core/logon.h"

#include "core/logon_state.h"
#include "masters/products/rate_change.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "platform/report/report_job.h"

namespace pelm::masters {
namespace {

// Builds the master windows for adding, changing, deleting and listing products, for changing
// rates and tax, and for looking up batch figures. The widget helpers come first and the windows
// share them. A window fills its combos from the database, copies the widgets into a plain value,
// and passes that to a database function inside guarded(); a false result ends the step with the
// form as it stands. In the add and modify windows a refusal comes back as data, and refuse()
// shows it and moves the focus to the field it names. Combo entries carry their database code as
// item data, and -1 stands for nothing chosen throughout.
template <typename T>
T* named(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(name);
  return w;
}
// A max of 0 leaves QLineEdit's own length limit in place; it does not mean a box that takes no
// text.
QLineEdit* box(QWidget* p, const char* name, int max = 0) {
  auto* b = named<QLineEdit>(p, name);
  if (max) b->setMaxLength(max);
  return b;
}
// Radio buttons with the same parent exclude each other, so p has to be the group box that holds
// one set of alternatives. If two sets shared a parent, choosing in one would clear the other.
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
// Replaces the whole list and leaves nothing chosen. Adding to an empty combo makes Qt select the
// first item, hence the explicit -1 at the end. Signals stay blocked meanwhile so that
// index-change handlers do not see the half-filled list, and the earlier blocking state is put
// back rather than simply switched off, so a caller may already be blocking.
void fill_codes(QComboBox* c, const std::vector<Entry>& entries) {
  const bool b = c->blockSignals(true);
  c->clear();
  for (const auto& e : entries) c->addItem(e.name, e.code);
  c->setCurrentIndex(-1);
  c->blockSignals(b);
}
// Works like fill_codes, but the items carry no data: code_of() on such a combo gives 0 for a
// chosen entry. Read these lists by their text.
void fill_texts(QComboBox* c, const std::vector<QString>& texts) {
  const bool b = c->blockSignals(true);
  c->clear();
  for (const auto& t : texts) c->addItem(t);
  c->setCurrentIndex(-1);
  c->blockSignals(b);
}
// Returns -1 when nothing is chosen, so callers can test for a negative code before they go to the
// database.
int code_of(const QComboBox* c) { return c->currentIndex() < 0 ? -1 : c->currentData().toInt(); }
// Chooses the entry with item data `code`; none when it is not in the list.
void choose_code(QComboBox* c, int code) { c->setCurrentIndex(code < 0 ? -1 : c->findData(code)); }
// Compares with outer spaces removed on both sides but with case kept, and takes the first match.
// Text that is not in the list clears the choice instead of leaving the former one standing.
void choose_text(QComboBox* c, const QString& t) {
  int at = -1;
  for (int i = 0; i < c->count(); ++i)
    if (c->itemText(i).trimmed() == t.trimmed()) {
      at = i;
      break;
    }
  c->setCurrentIndex(at);
}
// editingFinished comes when the user presses Enter or leaves the box, not from setText, so this
// handler does not set itself off again and values put in by code stay as given until then.
// Truncation goes towards zero: a value read as 12.7 becomes 12, and -3.9 becomes -3. The 'f'
// format with 0 decimals keeps large numbers out of exponent notation.
void stock_box_on_leave(QLineEdit* b) {
  QObject::connect(b, &QLineEdit::editingFinished, b, [b] { b->setText(QString::number(std::trunc(leading_number(b->text())), 'f', 0)); });
}

}  // namespace

// ---------------------------------------------------------------- prod, prod_homeo

ProductAddWindow::ProductAddWindow(pqxx::connection& conn, bool homeo, QWidget* parent)
    : MasterWindow(conn, homeo ? "prod_homeo" : "prod",
                   homeo ? "Product - Add New For Homeo / Generic" : "Product - Add New", parent),
      homeo_(homeo) {
  set_window_filter(KeyFilter::Add);
  auto* grid = new QGridLayout;
  int row = 0;
  // Label and widget share a row, and the counter moves on only after the widget is placed.
  // Widgets added to the grid directly further down go on with the same counter, so the order of
  // the statements is the order on screen.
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
  // The homeo form may leave this combo unchosen, because save() takes its manufacturers from the
  // makers_ table and not from here.
  if (!homeo_) hold_while_unchosen(maker_, "INVALID DATA");
  // Lets eventFilter() see F12 on this combo. Installing the same filter object twice on one
  // widget only moves it to the front in Qt, so this cannot make a key arrive twice.
  maker_->installEventFilter(this);
  category_ = named<QComboBox>(this, "Combo3");
  put("Category", category_);
  watch(category_, "Select Category. Use F4 to Open / Close list.");
  hold_while_unchosen(category_, "INVALID DATA");
  rack_ = named<QComboBox>(this, "Combo4");
  put("Rack ID", rack_);
  watch(rack_, "Select Rack ID from list. For a Rack ID which isnot in list, it should be created at Rack ID - Addnew.");
  hold_while_unchosen(rack_, "INVALID SELECTION");
  // These three boxes, and the expiry options below, exist only in the ordinary form. read() tests
  // their pointers before using them, so the members have to be null in the homeo form, and new
  // code must test them or homeo_ as well.
  if (!homeo_) {
    com_ = box(this, "Text3", 20);
    put("Common Code", com_);
    min_ = box(this, "Text4", 20);
    put("Min Stock", min_);
    max_ = box(this, "Text5", 20);
    put("Max Stock", max_);
    min_->setText("0");
    max_->setText("0");
    stock_box_on_leave(min_);
    stock_box_on_leave(max_);
  }
  auto* disc = new QGroupBox("Discount", this);
  auto* dl = new QHBoxLayout(disc);
  disc_yes_ = option(disc, "Option1", "Applicable");
  disc_no_ = option(disc, "Option2", "Not Applicable");
  dl->addWidget(disc_yes_);
  dl->addWidget(disc_no_);
  disc_yes_->setChecked(true);
  watch(disc_yes_, "Click on this option if discount is applicable to this Product.");
  watch(disc_no_, "Click on this option if discount is not applicable to this medicine.");
  grid->addWidget(disc, row++, 1);
  if (!homeo_) {
    // A group box of its own keeps this pair independent of the discount pair, since exclusivity
    // goes by parent.
    auto* exp = new QGroupBox("Exp, Batch", this);
    auto* el = new QHBoxLayout(exp);
    exp_yes_ = option(exp, "Option3", "Applicable");
    exp_no_ = option(exp, "Option4", "Not Applicable");
    el->addWidget(exp_yes_);
    el->addWidget(exp_no_);
    exp_yes_->setChecked(true);
    grid->addWidget(exp, row++, 1);
  }
  save_ = new QPushButton("&SAVE", this);
  save_->setObjectName("Command1");
  save_->setAutoDefault(false);
  watch(save_, "Press 'Enter' or 'Space' to save this product.");
  connect(save_, &QPushButton::clicked, this, &ProductAddWindow::save);
  grid->addWidget(save_, row++, 1);

  auto* right = new QVBoxLayout;
  auto* frame = new QGroupBox("Similar Products", this);
  auto* fl = new QVBoxLayout(frame);
  similar_ = make_live_list(frame, "g1", {"Product", "Packing", "Manufacturer"}, {3400, 900, 3400});
  fl->addWidget(similar_);
  right->addWidget(frame, 2);
  // Column 1 is hidden and holds the manufacturer's code as text, which save() reads back; column
  // 0 is for display only. Double-clicking a row takes that manufacturer out of the list.
  if (homeo_) {
    makers_ = new QTableWidget(0, 2, this);
    makers_->setObjectName("g2");
    makers_->setHorizontalHeaderLabels({"MANUFACTURER", ""});
    makers_->setColumnHidden(1, true);
    makers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    makers_->horizontalHeader()->setStretchLastSection(true);
    connect(makers_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { makers_->removeRow(r); });
    right->addWidget(makers_, 1);
  }
  // textChanged also fires when code changes the text, so name_->clear() in save() runs
  // show_similar() with an empty string.
  connect(name_, &QLineEdit::textChanged, this, &ProductAddWindow::show_similar);
  set_help_line(help_label(this));
  auto* top = new QHBoxLayout;
  top->addLayout(grid, 1);
  top->addLayout(right, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(help_line());
  resize(1100, 520);
}

// Refreshes the similar products from the in-memory index_, so typing needs no query here. When
// matching() gives no result the table stays as it is; an empty result, by contrast, empties the
// table.
void ProductAddWindow::show_similar(const QString& typed) {
  const auto rows = index_.matching(typed);
  if (!rows) return;
  // Painting is off while the rows are rebuilt, to avoid flicker and a repaint per cell. It has to
  // be switched on again below, so do not add a return in between.
  similar_->setUpdatesEnabled(false);
  similar_->setRowCount(0);
  similar_->setRowCount(static_cast<int>(rows->size()));
  for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
    similar_->setItem(i, 0, new QTableWidgetItem((*rows)[i].name));
    similar_->setItem(i, 1, new QTableWidgetItem((*rows)[i].packing));
    similar_->setItem(i, 2, new QTableWidgetItem((*rows)[i].manufacturer));
  }
  similar_->setUpdatesEnabled(true);
  // The visibility test keeps the focus from being pulled to the name box while the window is not
  // showing.
  if (rows->empty() && isVisible()) name_->setFocus();
}

// Reloads the lists and the similar-product index while keeping what the user had chosen. Choices
// are remembered by code or text and not by position, because new entries can shift the positions.
void ProductAddWindow::activated() {
  // The choices stand across a visit to another window; new entries appear.
  const QString packing = packing_->currentIndex() < 0 ? QString() : packing_->currentText();
  const int maker = code_of(maker_), category = code_of(category_), rack = code_of(rack_);
  ProductPicks picks;
  // Both loads come before any combo is touched, so a failure leaves the lists and the choices as
  // they were.
  if (!guarded([&] {
        picks = product_picks(conn());
        index_.load(conn());
      }))
    return;
  fill_codes(maker_, picks.manufacturers);
  fill_codes(category_, picks.categories);
  fill_codes(rack_, picks.racks);
  fill_texts(packing_, picks.packings);
  // The first rack is the starting choice, unlike the other lists, which start with none. An
  // earlier rack is chosen again only if it is still listed: had rack 7 been chosen and since
  // gone, choose_code() alone would clear the combo, while the findData() test keeps the first
  // rack.
  if (rack_->count() > 0) rack_->setCurrentIndex(0);
  if (!packing.isEmpty()) choose_text(packing_, packing);
  if (maker >= 0) choose_code(maker_, maker);
  if (category >= 0) choose_code(category_, category);
  if (rack >= 0 && rack_->findData(rack) >= 0) choose_code(rack_, rack);
}

// In the homeo form F12 on the manufacturer combo adds the current manufacturer to the list.
// Returning true stops the key there; other events must go on to MasterWindow, or its own
// filtering would be lost for the watched widgets.
bool ProductAddWindow::eventFilter(QObject* watched, QEvent* e) {
  if (homeo_ && watched == maker_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12) {
    add_manufacturer_to_list();
    return true;
  }
  return MasterWindow::eventFilter(watched, e);
}

// Does nothing in the ordinary form, where makers_ is not created, or when no manufacturer is
// chosen, so a code of -1 cannot get into the list.
void ProductAddWindow::add_manufacturer_to_list() {
  if (!makers_ || maker_->currentIndex() < 0) return;
  const int r = makers_->rowCount();
  makers_->insertRow(r);
  makers_->setItem(r, 0, new QTableWidgetItem(maker_->currentText()));
  makers_->setItem(r, 1, new QTableWidgetItem(QString::number(code_of(maker_))));
}

// Takes a snapshot of the form without judging it: an unchosen combo becomes -1 or an empty
// string, and refusing is left to the database functions. Fields whose widgets are absent keep the
// defaults of Product.
Product ProductAddWindow::read() const {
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
  // The homeo form has no expiry options, so its products are stored as having expiry and batch.
  p.exp_app = exp_yes_ ? exp_yes_->isChecked() : true;
  return p;
}

// Maps a refused field to its widget. Fields without a case here give null, and refuse() then
// shows the message without moving the focus.
QWidget* ProductAddWindow::focus_of(ProductField f) {
  switch (f) {
    case ProductField::Name: return name_;
    case ProductField::Packing: return packing_;
    case ProductField::Manufacturer: return maker_;
    case ProductField::Category: return category_;
    case ProductField::Rack: return rack_;
    default: return nullptr;
  }
}

void ProductAddWindow::refuse(const ProductRefusal& r) {
  inform_box(r.refusal.title, r.refusal.text, r.refusal.severity);
  if (QWidget* w = focus_of(r.focus)) w->setFocus(Qt::OtherFocusReason);
}

// The ordinary form adds one product; the homeo form adds the same product for the manufacturers
// in makers_. Input is read once at the start, so clearing widgets later does not affect the
// values in use. A failure or refusal of the form returns before anything is cleared, and the user
// can correct it and save again.
void ProductAddWindow::save() {
  const Product p = read();
  if (!homeo_) {
    ProductOutcome out;
    if (!guarded([&] { out = add_product(conn(), p); })) return;
    if (!out.ok()) {
      refuse(*out.refusal);
      return;
    }
    // Puts the new product in the similar list without a reload. This must come before the combos
    // are reset below, because the manufacturer's name is still read from maker_, and before
    // name_->clear(), which queries the index again.
    index_.add({p.name.trimmed(), p.packing.trimmed().toUpper(), maker_->currentText()});
    name_->clear();
    box_->clear();
    com_->clear();
    min_->setText("0");
    max_->setText("0");
  } else {
    std::vector<int> makers;
    // The code comes from hidden column 1, filled by add_manufacturer_to_list(); the order of the
    // rows is the order of the codes passed on.
    for (int r = 0; r < makers_->rowCount(); ++r) makers.push_back(makers_->item(r, 1)->text().toInt());
    std::vector<ProductOutcome> outs;
    if (!guarded([&] { outs = add_product_for_each(conn(), p, makers); })) return;
    // A single outcome with INVALID in its title is taken as bad input: the form stays filled and
    // the focus moves to the field. Otherwise refusals are shown one by one and the form is still
    // cleared. With three manufacturers and one refused, the user sees one message and then an
    // empty name box. The test goes by the wording of the title, so changing that wording changes
    // the branch taken.
    if (outs.size() == 1 && !outs[0].ok() && outs[0].refusal->refusal.title.contains("INVALID")) {
      refuse(*outs[0].refusal);
      return;
    }
    for (const auto& o : outs)
      if (!o.ok()) inform_box(o.refusal->refusal.title, o.refusal->refusal.text, o.refusal->refusal.severity);
    name_->clear();
    box_->clear();
  }
  for (QComboBox* c : {packing_, maker_, category_, rack_}) c->setCurrentIndex(-1);
  // The manufacturer list may be kept, so that the next product can be entered for the same set
  // without gathering it again.
  if (homeo_) {
    if (ask_yes_no("Pelm ", "CLEAR MANUACTURER LIST?")) makers_->setRowCount(0);
  } else {
    disc_yes_->setChecked(true);
  }
  name_->setFocus();
}

// ---------------------------------------------------------------- Prod_mod

ProductModifyWindow::ProductModifyWindow(pqxx::connection& conn, QWidget* parent)
    : MasterWindow(conn, "Prod_mod", "Product - Modify", parent) {
  set_window_filter(KeyFilter::Modify);
  auto* grid = new QGridLayout;
  int row = 0;
  auto put = [&](const QString& label, QWidget* w) {
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(w, row++, 1);
  };
  select_ = named<QComboBox>(this, "Combo1");
  put("Select ( &5 )", select_);
  watch(select_, "Select product to be modified. Use F4 to Open / Close list.");
  hold_while_unchosen(select_, "INVALID SELECTION");
  // QComboBox::activated fires when the user picks an entry, not on setCurrentIndex(). That lets
  // the code change the selection freely, but it must call load() itself when it wants the details
  // shown.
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
  com_ = box(this, "Text3", 20);
  put("Common Code", com_);
  min_ = box(this, "Text4", 20);
  put("Min Stock", min_);
  max_ = box(this, "Text5", 20);
  put("Max Stock", max_);
  stock_box_on_leave(min_);
  stock_box_on_leave(max_);
  auto* disc = new QGroupBox("Discount", this);
  auto* dl = new QHBoxLayout(disc);
  disc_yes_ = option(disc, "Option1", "Applicable");
  disc_no_ = option(disc, "Option2", "Not Applicable");
  dl->addWidget(disc_yes_);
  dl->addWidget(disc_no_);
  disc_yes_->setChecked(true);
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
  auto* exp = new QGroupBox("Exp, Batch", this);
  auto* el = new QHBoxLayout(exp);
  exp_yes_ = option(exp, "Option3", "Applicable");
  exp_no_ = option(exp, "Option4", "Not Applicable");
  el->addWidget(exp_yes_);
  el->addWidget(exp_no_);
  exp_yes_->setChecked(true);
  grid->addWidget(exp, row++, 1);
  set_help_line(help_label(this));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(help_line());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xC9, 0xB5, 0xA9));
  setPalette(pal);
  // Without this Qt does not fill a child widget's background from its palette, and the colour set
  // above could go unseen.
  setAutoFillBackground(true);
  resize(620, 560);
}

// Refills the lists and brings back the product and the combo choices that stood before. It is
// also called by save() with everything unchosen, in which case it only refreshes the lists.
void ProductModifyWindow::activated() {
  const int product = code_of(select_), maker = code_of(maker_), category = code_of(category_), rack = code_of(rack_);
  const QString packing = packing_->currentIndex() < 0 ? QString() : packing_->currentText();
  std::vector<Entry> products;
  ProductPicks picks;
  // Both queries finish before the combos are cleared, so a database failure leaves the form
  // untouched.
  if (!guarded([&] {
        products = product_entries(conn(), " >> ");
        picks = product_picks(conn());
      }))
    return;
  // All lists are emptied first because the steps below stop at the first empty one. With no
  // categories, for instance, the category and rack lists stay empty instead of showing old
  // entries.
  for (QComboBox* c : {select_, packing_, maker_, category_, rack_}) c->clear();
  fill_codes(select_, products);
  if (products.empty()) return;
  fill_texts(packing_, picks.packings);
  if (picks.packings.empty()) return;
  fill_selection(maker_, picks.manufacturers);
  if (picks.manufacturers.empty()) return;
  fill_codes(category_, picks.categories);
  if (picks.categories.empty()) return;
  fill_codes(rack_, picks.racks);
  // load() has to run before the choices below are restored, since it sets the same combos from
  // the stored product. If the product is stored with rack 2 and the user had picked rack 5 before
  // leaving, load() shows 2 and the last line puts 5 back. The text boxes show the stored values
  // again.
  if (product >= 0 && select_->findData(product) >= 0) {
    choose_code(select_, product);
    load(select_->currentIndex());
  }
  // Each findData() or findText() test leaves the value set by load() in place when the earlier
  // choice is no longer listed; without it the combo would be cleared.
  if (!packing.isEmpty() && packing_->findText(packing) >= 0) choose_text(packing_, packing);
  if (maker >= 0 && maker_->findData(maker) >= 0) choose_code(maker_, maker);
  if (category >= 0 && category_->findData(category) >= 0) choose_code(category_, category);
  if (rack >= 0 && rack_->findData(rack) >= 0) choose_code(rack_, rack);
}

// Runs when the user picks a product and from activated(). If the query fails or finds nothing, it
// returns before changing any field. For the option pairs it checks the wanted button, and the
// exclusive group unchecks the other; unchecking one would not select its partner.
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
  discontinue_->setChecked(p->discontinue);
  com_->setText(p->com_code);
  // Shown as stored: setText() does not trigger the cutting to whole numbers, which happens only
  // once the user has edited and left the box.
  min_->setText(p->min_stk);
  max_->setText(p->max_stk);
}

Product ProductModifyWindow::read() const {
  Product p;
  p.name = name_->text();
  p.packing = packing_->currentIndex() < 0 ? QString() : packing_->currentText();
  p.box = box_->text();
  p.manufacturer = code_of(maker_);
  p.category = code_of(category_);
  p.rack = code_of(rack_);
  p.com_code = com_->text();
  p.min_stk = min_->text();
  p.max_stk = max_->text();
  p.disc_app = disc_yes_->isChecked();
  p.exp_app = exp_yes_->isChecked();
  p.discontinue = discontinue_->isChecked();
  return p;
}

// Has a case for Select, which the add window lacks, so a refusal can send the user back to the
// product list.
QWidget* ProductModifyWindow::focus_of(ProductField f) {
  switch (f) {
    case ProductField::Select: return select_;
    case ProductField::Name: return name_;
    case ProductField::Packing: return packing_;
    case ProductField::Manufacturer: return maker_;
    case ProductField::Category: return category_;
    case ProductField::Rack: return rack_;
    default: return nullptr;
  }
}

void ProductModifyWindow::refuse(const ProductRefusal& r) {
  inform_box(r.refusal.title, r.refusal.text, r.refusal.severity);
  if (QWidget* w = focus_of(r.focus)) w->setFocus(Qt::OtherFocusReason);
}

void ProductModifyWindow::save() {
  const int code = code_of(select_);
  // Builds the refusal here so that the missing choice takes the same path as one from the
  // database: message first, then focus on the product list.
  if (code < 0) {
    refuse({Refusal{"Pelm : INVALID DATA", "INVALID SELECTION", Severity::Information, Field::None}, ProductField::Select});
    return;
  }
  ProductOutcome out;
  if (!guarded([&] { out = modify_product(conn(), code, read()); })) return;
  if (!out.ok()) {
    refuse(*out.refusal);
    return;
  }
  name_->clear();
  box_->clear();
  for (QComboBox* c : {select_, packing_, maker_, category_, rack_}) c->setCurrentIndex(-1);
  disc_yes_->setChecked(true);
  min_->setText("0");
  max_->setText("0");
  discontinue_->setChecked(false);
  // Fetches the product list again so that a changed name appears in it. The combos must already
  // be at -1: if the product were still chosen, activated() would load it straight back into the
  // cleared form.
  activated();
  select_->setFocus();
}

// Deletes the chosen product after two checks. product_reference() is asked first, so the user is
// not asked to confirm a deletion that would be refused. delete_product() can still refuse, and
// its outcome is handled in the same way.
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
    // Takes the entry out of the list without a new query. Qt may make a neighbouring item current
    // after a removal, so the selection is cleared explicitly; otherwise another product would
    // seem chosen while its details were not loaded.
    select_->removeItem(select_->currentIndex());
    select_->setCurrentIndex(-1);
    name_->clear();
    for (QComboBox* c : {packing_, maker_, category_}) c->setCurrentIndex(-1);
  }
  select_->setFocus();
}

// ---------------------------------------------------------------- prod_list

ProductListWindow::ProductListWindow(pqxx::connection& conn, QWidget* parent)
    : MasterWindow(conn, "prod_list", "Product List", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Paper Size", this));
  paper_ = named<QComboBox>(this, "Combo1");
  // show_list() goes by position and not by text: position 0 has a paper of its own and the other
  // choice takes the second one. Keep the order here and there in step.
  paper_->addItems({"10 X 12", "6 X 12"});
  paper_->setCurrentIndex(0);
  top->addWidget(paper_);
  watch(paper_, "");
  hold_while_unchosen(paper_, "INVALID PAPER SIZE");
  layout->addLayout(top);
  auto* frame = new QGroupBox("Report &Format", this);
  auto* fl = new QGridLayout(frame);
  // The order of this table sets both the object names, Option1 onwards, and the places on screen.
  const std::pair<ProductListFormat, const char*> names[] = {
      {ProductListFormat::Alphabetical, "Alphabetical"},
      {ProductListFormat::ByManufacturer, "Group By Manufacturer"},
      {ProductListFormat::ByCategory, "Group By Category"},
      {ProductListFormat::Discontinued, "Discontinued Products"},
      {ProductListFormat::CreatedOnOrAfter, "WRT Product's Creation Date"},
      {ProductListFormat::ByTaxRate, "Group By Tax Rate"},
      {ProductListFormat::CommonCode, "Common Code"}};
  int i = 1;
  for (const auto& [f, text] : names) {
    auto* o = option(frame, QString("Option%1").arg(i).toLatin1().constData(), text);
    // Two columns, filled row by row: i = 1 goes to row 0, column 0, i = 2 to row 0, column 1, and
    // i = 7 to row 3, column 0. The date therefore sits in row 4; an eighth format would still
    // fit, a ninth would collide with it.
    fl->addWidget(o, (i - 1) / 2, (i - 1) % 2);
    formats_[f] = o;
    ++i;
  }
  date_ = box(frame, "tex1");
  date_->setInputMask("99/99/9999");
  date_->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  // Disabled here because the default format is checked before the handlers are connected, so no
  // handler runs for it.
  date_->setEnabled(false);
  watch(date_, "");
  fl->addWidget(new QLabel("On / After", frame), 4, 0);
  fl->addWidget(date_, 4, 1);
  formats_[ProductListFormat::Alphabetical]->setChecked(true);
  for (const auto& [f, o] : formats_) {
    // A copy is needed because a structured binding cannot be captured by a lambda before C++20.
    const ProductListFormat fmt = f;
    // Switching formats sends toggled twice, once for the button going off and once for the one
    // coming on; only the latter counts. The creation-date format enables the date, while the tax
    // rate and common code formats leave it in whatever state it was.
    connect(o, &QRadioButton::toggled, this, [this, fmt](bool on) {
      if (!on) return;
      if (fmt == ProductListFormat::CreatedOnOrAfter) date_->setEnabled(true);
      else if (fmt != ProductListFormat::ByTaxRate && fmt != ProductListFormat::CommonCode) date_->setEnabled(false);
    });
  }
  layout->addWidget(frame);
  auto* mode = new QGroupBox("Display &Mode", this);
  auto* ml = new QHBoxLayout(mode);
  screen_ = option(mode, "Optscr", "Screen / Inkjet Printer");
  preview_ = option(mode, "Optprv", "Print Preview");
  print_ = option(mode, "Optprt", "Print");
  for (auto* o : {screen_, preview_, print_}) ml->addWidget(o);
  screen_->setChecked(true);
  layout->addWidget(mode);
  auto* show = new QPushButton("SHO&W", this);
  show->setObjectName("Command1");
  show->setAutoDefault(false);
  watch(show, "");
  connect(show, &QPushButton::clicked, this, &ProductListWindow::show_list);
  layout->addWidget(show);
  set_help_line(help_label(this));
  layout->addWidget(help_line());
}

// The buttons share one parent, so at most one is checked. The last line covers the case of none.
ProductListFormat ProductListWindow::format() const {
  for (const auto& [f, o] : formats_)
    if (o->isChecked()) return f;
  return ProductListFormat::Alphabetical;
}

void ProductListWindow::show_list() {
  if (paper_->currentIndex() < 0) return;
  const ProductListFormat f = format();
  QDate from;
  // The date is required only for this format; for the others `from` stays a null QDate.
  // fromString() also rejects impossible days such as 31/02/2024, and an unfinished date does not
  // parse either.
  if (f == ProductListFormat::CreatedOnOrAfter) {
    from = QDate::fromString(date_->text(), "dd/MM/yyyy");
    if (!from.isValid()) {
      inform_box("Pelm : INFORMATION", "INVALID DATE", Severity::Information);
      date_->setFocus();
      return;
    }
  }
  const ProductListRequest req = product_list_request(f, from, date_->text());
  // Despite its name this is true for the "Screen / Inkjet Printer" mode, and it affects both how
  // the report is opened and which paper is used.
  const bool laser = screen_->isChecked();
  guarded([&] {
    auto job = report::ReportJob::open("mas_rpts", req.report, laser);
    job.set_formula("co_name", report::Value::of_text(core::logon_state().firm_name.toStdString()));
    job.set_formula("hd1", report::Value::of_text(req.heading.toStdString()));
    if (!req.selection.empty()) job.set_selection(req.selection);
    report::ReportData data;
    {
      // The inner block ends the read transaction as soon as the data is fetched, so none stays
      // open while the report prints or is on view.
      pqxx::read_transaction tx(conn());
      data = job.fetch(tx);
    }
    // Screen mode has its own fixed paper and ignores the paper box; the choice there counts only
    // for Print Preview and Print.
    data.definition.paper = laser ? "eight_by_thirteen" : (paper_->currentIndex() == 0 ? "eight_by_twelve" : "six_by_twelve");
    // Only Print goes to the printer. Screen and Print Preview both open the preview window and
    // differ in the paper and in the flag given to open(). last_output_ is set before the call, so
    // it records the route taken and not whether it succeeded.
    if (print_->isChecked()) {
      last_output_ = "printer";
      report::print_report(data, print::read_default_printer([this](const QString& t) {
                             inform_box("Pelm", t, Severity::Information);
                           }),
                           1);
    } else {
      last_output_ = "preview";
      report::ReportPreview::show_report(std::move(data));
    }
  });
}

// ---------------------------------------------------------------- rate_change

RateChangeWindow::RateChangeWindow(pqxx::connection& conn, QWidget* parent)
    : MasterWindow(conn, "rate_change", "Change Rates and Tax", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* rates = new QGroupBox("Rate Changes", this);
  auto* rl = new QGridLayout(rates);
  maker_ = named<QComboBox>(rates, "Combo2");
  percent_ = box(rates, "Text1");
  percent_->setText(".968");
  vat_class_ = named<QComboBox>(rates, "Combo1");
  vat_class_->addItem("4.00");
  rl->addWidget(new QLabel("Select ( &5 )", rates), 0, 0);
  rl->addWidget(maker_, 0, 1);
  rl->addWidget(new QLabel("Change in %", rates), 1, 0);
  rl->addWidget(percent_, 1, 1);
  rl->addWidget(new QLabel("VAT Class", rates), 2, 0);
  rl->addWidget(vat_class_, 2, 1);
  // Makes a button tied to one of this window's argument-free methods. The two regime buttons need
  // a number passed along, so they are built separately with lambdas.
  auto button = [this](QWidget* p, const char* name, const QString& text, void (RateChangeWindow::*slot)()) {
    auto* b = new QPushButton(text, p);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  rl->addWidget(button(rates, "Command1", "Do changes", &RateChangeWindow::change_rates), 3, 0);
  rl->addWidget(button(rates, "Command2", "Restore Original Values", &RateChangeWindow::restore_rates), 3, 1);
  layout->addWidget(rates);
  auto* tax = new QGroupBox("Tax Changes All Products", this);
  auto* tl = new QGridLayout(tax);
  old_tax_ = named<QComboBox>(tax, "Combo3");
  old_tax_->addItem("4.00");
  new_tax_ = named<QComboBox>(tax, "Combo4");
  new_tax_->addItem("5.00");
  tl->addWidget(new QLabel("Old Tax Rate", tax), 0, 0);
  tl->addWidget(old_tax_, 0, 1);
  tl->addWidget(new QLabel("New Tax Rate", tax), 1, 0);
  tl->addWidget(new_tax_, 1, 1);
  tl->addWidget(button(tax, "Command3", "Do changes", &RateChangeWindow::change_tax), 2, 0);
  tl->addWidget(new QLabel("This will change MRP for Tax", tax), 2, 1);
  tl->addWidget(button(tax, "Command4", "Restore Original Values", &RateChangeWindow::restore_tax), 3, 0);
  layout->addWidget(tax);
  auto* k = new QPushButton("Set software to new Karantaka Rules", this);
  k->setObjectName("Command5");
  connect(k, &QPushButton::clicked, this, [this] { switch_regime(11); });
  auto* m = new QPushButton("Set software to new Maharashtra Rules", this);
  m->setObjectName("Command6");
  connect(m, &QPushButton::clicked, this, [this] { switch_regime(111); });
  layout->addWidget(k);
  layout->addWidget(m);
  warning_ = new QLabel("Change rates before changing tax rates. Wrong operation your risk", this);
  warning_->setObjectName("Label6");
  warning_->setAutoFillBackground(true);
  layout->addWidget(warning_);
  auto* timer = new QTimer(this);
  timer->setObjectName("Timer1");
  timer->setInterval(1000);
  // Makes the warning blink once a second. The label's own colour is the only state: a black
  // background turns to the application's highlighted-text colour with black writing, and any
  // other background turns black with white writing.
  connect(timer, &QTimer::timeout, this, [this] {
    QPalette p = warning_->palette();
    const QColor now = p.color(QPalette::Window);
    p.setColor(QPalette::Window, now == Qt::black ? QApplication::palette().color(QPalette::HighlightedText) : QColor(Qt::black));
    p.setColor(QPalette::WindowText, now == Qt::black ? QColor(Qt::black) : QColor(Qt::white));
    warning_->setPalette(p);
  });
  timer->start();

  std::vector<Entry> makers;
  // If this query fails the constructor stops with an empty manufacturer list. chosen_maker() then
  // reports no choice, and the handlers that need one do nothing.
  if (!guarded([&] {
        pqxx::read_transaction tx(conn);
        for (const auto& r : tx.exec("select man_name, man_code from manufactures order by man_name"))
          makers.push_back({QString::fromStdString(r[0].as<std::string>()), r[1].as<int>()});
      }))
    return;
  if (makers.empty()) {
    // A zero-delay timer runs the message once control is back in the event loop, so the box does
    // not hold up the constructor.
    QTimer::singleShot(0, this, [this] { inform_box("Pelm : DATA NOT FOUND", "NO MANUFACTURERS CREATED.", Severity::Information); });
    return;
  }
  // "ALL" must stay the first entry, because chosen_maker() recognises it by index 0 and not by
  // its data of -1.
  maker_->addItem("ALL", -1);
  for (const auto& e : makers) maker_->addItem(e.name, e.code);
  // Runs before the constructor ends, and so before any of the change or restore buttons can be
  // pressed.
  guarded([&] { save_original_values(conn); });
  maker_->setCurrentIndex(0);
}

// Two optionals tell three cases apart. An empty outer one means nothing is chosen, and the caller
// stops. A filled outer one with an empty inner one means ALL. Both filled means one manufacturer:
// with code 12 chosen, *m holds 12. Callers test only the outer one and pass the inner one on.
std::optional<std::optional<int>> RateChangeWindow::chosen_maker() const {
  if (maker_->currentIndex() < 0) return std::nullopt;
  if (maker_->currentIndex() == 0) return std::optional<int>();
  return std::optional<int>(maker_->currentData().toInt());
}

namespace {
// Turns typed text into a plain decimal string with six places, so a value read as 0.968 goes out
// as "0.968000". QString::number() writes a point whatever the locale, and 'f' rules out exponent
// notation.
std::string number_text(const QString& typed) { return QString::number(leading_number(typed), 'f', 6).toStdString(); }
}  // namespace

void RateChangeWindow::change_rates() {
  const auto m = chosen_maker();
  if (!m) return;
  // The masters:: prefix is needed because the method of the same name hides the free function.
  // The message appears only when guarded() returns true.
  if (guarded([&] { masters::change_rates(conn(), *m, number_text(vat_class_->currentText()), number_text(percent_->text())); }))
    core::show_message({core::kAppTitle, "Changes Done", core::Icon::None, core::Buttons::Ok, {}}, this);
}

void RateChangeWindow::restore_rates() {
  const auto m = chosen_maker();
  if (!m) return;
  if (guarded([&] { masters::restore_rates(conn(), *m); }))
    core::show_message({core::kAppTitle, "Changes Done", core::Icon::None, core::Buttons::Ok, {}}, this);
}

void RateChangeWindow::change_tax() {
  // The manufacturer comes from the combo in the upper box, so that choice matters here too, and
  // the question repeats its name before anything is changed.
  const auto m = chosen_maker();
  if (!m) return;
  if (!ask_yes_no("Pelm", "PROCEED WITH CHANGES FOR " + maker_->currentText() + " .?")) return;
  if (guarded([&] {
        masters::change_tax(conn(), *m, number_text(old_tax_->currentText()), number_text(new_tax_->currentText()));
      }))
    core::show_message({"Pelm", "CHANGES DONE", core::Icon::None, core::Buttons::Ok, {}}, this);
}

// Takes no manufacturer, so unlike restore_rates() it also works when none is chosen or the list
// is empty.
void RateChangeWindow::restore_tax() {
  if (guarded([&] { masters::restore_tax(conn()); }))
    core::show_message({core::kAppTitle, "Changes Done", core::Icon::None, core::Buttons::Ok, {}}, this);
}

// The message text comes from switch_vat_regime() itself, so it can differ from one regime to the
// other.
void RateChangeWindow::switch_regime(int regime) {
  QString said;
  if (guarded([&] { said = switch_vat_regime(conn(), regime); }))
    core::show_message({core::kAppTitle, said, core::Icon::None, core::Buttons::Ok, {}}, this);
}

// ---------------------------------------------------------------- QuickView

QuickViewWindow::QuickViewWindow(pqxx::connection& conn, QWidget* parent)
    : MasterWindow(conn, "QuickView", "Quick View Of Batch Details", parent) {
  auto* grid = new QGridLayout(this);
  product_ = named<QComboBox>(this, "Combo1");
  grid->addWidget(new QLabel("Product", this), 0, 0);
  grid->addWidget(product_, 0, 1, 1, 3);
  watch(product_, "");
  auto* details = new QPushButton("Get Details ( &1 )", this);
  details->setObjectName("Command1");
  details->setAutoDefault(false);
  connect(details, &QPushButton::clicked, this, &QuickViewWindow::get_details);
  grid->addWidget(details, 0, 4);
  batch_ = named<QComboBox>(this, "Combo2");
  grid->addWidget(new QLabel("Batch", this), 1, 0);
  grid->addWidget(batch_, 1, 1);
  watch(batch_, "");
  connect(batch_, qOverload<int>(&QComboBox::activated), this, &QuickViewWindow::show_lot);
  // The object names are also the keys of boxes_, and show_lot() looks the boxes up by the same
  // strings.
  const std::pair<const char*, const char*> boxes[] = {
      {"Text7", "A.Sale Qty"}, {"Text8", "A.Free Qty"}, {"Text9", "Cost"},        {"med1", "Exp Dt"},
      {"Text17", "B.Sale Price"}, {"Text12", "MRP"},    {"Text5", "Tax"},         {"Text1", "MRP Incl."},
      {"Text18", "D.Rate"},     {"Text15", "Scheme"}, {"Text2", "Retailer's Profit %"}, {"Text3", "Seller's Profit %"}};
  int i = 0;
  for (const auto& [name, label] : boxes) {
    auto* b = box(this, name);
    b->setReadOnly(true);
    // Two label-and-box pairs to a row, starting at row 2. For i = 3, "Exp Dt", the row is 2 + 1 =
    // 3, the label goes in column 2 and the box in column 3.
    grid->addWidget(new QLabel(label, this), 2 + i / 2, (i % 2) * 2);
    grid->addWidget(b, 2 + i / 2, (i % 2) * 2 + 1);
    boxes_[name] = b;
    ++i;
  }
  std::vector<Entry> products;
  if (!guarded([&] { products = product_entries(conn, " > "); })) return;
  fill_codes(product_, products);
  // Deferred to the event loop, so the message comes after the constructor has returned.
  if (products.empty())
    QTimer::singleShot(0, this, [this] { inform_box("Pelm : DATA NOT FOUND.", "NO MEDICINES FOUND.", Severity::Critical); });
}

void QuickViewWindow::activated() {
  // Centres the window only when it is top-level, as a child's position is relative to its parent.
  // With a free screen area of 1920 by 1080 at the origin and a window of 800 by 600, the centres
  // are (959, 539) and (399, 299), so it moves to (560, 240).
  if (!parentWidget() && screen()) move(screen()->availableGeometry().center() - rect().center());
  update();
}

// First step of the lookup: it lists the lots of the chosen product, and picking one calls
// show_lot(). The batch list is emptied before any check, so lots of another product cannot stay
// on offer when this stops early.
void QuickViewWindow::get_details() {
  batch_->clear();
  const int code = code_of(product_);
  if (code < 0) {
    inform_box("Pelm : INVALID DATA.", "SELECT PRODUCT FROM THE LIST.", Severity::Critical);
    product_->setFocus();
    return;
  }
  std::vector<Entry> lots;
  if (!guarded([&] { lots = salable_lots(conn(), code); })) return;
  if (lots.empty()) {
    inform_box("Pelm : DATA NOT FOUND.", "NO STOCK FOUND.", Severity::Critical);
    product_->setFocus();
    return;
  }
  // No lot is preselected, so the focus moves to the batch list for the user to pick one.
  fill_codes(batch_, lots);
  batch_->setFocus();
}

// Runs when the user picks a lot, whose code is the item data set by fill_codes(). A failed query
// or a lot that is not found returns before any box is changed. The keys below must match the
// constructor's table: looking up an unknown key would create a null entry and the setText() call
// would go through it.
void QuickViewWindow::show_lot(int index) {
  if (index < 0) return;
  std::optional<LotFigures> f;
  if (!guarded([&] { f = lot_figures(conn(), batch_->itemData(index).toInt()); }) || !f) return;
  boxes_["Text7"]->setText(QString::number(f->a_sqty));
  boxes_["Text8"]->setText(QString::number(f->a_fqty));
  boxes_["Text9"]->setText(two_places(f->cost));
  // A lot without a valid expiry date shows an empty box.
  boxes_["med1"]->setText(f->expiry.isValid() ? f->expiry.toString("MM/yyyy") : QString());
  boxes_["Text17"]->setText(two_places(f->sale_price));
  boxes_["Text12"]->setText(two_places(f->mrp));
  boxes_["Text5"]->setText(two_places(f->tax));
  boxes_["Text1"]->setText(two_places(f->mrp_in));
  boxes_["Text18"]->setText(two_places(f->d_rate));
  boxes_["Text15"]->setText(f->scheme);
  // The profits are worked out from the same figures just shown, with no second query, so the two
  // agree.
  const Profits p = profits_of(*f);
  boxes_["Text2"]->setText(p.retailer);
  boxes_["Text3"]->setText(p.seller);
}

}  // namespace pelm::masters
