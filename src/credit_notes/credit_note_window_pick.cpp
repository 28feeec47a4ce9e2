// The credit-note windows' lists and product pick: "Refresh &Lists", the
// chosen customer's details, the product looked up from its first letters,
// the MRPs of its earlier lots and the defaults one of them gives, and the
// customer's sales history. See credit_note_window.h.
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <thread>

#include "core/shared/date_box.h"
#include "core/shared/grids.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/shared/text_helpers.h"
#include "credit_notes/credit_note_lists.h"
#include "credit_notes/credit_note_window.h"
#include "document/date_boxes.h"

namespace pelm::credit_notes {
namespace {

using core::std_text;
QString text2(Money m) { return core::money_text(m); }
QString text2(Percent p) { return core::percent_text(p); }

}  // namespace

void CreditNoteWindow::refresh_lists() {
  const int customer_code = customer();
  const int maker = combo_man_->currentData().toInt();
  const int debit = combo_debit_->currentIndex() >= 0 ? combo_debit_->currentData().toInt() : 0;
  const int credit = combo_credit_->currentIndex() >= 0 ? combo_credit_->currentData().toInt() : 0;
  const auto lists = core::read(this, conn_, "THE LISTS", [](auto& tx) { return read_lists(tx); });
  if (!lists) return;
  auto fill = [](QComboBox* box, const std::vector<ListEntry>& entries) {
    box->clear();
    for (const auto& e : entries) box->addItem(e.name, e.code);
  };
  // A master a line cannot do without stops the refresh where it is
  // missing; the lists filled before it stay, the later ones as they were.
  auto missing = [this](const char* text) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", text, core::Icon::Critical, core::Buttons::Ok, {}}, this);
  };
  if (lists->customers.empty()) return missing("NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.");
  fill(combo_accounts_, lists->customers);
  if (lists->head_accounts.empty()) return missing("NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.");
  fill(combo_debit_, lists->head_accounts);
  fill(combo_credit_, lists->head_accounts);
  if (lists->makers.empty()) return missing("NO MANUFACTURERS  FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.");
  combo_man_->clear();
  combo_man_->addItem("ALL", 0);
  for (const auto& e : lists->makers) combo_man_->addItem(e.name, e.code);
  fill(combo_srep_, lists->salesmen);
  if (lists->racks.empty()) return missing("NO RACK IDS FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.");
  // Racks are kept by their code, so a lot's rack is found again.
  fill(combo_rak_, lists->racks);
  // Each list comes back on the entry it stood on, found by its code.
  auto restore = [](QComboBox* box, int code) { box->setCurrentIndex(code < 0 ? -1 : box->findData(code)); };
  restore(combo_accounts_, customer_code > 0 ? customer_code : -1);
  restore(combo_man_, maker);
  if (combo_man_->currentIndex() < 0) combo_man_->setCurrentIndex(0);
  combo_rak_->setCurrentIndex(0);
  restore(combo_debit_, debit > 0 ? debit : -1);
  restore(combo_credit_, credit > 0 ? credit : -1);
  // The salesman comes again from the customer (own window), else none;
  // the customer's details are read again and not shown.
  combo_srep_->setCurrentIndex(-1);
  if (customer() > 0) {
    show_customer_details();
    g_->hide();
  }
}

void CreditNoteWindow::show_customer_details() {
  lbl_msg_->clear();
  // The previous notes listed belong to the customer shown.
  if (!modifying_note()) combo_bills_->clear();
  g_->setShowGrid(false);
  if (customer() <= 0) return;
  const int code = customer();
  const auto details = core::read(this, conn_, "THE CUSTOMER", [code](auto& tx) { return customer_details(tx, code); });
  if (!details) return;
  if (!*details) {
    core::show_notice(this, {"Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.",
                             core::NoticeIcon::Critical, "combo_accounts"});
    return;
  }
  const CustomerDetails& c = **details;
  // Beside the customer list, 400 x 200 pixels.
  const QPoint beside = combo_accounts_->mapTo(this, QPoint(combo_accounts_->width(), 0));
  g_->setGeometry(beside.x(), 267, 400, 200);
  // Own window: the customer's salesman becomes the note's; a customer with
  // none clears the choice, one the list lacks leaves it as it was. The
  // agent window leaves the salesman alone.
  if (trade_ == Trade::Own) {
    if (c.salesman <= 0) combo_srep_->setCurrentIndex(-1);
    else if (const int i = combo_srep_->findData(c.salesman); i >= 0) combo_srep_->setCurrentIndex(i);
  }
  // One column, no heading, a text line a row; no product row to pick.
  picks_.clear();
  g_shows_customer_ = true;
  g_->clear();
  g_->setColumnCount(1);
  g_->horizontalHeader()->hide();
  g_->setRowCount(static_cast<int>(c.lines.size()));
  const int line_height = g_->fontMetrics().height() + 6;  // all eight lines fit the pop-up
  for (int r = 0; r < c.lines.size(); ++r) {
    auto* item = new QTableWidgetItem(c.lines[r]);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    g_->setItem(r, 0, item);
    g_->setRowHeight(r, line_height);
  }
  g_->horizontalHeader()->setStretchLastSection(true);
  g_->show();
  g_->raise();
}

