// The stock-out line panel: its controls and the invoice's entry row, the
// keys it watches, the makers' list and the clearing of the line being
// entered. The product and lot lists are in line_panel_pick.cpp, the
// quantity checks, ADD, the rows of `g1` and the totals in
// line_panel_add.cpp. See line_panel.h.
#include "stock_out/line_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "stock_out/window_parts.h"

namespace pelm::sale {

using namespace window_parts;

// Builds the line entry controls, wires their signals and filters the keys and focus changes that
// drive them. The constructor sets default hooks for the lot rate, the products and the lots,
// which a window may replace later. The window must also hand over its lines grid and head
// controls before a sale line is added. Key presses go to the window's handlers first in the
// quantity, discount and lines places, then to the panel's own. The product and lot taken for the
// line are held here until clear_line_fields drops them.
LinePanel::LinePanel(pqxx::connection& conn, QWidget* window, LinePanelConfig config)
    : QObject(window), conn_(conn), window_(window), config_(std::move(config)) {
  hooks_.lot_rate = [](const Lot& lot) { return lot.s_rate1; };
  // The kind of sale decides which lots are offered and how stock is counted.
  const StockCounting counting = config_.kind ? config_.kind->stock : StockCounting{};
  // The stock counting is captured by value, so it stays as it was at construction; the trade is
  // read from config_ at each search.
  hooks_.products = [this, counting](pqxx::read_transaction& tx, const QString& typed, const QDate& d, int maker) {
    // The namespace must be written out, because the member search_products() would hide the free
    // function here.
    return sale::search_products(tx, typed, d, maker, config_.ca_sale, counting);
  };
  hooks_.lots = [this, counting](pqxx::read_transaction& tx, int mcode, const QDate& d) {
    // The batch order option is read at each call, so a changed setting counts from the next lot
    // list on.
    return salable_lots(tx, mcode, d, core::cust_opt().sort_batch == 1, config_.ca_sale, counting);
  };
  make_controls(window);
}

void LinePanel::make_controls(QWidget* window) {
  txt_product = box(window, "txt_product");
  txt_packing = box(window, "txt_packing");
  txt_batch = box(window, "txt_batch");
  txt_sqty = box(window, "txt_sqty");
  txt_fqty = box(window, "txt_fqty");
  txt_rate = box(window, "txt_rate");
  txt_dis1 = box(window, "txt_dis1");
  txt_dis2 = box(window, "txt_dis2");
  txt_packing->setReadOnly(true);
  txt_batch->setReadOnly(true);
  combo_man = named(new QComboBox(window), "combo_man");
  cmd_add = named(new QPushButton("&ADD", window), "cmd_add");
  g = pick_grid(window, "g", product_headers(config_.other_stock_heading));
  g2 = pick_grid(window, "g2", lot_headers().mid(0, config_.lot_columns));
  // Stays null when the document shows no earlier rates, so each use of g6 needs a null check.
  if (config_.earlier_rates) g6 = pick_grid(window, "g6", {"RATE", "BATCH", "REF", "DATE", "TYPE", "DISC", "S.DISC"});
  for (QTableWidget* t : {g, g2, g6})
    if (t) t->hide();
  lbl_msg = label(window, "lbl_msg", "");
  lbl_msg1 = label(window, "lbl_msg1", "");

  for (QObject* o : std::initializer_list<QObject*>{txt_product, txt_sqty, txt_fqty, txt_dis1})
    o->installEventFilter(this);
  // textEdited comes only from the user's typing. Text set by code, such as the "?" of a refused
  // ADD, starts no search.
  connect(txt_product, &QLineEdit::textEdited, this, [this] { product_changed(); });
  connect(g, &QTableWidget::cellClicked, this, [this](int row) { click_product(row); });
  connect(g2, &QTableWidget::cellClicked, this, [this](int row) { click_lot(row); });
  if (g6) connect(g6, &QTableWidget::cellClicked, g6, &QWidget::hide);
  // textChanged also fires when code sets the text. A message meant for lbl_msg1 must therefore be
  // set after the quantity boxes are changed, or it is wiped at once.
  for (QLineEdit* q : {txt_sqty, txt_fqty}) connect(q, &QLineEdit::textChanged, lbl_msg1, &QLabel::clear);
  connect(cmd_add, &QPushButton::clicked, this, [this] { add_line(); });
  if (config_.remembers_discount) {
    connect(txt_dis1, &QLineEdit::textChanged, this, [this](const QString& t) {
      const Percent p = core::leading_percent(t);
      // Only a discount above zero is remembered, so emptying the box for a new line does not lose
      // the party's discount.
      if (p > Percent{}) party_discount_ = p.rounded(2);
    });
    connect(txt_dis1, &QLineEdit::editingFinished, this,
            [this] { txt_dis1->setText(core::percent_text(core::leading_percent(txt_dis1->text()))); });
  }
}

QWidget* LinePanel::entry_row(int code_width) {
  auto* entry = new QWidget(window_);
  auto* row = new QGridLayout(entry);
  row->setContentsMargins(0, 0, 0, 0);
  txt_product->setMinimumWidth(170);
  for (QLineEdit* q : {txt_sqty, txt_fqty, txt_rate, txt_dis1, txt_dis2}) q->setMaximumWidth(80);
  // The longest figure of each box shows whole however the row is squeezed.
  for (QLineEdit* q : {txt_sqty, txt_fqty}) core::show_whole(q, "99999");
  core::show_whole(txt_rate, "99999.99");
  for (QLineEdit* q : {txt_dis1, txt_dis2}) core::show_whole(q, "99.99");
  for (QLineEdit* q : {txt_packing, txt_batch}) q->setMaximumWidth(code_width);
  // Must come before the table below, which reads lbl_dis1 while it is being built.
  set_discount_caption(label(entry, "lbl_dis1", "DIS %"));
  const std::pair<QLabel*, QWidget*> cols[] = {{label(entry, "Label_product", "PRODUCT"), txt_product},
                                               {label(entry, "lbl_packing", "PACKING"), txt_packing},
                                               {label(entry, "lbl_batch", "BATCH"), txt_batch},
                                               {label(entry, "lbl_sqty", "QTY"), txt_sqty},
                                               {label(entry, "lbl_fqty", "F QTY"), txt_fqty},
                                               {label(entry, "Label_rate", "RATE"), txt_rate},
                                               {lbl_dis1, txt_dis1},
                                               {label(entry, "Label23", "SC %"), txt_dis2},
                                               {label(entry, "Label_man", "MANUFACTURER"), combo_man}};
  int c = 0;
  for (const auto& [caption, field] : cols) {
    row->addWidget(caption, 0, c);
    row->addWidget(field, 1, c++);
  }
  // After the nine caption and field pairs c is 9, which is kEntryColumns - 1, the column promised
  // for ADD.
  row->addWidget(cmd_add, 1, c);
  row->setColumnStretch(0, 4);
  return entry;
}

// A later call moves the click to the new caption, since the event filter compares with the
// pointer kept here.
void LinePanel::set_discount_caption(QLabel* caption) {
  lbl_dis1 = caption;
  lbl_dis1->setCursor(Qt::PointingHandCursor);
  lbl_dis1->installEventFilter(this);
}

void LinePanel::set_lines(QTableWidget* lines) {
  lines_ = lines;
  lines_->installEventFilter(this);
}

// There is one handler for each place and key; setting it again replaces the earlier one.
void LinePanel::set_key(LineKeyPlace place, int key, KeyHandler handler) { keys_[{place, key}] = std::move(handler); }

// False means that no handler is set or that it declined the key, and the caller may go on with
// the panel's own handling.
bool LinePanel::run_key(LineKeyPlace place, QKeyEvent* key) {
  const auto found = keys_.find({place, key->key()});
  return found != keys_.end() && found->second(key);
}

void LinePanel::show_notice(const core::Notice& notice) {
  if (hooks_.notice)
    hooks_.notice(notice);
  else
    core::show_notice(window_, notice, lbl_msg);
}

// The pointer leads into products_, so it must not be kept across a new search that refills the
// list.
const ProductRow* LinePanel::current_product() const {
  const int row = g->currentRow();
  return listed() && row >= 0 && row < static_cast<int>(products_.size()) ? &products_[row] : nullptr;
}

// Rests on the held copies and not on the grids, so the choice lasts after the lists are hidden or
// refilled.
bool LinePanel::line_chosen() const { return line_product_ && line_lot_; }

const ProductRow* LinePanel::chosen_product() const { return line_chosen() ? &*line_product_ : nullptr; }

const Lot* LinePanel::chosen_lot() const { return line_chosen() ? &*line_lot_ : nullptr; }

bool LinePanel::listed() const { return !party_shown_ && !products_.empty() && g->isVisible(); }

// An empty list leaves the combo box as it was. Otherwise the entry for all makers carries code 0,
// which is how a search tells it from a single maker.
bool LinePanel::fill_makers(const std::vector<ListItem>& makers, const QString& all) {
  if (makers.empty()) {
    core::fail("Pelm : MISSING DATA INFORMATION", "NO MANUFACTURERS FOUND. UNABLE TO INITIALISE INVOICE.", {}, window_);
    return false;
  }
  combo_man->clear();
  combo_man->addItem(all, 0);
  for (const auto& m : makers) combo_man->addItem(m.text, m.code);
  combo_man->setCurrentIndex(0);
  return true;
}

void LinePanel::reset_entry() {
  clear_line_fields(true);
  if (head_.sale_type) head_.sale_type->setCurrentIndex(default_tax_type_index(core::cust_opt().opt_taxation_type));
}

// Without the trade discount flag the first discount stays in its box for the next line of the
// same bill.
void LinePanel::clear_line_fields(bool with_trade_discount) {
  for (QLineEdit* b : {txt_packing, txt_batch, txt_sqty, txt_fqty, txt_rate, txt_dis2}) b->clear();
  if (with_trade_discount) txt_dis1->clear();
  // No lot is taken any more, so nothing is available until the next one sets these again.
  txt_sqty->setProperty("avail", 0);
  txt_fqty->setProperty("avail", 0);
  for (QLineEdit* b : {txt_sqty, txt_fqty}) {
    b->setEnabled(true);
    b->setStyleSheet({});
    // White again, also where the window leaves a quantity box in the focus colour.
    if (!b->hasFocus()) {
      QPalette p = b->palette();
      p.setColor(QPalette::Base, Qt::white);
      b->setPalette(p);
    }
  }
  chosen_product_ = -1;
  line_product_.reset();
  line_lot_.reset();
  // Runs last, so the window's hook already finds no product or lot chosen.
  if (hooks_.cleared) hooks_.cleared();
}

// Returning true swallows the event; returning false lets the control handle it as usual. The
// tooltip branch only refreshes the text and falls through, so Qt still shows it.
bool LinePanel::eventFilter(QObject* watched, QEvent* event) {
  // The mouse over the lines tells how many there are.
  if (watched == lines_ && lines_ && event->type() == QEvent::ToolTip)
    lines_->setToolTip(QString("Total No of Item(s) : %1").arg(lines_->rowCount()));
  if (watched == lbl_dis1 && lbl_dis1 && event->type() == QEvent::MouseButtonRelease) {
    if (hooks_.discount_all) hooks_.discount_all();
    // The release is swallowed even when no discount_all hook is set.
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == txt_product) return product_key(key);
    if (watched == lines_ && lines_) {
      // The window's handler comes first, so it can override F8, which otherwise goes back to the
      // product box.
      if (run_key(LineKeyPlace::Lines, key)) return true;
      if (key->key() == Qt::Key_F8) {
        txt_product->setFocus();
        return true;
      }
      return false;
    }
    const bool quantity = watched == txt_sqty || watched == txt_fqty;
    if (quantity && run_key(LineKeyPlace::Quantity, key)) return true;
    if (watched == txt_dis1 && run_key(LineKeyPlace::Discount, key)) return true;
    if (quantity && key->key() == Qt::Key_Plus) {
      auto* box = static_cast<QLineEdit*>(watched);
      // '+' is ADD's key: nothing while ADD is barred (a locked month, view mode).
      if (box->text().trimmed().toLong() > box->property("avail").toLongLong())
        check_quantity_box(box == txt_sqty);
      else if (cmd_add->isEnabled())
        add_line();
      // Taken in every case, so the '+' never ends up in the quantity text.
      return true;
    }
  }
  if (event->type() == QEvent::FocusOut && (watched == txt_sqty || watched == txt_fqty)) {
    // The focus stays in the box once the event taking it away is done.
    if (!check_quantity_box(watched == txt_sqty)) core::return_focus(static_cast<QWidget*>(watched));
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace pelm::sale
