// The quick view of a product's batches (QuickView). See product_windows.h.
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

#include "core/shared/messages.h"
#include "core/startup/logon.h"

#include "core/startup/logon_state.h"
#include "masters/products/rate_change.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "platform/report/report_job.h"
#include "masters/products/product_window_parts.h"

namespace pelm::masters {
using namespace product_ui;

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
  // QComboBox sends activated only for a choice made by the user, so filling the list in
  // get_details loads no lot by itself. The signal also comes when the same batch is chosen again,
  // which reads its figures afresh.
  connect(batch_, qOverload<int>(&QComboBox::activated), this, &QuickViewWindow::show_lot);
  // Each name serves twice, as the box's object name and as its key in boxes_. show_lot looks the
  // boxes up by the same texts, and a key absent from the map would yield a null pointer there, so
  // a renamed box must be renamed in both places.
  const std::pair<const char*, const char*> boxes[] = {
      {"Text7", "A.Sale Qty"}, {"Text8", "A.Free Qty"}, {"Text9", "Cost"},        {"med1", "Exp Dt"},
      {"Text17", "B.Sale Price"}, {"Text12", "MRP"},    {"Text5", "Tax"},         {"Text1", "MRP Incl."},
      {"Text18", "D.Rate"},     {"Text15", "Scheme"}, {"Text2", "Retailer's Profit %"}, {"Text3", "Seller's Profit %"}};
  int i = 0;
  for (const auto& [name, label] : boxes) {
    auto* b = box(this, name);
    b->setReadOnly(true);
    // Two boxes share a row, each with its label on the left. For i = 5 (MRP) the row is 2 + 5 / 2
    // = 4, the label is in column 2 and the box in column 3.
    grid->addWidget(new QLabel(label, this), 2 + i / 2, (i % 2) * 2);
    grid->addWidget(b, 2 + i / 2, (i % 2) * 2 + 1);
    boxes_[name] = b;
    ++i;
  }
  std::vector<Entry> products;
  // When the read fails the window stays usable as a widget, with an empty product list and
  // without the message about missing medicines.
  if (!guarded([&] { products = product_entries(conn, " > "); })) return;
  fill_codes(product_, products);
  // The zero timer holds the message back until the event loop runs, so no modal box opens inside
  // the constructor. Having the window as context drops the call if the window is destroyed first.
  if (products.empty())
    QTimer::singleShot(0, this, [this] { inform_box("Pelm : DATA NOT FOUND.", "NO MEDICINES FOUND.", Severity::Critical); });
}

void QuickViewWindow::activated() {
  // Only a window without a parent is centred on its screen; inside a parent, its position is left
  // alone.
  if (!parentWidget() && screen()) move(screen()->availableGeometry().center() - rect().center());
  update();
}

void QuickViewWindow::get_details() {
  // The batches are cleared before any check, so a refusal or a failed read can't leave the
  // batches of the product chosen earlier in the list.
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
  fill_codes(batch_, lots);
  batch_->setFocus();
}

void QuickViewWindow::show_lot(int index) {
  if (index < 0) return;
  std::optional<LotFigures> f;
  // The item's data holds the lot's code, which identifies the lot where a batch text might
  // repeat. On a failed read, or a code no longer in inventory, it returns before touching any
  // box.
  if (!guarded([&] { f = lot_figures(conn(), batch_->itemData(index).toInt()); }) || !f) return;
  boxes_["Text7"]->setText(QString::number(f->a_sqty));
  boxes_["Text8"]->setText(QString::number(f->a_fqty));
  boxes_["Text9"]->setText(two_places(f->cost));
  // Only month and year are shown: an expiry of 2025-03-31 reads 03/2025.
  boxes_["med1"]->setText(f->expiry.isValid() ? f->expiry.toString("MM/yyyy") : QString());
  boxes_["Text17"]->setText(two_places(f->sale_price));
  boxes_["Text12"]->setText(two_places(f->mrp));
  boxes_["Text5"]->setText(two_places(f->tax));
  boxes_["Text1"]->setText(two_places(f->mrp_in));
  boxes_["Text18"]->setText(two_places(f->d_rate));
  boxes_["Text15"]->setText(f->scheme);
  // These texts are final, either two decimals or ERR, so they go into the boxes without further
  // formatting.
  const Profits p = profits_of(*f);
  boxes_["Text2"]->setText(p.retailer);
  boxes_["Text3"]->setText(p.seller);
}

}  // namespace pelm::masters