void CreditNoteWindow::as_pick_list() {
  g_shows_customer_ = false;
  g_->setColumnCount(8);
  g_->setHorizontalHeaderLabels({"PRODUCT NAME", "PACKING", "S. Qty", "F. Qty", "E. Qty", "Code", "BOX TQY",
                                 "MANUFACTURER"});
  g_->horizontalHeader()->setStretchLastSection(false);
  g_->horizontalHeader()->show();
  g_->setColumnWidth(0, 260);
  core::widen_to_headings(g_);
}

void CreditNoteWindow::search_products() {
  if (!lookup_armed_) return;
  const QString typed = txt_product_->text();
  if (typed.trimmed().size() < 3) {
    g_->hide();
    g3_->hide();
    history_unread_->hide();
    combo_mrp_->clear();
    product_code_ = 0;
    txt_pack_->clear();
    return;
  }
  const int maker = combo_man_->currentIndex() > 0 ? combo_man_->currentData().toInt() : 0;
  // The typed text is bound and its wildcards escaped by the search.
  const auto found = core::read(this, conn_, "THE PRODUCTS", [&](auto& tx) {
    return return_products(tx, std_text(typed), maker, trade_);
  });
  if (!found) return;
  picks_ = *found;
  g_->setUpdatesEnabled(false);
  g_->setRowCount(0);
  if (g_->columnCount() != 8) as_pick_list();
  for (const auto& p : picks_) {
    const int r = g_->rowCount();
    g_->insertRow(r);
    auto cell = [&](int c, const QString& t) { g_->setItem(r, c, new QTableWidgetItem(t)); };
    cell(0, core::qtext(p.name));
    cell(1, core::qtext(p.packing));
    cell(2, p.sqty && *p.sqty ? QString::number(*p.sqty) : QString());
    cell(3, p.fqty && *p.fqty ? QString::number(*p.fqty) : QString());
    cell(4, p.eqty && *p.eqty ? QString::number(*p.eqty) : QString());
    cell(5, QString::number(p.mcode));
    cell(6, QString::number(p.box));
    cell(7, core::qtext(p.maker));
    if (!p.sqty || !*p.sqty) g_->item(r, 0)->setBackground(QColor(0xFF, 0xC0, 0xC0));
    if (p.fqty && *p.fqty) g_->item(r, 0)->setBackground(QColor(0xC0, 0xFF, 0xC0));
  }
  g_->setUpdatesEnabled(true);
  if (picks_.empty()) return;
  g_->setCurrentCell(0, 0);
  const QPoint at = txt_product_->mapTo(this, QPoint(txt_product_->width(), txt_product_->height()));
  g_->setGeometry(at.x(), at.y(), std::max(300, width() - at.x() - 10), 240);
  g_->show();
  g_->raise();
}

void CreditNoteWindow::move_pick(int step) {
  const int r = g_->currentRow() + step;
  if (r >= 0 && r < g_->rowCount()) g_->setCurrentCell(r, 0);
}

void CreditNoteWindow::pick_product() {
  // Enter picks only a product row of a shown list.
  const int r = g_->currentRow();
  if (!g_->isVisible() || r < 0 || r >= static_cast<int>(picks_.size())) return;
  const stock_in::PickRow p = picks_[r];
  g_->hide();
  lookup_armed_ = false;
  product_code_ = p.mcode;
  txt_product_->setText(core::qtext(p.name));
  txt_product_->setCursorPosition(0);  // a long name shows from its start in the narrow box
  txt_pack_->setText(core::qtext(p.packing));
  // The defaults follow the product picked: a product without expiry.
  if (trade_ == Trade::Own) {
    if (p.exp_app == 0) {
      txt_batch_->setText("N.A.");
      tex_exp_->setText(document::month_text(QDate::currentDate().addMonths(60)));
    } else {
      txt_batch_->clear();
      tex_exp_->clear();
    }
  }
  combo_mrp_->clear();
  const auto lots = core::read(this, conn_, "THE EARLIER LOTS", [&](auto& tx) { return stock_in::mrp_list(tx, p.mcode, trade_); });
  if (lots)
    for (const auto& e : *lots) combo_mrp_->addItem(core::qtext(stock_in::mrp_entry_text(e)), static_cast<qlonglong>(e.lot));
  combo_mrp_->setCurrentIndex(-1);
  // The MRP list takes the focus, also empty (a product without earlier lots).
  combo_mrp_->setFocus();
  g3_->setRowCount(0);
  if (customer() > 0) start_history({trade_, customer(), p.mcode, tex_->date()});
}

