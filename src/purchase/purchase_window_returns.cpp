// The purchase window's returns panel `pic_creditnotes`: the supplier's
// credit note netted on the bill, by tax head, with its total mirrored in
// `Text1` beside the "SHOW CR. NOTES" toggle. The agent window keeps the
// panel but does not offer it.
#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "purchase/purchase_window.h"
#include "stock_in/stock_in_costing.h"
#include "stock_in/stock_in_pick.h"

namespace pelm::purchase {

// The stock-in line rules and product pick the windows show.
using namespace stock_in;

namespace {

const QColor kPanelColour(0xD3, 0xE3, 0xEB);  // &HEBE3D3
// The toggle reads "SHOW CR. NOTES" / "HIDE CR. NOTES" as it is clicked, and
// "SHOW CREDIT NOTES" once the panel is left or the window is cleared for
// the next bill.
const char* kShowText = "SHOW CR. NOTES";
const char* kHideText = "HIDE CR. NOTES";
const char* kSavedText = "SHOW CREDIT NOTES";

Money money_of(const QLineEdit* b) { return leading_money(b->text().toStdString()); }

// A label that acts when clicked.
class ToggleLabel : public QLabel {
 public:
  ToggleLabel(const QString& text, QWidget* parent, std::function<void()> on_click)
      : QLabel(text, parent), on_click_(std::move(on_click)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { on_click_(); }

 private:
  std::function<void()> on_click_;
};

}  // namespace

QWidget* PurchaseWindow::build_returns_toggle() {
  auto* holder = new QWidget(this);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  show_notes_ = new ToggleLabel(kShowText, holder, [this] { show_returns(!pic_creditnotes_->isVisible()); });
  show_notes_->setObjectName("Label62");
  text1_ = new QLineEdit(holder);
  text1_->setObjectName("Text1");
  text1_->setReadOnly(true);
  text1_->setFocusPolicy(Qt::NoFocus);
  text1_->setMaximumWidth(110);
  text1_->setStyleSheet("background: #98BED1");  // &HD1BE98
  row->addWidget(show_notes_);
  row->addWidget(text1_);
  if (kind_ == PurchaseKind::Agent) holder->hide();
  return holder;
}

QWidget* PurchaseWindow::build_returns_panel() {
  const bool own = kind_ == PurchaseKind::Own;
  pic_creditnotes_ = new QFrame(this);
  pic_creditnotes_->setObjectName("pic_creditnotes");
  pic_creditnotes_->setFrameShape(QFrame::StyledPanel);
  pic_creditnotes_->setAutoFillBackground(true);  // it lies over the lines grid
  auto* grid = new QGridLayout(pic_creditnotes_);
  auto* title = new QLabel(
      "PURCHASE RETURN DETAILS FOR ACCOUNTS ( THIS WLL BE REFLECTED IN PURCHASE RETURN REGISTER )", pic_creditnotes_);
  title->setStyleSheet("font-weight: bold");
  title->setWordWrap(true);  // the panel is as wide as the lines grid it lies over
  grid->addWidget(title, 0, 0, 1, 6);
  const auto make = [this](const char* name, const QString& text = "0") {
    auto* b = new QLineEdit(text, pic_creditnotes_);
    b->setObjectName(name);
    b->installEventFilter(this);
    return b;
  };
  for (int h = 0; h < kReturnHeadCount; ++h) {
    const auto head = static_cast<ReturnHead>(h);
    return_boxes_[h] = make(return_box(head), head == ReturnHead::Additions ? "" : "0");
  }
  txt_mrp_rtn_tot4_ = make("txt_mrp_rtn_tot4");
  txt_mrp_rtn_tot12_ = make("txt_mrp_rtn_tot12");
  txt_rtn_tot_ = make("txt_rtn_tot");
  txt_rtn_tot_->setReadOnly(true);
  txt_note_no_ = make("txt_note_no", "");
  txt_note_no_->setMaxLength(25);
  combo_rtn_debit_ = new QComboBox(pic_creditnotes_);
  combo_rtn_debit_->setObjectName("combo_rtn_debit");
  combo_rtn_credit_ = new QComboBox(pic_creditnotes_);
  combo_rtn_credit_->setObjectName("combo_rtn_credit");
  connect(txt_rtn_tot_, &QLineEdit::textChanged, text1_, &QLineEdit::setText);

  // Captions by the data file's VAT regime, in the agent window too.
  const int regime = core::logon_state().vat_regime;
  const QString low = regime == 0 ? "4 %" : "5%";
  const QString high = regime == 1 ? "13.5%" : regime == 3 ? "14%" : "12.5 %";
  const auto at = [this](ReturnHead h) { return return_boxes_[static_cast<int>(h)]; };
  const auto put = [&](int r, int c, const QString& caption, QWidget* w) {
    auto* l = new QLabel(caption, pic_creditnotes_);
    l->setBuddy(w);
    grid->addWidget(l, r, c * 2);
    grid->addWidget(w, r, c * 2 + 1);
    return l;
  };
  put(1, 0, " VAT Pur Rtn " + low, at(ReturnHead::Prtn4));
  put(2, 0, " INPUT VAT " + low, at(ReturnHead::Vrtn4));
  put(3, 0, " VAT PUR RTN " + high, at(ReturnHead::Prtn12));
  put(4, 0, " INPUT VAT " + high, at(ReturnHead::Vrtn12));
  put(5, 0, " TAX EXPT PUR RTN", at(ReturnHead::Rtn0));
  put(6, 0, " MRP TOT FOR " + low, txt_mrp_rtn_tot4_);
  put(1, 1, " INTER STATE PUR. RTN.", at(ReturnHead::RtnIs));
  put(2, 1, " CST", at(ReturnHead::RtnCst));
  put(3, 1, " NON VAT RTN", at(ReturnHead::RtnNovat));
  put(4, 1, " ROUND OFF +/-", at(ReturnHead::RtnRound));
  put(5, 1, " MRP TOT FOR " + high, txt_mrp_rtn_tot12_)->hide();
  txt_mrp_rtn_tot12_->hide();
  put(6, 1, " TOTAL", txt_rtn_tot_);
  put(1, 2, " NOTE NO", txt_note_no_);
  grid->addWidget(combo_rtn_credit_, 2, 4, 1, 2);
  put(3, 2, " DEDUCTIONS", at(ReturnHead::Deductions));
  grid->addWidget(combo_rtn_debit_, 4, 4, 1, 2);
  put(5, 2, " ADDITIONS", at(ReturnHead::Additions));

  const std::vector<QWidget*> order = {
      at(ReturnHead::Prtn4),  at(ReturnHead::Vrtn4),    at(ReturnHead::Prtn12),     at(ReturnHead::Vrtn12),
      at(ReturnHead::Rtn0),   txt_mrp_rtn_tot4_,        at(ReturnHead::RtnIs),      at(ReturnHead::RtnCst),
      at(ReturnHead::RtnNovat), at(ReturnHead::RtnRound), txt_rtn_tot_,             txt_note_no_,
      combo_rtn_credit_,      at(ReturnHead::Deductions), combo_rtn_debit_,         at(ReturnHead::Additions)};
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  if (own) {
    for (QLineEdit* b : pic_creditnotes_->findChildren<QLineEdit*>()) {
      if (b == txt_rtn_tot_ || b == txt_note_no_) b->setStyleSheet("background: #98BED1");
      else set_leave_colour(b, kPanelColour);
    }
    set_leave_colour(combo_rtn_debit_, kPanelColour);
    set_leave_colour(combo_rtn_credit_, kPanelColour);
  }
  pic_creditnotes_->hide();
  return pic_creditnotes_;
}

void PurchaseWindow::show_returns(bool visible) {
  if (kind_ == PurchaseKind::Agent) return;  // kept, never offered
  if (visible) place_returns_panel();
  pic_creditnotes_->setVisible(visible);
  show_notes_->setText(visible ? kHideText : kShowText);
  if (visible) {
    return_boxes_[0]->setFocus();
    return_boxes_[0]->selectAll();
  }
}

// The panel lies over the lower part of the lines grid, as wide as the
// grid, so that showing it moves nothing else of the window (SAVE and the
// totals stay where they are); a grid shorter than the panel has it rise
// over the head above, never below the window's foot.
void PurchaseWindow::place_returns_panel() {
  const QRect grid = lines_grid_rect();
  const int for_width = pic_creditnotes_->layout()->heightForWidth(grid.width());
  const int height = for_width > 0 ? for_width : pic_creditnotes_->sizeHint().height();
  pic_creditnotes_->setGeometry(grid.left(), std::max(0, grid.bottom() + 1 - height), grid.width(), height);
  pic_creditnotes_->raise();
}

PurchaseReturns PurchaseWindow::read_returns() const {
  PurchaseReturns r;
  for (int h = 0; h < kReturnHeadCount; ++h) r.amount[h] = money_of(return_boxes_[h]);
  r.mrp_tot_4 = money_of(txt_mrp_rtn_tot4_);
  r.mrp_tot_12 = money_of(txt_mrp_rtn_tot12_);
  r.additions_act = combo_rtn_debit_->currentIndex() < 0 ? 0 : combo_rtn_debit_->currentData().toInt();
  r.deductions_act = combo_rtn_credit_->currentIndex() < 0 ? 0 : combo_rtn_credit_->currentData().toInt();
  r.note_no = txt_note_no_->text().toStdString();
  r.codes = return_codes_;
  return r;
}

void PurchaseWindow::update_returns_total() {
  txt_rtn_tot_->setText(QString::fromStdString(shortest(returns_total(read_returns()))));
}

// The checks as a returns box is left; true when one refused and kept the
// focus in the panel.
bool PurchaseWindow::check_return_box(QObject* watched) {
  if (!pic_creditnotes_ || !isVisible()) return false;
  auto* b = qobject_cast<QLineEdit*>(watched);
  if (!b || b->parentWidget() != pic_creditnotes_) return false;
  const auto keep = [this](const char* text, QWidget* focus) {
    lbl_msg_->setText(text);
    core::return_focus(focus);
  };
  const auto head = std::find(return_boxes_.begin(), return_boxes_.end(), b);
  if (b == txt_rtn_tot_) {
    // The total cannot be typed in: a negative one is said, and the user
    // goes back to the boxes that make it up.
    if (money_of(b).is_negative()) lbl_msg_->setText("INVALID DATA");
    return false;
  }
  if (head == return_boxes_.end()) return false;  // MRP totals and the note number
  const auto which = static_cast<ReturnHead>(head - return_boxes_.begin());
  const Money v = money_of(b);
  if (which == ReturnHead::Additions || which == ReturnHead::Deductions) {
    QComboBox* account = which == ReturnHead::Additions ? combo_rtn_debit_ : combo_rtn_credit_;
    if (v.is_negative()) return keep("INVALID VALUE", b), true;
    if (v > Money() && account->currentIndex() < 0)
      return keep(which == ReturnHead::Additions ? "SELECT ACCOUNT FOR ADDITIONS." : "SELECT ACCOUNT FOR DEDUCTIONS.",
                  account),
             true;
  } else if (which != ReturnHead::RtnRound && v.is_negative()) {
    return keep("INVALID DATA", b), true;
  }
  update_returns_total();
  return false;
}

// The focus gone from the panel to another field of the window hides the
// panel. A message box, a list's pop-up or another window is no leaving.
void PurchaseWindow::hide_returns_when_left(QObject* left) {
  auto* field = qobject_cast<QWidget*>(left);
  if (!field || !pic_creditnotes_->isVisible() || !pic_creditnotes_->isAncestorOf(field)) return;
  QWidget* now = QApplication::focusWidget();
  if (!now || !isAncestorOf(now) || pic_creditnotes_->isAncestorOf(now)) return;
  pic_creditnotes_->hide();
  show_notes_->setText(kSavedText);
}

void PurchaseWindow::reset_returns() {
  for (int h = 0; h < kReturnHeadCount; ++h)
    return_boxes_[h]->setText(static_cast<ReturnHead>(h) == ReturnHead::Additions ? "" : "0");
  for (QLineEdit* b : {txt_mrp_rtn_tot4_, txt_mrp_rtn_tot12_, txt_rtn_tot_}) b->setText("0");
  txt_note_no_->clear();
  text1_->clear();
  return_codes_ = {};
  combo_rtn_debit_->setCurrentIndex(-1);
  combo_rtn_credit_->setCurrentIndex(-1);
  pic_creditnotes_->setEnabled(true);
  pic_creditnotes_->hide();
  show_notes_->setText(kSavedText);
}

}  // namespace pelm::purchase
