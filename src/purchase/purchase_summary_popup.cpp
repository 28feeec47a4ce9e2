/*
 * Builds a floating tool window that shows one purchase line's figures and, on request, the whole
 * bill's totals beside them. The constructor creates the labels once and registers them by name in
 * figures_; fill then only changes their text, and figure reads it back. Figures arrive already
 * computed, apart from the account values and the net total, which fill derives from the class
 * totals. show_in_place stores the room the window may occupy, and place sizes and positions the
 * window from it, both on showing and when the summary button widens or narrows it.
 */
#include "purchase/purchase_summary_popup.h"

#include <algorithm>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "stock_in/stock_in_pick.h"

namespace pelm::purchase {

namespace {
constexpr int kWidth = 320;  // its normal width

QString money(Money m) { return QString::fromStdString(m.to_string(2)); }
}  // namespace

// The VAT regime is used only here, to word the captions of the bill's classes, so a window keeps
// the rates it was built with; fill changes figures, never captions.
PurchaseSummaryPopup::PurchaseSummaryPopup(int vat_regime, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("pur_sum");
  setWindowTitle("Summary Of Selected Product");
  auto* root = new QVBoxLayout(this);
  auto* panes = new QHBoxLayout;
  root->addLayout(panes);
  auto* left = new QGroupBox("Itemwise Details", this);
  left->setObjectName("Picture1");
  // The layout must be installed on the pane before the first add, which casts the pane's layout
  // to QFormLayout unchecked.
  new QFormLayout(left);
  right_ = new QGroupBox("Bill Summary", this);
  right_->setObjectName("Picture2");
  new QFormLayout(right_);
  panes->addWidget(left);
  panes->addWidget(right_);
  for (auto [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
           {"product", ""}, {"basic_cost", " BASIC VALUE"}, {"exice", " EXCISE"}, {"sub_total", " SUB TOTAL"},
           {"discount", " DISCOUNT"}, {"tax_rate_desc", ""}, {"tax_col_on", " TAX COL ON"}, {"sales_tax", " TAX"}, {"shm_dis", " SCHEME DIS"},
           {"total", " TOTAL"}, {"profit", " PROFIT %"}, {"pqty", " P. QTY"}, {"pfqty", " P. FQTY"},
           {"rate", " P. RATE"}, {"srate", " S. RATE"}, {"mrp", " MRP"}, {"mrp_in", " MRP INCL"}, {"incl", " INCL?"},
           {"tax_rate", " VAT"}})
    add(left, name, caption);
  const QString low = vat_regime == 0 ? "4 %" : "5 %";
  // Regimes 0 and 2 both fall through to 12.5 %; only the low class tells them apart, 4 % against
  // 5 %.
  const QString high = vat_regime == 1 ? "13.5 %" : vat_regime == 3 ? "14 %" : "12.5 %";
  for (auto [name, caption] : std::initializer_list<std::pair<const char*, QString>>{
           {"tot_4", " PURCHASES " + low}, {"tot_disc4", " DISC ON " + low}, {"tot_vat4", " INPUT VAT " + low},
           {"tot_mrp4", " MRP TOT " + low}, {"tax_col_on4", " " + low + " COL ON"}, {"tot_12", " PURCHASES " + high},
           {"tot_disc12", " DISC ON " + high}, {"tot_vat12", " INPUT VAT " + high}, {"tot_mrp12", " MRP TOT " + high},
           {"tax_col_on12", " " + high + " COL ON"}, {"tot_0", " TAX EXEMPT PUR"}, {"tot_disc0", " DISC ON T. EXEM"},
           {"NET", " TOTAL"}, {"acc4", " ACC VALUE " + low}, {"ACC12", " ACC VALUE " + high},
           {"ACC0", " ACC VALUE T. EXEM"}})
    add(right_, name, caption);
  // Hidden explicitly, so that showing the window does not bring the pane up with it.
  right_->hide();
  auto* buttons = new QHBoxLayout;
  auto* del = new QPushButton("&DELETE ROW", this);
  del->setObjectName("cmd_delete_row");
  auto* show_summary = show_summary_ = new QPushButton("&SHOW SUMMARY", this);
  show_summary->setObjectName("Command1");
  auto* accounts = new QPushButton(" AC&COUNTS", this);
  accounts->setObjectName("Command2");
  buttons->addWidget(del);
  buttons->addWidget(show_summary);
  buttons->addWidget(accounts);
  root->addLayout(buttons);
  // Nothing happens until fill has supplied both a filler and a callback.
  connect(del, &QPushButton::clicked, this, [this] {
    if (filler_ && on_delete_) on_delete_();
  });
  // The bill's summary beside the line's, the pop-up twice as wide from
  // near the screen's left edge; again, back to the line alone.
  connect(show_summary, &QPushButton::clicked, this, [this] {
    const bool expand = !right_->isVisible();
    right_->setVisible(expand);
    show_summary_->setText(expand ? "Hide Summary" : "Show Summary");
    // Qt would otherwise recompute the layout only later, from a posted event, and the resize in
    // place would still be held to the old minimum width.
    layout()->activate();  // its least width without the bill's summary
    place();
  });
  connect(accounts, &QPushButton::clicked, this, [this] {
    if (filler_ && on_accounts_) on_accounts_();
  });
}

// The first placing sees a hidden window, so it takes the narrow width and the assumed frame. The
// second uses the real frame and also widens the window if the bill's summary was left open, since
// a child counts as visible only once its window is.
void PurchaseSummaryPopup::show_in_place(const QRect& room) {
  room_ = room;
  place();
  show();
  place();  // again with the frame the window system gave it
}

void PurchaseSummaryPopup::place() {
  // No room is known before show_in_place has been called.
  if (room_.isEmpty()) return;
  const bool expanded = right_->isVisible();
  // The frame's title bar and edges, once known; a usual one before.
  const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(8, 30);
  const int w = std::min(expanded ? 2 * kWidth : kWidth, room_.width() - frame.width());
  // At least 600 high unless the room is lower: a room of 500 with a 30 high frame leaves 470.
  const int h = std::min(std::max(sizeHint().height(), 600), room_.height() - frame.height());
  resize(std::max(w, 1), std::max(h, 1));
  const int outer = w + frame.width();
  // Narrow, the window stands at 500 but is pulled left to fit: in a room from 0 to 799 with a
  // frame 8 wide, outer is 328 and x becomes 472. Because w never exceeds the room less the frame,
  // the upper bound cannot fall below the left edge, which std::clamp requires.
  const int x = expanded ? room_.left() : std::clamp(500, room_.left(), room_.right() + 1 - outer);
  move(x, room_.top());
}

QLabel* PurchaseSummaryPopup::add(QWidget* pane, const char* name, const QString& caption) {
  auto* value = new QLabel(pane);
  value->setObjectName(name);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  static_cast<QFormLayout*>(pane->layout())->addRow(caption, value);
  figures_[name] = value;
  return value;
}

// An unknown name gives an empty string, unlike the lookup in fill, which throws.
QString PurchaseSummaryPopup::figure(const QString& name) const {
  auto it = figures_.find(name);
  return it == figures_.end() ? QString() : it->second->text();
}

void PurchaseSummaryPopup::fill(QWidget* filler, const QString& product, const QString& pack, const PurchaseLine& l,
                                const LineSummary& f, const ClassTotals& t, std::function<void()> on_delete,
                                std::function<void()> on_accounts) {
  filler_ = filler;
  on_delete_ = std::move(on_delete);
  on_accounts_ = std::move(on_accounts);
  // at() throws for a name the constructor did not add, so a figure set here needs its entry in
  // one of the constructor's lists.
  const auto set = [&](const char* name, const QString& value) { figures_.at(name)->setText(value); };
  const auto percent = [](Percent p) { return QString::fromStdString(p.to_string(2)); };
  set("product", product + " " + pack);
  set("basic_cost", money(f.basic));
  set("exice", money(f.excise));
  set("sub_total", money(f.sub_total));
  set("discount", money(f.discount));
  // A line of no tax type 1 to 4 leaves these as they were.
  if (f.tax) {
    set("tax_rate_desc", QString::fromStdString(f.tax_description));
    set("tax_col_on", money(*f.tax_col_on));
    set("sales_tax", money(*f.tax));
  }
  set("shm_dis", money(f.scheme_discount));
  set("total", money(f.total));
  // No margin on a cost of 0: the figure stays as it was.
  if (f.profit) set("profit", percent(*f.profit));
  set("pqty", QString::number(l.qty));
  set("pfqty", QString::number(l.free));
  set("rate", money(l.rate));
  set("srate", money(l.s_rate1));
  set("mrp", money(l.mrp));
  set("mrp_in", money(l.mrp_in));
  set("incl", l.inclusive ? "TRUE" : "FALSE");
  set("tax_rate", percent(l.ptax));
  set("tot_4", money(t.low.purchases));
  set("tot_disc4", money(t.low.discount));
  set("tot_vat4", money(t.low.vat));
  set("tot_mrp4", money(t.low.mrp_total));
  set("tax_col_on4", money(t.low.tax_col_on));
  set("tot_12", money(t.high.purchases));
  set("tot_disc12", money(t.high.discount));
  set("tot_vat12", money(t.high.vat));
  set("tot_mrp12", money(t.high.mrp_total));
  set("tax_col_on12", money(t.high.tax_col_on));
  // The tax-exempt figures show as plain numbers.
  set("tot_0", QString::fromStdString(stock_in::shortest(t.zero_purchases)));
  set("tot_disc0", QString::fromStdString(stock_in::shortest(t.zero_discount)));
  // Account value is purchases less discount, without VAT; NET adds the VAT of the two taxed
  // classes. With low purchases 1000, discount 100 and VAT 45, and exempt purchases 200, acc4 is
  // 900, ACC0 is 200 and NET is 1145.
  const Money acc4 = t.low.purchases - t.low.discount, acc12 = t.high.purchases - t.high.discount,
              acc0 = t.zero_purchases - t.zero_discount;
  set("acc4", money(acc4));
  set("ACC12", money(acc12));
  set("ACC0", money(acc0));
  set("NET", money(acc4 + acc12 + acc0 + t.low.vat + t.high.vat));
}

}  // namespace pelm::purchase
