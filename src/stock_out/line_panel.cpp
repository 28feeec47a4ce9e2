// The stock-out line panel; see line_panel.h.
#include "stock_out/line_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/supervisor_prompt.h"
#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "document/document_checks.h"
#include "stock_out/window_parts.h"

namespace pelm::sale {

using namespace window_parts;

namespace {

QTableWidgetItem* cell(const QString& text, bool right) {
  auto* item = new QTableWidgetItem(text);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QString qty_text(long q) { return q == 0 ? QString() : QString::number(q); }

// Makes `row` current and selected, scrolled to the top from the eighth row on.
void select(QTableWidget* t, int row) {
  if (row < 0 || row >= t->rowCount()) return;
  t->setCurrentCell(row, 0);
  t->selectRow(row);
  t->scrollToItem(t->item(row, 0), row >= 7 ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

// Keeps the focus in `w` once the event that is taking it away is done.
void keep_focus(QWidget* w) { core::return_focus(w); }

QString available_text(long sale, long free) { return QString("A S Q = %1\rA F Q = %2").arg(sale).arg(free); }

}  // namespace

LinePanel::LinePanel(pqxx::connection& conn, QWidget* window, LinePanelConfig config)
    : QObject(window), conn_(conn), window_(window), config_(std::move(config)) {
  hooks_.lot_rate = [](const Lot& lot) { return lot.s_rate1; };
  // The kind of sale decides which lots are offered and how stock is counted.
  const StockCounting counting = config_.kind ? config_.kind->stock : StockCounting{};
  hooks_.products = [this, counting](pqxx::read_transaction& tx, const QString& typed, const QDate& d, int maker) {
    return sale::search_products(tx, typed, d, maker, config_.ca_sale, counting);
  };
  hooks_.lots = [this, counting](pqxx::read_transaction& tx, int mcode, const QDate& d) {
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
  if (config_.earlier_rates) g6 = pick_grid(window, "g6", {"RATE", "BATCH", "REF", "DATE", "TYPE", "DISC", "S.DISC"});
  for (QTableWidget* t : {g, g2, g6})
    if (t) t->hide();
  lbl_msg = label(window, "lbl_msg", "");
  lbl_msg1 = label(window, "lbl_msg1", "");

  for (QObject* o : std::initializer_list<QObject*>{txt_product, txt_sqty, txt_fqty, txt_dis1})
    o->installEventFilter(this);
  connect(txt_product, &QLineEdit::textEdited, this, [this] { product_changed(); });
  connect(g, &QTableWidget::cellClicked, this, [this](int row) { click_product(row); });
  connect(g2, &QTableWidget::cellClicked, this, [this](int row) { click_lot(row); });
  if (g6) connect(g6, &QTableWidget::cellClicked, g6, &QWidget::hide);
  for (QLineEdit* q : {txt_sqty, txt_fqty}) connect(q, &QLineEdit::textChanged, lbl_msg1, &QLabel::clear);
  connect(cmd_add, &QPushButton::clicked, this, [this] { add_line(); });
  if (config_.remembers_discount) {
    connect(txt_dis1, &QLineEdit::textChanged, this, [this](const QString& t) {
      const Percent p = core::leading_percent(t);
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
  txt_product->setMinimumWidth(220);
  for (QLineEdit* q : {txt_sqty, txt_fqty, txt_rate, txt_dis1, txt_dis2}) q->setMaximumWidth(80);
  for (QLineEdit* q : {txt_packing, txt_batch}) q->setMaximumWidth(code_width);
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
  row->addWidget(cmd_add, 1, c);
  row->setColumnStretch(0, 4);
  return entry;
}

void LinePanel::set_discount_caption(QLabel* caption) {
  lbl_dis1 = caption;
  lbl_dis1->setCursor(Qt::PointingHandCursor);
  lbl_dis1->installEventFilter(this);
}

void LinePanel::set_lines(QTableWidget* lines) {
  lines_ = lines;
  lines_->installEventFilter(this);
}

void LinePanel::set_key(LineKeyPlace place, int key, KeyHandler handler) { keys_[{place, key}] = std::move(handler); }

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

const ProductRow* LinePanel::current_product() const {
  const int row = g->currentRow();
  return listed() && row >= 0 && row < static_cast<int>(products_.size()) ? &products_[row] : nullptr;
}

const ProductRow* LinePanel::chosen_product() const {
  return chosen_lot_ >= 0 && chosen_product_ >= 0 ? &products_[chosen_product_] : nullptr;
}

const Lot* LinePanel::chosen_lot() const {
  return chosen_lot_ >= 0 && chosen_product_ >= 0 ? &lots_[chosen_lot_] : nullptr;
}

bool LinePanel::listed() const { return !party_shown_ && !products_.empty() && g->isVisible(); }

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

void LinePanel::clear_line_fields(bool with_trade_discount) {
  for (QLineEdit* b : {txt_packing, txt_batch, txt_sqty, txt_fqty, txt_rate, txt_dis2}) b->clear();
  if (with_trade_discount) txt_dis1->clear();
  txt_sqty->setProperty("avail", 0);
  txt_fqty->setProperty("avail", 0);
  for (QLineEdit* b : {txt_sqty, txt_fqty}) {
    b->setEnabled(true);
    b->setStyleSheet({});
  }
  chosen_product_ = chosen_lot_ = -1;
}

void LinePanel::product_changed() {
  clear_line_fields(false);
  if (g2->isVisible()) {
    g2->hide();
    return;
  }
  if (txt_product->text().trimmed().size() >= kSearchFrom) {
    search_products();
  } else {
    if (g6) g6->hide();
    g->hide();
  }
}

void LinePanel::search_products() {
  const QDate d = hooks_.date();
  if (!d.isValid()) return;
  const QString typed = txt_product->text();
  const int maker = combo_man->currentData().toInt();
  auto found =
      core::read(window_, conn_, "THE PRODUCT LIST", [&](auto& tx) { return hooks_.products(tx, typed, d, maker); });
  if (!found) return;
  products_ = std::move(*found);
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
    if (p.fqty > 0)
      name->setBackground(kFreeStock);
    else if (p.sqty <= 0)
      name->setBackground(kNoStock);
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
  if (config_.product_name_width > 0)
    g->setColumnWidth(0, core::cust_opt().opt_inc_width == 1 ? 460 : config_.product_name_width);
  g->setUpdatesEnabled(true);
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
  products_.clear();
  party_shown_ = true;
  g->clear();
  g->setColumnCount(1);
  g->horizontalHeader()->hide();
  g->setShowGrid(false);
  g->setRowCount(static_cast<int>(lines.size()));
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) g->setItem(i, 0, cell(lines[i], false));
  g->show();
}

void LinePanel::hide_party(bool clear) {
  if (!party_shown_) return;
  g->hide();
  if (!clear) return;
  party_shown_ = false;
  g->setShowGrid(true);
  g->horizontalHeader()->show();
  g->setRowCount(0);
}

void LinePanel::set_party_discount(Percent discount) {
  party_discount_ = discount;
  txt_dis1->setText(core::percent_text(discount));
}

bool LinePanel::product_key(QKeyEvent* event) {
  lbl_msg->clear();
  if (run_key(LineKeyPlace::Product, event)) return true;
  const int key = event->key();
  const bool lots_shown = g2->isVisible();
  switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (lots_shown)
        move_lot(key == Qt::Key_Down ? 1 : -1);
      else if (listed())
        select(g, std::clamp(g->currentRow() + (key == Qt::Key_Down ? 1 : -1), 0, g->rowCount() - 1));
      return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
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
      if ((!config_.plus_needs_keypad || (event->modifiers() & Qt::KeypadModifier)) && txt_product->text().isEmpty() &&
          !lots_shown && !last_product_.trimmed().isEmpty()) {
        txt_product->setText(last_product_);
        product_changed();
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
  if (row < 0 || row >= static_cast<int>(products_.size())) return;
  const ProductRow& p = products_[row];
  if (p.sqty != 0 || p.fqty != 0 || (config_.counts_other_stock && p.eqty != 0))
    fill_lot_grid();
  else
    lbl_msg->setText("NO STOCK");
}

void LinePanel::click_product(int row) {
  g2->hide();
  if (party_shown_ || row < 0 || row >= static_cast<int>(products_.size())) return;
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
                          {}},
                         window_) != core::Answer::Yes)
    return;
  const int mcode = products_[row].mcode;
  const auto found =
      core::read(window_, conn_, "THE PURCHASE RATES", [&](auto& tx) { return last_purchase_rates(tx, mcode); });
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
  const int party = g6 && hooks_.rates_party ? hooks_.rates_party() : 0;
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
  chosen_product_ = row;
  if (lots_.empty()) {
    lbl_msg->setText("STOCKS NOT AVAILABLE FOR DATE SELECTED.");
    g2->setRowCount(0);
    return;
  }
  const int columns = g2->columnCount();
  const bool right = config_.align_figures;
  g2->setUpdatesEnabled(false);
  g2->setRowCount(static_cast<int>(lots_.size()));
  for (int i = 0; i < static_cast<int>(lots_.size()); ++i) {
    const Lot& l = lots_[i];
    const auto margin = [this](std::optional<Percent> m) { return m ? core::percent_text(*m) : config_.margin_error; };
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
  for (int c : {11, 12, 13}) g2->setColumnHidden(c, true);
  if (columns > 18) g2->setColumnHidden(18, !config_.dealer_rate_column);
  g2->setUpdatesEnabled(true);
  select(g2, 0);  // the automatic allotment: the first lot of the order
  g2->show();
  g2->raise();
}

void LinePanel::move_lot(int step) {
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
  const ProductRow product = products_[prow];
  const Lot lot = lots_[lrow];
  if (config_.remembers_discount) {
    const bool admin = core::logon_state().is_admin();
    if (!product.disc_app) {
      party_discount_ = core::leading_percent(txt_dis1->text());
      txt_dis1->blockSignals(true);
      txt_dis1->setText("0");
      txt_dis1->blockSignals(false);
      txt_dis2->setText("0");
      txt_dis1->setEnabled(false);
      txt_dis2->setEnabled(false);
    } else {
      txt_dis1->setText(core::percent_text(party_discount_));
      if (admin || core::holds_right(core::Right::DiscountInStockOut)) txt_dis1->setEnabled(true);
      if (admin || core::holds_right(core::Right::SchemeDiscount)) txt_dis2->setEnabled(true);
    }
  }
  txt_product->setText(product.name);
  clear_line_fields(false);
  g2->hide();
  chosen_product_ = prow;
  chosen_lot_ = lrow;
  txt_packing->setText(product.packing);
  txt_batch->setText(lot.batch);
  txt_sqty->setProperty("avail", static_cast<qlonglong>(lot.a_sqty));
  txt_fqty->setProperty("avail", static_cast<qlonglong>(lot.a_fqty));
  txt_rate->setText(core::money_text(hooks_.lot_rate(lot)));
  if (config_.follows_lot_tax_type && head_.sale_type && core::cust_opt().opt_taxation_type == 5 && lot.tax_type >= 1 &&
      lot.tax_type <= 4)
    head_.sale_type->setCurrentIndex(lot.tax_type - 1);
  lbl_msg->setText(available_text(lot.a_sqty, lot.a_fqty));
  if (!config_.converts_quantity || core::cust_opt().conv_qty == 0) {
    for (auto [b, avail] : {std::pair{txt_sqty, lot.a_sqty}, std::pair{txt_fqty, lot.a_fqty}}) {
      b->setEnabled(avail > 0);
      b->setStyleSheet(avail > 0 ? QString() : QString("background: %1").arg(kNoStock.name()));
    }
  }
  g->hide();
  if (g6) g6->hide();
  if (txt_sqty->isEnabled())
    txt_sqty->setFocus();
  else if (txt_fqty->isEnabled())
    txt_fqty->setFocus();
}

bool LinePanel::check_quantity_box(bool sale) {
  QLineEdit* box = sale ? txt_sqty : txt_fqty;
  QLineEdit* other = sale ? txt_fqty : txt_sqty;
  if (chosen_lot_ < 0) return true;
  const long typed = box->text().trimmed().toLong();
  const long other_typed = other->text().trimmed().toLong();
  const long avail = box->property("avail").toLongLong();
  const long other_avail = other->property("avail").toLongLong();
  const int conv = config_.converts_quantity ? core::cust_opt().conv_qty : 0;
  switch (check_quantity(typed, other_typed, avail, other_avail, conv)) {
    case QtyVerdict::Accept:
      return true;
    case QtyVerdict::Refuse:
      return false;
    case QtyVerdict::InvalidLabel:
      box->selectAll();
      lbl_msg1->setText("INVALID QUANTITY");
      return false;
    case QtyVerdict::InvalidBox:
      core::show_message({"Pelm : INVALID DATA", "INVALID QUANTIY", core::Icon::Critical, core::Buttons::Ok, {}},
                         window_);
      return false;
    case QtyVerdict::AskConvert: {
      if (core::show_message({"Pelm",
                              sale ? "CONVERT FROM FREE QTY" : "CONVERT FROM SALE QTY",
                              core::Icon::None,
                              core::Buttons::YesNo,
                              {}},
                             window_) != core::Answer::Yes)
        return false;
      const long d = typed - avail;
      // Its own transaction: the conversion stays even if the line is not added.
      const auto done = convert_lot_quantity(conn_, lots_[chosen_lot_].code, sale ? d : -d);
      if (!done.ok) {
        show_notice(*done.notice);
        txt_product->clear();
        txt_product->setFocus();
        return true;
      }
      box->setProperty("avail", static_cast<qlonglong>(typed));
      other->setProperty("avail", static_cast<qlonglong>(other_avail - d));
      lbl_msg->setText(
          available_text(txt_sqty->property("avail").toLongLong(), txt_fqty->property("avail").toLongLong()));
      return true;
    }
  }
  return true;
}

void LinePanel::add_line() {
  if (hooks_.add) {
    hooks_.add();
    return;
  }
  const int customer = head_.party->currentIndex() >= 0 ? head_.party->currentData().toInt() : 0;
  if (customer <= 0) {
    lbl_msg1->setText("INVALID CUSTOMER NAME");
    head_.party->setFocus();
    return;
  }
  const QDate d = hooks_.date();
  if (!d.isValid() || !hooks_.date_ok()) {
    lbl_msg1->setText("INVALID DATE");
    head_.date->setEnabled(true);
    head_.date->selectAll();
    head_.date->setFocus();
    return;
  }
  if (head_.sale_type->currentIndex() < 0) {
    lbl_msg1->setText("INVALID SELECTION");
    head_.sale_type->setFocus();
    return;
  }
  if (chosen_lot_ < 0 || chosen_product_ < 0) {
    txt_product->setText("?");
    clear_line_fields(false);
    g->hide();
    g2->hide();
    lbl_msg->setText("Invalid selection of 'PRODUCT'.");
    txt_product->setFocus();
    return;
  }
  const Lot lot = lots_[chosen_lot_];
  const ProductRow product = products_[chosen_product_];
  NewLine line;
  line.customer = customer;
  line.invoice_date = d;
  line.vno = hooks_.vno ? hooks_.vno() : 0;
  line.mcode = product.mcode;
  line.lot = lot.code;
  line.input.rate = core::leading_money(txt_rate->text()).rounded(2);
  line.input.sqty = txt_sqty->text().trimmed().toLong();
  line.input.fqty = txt_fqty->text().trimmed().toLong();
  line.input.disc1 = core::leading_percent(txt_dis1->text());
  line.input.disc2 = core::leading_percent(txt_dis2->text());
  line.input.mrp = lot.mrp;
  line.lot_rate = lot.s_rate1;
  line.tax_rate = lot.tax_rate;
  line.tax_type = head_.sale_type->currentIndex() + 1;
  if (hooks_.complete_line) hooks_.complete_line(line);
  if (line.input.sqty == 0 && line.input.fqty == 0) {
    txt_sqty->setText("?");
    txt_sqty->setSelection(0, 1);
    lbl_msg1->setText("Invalid S Q or F Q.");
    txt_sqty->setFocus();
    return;
  }
  // Figures too large for the file are refused before anything is asked.
  if (!guarded_line_figures(line.input, line.tax_type, line.tax_rate)) {
    show_notice({"", document::kInvalidDataText, core::NoticeIcon::HelpLine, oversized_box(line.input)});
    return;
  }
  // The net unit rate against the landing cost raised by the low-profit margin.
  const Money net = core::net_unit_rate(line.input);
  const Money floor = lot.l_cost + lot.l_cost.percent(core::cust_opt().low_profit);
  bool low_margin = false;
  if (net < floor) {
    if (core::show_message({"Pelm", "LOW PROFIT MARGINE. PROCEED?", core::Icon::Critical, core::Buttons::YesNo, {}},
                           window_) != core::Answer::Yes) {
      txt_product->setFocus();
      return;
    }
    low_margin = true;
  }
  const AddResult r = add_invoice_line(conn_, *config_.kind, hooks_.owner(), line);
  if (!r.outcome.ok) {
    show_notice(*r.outcome.notice);
    if (r.outcome.notice->icon != core::NoticeIcon::HelpLine) txt_product->clear();
    return;
  }
  InvoiceLine added;
  added.code = r.code;
  added.mcode = product.mcode;
  added.lot = lot.code;
  added.product = product.name;
  added.packing = product.packing;
  added.batch = lot.batch;
  added.exp_dt = lot.exp_dt;
  added.input = line.input;
  added.tax_rate = line.tax_rate;
  added.mrp_in = lot.mrp_in;
  added.tax_type = line.tax_type;
  added.l_cost = lot.l_cost;
  added.figures = r.figures;
  // The document's head is fixed by its first line.
  for (QWidget* w : head_.fixed_by_first_line) w->setEnabled(false);
  hooks_.added(added, low_margin);
  line_added(product.name);
}

void LinePanel::line_added(const QString& product) {
  last_product_ = product;
  clear_line_fields(false);
  txt_product->clear();
  g->hide();
  if (g6) g6->hide();
  lbl_msg->setText("Hit '+' on num pad to select previous product.");
  lot_unlocked_ = false;
  txt_product->setFocus();
  lines_->scrollToBottom();
}

void LinePanel::focus_lines() {
  if (lines_->rowCount() == 0) return;
  lines_->setFocus();
  lines_->selectRow(lines_->rowCount() - 1);
}

void LinePanel::append_row(const InvoiceLine& l, bool low_margin) {
  const int row = lines_->rowCount();
  lines_->insertRow(row);
  const LineFigures& f = l.figures;
  auto money = [](Money m) { return core::money_text(m); };
  const bool low = f.vat_class == VatClass::Low,
             high = f.vat_class == VatClass::High || f.vat_class == VatClass::Central,
             exempt = f.vat_class == VatClass::Exempt;
  const QString cols[kLineColumnCount] = {
      l.product,
      l.packing,
      l.batch,
      QString::number(l.input.sqty),
      QString::number(l.input.fqty),
      core::percent_text(l.input.disc1),
      core::percent_text(l.input.disc2),
      money(l.input.rate),
      money(f.gross),
      l.exp_dt.toString(config_.expiry_format),
      core::percent_text(l.tax_rate),
      money(l.mrp_in),
      money(l.input.mrp),
      low ? money(f.net) : QString(),
      low ? money(f.vat) : QString(),
      high ? money(f.net) : QString(),
      high ? money(f.vat) : QString(),
      exempt ? money(f.net) : QString(),
      low ? money(f.discount) : QString(),
      high ? money(f.discount) : QString(),
      exempt ? money(f.discount) : QString(),
      QString::number(l.code),
      QString::number(l.tax_type),
      money(f.taxable),
      money(l.l_cost),
      QString::fromStdString(f.net_unit.to_string(4)),
  };
  for (int c = 0; c < kLineColumnCount; ++c) {
    auto* item = cell(cols[c], config_.align_figures && c >= kColQty && c != kColExpiry);
    if (low_margin) item->setBackground(kLowMargin);
    lines_->setItem(row, c, item);
  }
}

void LinePanel::show_totals(const InvoiceTotals& t) {
  const std::pair<const char*, Money> shown[] = {
      {"tot_vat_sales4", t.low.sales}, {"tot_dis4", t.low.discount},      {"tot_vat4", t.low.vat},
      {"tot_mrp_4", t.low.taxable},    {"tot_vat_sales12", t.high.sales}, {"tot_dis12", t.high.discount},
      {"tot_vat12", t.high.vat},       {"tot_mrp_12", t.high.taxable},    {"tot_te_sales", t.exempt.sales},
      {"tot_dis0", t.exempt.discount}, {"txt_round", t.rounding},         {"inv_value", t.inv_value}};
  for (const auto& [name, value] : shown) {
    QWidget* w = window_->findChild<QWidget*>(name);
    if (auto* l = qobject_cast<QLabel*>(w))
      l->setText(core::money_text(value));
    else if (auto* e = qobject_cast<QLineEdit*>(w))
      e->setText(core::money_text(value));
  }
}

bool LinePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbl_dis1 && lbl_dis1 && event->type() == QEvent::MouseButtonRelease) {
    if (hooks_.discount_all) hooks_.discount_all();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == txt_product) return product_key(key);
    if (watched == lines_ && lines_) {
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
      return true;
    }
  }
  if (event->type() == QEvent::FocusOut && (watched == txt_sqty || watched == txt_fqty)) {
    if (!check_quantity_box(watched == txt_sqty)) keep_focus(static_cast<QWidget*>(watched));
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace pelm::sale
