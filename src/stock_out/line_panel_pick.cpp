// The stock-out line panel's lists: the products from the third letter
// typed (or the party's panel in their place), the keys that move through
// them, the lots of the product picked with the party's earlier rates, the
// supervisor's leave to take another lot than the first, and the lot taken
// into the line. See line_panel.h.
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <algorithm>

#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/supervisor_prompt.h"
#include "core/settings/cust_options.h"
#include "core/shared/grids.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "stock_out/line_panel.h"
#include "stock_out/window_parts.h"

namespace pelm::sale {

using namespace window_parts;

namespace {

// Fills and drives three grids: g holds the products or the party's lines, g2 the lots, g6 the
// party's earlier rates. Row numbers in g and g2 are indexes into products_ and lots_, so each
// vector is replaced together with its grid's rows. Control runs from product_changed to
// search_products, then by key or click to fill_lot_grid, which fixes chosen_product_, and last to
// choose_lot, which copies the picked pair into line_product_ and line_lot_ and fills the line's
// fields. While party_shown_ is set, products_ is empty, and that is what keeps a party line from
// being picked as a product.
QString qty_text(long q) { return q == 0 ? QString() : QString::number(q); }

// Makes `row` current and selected, scrolled to the top from the eighth row on.
void select(QTableWidget* t, int row) {
  // An empty grid, or a row outside it, leaves the selection as it was.
  if (row < 0 || row >= t->rowCount()) return;
  t->setCurrentCell(row, 0);
  t->selectRow(row);
  t->scrollToItem(t->item(row, 0), row >= 7 ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

}  // namespace

void LinePanel::product_changed() {
  clear_line_fields(false);
  // With the lots open, a change of the text only puts them away: no search runs, and the product
  // list stays as it stands.
  if (g2->isVisible()) {
    g2->hide();
    return;
  }
  // The trimmed length counts, so blanks alone never start a search.
  if (txt_product->text().trimmed().size() >= kSearchFrom) {
    search_products();
  } else {
    if (g6) g6->hide();
    g->hide();
  }
}

void LinePanel::search_products() {
  const QDate d = hooks_.date();
  // Without a valid date no expiry cut can be worked out, so the list is left as it was.
  if (!d.isValid()) return;
  const QString typed = txt_product->text();
  const int maker = combo_man->currentData().toInt();
  auto found =
      core::read(window_, conn_, "THE PRODUCT LIST", [&](auto& tx) { return hooks_.products(tx, typed, d, maker); });
  // A failed read leaves products_ and the grid untouched, still matching each other.
  if (!found) return;
  products_ = std::move(*found);
  // From here the grid is the product list again: show_party may have left it with one column, no
  // header and no lines, so all three are set anew.
  party_shown_ = false;
  g->setUpdatesEnabled(false);
  g->setShowGrid(true);
  g->horizontalHeader()->show();
  g->setColumnCount(9);
  g->setHorizontalHeaderLabels(product_headers(config_.other_stock_heading));
  g->setRowCount(static_cast<int>(products_.size()));
  const bool right = config_.align_figures;
  for (int i = 0; i < static_cast<int>(products_.size()); ++i) {
    const auto& p = products_[i];
    auto* name = cell(p.name, false);
    // Free stock is tested first and wins: sqty 0 with fqty 3 gets the free stock colour, not the
    // empty one. Only the name cell is coloured.
    if (p.fqty > 0)
      name->setBackground(kFreeStock);
    else if (p.sqty <= 0)
      name->setBackground(kNoStock);
    // The order is that of grid columns 1 to 8, column 0 being the name. Columns 2 to 6, the three
    // quantities, mcode and box, are the figures that may be right-aligned. A quantity of 0 shows
    // blank through qty_text, while mcode and box always show their number.
    const QString cols[] = {p.packing,
                            qty_text(p.sqty),
                            qty_text(p.fqty),
                            qty_text(p.eqty),
                            QString::number(p.mcode),
                            QString::number(p.box),
                            p.manufacturer,
                            config_.product_disc_column ? QString(p.disc_app ? "1" : "0") : QString()};
    g->setItem(i, 0, name);
    for (int c = 1; c < 9; ++c) g->setItem(i, c, cell(cols[c - 1], right && c >= 2 && c <= 6));
  }
  // A configured width of 0 or less leaves the name column as it is, and then opt_inc_width has no
  // effect either.
  if (config_.product_name_width > 0)
    g->setColumnWidth(0, core::cust_opt().opt_inc_width == 1 ? 460 : config_.product_name_width);
  core::widen_to_headings(g);
  g->setUpdatesEnabled(true);
  // Returning here also leaves the date box enabled, since nothing was listed that depends on it.
  if (products_.empty()) {
    g->hide();
    return;
  }
  select(g, 0);
  g->show();
  g->raise();
  // The salable rule depends on the date's month: it is fixed from here.
  if (head_.date) head_.date->setEnabled(false);
}

void LinePanel::show_party(const QStringList& lines) {
  // The party's lines take the grid; the line being entered keeps the
  // product and lot it took (line_product_, line_lot_).
  products_.clear();
  // With -1, choose_lot falls back to the grid's current row, which the empty products_ then
  // rejects.
  chosen_product_ = -1;
  party_shown_ = true;
  // This drops the headings as well as the cells; search_products sets the labels again for its
  // nine columns.
  g->clear();
  g->setColumnCount(1);
  g->horizontalHeader()->hide();
  g->setShowGrid(false);
  g->setRowCount(static_cast<int>(lines.size()));
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) g->setItem(i, 0, cell(lines[i], false));
  g->show();
}

void LinePanel::hide_party(bool clear) {
  // A product list in the grid is not touched: only the party's lines are put away here.
  if (!party_shown_) return;
  g->hide();
  // Without `clear` the lines stay in the hidden grid and party_shown_ stays set, so the grid
  // still counts as the party's.
  if (!clear) return;
  party_shown_ = false;
  g->setShowGrid(true);
  g->horizontalHeader()->show();
  g->setRowCount(0);
}

void LinePanel::set_party_discount(Percent discount) {
  // Kept apart from the box because choose_lot sets the box to 0 for a product without discount
  // and takes the party's figure from here for one that allows it.
  party_discount_ = discount;
  txt_dis1->setText(core::percent_text(discount));
}

// Returns true when the key is used up and false when it should go on to its normal handling. The
// keys configured for this place are tried first, so they can override the built-in ones below.
bool LinePanel::product_key(QKeyEvent* event) {
  lbl_msg->clear();
  if (run_key(LineKeyPlace::Product, event)) return true;
  const int key = event->key();
  const bool lots_shown = g2->isVisible();
  switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      // Open lots take the arrows before the product list does. In the list the step is clamped,
      // so Up on row 0 stays there, and Down with no current row (-1) lands on row 0.
      if (lots_shown)
        move_lot(key == Qt::Key_Down ? 1 : -1);
      else if (listed())
        select(g, std::clamp(g->currentRow() + (key == Qt::Key_Down ? 1 : -1), 0, g->rowCount() - 1));
      return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
      // A page is five rows, clamped to the list: from row 7 of ten, Page Down stops at row 9.
      // With the lots open the key is used up without moving anything.
      if (!lots_shown && listed())
        select(g, std::clamp(g->currentRow() + (key == Qt::Key_PageDown ? 5 : -5), 0, g->rowCount() - 1));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter picks from the lists only; with none shown it does nothing
      // (the invoice's own key sends an empty box on to the other debits).
      if (!listed()) return true;
      if (lots_shown)
        choose_lot();
      else
        pick_product(g->currentRow());
      return true;
    case Qt::Key_F8:
      focus_lines();
      return true;
    case Qt::Key_Plus:
      // The last product is recalled only into an empty box with no lots open, and, where
      // plus_needs_keypad is set, only from the keypad's plus.
      if ((!config_.plus_needs_keypad || (event->modifiers() & Qt::KeypadModifier)) && txt_product->text().isEmpty() &&
          !lots_shown && !last_product_.trimmed().isEmpty()) {
        txt_product->setText(last_product_);
        product_changed();
        // Goes straight to the lots of the row search_products selected, the first one, without
        // the stock test of pick_product. If there are no lots, fill_lot_grid says so itself.
        if (listed()) fill_lot_grid();
      }
      return true;  // "+" is never typed
    case Qt::Key_Apostrophe:
      return true;
    default:
      return false;
  }
}

// Enter on a listed product: its lots, or "NO STOCK".
void LinePanel::pick_product(int row) {
  // Covers a grid without a current row (-1) and the party's lines, for which products_ is empty.
  if (row < 0 || row >= static_cast<int>(products_.size())) return;
  const ProductRow& p = products_[row];
  // Other stock opens the lots only where counts_other_stock is set: with sqty 0, fqty 0 and eqty
  // 12 the answer is otherwise "NO STOCK".
  if (p.sqty != 0 || p.fqty != 0 || (config_.counts_other_stock && p.eqty != 0))
    fill_lot_grid();
  else
    lbl_msg->setText("NO STOCK");
}

// Unlike pick_product, a click ignores eqty, and a product without stock brings a message or the
// offer of its last purchase rates. Lots left open from another product are hidden first.
void LinePanel::click_product(int row) {
  g2->hide();
  if (party_shown_ || row < 0 || row >= static_cast<int>(products_.size())) return;
  // Must come before fill_lot_grid, which takes its product from the grid's current row and not
  // from an argument.
  select(g, row);
  if (products_[row].sqty != 0 || products_[row].fqty != 0) {
    fill_lot_grid();
    txt_product->setFocus();
  } else if (config_.out_of_stock_rates) {
    out_of_stock_rates(row);
  } else {
    core::fail("Pelm", "SELECTED PRODUCT OUT OF STOCK", {}, window_);
  }
}

void LinePanel::out_of_stock_rates(int row) {
  if (core::show_message({"Pelm",
                          "SELECTED PRODUCT OUT OF STOCK DISPLAY PREVIUOS RATES?",
                          core::Icon::Critical,
                          core::Buttons::YesNo,
                          {},
                          config_.out_of_stock_rates_yes},
                         window_) != core::Answer::Yes)
    return;
  const int mcode = products_[row].mcode;
  const auto found =
      core::read(window_, conn_, "THE PURCHASE RATES", [&](auto& tx) { return last_purchase_rates(tx, mcode); });
  // A failed read ends here; a read that worked but found no purchases is the empty case below,
  // with its own message.
  if (!found) return;
  if (found->empty()) {
    core::inform("Pelm", "PRODUCT PURCHASES NOT FOUND", window_);
    return;
  }
  core::show_message({"", purchase_rates_text(*found), core::Icon::None, core::Buttons::Ok, {}}, window_);
}

void LinePanel::fill_lot_grid() {
  const int row = g->currentRow();
  if (row < 0 || row >= static_cast<int>(products_.size())) return;
  const int mcode = products_[row].mcode;
  const QDate d = hooks_.date();
  // Stays 0 where the window has no g6 or no rates_party hook. No rates are then read, so
  // found->second is empty and the code below never reaches a null g6.
  const int party = g6 && hooks_.rates_party ? hooks_.rates_party() : 0;
  // Lots and earlier rates come from one read, so a failure of either leaves both grids as they
  // were.
  auto found = core::read(window_, conn_, "THE BATCHES", [&](auto& tx) {
    std::pair<std::vector<Lot>, std::vector<EarlierRate>> out;
    out.first = hooks_.lots(tx, mcode, d);
    if (party > 0) out.second = earlier_rates(tx, party, mcode);
    return out;
  });
  if (!found) return;
  lots_ = std::move(found->first);
  if (const auto& rates = found->second; !rates.empty()) {
    g6->setRowCount(static_cast<int>(rates.size()));
    for (int i = 0; i < static_cast<int>(rates.size()); ++i) {
      const auto& r = rates[i];
      // An empty type marks a row for which earlier_rates set neither number nor date, so both are
      // shown blank.
      const QString cols[] = {core::money_text(r.rate),
                              r.batch,
                              r.type.isEmpty() ? QString() : QString::number(r.doc_no),
                              r.type.isEmpty() ? QString() : document::date_text(r.date),
                              r.type,
                              core::percent_text(r.disc1),
                              core::percent_text(r.disc2)};
      for (int c = 0; c < 7; ++c) g6->setItem(i, c, cell(cols[c], c == 0 || c >= 5));
    }
    g6->show();
  }
  // Ties the lots to their product: choose_lot uses this row even if the product grid's current
  // row has moved since.
  chosen_product_ = row;
  if (lots_.empty()) {
    lbl_msg->setText("STOCKS NOT AVAILABLE FOR DATE SELECTED.");
    g2->setRowCount(0);
    return;
  }
  // The column count is set elsewhere and must not exceed the 19 texts in cols, or the loop below
  // would read past them.
  const int columns = g2->columnCount();
  const bool right = config_.align_figures;
  g2->setUpdatesEnabled(false);
  g2->setRowCount(static_cast<int>(lots_.size()));
  for (int i = 0; i < static_cast<int>(lots_.size()); ++i) {
    const Lot& l = lots_[i];
    // A margin is missing when the price it is taken on is not above zero; the configured text
    // then stands in its place.
    const auto margin = [this](std::optional<Percent> m) { return m ? core::percent_text(*m) : config_.margin_error; };
    // The position here is the column number used below for alignment and hiding, such as 7 for
    // s_rate1 and 18 for s_rate2. A text added in the middle would shift them all.
    const QString cols[] = {l.batch,
                            l.exp_dt.toString("MM/yyyy"),
                            QString::number(l.a_sqty),
                            QString::number(l.a_fqty),
                            l.bill_no,
                            document::date_text(l.bill_dt),
                            l.scheme,
                            core::money_text(l.s_rate1),
                            core::percent_text(l.tax_rate),
                            core::money_text(l.mrp_in),
                            core::money_text(l.mrp),
                            QString::number(l.code),
                            core::money_text(l.l_cost),
                            margin(l.dealer_margin()),
                            margin(l.retail_margin()),
                            QString::number(l.incl),
                            core::percent_text(l.schm_s_percent),
                            QString::number(l.tax_type),
                            config_.dealer_rate_column ? core::money_text(l.s_rate2) : QString()};
    for (int c = 0; c < columns; ++c)
      g2->setItem(i, c,
                  cell(cols[c], right && (c == 2 || c == 3 || c == 7 || (c == 18 && config_.dealer_rate_column))));
  }
  // The lot's code, cost and dealer margin are filled in but kept out of view.
  for (int c : {11, 12, 13}) g2->setColumnHidden(c, true);
  if (columns > 18) g2->setColumnHidden(18, !config_.dealer_rate_column);
  // Each column as wide as its heading or its lots' widest text, no wider:
  // the rate and MRP columns stand in view beside the batch and bill.
  g2->resizeColumnsToContents();
  // A window may draw the current lot's batch in bold: the batches fit so.
  QFont bold = g2->font();
  bold.setBold(true);
  const QFontMetrics plain_text(g2->font()), bold_text(bold);
  // The column already fits the widest plain batch, so adding the largest growth is enough for
  // every batch. If one grows from 60 to 66 pixels and another from 80 to 83, 6 are added, and 86
  // holds both.
  int widen = 0;
  for (const Lot& l : lots_)
    widen = std::max(widen, bold_text.horizontalAdvance(l.batch) - plain_text.horizontalAdvance(l.batch));
  g2->setColumnWidth(0, g2->columnWidth(0) + widen);
  g2->setUpdatesEnabled(true);
  select(g2, 0);  // the automatic allotment: the first lot of the order
  g2->show();
  g2->raise();
}

void LinePanel::move_lot(int step) {
  // An empty refusal text switches the password rule off. Once a supervisor agrees, lot_unlocked_
  // spares the user the prompt on further steps; a refusal leaves the current lot as it was.
  if (!config_.lot_password_refusal.isEmpty() &&
      lot_choice_needs_password(core::logon_state().cur_user_id, core::cust_opt().opt_auto_batch, lot_unlocked_)) {
    if (!core::SupervisorPrompt::ask(hooks_.password_check, window_)) {
      core::show_message({"Pelm", config_.lot_password_refusal, core::Icon::Critical, core::Buttons::Ok, {}}, window_);
      return;
    }
    lot_unlocked_ = true;
  }
  select(g2, std::clamp(g2->currentRow() + step, 0, g2->rowCount() - 1));
}

void LinePanel::click_lot(int row) {
  // A click takes the lot at once. Where the password rule is on, a user who is not admin can take
  // only row 0 this way; a click on another row moves the selection back and takes nothing.
  if (config_.lot_password_refusal.isEmpty() || core::logon_state().is_admin() || row == 0) {
    select(g2, row);
    choose_lot();
  } else {
    select(g2, 0);  // another user takes the automatic allotment
  }
}

void LinePanel::choose_lot() {
  const int prow = chosen_product_ >= 0 ? chosen_product_ : g->currentRow();
  const int lrow = g2->currentRow();
  if (prow < 0 || prow >= static_cast<int>(products_.size()) || lrow < 0 || lrow >= static_cast<int>(lots_.size()))
    return;
  // Copies, not references, so the pair stays whole even if products_ or lots_ is refilled while
  // the fields are being set.
  const ProductRow product = products_[prow];
  const Lot lot = lots_[lrow];
  if (config_.remembers_discount) {
    const bool admin = core::logon_state().is_admin();
    if (!product.disc_app) {
      // Read before the box is set to 0, or party_discount_ would take that 0 instead of the
      // discount in the box.
      party_discount_ = core::leading_percent(txt_dis1->text());
      txt_dis1->blockSignals(true);
      txt_dis1->setText("0");
      txt_dis1->blockSignals(false);
      txt_dis2->setText("0");
      txt_dis1->setEnabled(false);
      txt_dis2->setEnabled(false);
    } else {
      txt_dis1->setText(core::percent_text(party_discount_));
      // Each box opens by its own right, and the admin has both. Without the right the box is left
      // in the state it had.
      if (admin || core::holds_right(core::Right::DiscountInStockOut)) txt_dis1->setEnabled(true);
      if (admin || core::holds_right(core::Right::SchemeDiscount)) txt_dis2->setEnabled(true);
    }
  }
  // Set while the lots are still visible: if product_changed runs on this text, it stops at its
  // lot check instead of searching again.
  txt_product->setText(product.name);
  clear_line_fields(false);
  g2->hide();
  // Written after clear_line_fields, so the clearing cannot undo what the pick sets.
  chosen_product_ = prow;
  line_product_ = product;
  line_lot_ = lot;
  txt_packing->setText(product.packing);
  txt_batch->setText(lot.batch);
  // The cast is needed because QVariant has no constructor for long.
  txt_sqty->setProperty("avail", static_cast<qlonglong>(lot.a_sqty));
  txt_fqty->setProperty("avail", static_cast<qlonglong>(lot.a_fqty));
  txt_rate->setText(core::money_text(hooks_.lot_rate(lot)));
  // Tax types 1 to 4 map to list entries 0 to 3, so type 3 selects entry 2. A lot with another
  // type leaves the sale type alone.
  if (config_.follows_lot_tax_type && head_.sale_type && core::cust_opt().opt_taxation_type == 5 && lot.tax_type >= 1 &&
      lot.tax_type <= 4)
    head_.sale_type->setCurrentIndex(lot.tax_type - 1);
  show_available(lot.a_sqty, lot.a_fqty);
  // Without conversion, a side with nothing available cannot be sold, so its box is disabled and
  // coloured. With conversion on, the boxes are left alone, since units may be moved over from the
  // other side.
  if (!config_.converts_quantity || core::cust_opt().conv_qty == 0) {
    for (auto [b, avail] : {std::pair{txt_sqty, lot.a_sqty}, std::pair{txt_fqty, lot.a_fqty}}) {
      b->setEnabled(avail > 0);
      b->setStyleSheet(avail > 0 ? QString() : QString("background: %1").arg(kNoStock.name()));
    }
  }
  g->hide();
  if (g6) g6->hide();
  // Comes after the boxes are enabled or disabled: a lot with 0 and 10 available puts the cursor
  // in the second box.
  if (txt_sqty->isEnabled())
    txt_sqty->setFocus();
  else if (txt_fqty->isEnabled())
    txt_fqty->setFocus();
}

}  // namespace pelm::sale
