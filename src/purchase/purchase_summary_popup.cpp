#include "purchase/purchase_summary_popup.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "purchase/purchase_grid.h"
#include "purchase/stock_in_costing.h"

namespace pelm::purchase {

namespace {
QString money(Money m) { return QString::fromStdString(m.to_string(2)); }
}  // namespace

PurchaseSummaryPopup::PurchaseSummaryPopup(int vat_regime, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("pur_sum");
  setWindowTitle("Summary Of Selected Product");
  auto* root = new QVBoxLayout(this);
  auto* panes = new QHBoxLayout;
  root->addLayout(panes);
  auto* left = new QGroupBox("Itemwise Details", this);
  left->setObjectName("Picture1");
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
  const QString high = vat_regime == 1 ? "13.5 %" : vat_regime == 3 ? "14 %" : "12.5 %";
  for (auto [name, caption] : std::initializer_list<std::pair<const char*, QString>>{
           {"tot_4", " PURCHASES " + low}, {"tot_disc4", " DISC ON " + low}, {"tot_vat4", " INPUT VAT " + low},
           {"tot_mrp4", " MRP TOT " + low}, {"tax_col_on4", " " + low + " COL ON"}, {"tot_12", " PURCHASES " + high},
           {"tot_disc12", " DISC ON " + high}, {"tot_vat12", " INPUT VAT " + high}, {"tot_mrp12", " MRP TOT " + high},
           {"tax_col_on12", " " + high + " COL ON"}, {"tot_0", " TAX EXEMPT PUR"}, {"tot_disc0", " DISC ON T. EXEM"},
           {"NET", " TOTAL"}, {"acc4", " ACC VALUE " + low}, {"ACC12", " ACC VALUE " + high},
           {"ACC0", " ACC VALUE T. EXEM"}})
    add(right_, name, caption);
  right_->hide();
  auto* buttons = new QHBoxLayout;
  auto* del = new QPushButton("&DELETE ROW", this);
  del->setObjectName("cmd_delete_row");
  auto* show_summary = new QPushButton("&SHOW SUMMARY", this);
  show_summary->setObjectName("Command1");
  auto* accounts = new QPushButton(" AC&COUNTS", this);
  accounts->setObjectName("Command2");
  buttons->addWidget(del);
  buttons->addWidget(show_summary);
  buttons->addWidget(accounts);
  root->addLayout(buttons);
  connect(del, &QPushButton::clicked, this, [this] {
    if (filler_ && on_delete_) on_delete_();
  });
  connect(show_summary, &QPushButton::clicked, this, [this] {
    right_->setVisible(!right_->isVisible());
    adjustSize();
  });
  connect(accounts, &QPushButton::clicked, this, [this] {
    if (filler_ && on_accounts_) on_accounts_();
  });
}

QLabel* PurchaseSummaryPopup::add(QWidget* pane, const char* name, const QString& caption) {
  auto* value = new QLabel(pane);
  value->setObjectName(name);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  static_cast<QFormLayout*>(pane->layout())->addRow(caption, value);
  figures_[name] = value;
  return value;
}

QString PurchaseSummaryPopup::figure(const QString& name) const {
  auto it = figures_.find(name);
  return it == figures_.end() ? QString() : it->second->text();
}

void PurchaseSummaryPopup::fill(QWidget* filler, const std::vector<QString>& cells, const ClassTotals& t,
                                std::function<void()> on_delete, std::function<void()> on_accounts) {
  filler_ = filler;
  on_delete_ = std::move(on_delete);
  on_accounts_ = std::move(on_accounts);
  const auto c = [&](int col) { return col < static_cast<int>(cells.size()) ? cells[col] : QString(); };
  const auto set = [&](const char* name, const QString& value) { figures_.at(name)->setText(value); };
  set("product", c(kProduct) + " " + c(kPack));
  set("basic_cost", c(kBasicValue));
  set("exice", c(kExciseValue));
  set("sub_total", c(kSubTotal));
  set("discount", c(kDiscount));
  static const char* levied[] = {"", " % ON TRP AND P.QTY", " % ON TRP AND P.QTY + F.QTY", " % ON MRP AND P.QTY",
                                 " % ON MRP AND P.QTY + F.QTY"};
  const int type = c(kTaxType).toInt();
  set("tax_rate_desc", c(kVat) + (type >= 1 && type <= 4 ? levied[type] : ""));
  set("tax_col_on", c(kTaxColOn));
  set("sales_tax", c(kTax));
  const Money rate = leading_money(c(kPRate).toStdString());
  const Percent disc = leading_percent(c(kDisc).toStdString()), sch = leading_percent(c(kPSchDis).toStdString());
  set("shm_dis", money(rate.percent(sch).times(leading_whole(c(kPQty).toStdString()))));
  set("total", c(kTotal));
  set("profit", QString::fromStdString(margin_text(
                    live_margin(rate, disc, leading_money(c(kExcise).toStdString()),
                                leading_money(c(kRate1).toStdString())))));
  set("pqty", c(kPQty));
  set("pfqty", c(kPFQty));
  set("rate", c(kPRate));
  set("srate", c(kRate1));
  set("mrp", c(kMrpForTax));
  set("mrp_in", c(kMrpIncl));
  set("incl", c(kIncl));
  set("tax_rate", c(kVat));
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
  set("tot_0", money(t.zero_purchases));
  set("tot_disc0", money(t.zero_discount));
  const Money acc4 = t.low.purchases - t.low.discount, acc12 = t.high.purchases - t.high.discount,
              acc0 = t.zero_purchases - t.zero_discount;
  set("acc4", money(acc4));
  set("ACC12", money(acc12));
  set("ACC0", money(acc0));
  set("NET", money(acc4 + acc12 + acc0 + t.low.vat + t.high.vat));
}

}  // namespace pelm::purchase