void CreditNoteWindow::set_history_source(FileConnector connect, std::vector<std::string> files, QString firm,
                                          NamedWhenUnread named) {
  history_ = std::make_shared<HistoryReader>(std::move(connect), std::move(files), std::move(firm), std::move(named));
}

void CreditNoteWindow::start_history(const HistoryRequest& request) {
  if (!history_ || !request.ip_date.isValid()) return;
  const int generation = ++history_generation_;
  QPointer<CreditNoteWindow> self(this);
  // Read on a worker with the reader's own connections; the window goes on.
  std::thread([self, generation, request, reader = history_] {
    std::vector<std::string> unread;
    auto rows = reader->read(request, &unread);
    QMetaObject::invokeMethod(
        qApp, [self, generation, rows = std::move(rows), unread = std::move(unread)] {
          if (self && self->history_generation_ == generation) self->show_history(rows, unread);
        },
        Qt::QueuedConnection);
  }).detach();
}

// The history, and beneath the line grid the files it could not read, named.
void CreditNoteWindow::show_history(const std::vector<SaleHistoryRow>& rows, const std::vector<std::string>& unread) {
  g3_->setUpdatesEnabled(false);
  g3_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const SaleHistoryRow& h = rows[r];
    const QStringList cells = {QString::number(h.reference), h.date.toString("dd/MM/yy"), QString::number(h.qty),
                               QString::number(h.free), text2(h.disc1), text2(h.disc2), text2(h.rate), h.type,
                               h.batch, document::month_text(h.expiry)};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (h.old_expiry) item->setBackground(QColor(0xFF, 0xE0, 0xC0));
      g3_->setItem(r, c, item);
    }
  }
  g3_->setUpdatesEnabled(true);
  if (!rows.empty()) {
    g3_->setGeometry(g1_->mapTo(this, QPoint(0, 0)).x(), g1_->mapTo(this, QPoint(0, 0)).y(),
                     std::min(g1_->width(), 700), std::min(g1_->height(), 380));
    g3_->show();
    g3_->raise();
  }
  QStringList files;
  for (const auto& f : unread) files << QString::fromStdString(f);
  history_unread_->setText("SALES HISTORY NOT READ FROM DATA FILES: " + files.join(", "));
  history_unread_->setVisible(!files.isEmpty());
  emit history_shown(static_cast<int>(rows.size()));
}

void CreditNoteWindow::take_lot_defaults() {
  const long lot = combo_mrp_->currentData().toLongLong();
  const auto d = core::read(this, conn_, "THE EARLIER LOT", [&](auto& tx) { return stock_in::lot_defaults(tx, lot); });
  if (!d || !*d) return;
  const stock_in::LotDefaults& v = **d;
  // A code the list lacks leaves its last entry chosen.
  auto entry = [](const QComboBox* list, int code) {
    return code >= 1 && code <= list->count() ? code - 1 : list->count() - 1;
  };
  // The lot's tax type stands in the list before the boxes are written, so
  // that the type chosen before does not rewrite the rate on the way.
  {
    const QSignalBlocker quiet(combo_inv_type_);
    combo_inv_type_->setCurrentIndex(entry(combo_inv_type_, v.tax_type));
  }
  // In this order, each box raising its own rules.
  txt_mrp_->setText(text2(v.mrp));
  txt_mrp_in_->setText(text2(v.mrp_in));
  // The goods are credited at the lot's sale rate 1, with the lot's tax.
  txt_p_rate_->setText(text2(v.s_rate1));
  txt_s_rate1_->setText(text2(v.s_rate1));
  txt_s_rate2_->setText(text2(v.s_rate2));
  txt_p_tax_->setText(text2(v.ptax));
  txt_scheme_->setText(core::qtext(v.scheme));
  txt_disc_->setText(text2(v.disc));
  txt_tax_rate_->setText(text2(v.tax_rate));
  if (trade_ == Trade::Agent) txt_schm_percent_->setText(text2(v.scheme_disc));
  if (int i = combo_rak_->findData(v.rack); i >= 0) combo_rak_->setCurrentIndex(i);
  (v.inclusive ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  rate_from_mrp();  // a lot reduced on the MRP gives MRP Tax as the rate
  combo_stock_type_->setCurrentIndex(entry(combo_stock_type_, v.stock_status));
  stock_type_chosen();
}

}  // namespace pelm::credit_notes
