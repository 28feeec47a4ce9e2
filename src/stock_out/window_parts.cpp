// Small pieces of the stock-out windows; see window_parts.h.
#include "stock_out/window_parts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QScrollBar>
#include <QTimer>

#include "core/mainwindow/main_window.h"
#include "core/mainwindow/window_registry.h"
#include "core/print/vat_rate_formulas.h"
#include "core/shared/date_box.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"

namespace pelm::sale::window_parts {

// Builds, fills and reads the controls that the stock-out windows have in common. Widgets are
// created under a parent, which deletes them with the window, and carry object names; the caption
// and totals functions later find the labels by those names and skip the ones a window lacks. Grid
// headings, column widths and tax-type entries are matched by position, so their order is part of
// the contract. For the instance strip, the name of a switch label leads back to its number, which
// open_instance passes to the main window.
QLabel* label(QWidget* parent, const char* name, const QString& text) { return named(new QLabel(text, parent), name); }

QLineEdit* box(QWidget* parent, const char* name) { return named(new QLineEdit(parent), name); }

void drop_down_soon(QComboBox* combo) {
  QPointer<QComboBox> list(combo);
  // A delay of 0 runs the call on a later pass of the event loop. With the combo as context the
  // call is dropped if the combo is deleted first, and the focus is tested again because it may
  // have moved on meanwhile.
  QTimer::singleShot(0, combo, [list] {
    if (list && list->hasFocus() && list->count() > 0) list->showPopup();
  });
}

void check_supervisor_box(QLineEdit* box, const std::function<bool(const QString&)>& check,
                          std::initializer_list<QWidget*> unlocked, const QString& title, QWidget* parent) {
  // An empty `check` counts as a wrong password: the controls are disabled, and no empty function
  // is called.
  const bool right = check && check(box->text());
  for (QWidget* w : unlocked) w->setEnabled(right);
  // Emptied before the message comes up, whatever the outcome, so the typed password does not stay
  // in the box.
  box->clear();
  if (right) return;
  core::show_message({title, "ACCESS DENIED", core::Icon::None, core::Buttons::Ok, {}}, parent);
  box->setFocus();
}

QTableWidget* pick_grid(QWidget* parent, const char* name, const QStringList& headers) {
  auto* g = named(new QTableWidget(0, static_cast<int>(headers.size()), parent), name);
  g->setHorizontalHeaderLabels(headers);
  g->verticalHeader()->hide();
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab moves on to the next control of the window instead of stepping from cell to cell.
  g->setTabKeyNavigation(false);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// Works from size hints and the default row height, not from the current geometry, so it can be
// used before the grid is shown. With a 20 pixel heading, 24 pixel rows, a 16 pixel scroll bar and
// a 1 pixel frame, 5 rows need 20 + 120 + 16 + 2 = 158.
int rows_whole_height(const QTableWidget* grid, int rows) {
  return grid->horizontalHeader()->sizeHint().height() + rows * grid->verticalHeader()->defaultSectionSize() +
         grid->horizontalScrollBar()->sizeHint().height() + 2 * grid->frameWidth();
}

QTableWidgetItem* cell(const QString& text, bool right) {
  auto* item = new QTableWidgetItem(text);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

void fill_combo(QComboBox* combo, const std::vector<ListItem>& items) {
  // Clearing and refilling move the current index; with signals blocked, handlers of a changed
  // choice do not run for entries the user never picked.
  combo->blockSignals(true);
  combo->clear();
  for (const auto& i : items) combo->addItem(i.text, i.code);
  // The first item added to an empty combo becomes current by itself, so the choice has to be
  // taken back after the loop.
  combo->setCurrentIndex(-1);
  combo->blockSignals(false);
}

int chosen_party(QComboBox* accounts, QLabel* msg) {
  // An entry whose code is 0 or below is treated like no choice, so a non-zero result is a
  // positive party code.
  const int party = accounts->currentIndex() >= 0 ? accounts->currentData().toInt() : 0;
  if (party > 0) return party;
  msg->setText("INVALID SELECTION");
  accounts->setFocus();
  return 0;
}

namespace {

// The position gives the instance number, the first name being instance 1. add_instance_strip and
// instance_switch both depend on this order.
const QStringList kSwitches = {"ibl_ins1", "ibl_ins2", "Label30", "Label31", "Label32", "Label33"};

}  // namespace

QLabel* add_instance_strip(QBoxLayout* strip, QWidget* parent, int labels, QObject* filter) {
  strip->addWidget(label(parent, "Label26", "ACTIVE"));
  auto* active = label(parent, "lbl_active", "0");
  strip->addWidget(active);
  // Asking for more labels than there are names stops at the last name, which keeps the index
  // below within the list.
  for (int n = 1; n <= labels && n <= kSwitches.size(); ++n) {
    auto* s = named(new QLabel(QString::number(n), parent), kSwitches[n - 1].toLatin1().constData());
    s->setFrameShape(QFrame::Box);
    s->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the filter has to catch the mouse events itself.
    s->installEventFilter(filter);
    strip->addWidget(s);
  }
  strip->addStretch();
  return active;
}

int instance_switch(const QObject* label) {
  // indexOf gives -1 for an unknown name, which becomes 0; "Label31" at index 3 gives instance 4.
  // A null pointer fails the cast and gives 0 too.
  return qobject_cast<const QLabel*>(label) ? static_cast<int>(kSwitches.indexOf(label->objectName())) + 1 : 0;
}

void open_instance(QWidget* from, const QString& kind, int n) {
  // Climbs from the parent of `from` to the nearest main window. If there is none above it,
  // nothing is opened and nothing is said.
  for (QWidget* w = from->parentWidget(); w; w = w->parentWidget())
    if (auto* main = qobject_cast<core::MainWindow*>(w)) {
      main->windows().open_instance(kind, n, core::InstanceOpener::Switch);
      return;
    }
}

void add_people_lists(QGridLayout* grid, QWidget* parent, QComboBox*& srep, QComboBox*& mrep, QComboBox*& boy) {
  srep = named(new QComboBox(parent), "combo_srep");
  mrep = named(new QComboBox(parent), "combo_mrep");
  boy = named(new QComboBox(parent), "combo_del_boy");
  const std::pair<QLabel*, QComboBox*> rows[] = {{label(parent, "Label8", "Salesman"), srep},
                                                 {label(parent, "Label11", "Medical Rep."), mrep},
                                                 {label(parent, "Label12", "Delivery Boy"), boy}};
  int r = 0;
  for (const auto& [caption, list] : rows) {
    grid->addWidget(caption, r, 0);
    grid->addWidget(list, r++, 1);
  }
}

void fill_people(QComboBox* srep, QComboBox* mrep, QComboBox* boy, const std::vector<ListItem>& salesmen,
                 const std::vector<ListItem>& reps, const std::vector<ListItem>& boys) {
  const std::pair<QComboBox*, const std::vector<ListItem>*> lists[] = {{srep, &salesmen}, {mrep, &reps}, {boy, &boys}};
  for (const auto& [combo, items] : lists) fill_combo(combo, *items);
}

void add_number_line(QGridLayout* row, int r, int c, int span, QLabel* party_caption, QComboBox* party,
                     const QString& number_caption, QLineEdit* number, QLineEdit* date, QLineEdit* vno) {
  QWidget* parent = party->parentWidget();
  row->addWidget(party_caption, r, c);
  row->addWidget(party, r, c + 1, 1, span);
  // Steps past the caption and the spanned list. With c = 0 and span = 3 the list fills columns 1
  // to 3, the number pair takes 4 and 5, the date pair 6 and 7, and the voucher number 8.
  c += 1 + span;
  const std::pair<QWidget*, QWidget*> pairs[] = {{label(parent, "Label1_2", number_caption), number},
                                                 {label(parent, "label112", "Date"), date}};
  for (const auto& [caption, field] : pairs) {
    row->addWidget(caption, r, c++);
    row->addWidget(field, r, c++);
  }
  row->addWidget(vno, r, c);
}

QVBoxLayout* window_column(QWidget* window, int margin, int spacing) {
  // Constructing the layout on the window installs it there; a widget holds one layout, so this is
  // called once per window.
  auto* column = new QVBoxLayout(window);
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(spacing);
  return column;
}

void start_date(core::DateBox* box, const QDate& today) {
  // The bounds of the logged-on financial year go in first, so the date is set in a box that
  // already has them.
  box->set_year({core::logon_state().fy_start, core::logon_state().fy_end});
  box->set_date(today);
}

QStringList line_headers(int vat_regime) {
  return core::captions_with_rates({"Product", "Packing",    "Batch",   "Qty",   "F Qty",    "Disc %",     "Scheme Disc", "PTR",       "Amount",
          "Exp. Dt", "Tax Rate",   "MRP In.", "MRP",   "V.S 4%",   "VAT 4%",     "V.S 12.5%",   "VAT 12.5%", "T.E.S",
          "Disc 4%", "Disc 12.5%", "Disc TE", "BCODE", "Tax Type", "Tax Col On", "L.Cost",      "S.Cost"},
                                   vat_regime);
}

std::vector<int> line_widths() {
  // One width per heading of line_headers, 26 in each list; the 2000 at index 23 belongs to "Tax
  // Col On". A column added to one list needs its entry at the same place in the other.
  return {4000, 1200, 1200, 800,  800,  1100, 1400, 1100, 1100, 1100, 1100, 1100, 1100,
          1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 2000, 1100, 1100};
}

QStringList product_headers(const QString& other_stock) {
  return {"PRODUCT NAME", "PACKING", "S. Qty", "F. Qty", other_stock, "Code", "BOX TQY", "MANUFACTURER", ""};
}

QStringList lot_headers() {
  // A blank heading still makes a column, as pick_grid counts the headings; removing one would
  // shift the columns after it.
  return {"Batch",    "Exp.",  "S Qty.",      "F Qty.",  "Bill No", "Bill Date", "Scheme",
          "S Rate",   "Tax %", "M R P Incl.", "For Tax", "Inv Ref", "",          "",
          "% R.Prof", "INCL",  "SCH DIS",     "",        "D.Rate"};
}

QStringList tax_type_items(bool cst) {
  QStringList items{"1. TRP ON S.QTY", "2. TRP ON S.QTY + F.QTY", "3. MRP ON S.QTY", "4. MRP ON S.QTY + F.QTY"};
  // Added behind the four VAT types so that the index stays the type number less one: entry 5
  // holds the place that puts type 6 at index 5.
  if (cst)
    items << "5. UN DEFINED"
          << "6. C S T BILLING";
  return items;
}

int default_tax_type_index(int opt_taxation_type) {
  // A setting outside 1 to 4 falls back to index 2, "3. MRP ON S.QTY"; a setting of 4 gives index
  // 3.
  if (opt_taxation_type > 4 || opt_taxation_type < 1) return 2;
  return opt_taxation_type - 1;
}

// Index 5 exists only in the list made by tax_type_items(true), so both calls need the same `cst`.
// Otherwise a type out of range goes to the nearest end: 0 gives index 0, and 6 gives index 3.
int tax_type_index(int tax_type, bool cst) { return cst ? 5 : std::clamp(tax_type - 1, 0, 3); }

void set_class_captions(QWidget* window, int regime) {
  // Any other regime leaves the captions as they stand.
  if (regime < 1 || regime > 3) return;
  const char* high = regime == 1 ? "13.5" : regime == 2 ? "12.5" : "14";
  auto set = [&](const char* name, const QString& text) {
    if (auto* l = window->findChild<QLabel*>(name)) l->setText(text);
  };
  set("Label2", "5% VAT SALES");
  set("Label3", QString(high) + " VAT SALES");
  set("Label6", "DIS IN 5");
  set("Label7", QString("DIS ON ") + high);
  set("Label10", "VAT 5%");
  set("Label9", QString("VAT ") + high + "%");
  set("Label29", "TAX COL ON 5");
  set("Label28", QString("TAX COL ON ") + high);
}

void set_kind_captions(QWidget* window, InvoiceKind kind, int vat_regime) {
  // The VAT window keeps what set_class_captions wrote. For the other kinds both functions write
  // to many of the same labels, so the one called last decides the text.
  if (kind == InvoiceKind::Vat) return;
  const bool cst = kind == InvoiceKind::CentralSalesTax;
  const struct {
    const char* name;
    const char* cst;
    const char* agent;
  } captions[] = {
      {"Label2", " 4 % VAT SALES", " 4 % CA SALES"},
      {"Label3", "CST SALES", " 12.5 %  CA SALES"},
      {"Label4", " TAX EXEMPT SALES", " TAX EXEMPT SALES CA"},
      {"Label6", " DIS ON 4", " DIS 4% CA"},
      {"Label7", " DIS ON CST", " DIS 12.5 % CA"},
      {"Label5", " DIS ON TE", " DIS TE CA"},
      {"Label10", " VAT 4 %", " VAT 4 %"},
      {"Label9", "CST", " VAT 12.5  %"},
      {"Label29", " TAX COL ON 4%", " TAX COL ON 4%"},
      {"Label28", "CST COL ON", " TAX COL ON 12.5"},
  };
  for (const auto& c : captions)
    if (auto* l = window->findChild<QLabel*>(c.name)) l->setText(core::caption_with_rates(cst ? c.cst : c.agent, vat_regime));
}

KindColours kind_colours(InvoiceKind kind) {
  switch (kind) {
    case InvoiceKind::CentralSalesTax:
      return {kCreditColour, kCashColour, QColor(0xC0, 0xFF, 0xC0)};
    case InvoiceKind::Agent:
      return {QColor(0xFF, 0xFF, 0xC0), QColor(0xDD, 0xCB, 0x82), QColor(0xFF, 0xFF, 0xC0)};
    case InvoiceKind::Vat:
      break;
  }
  // Reached for the VAT kind, whose window opens in the colour of a credit bill.
  return {kCreditColour, kCashColour, kCreditColour};
}

void set_invoice_totals_blank(QWidget* window) {
  for (const char* name : {"tot_vat_sales4", "tot_vat_sales12", "tot_te_sales", "tot_vat4", "tot_vat12", "tot_dis4",
                           "tot_dis12", "tot_dis0", "tot_credits", "tot_debits", "tot_payable"})
    if (auto* l = window->findChild<QLabel*>(name)) l->setText("0.00");
  // These three start empty, not at 0.00 like the figures above.
  for (const char* name : {"inv_value", "tot_mrp_4", "tot_mrp_12"})
    if (auto* l = window->findChild<QLabel*>(name)) l->setText("");
}

}  // namespace pelm::sale::window_parts
