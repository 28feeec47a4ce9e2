// The credit-note windows' accounts panel: its boxes, the captions the own
// window takes by the VAT regime, and the heads and totals shown in it. See
// credit_note_window.h.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <array>

#include "core/shared/date_box.h"
#include "core/shared/money_text.h"
#include "core/shared/text_helpers.h"
#include "credit_notes/credit_note_window.h"

namespace pelm::credit_notes {
namespace {

// QColor takes red, green, blue, while the hex value beside it holds the same three bytes in the
// opposite order, so a changed colour has to be written both ways round.
const QColor kPanelColour(0xD3, 0xE3, 0xEB);  // &HEBE3D3
// Set on the total box after the amount helper has already given it the panel colour, so the later
// call decides.
const QColor kTotalColour(0x98, 0xBE, 0xD1);  // &HD1BE98

// Captions of the panel by regime (own window): design, regimes 1, 2, 3.
struct RegimeCaption {
  // The object name of a QLabel, matched letter for letter by adapt_captions; a label renamed in
  // build_accounts_panel must be renamed here too, or its caption silently stays as built.
  const char* name;
  std::array<const char*, 4> text;
};
// The regime number is the index into each row's texts, and entry 0 repeats the caption
// build_accounts_panel writes. Regime 2 is a mixture: Label21 becomes "VAT PUR 5%", while Label31,
// Label36 and Label43 keep their 12.5 % wording. The row count is part of the type, so a ninth row
// needs the 8 raised, and a count above the rows given would leave null names.
const std::array<RegimeCaption, 8> kRegimeCaptions = {{
    {"Label21", {" VAT SALE R 4 %", "VAT PUR 5%", "VAT PUR 5%", "VAT PUR 5%"}},
    {"Label22", {"O VAT R 4 %", "INPUT VAT 5%", "INPUT VAT 5%", "INPUT VAT 5%"}},
    {"Label31", {" VAT SALE R 12.5 %", "VAT PUR 13.5%", " VAT SALE R 12.5 %", "VAT PUR 14%"}},
    {"Label36", {"O VAT R 12.5 %", "INPUT VAT 13.5%", "O VAT R 12.5 %", "INPUT VAT 14%"}},
    {"Label37", {" TAX EX. SALE R", "TAX EX PUR", "TAX EX PUR", "TAX EX PUR"}},
    {"Label42", {"TAX COL ON FOR 4 %", "MRP TOT FOR 5%", "MRP TOT FOR 5%", "MRP TOT FOR 5%"}},
    {"Label43", {"TAX COL ON FOR 12.5 %", "MRP TOT FOR 13.5%", "TAX COL ON FOR 12.5 %", "MRP TOT FOR 14%"}},
    {"Label63", {" NARRATION", "NARRATION", "NARRATION", "NARRATION"}},
}};

QString text2(Money m) { return core::money_text(m); }

}  // namespace

// Builds the panel once for the other methods here, which use its boxes and labels without
// creating them, so it must run before them. Every widget has the panel as parent and is deleted
// with it. The grid holds three pairs of columns, caption then box; the caller places the returned
// panel.
QWidget* CreditNoteWindow::build_accounts_panel() {
  picture1_ = new QWidget(this);
  picture1_->setObjectName("Picture1");
  auto* grid = new QGridLayout(picture1_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);
  auto* heading = new QLabel("ACCOUNTS", picture1_);
  grid->addWidget(heading, 0, 0, 1, 4);
  chk1_ = new QCheckBox("Checked", picture1_);
  chk1_->setObjectName("chk1");
  grid->addWidget(chk1_, 0, 5);
  auto amount = [&](const char* name, const char* label_name, const char* caption, int row, int col) {
    auto* label = new QLabel(caption, picture1_);
    label->setObjectName(label_name);
    auto* box = new QLineEdit("0", picture1_);
    box->setObjectName(name);
    box->setEnabled(false);
    box->setMaximumWidth(110);
    set_leave_colour(box, kPanelColour);
    grid->addWidget(label, row, col);
    grid->addWidget(box, row, col + 1);
    return box;
  };
  // Each head's box is stored at the head's own number, the index show_heads walks by, so a new
  // head needs a box here before totals are shown. The arguments 1, 0 put the caption in row 1,
  // column 0 and the box in column 1. The two MRP totals and the grand total are not heads and
  // have their own members.
  head_boxes_[static_cast<int>(Head::Pur4)] = amount("txt_pur_4", "Label21", " VAT SALE R 4 %", 1, 0);
  head_boxes_[static_cast<int>(Head::Vat4)] = amount("txt_vat_4", "Label22", "O VAT R 4 %", 2, 0);
  head_boxes_[static_cast<int>(Head::Pur12)] = amount("txt_pur_12", "Label31", " VAT SALE R 12.5 %", 3, 0);
  head_boxes_[static_cast<int>(Head::Vat12)] = amount("txt_vat_12", "Label36", "O VAT R 12.5 %", 4, 0);
  head_boxes_[static_cast<int>(Head::Pur0)] = amount("txt_pur_0", "Label37", " TAX EX. SALE R", 5, 0);
  txt_mrp_tot4_ = amount("txt_mrp_tot4", "Label42", "TAX COL ON FOR 4 %", 6, 0);
  head_boxes_[static_cast<int>(Head::PurIs)] = amount("txt_pur_is", "Label38", " I. STATE SALE R", 1, 2);
  head_boxes_[static_cast<int>(Head::Cst)] = amount("txt_cst", "Label39", " CST R", 2, 2);
  head_boxes_[static_cast<int>(Head::Round)] = amount("txt_round", "Label40", " ROUND OFF +/-", 3, 2);
  txt_mrp_tot12_ = amount("txt_mrp_tot12", "Label43", "TAX COL ON FOR 12.5 %", 4, 2);
  txt_tot_ = amount("txt_tot", "Label41", "TOTAL", 5, 2);
  txt_tot_->setEnabled(true);
  txt_tot_->setReadOnly(true);
  set_leave_colour(txt_tot_, kTotalColour);
  grid->addWidget(new QLabel("DUE DATE", picture1_), 6, 2);
  tex_due_ = new core::DateBox("tex_due", picture1_);
  tex_due_->setMaximumWidth(90);
  set_leave_colour(tex_due_, kPanelColour);
  grid->addWidget(tex_due_, 6, 3);
  combo_debit_ = new QComboBox(picture1_);
  combo_debit_->setObjectName("combo_debit");
  combo_debit_->setEnabled(false);
  grid->addWidget(combo_debit_, 1, 4, 1, 2);
  head_boxes_[static_cast<int>(Head::Debit)] = amount("txt_debit", "Label44", "DEDUCTIONS", 2, 4);
  combo_credit_ = new QComboBox(picture1_);
  combo_credit_->setObjectName("combo_credit");
  combo_credit_->setEnabled(false);
  grid->addWidget(combo_credit_, 3, 4, 1, 2);
  head_boxes_[static_cast<int>(Head::Credit)] = amount("txt_credit", "Label45", "ADDITIONS", 4, 4);
  chk_account_ = new QCheckBox("No Accounts", picture1_);
  chk_account_->setObjectName("chk_account");
  grid->addWidget(chk_account_, 6, 4, 1, 2);
  auto* narration = new QLabel(" NARRATION", picture1_);
  narration->setObjectName("Label63");
  txt_tag_ = new QLineEdit(picture1_);
  txt_tag_->setObjectName("txt_tag");
  txt_tag_->setMaxLength(200);
  set_leave_colour(txt_tag_, kPanelColour);
  grid->addWidget(narration, 7, 0);
  grid->addWidget(txt_tag_, 7, 1, 1, 5);
  return picture1_;
}

// A regime outside 1 to 3 leaves the captions as they stand, which also keeps the index within the
// four texts. The trade is not tested here, so the caller decides which window gets these
// captions.
void CreditNoteWindow::adapt_captions() {
  if (vat_regime_ < 1 || vat_regime_ > 3) return;
  for (const auto& c : kRegimeCaptions)
    if (auto* label = findChild<QLabel*>(c.name)) label->setText(c.text[vat_regime_]);
}

// The lines are totalled into the heads before the boxes are written; the other way round, the
// panel would lag one change behind.
void CreditNoteWindow::show_totals() {
  total_lines(heads_, note_lines(), trade_, vat_regime_);
  show_heads();
}

// Writes the heads as they stand, without totalling again. A zero deduction or addition is left
// blank instead of showing a nought.
void CreditNoteWindow::show_heads() {
  for (int h = 0; h < kHeadCount; ++h) {
    const auto head = static_cast<Head>(h);
    if ((head == Head::Debit || head == Head::Credit) && heads_[head].is_zero()) {
      head_boxes_[h]->clear();
      continue;
    }
    // The three returns as plain numbers ("180", "1234.5"), the rest with
    // two decimals; an empty note shows "0" throughout.
    const bool plain = head == Head::Pur4 || head == Head::Pur12 || head == Head::Pur0;
    // The plain heads have no empty-note test. The others show "0" only when there are no lines
    // and the head is zero, so a deduction of 50 on a note without lines still shows as 50.00.
    if (plain) head_boxes_[h]->setText(core::qtext(stock_in::shortest(heads_[head])));
    else head_boxes_[h]->setText(lines_.empty() && heads_[head].is_zero() ? QString("0") : text2(heads_[head]));
  }
  // These three look only at whether there are lines: without any they show "0", whatever amounts
  // the heads hold.
  txt_mrp_tot4_->setText(lines_.empty() ? QString("0") : text2(heads_.mrp_tot4));
  txt_mrp_tot12_->setText(lines_.empty() ? QString("0") : text2(heads_.mrp_tot12));
  txt_tot_->setText(lines_.empty() ? QString("0") : text2(heads_.total));
}

}  // namespace pelm::credit_notes
