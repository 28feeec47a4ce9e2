// "Print / Display Options" (`cust_prt_opt`): printers, papers, copies and
// layouts of the documents, and how the billing windows behave.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "core/startup/logon_state.h"
#include "core/shared/read_failure.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/settings/cust_options.h"
#include "core/settings/form_behaviour.h"
#include "core/settings/settings_windows.h"
#include "core/shared/window_frame.h"

namespace pelm::core::settings {

namespace {

using PaperList = std::vector<std::pair<const char*, const char*>>;  // item text, paper name
// Each entry pairs the text shown in a list with the paper name kept as that item's data. The name
// is what load() looks up and save() hands on, so a shown text can be reworded without touching
// stored options, while a changed name no longer matches them.
const PaperList kInvoicePapers = {{"10 X 12", "ten_by_twelve"},   {"10 X 6", "ten_by_six"},
                                  {"8.5 x 12", "eight_by_twelve"}, {"8.5 x 6", "eight_by_six"},
                                  {"12 X 12", "twelve_by_twelve"}, {"12 X 6", "twelve_by_six"}};
// Takes the first four invoice papers by position, from "10 X 12" to "8.5 x 6", so the two 12 inch
// sizes are not offered for debit notes. Reordering kInvoicePapers or inserting into it changes
// this list too, and it must stay defined above this line to be filled first.
const PaperList kDebitPapers(kInvoicePapers.begin(), kInvoicePapers.begin() + 4);
const PaperList kDeliveryPapers = {{"10 X 3", "ten_by_three"},   {"10 X 4", "ten_by_four"},
                                   {"8.5 x 3", "eight_by_three"}, {"8.5 x 4", "eight_by_four"},
                                   {"12 X 4", "twelve_by_four"}};

// The constructor builds every control and ends with load(), which copies the stored PrintOptions
// into them; save() makes the opposite trip into a fresh PrintOptions. The two must stay in step:
// a new option needs a control, a line in load() and a line in save(). The numbers in the control
// names follow no order on screen, so go by the row a control is added to: cash invoices use
// combo6_, combo1_ and text3_.
class PrintOptionsWindow : public QWidget {
 public:
  // The connection is kept by reference and used again at each SAVE, so it has to outlive the
  // window.
  explicit PrintOptionsWindow(pqxx::connection& conn) : conn_(conn) {
    setObjectName("cust_prt_opt");
    setWindowTitle("Print / Display Options");
    auto* layout = new QGridLayout(this);

    auto* sale = new QGroupBox("&1.  Sale Invoice", this);
    auto* sg = new QGridLayout(sale);
    combo6_ = printer_list("Combo6", sale);
    combo1_ = paper_list("Combo1", kInvoicePapers, sale);
    text3_ = number_box("Text3", sale);
    combo8_ = printer_list("Combo8", sale);
    combo3_ = paper_list("Combo3", kInvoicePapers, sale);
    text1_ = number_box("Text1", sale);
    add_row(sg, 0, "Printer For Cash Invoice", combo6_);
    add_row(sg, 1, "Cash Invoice Paper Size", combo1_);
    add_row(sg, 2, "Cash Invoice Copies / Print", text3_);
    add_row(sg, 3, "Printer For Credit Invoice", combo8_);
    add_row(sg, 4, "Credit Invoice Paper Size", combo3_);
    add_row(sg, 5, "Credit Invoice Copies / Print", text1_);
    check1_ = check("Check1", "Ask Paper Size Before Printing Cash Invoice", sale);
    sg->addWidget(check1_, 6, 0, 1, 2);
    // formats() also fills bill_format_, in the order of the names given here. That order decides
    // the stored number: Option1 is 1 and Option4 is 4.
    sg->addWidget(formats(bill_format_, {"Option1", "Option2", "Option3", "Option4"}, sale), 7, 0, 1, 2);
    layout->addWidget(sale, 0, 0, 2, 1);

    auto* dn = new QGroupBox("&2.  Delivery Note", this);
    auto* dg = new QGridLayout(dn);
    combo5_ = printer_list("Combo5", dn);
    combo2_ = paper_list("Combo2", kDeliveryPapers, dn);
    text2_ = number_box("Text2", dn);
    add_row(dg, 0, "Select Printer", combo5_);
    add_row(dg, 1, "Paper Size", combo2_);
    add_row(dg, 2, "Delivery Note Copies / Print", text2_);
    dg->addWidget(formats(dc_format_, {"Option5", "Option6", "Option7", "Option8"}, dn), 3, 0, 1, 2);
    layout->addWidget(dn, 0, 1);

    auto* db = new QGroupBox("&3.  Debit Note", this);
    auto* bg = new QGridLayout(db);
    combo7_ = printer_list("Combo7", db);
    combo4_ = paper_list("Combo4", kDebitPapers, db);
    text4_ = number_box("Text4", db);
    add_row(bg, 0, "Select Printer", combo7_);
    add_row(bg, 1, "Paper Size", combo4_);
    add_row(bg, 2, "Debit Note Copies / Print", text4_);
    bg->addWidget(formats(db_format_, {"Option13", "Option14", "Option15", "Option16"}, db), 3, 0, 1, 2);
    layout->addWidget(db, 1, 1);

    // The inkjet printer and the conversion option stand on one line under
    // the frames, the display options across the window below them, their
    // check boxes in two columns: SAVE stays on a screen of 1024 x 768.
    auto* left = new QWidget(this);
    // This grid is finished in two steps: the printer takes columns 0 and 1 here, and check7_
    // joins the same row in column 2 further down.
    auto* ig = new QGridLayout(left);
    ig->setContentsMargins(0, 0, 0, 0);
    combo9_ = printer_list("Combo9", left);
    add_row(ig, 0, " Inkjet / Laser Printer", combo9_);
    ig->setColumnStretch(1, 1);
    layout->addWidget(left, 2, 0, 1, 2);

    auto* disp = new QGroupBox("&5.  Display Options", this);
    auto* pg = new QGridLayout(disp);
    check3_ = check("Check3", "Display Previous  Sale Rates In Billing.", disp);
    check5_ = check("Check5", "Print Sale Invoice In Retail Format. ", disp);
    check6_ = check("Check6", "Display Low Profit Margin Warning In Billing. ", disp);
    text5_ = new QLineEdit(disp);
    text5_->setObjectName("Text5");
    text5_->setMaxLength(12);
    check4_ = check("Check4", "Sort Batches On FIFO In Billing.", disp);
    check8_ = check("Check8", "Enable No Accounts", disp);
    check9_ = check("Check9", "View mode for Modify", disp);
    check10_ = check("Check10", "Lock Billing after limit exceeds.", disp);
    check11_ = check("Check11", "Auto Allotment of batches", disp);
    check12_ = check("Check12", "Prompt for pending invoice in Bill", disp);
    check13_ = check("Check13", "Prompt for pending invoice in Del Note", disp);
    pg->addWidget(check3_, 0, 0, 1, 3);
    pg->addWidget(check5_, 1, 0, 1, 3);
    pg->addWidget(check6_, 2, 0, 1, 3);
    pg->addWidget(new QLabel("( For Profits Less Than )", disp), 3, 0);
    pg->addWidget(text5_, 3, 1);
    pg->addWidget(new QLabel("%", disp), 3, 2);
    pg->addWidget(check4_, 4, 0, 1, 3);
    int r = 0;
    // The second column of check boxes: rows 0 to 5 of grid column 4, in the order listed. Column
    // 3 stays empty as the gap, at least 24 pixels wide, and takes up the spare width.
    for (auto* c : {check8_, check9_, check10_, check11_, check12_, check13_}) pg->addWidget(c, r++, 4);
    pg->setColumnMinimumWidth(3, 24);
    pg->setColumnStretch(3, 1);
    layout->addWidget(disp, 3, 0, 1, 2);

    // Made after the display boxes although it stands above them, so Qt's default tab order, which
    // follows creation, reaches it after check13_.
    check7_ = check("Check7", "Permit Direct Quantity Conversions in Billing,Delivery Notes", left);
    ig->addWidget(check7_, 0, 2);
    // Reserves the full width of the caption, so the stretching printer column beside it cannot
    // squeeze the text.
    ig->setColumnMinimumWidth(2, check7_->sizeHint().width());
    labhlp_ = new QLabel("One Line help.", this);
    labhlp_->setObjectName("Labhlp");
    layout->addWidget(labhlp_, 4, 0);
    save_ = new QPushButton("&SAVE", this);
    save_->setObjectName("Command1");
    layout->addWidget(save_, 4, 1);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });

    auto* fb = new FormBehaviour(this, labhlp_);
    fb->keep_colour_after(text4_);
    fb->keep_colour_after(text5_);
    // Only the paper lists are watched by eventFilter(). The printer lists are editable and may be
    // left with a typed name that matches no item.
    for (auto* paper : {combo1_, combo2_, combo3_, combo4_}) paper->installEventFilter(this);

    // Only user 1 can change this box. For the others it is disabled but still filled by load()
    // and read by save(), so their save passes on the value that was loaded.
    check9_->setEnabled(logon_state().cur_user_id == 1);
    // Has to come last, because load() writes into controls through pointers that are set only by
    // the lines above.
    load();
  }

 protected:
  // load() runs in the constructor, before there is a window to see, so a missing options row is
  // only noted there and told here. The zero timer lets the show event finish first, and told_
  // keeps later shows from repeating the message. With the window as its context, the timer's call
  // is dropped if the window is destroyed before it runs.
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (missing_row_ && !told_) {
      told_ = true;
      QTimer::singleShot(0, this, [this] {
        fail("Pelm : CRITICAL ERROR",
             QString("FILL IN YOUR PRINTING OPTIONS NOW. IN CASE OF DOUBTS CONTACT BRASK ON ") + kSupportPhone + ".",
             {}, this);
      });
    }
  }
  // A paper list may not be left without a chosen paper.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast gives null for anything but a combo box. An index below 0 means no item is chosen,
    // as when the stored paper name is not in the list.
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (combo && event->type() == QEvent::FocusOut && combo->currentIndex() < 0) {
      labhlp_->setText("INVALID DATA");
      core::return_focus(combo);
    }
    // The event is passed on even after the complaint, so the list still handles its own loss of
    // focus.
    return QWidget::eventFilter(watched, event);
  }

 private:
  // The label gets the same parent as the control, so w must already have been created inside the
  // box that g lays out.
  static void add_row(QGridLayout* g, int row, const QString& label, QWidget* w) {
    g->addWidget(new QLabel(label, w->parentWidget()), row, 0);
    g->addWidget(w, row, 1);
  }
  QComboBox* printer_list(const char* name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);  // a stored printer that is no longer installed shows as text
    c->addItems(QPrinterInfo::availablePrinterNames());
    // Qt selects the first item when an empty list is filled. Clearing that keeps a printer nobody
    // chose from being shown and then saved.
    c->setCurrentIndex(-1);
    return c;
  }
  // Not editable, unlike the printer lists, so the choice is one of the papers or none. It starts
  // with none, which select_paper() leaves alone when it finds no match.
  QComboBox* paper_list(const char* name, const PaperList& papers, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const auto& [text, paper] : papers) c->addItem(text, QString(paper));
    c->setCurrentIndex(-1);
    return c;
  }
  // The length limit keeps a count to 9999 at most. The box itself accepts letters; number_in()
  // deals with them.
  QLineEdit* number_box(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(4);
    return e;
  }
  QCheckBox* check(const char* name, const QString& caption, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
  }
  // Appends to `buttons` from left to right, and select_format() and chosen_format() rely on
  // position plus one being the format number. For debit notes Option15 lands at index 2, is
  // captioned "Format 3" and stands for 3. There are four captions, so no more than four names may
  // be given. The shared parent box makes the buttons exclude one another, separately for each
  // kind of document.
  QGroupBox* formats(std::vector<QRadioButton*>& buttons, std::initializer_list<const char*> names, QWidget* parent) {
    auto* box = new QGroupBox("Print Format", parent);
    auto* h = new QHBoxLayout(box);
    const char* captions[] = {"Format 1", "Format 2", "Format 3", "Pre Printed"};
    int i = 0;
    for (const char* n : names) {
      auto* b = new QRadioButton(captions[i++], box);
      b->setObjectName(n);
      h->addWidget(b);
      buttons.push_back(b);
    }
    return box;
  }
  // Searches the item data, not the shown text: "ten_by_six" finds index 1 of the invoice papers
  // and shows "10 X 6". Blanks around the stored name are ignored, and a name that is not in the
  // list leaves the selection as it was.
  static void select_paper(QComboBox* c, const QString& paper) {
    const int i = c->findData(paper.trimmed());
    if (i >= 0) c->setCurrentIndex(i);
  }
  // Gives the paper name held as item data. No selection becomes nullopt, so "none chosen" stays
  // distinct from any name.
  static std::optional<QString> chosen_paper(QComboBox* c) {
    if (c->currentIndex() < 0) return std::nullopt;
    return c->currentData().toString();
  }
  // Formats count from 1 and buttons from 0, so format 3 checks buttons[2]. load() passes 0 for a
  // format that is not stored; like any number outside 1 to 4 it leaves all the buttons unchecked.
  static void select_format(std::vector<QRadioButton*>& buttons, int format) {
    if (format >= 1 && format <= 4) buttons[format - 1]->setChecked(true);
  }
  // The reverse of select_format(): the checked button at index 2 gives 3, and no checked button
  // gives nothing.
  static std::optional<int> chosen_format(const std::vector<QRadioButton*>& buttons) {
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->isChecked()) return static_cast<int>(i) + 1;
    return std::nullopt;
  }
  // toInt() gives 0 for text that is empty or not a whole number, so such a box reaches
  // save_print_options() as 0 copies.
  static int number_in(QLineEdit* e) { return e->text().trimmed().toInt(); }

  // Ends in one of three ways: a failed read is reported at once, a missing row is noted for
  // showEvent(), and a row that was found fills the controls. In the first two the controls stay
  // as the constructor made them.
  void load() {
    std::optional<PrintOptions> o;
    try {
      o = load_print_options(conn_);
    } catch (const std::exception& e) {
      // Not the same as a data file without its options row.
      show_read_failure(this, kReadFailedTitle, "THE PRINTING OPTIONS COULD NOT BE READ.", e);
      return;
    }
    if (!o) {
      missing_row_ = true;
      return;
    }
    text1_->setText(QString::number(o->cr_inv_copies));
    text2_->setText(QString::number(o->dc_copies));
    text3_->setText(QString::number(o->ca_inv_copies));
    text4_->setText(QString::number(o->db_no_copies));
    // As the list is editable, setCurrentText() puts the name in its edit line even when no item
    // matches, and save() reads the same text back.
    combo5_->setCurrentText(o->dc_printer);
    combo6_->setCurrentText(o->cash_printer);
    combo7_->setCurrentText(o->db_printer);
    combo8_->setCurrentText(o->cr_printer);
    combo9_->setCurrentText(o->inkjet_printer);
    select_paper(combo1_, o->cash_paper.value_or(""));
    select_paper(combo3_, o->cr_paper.value_or(""));
    select_paper(combo2_, o->dc_paper.value_or(""));
    select_paper(combo4_, o->db_paper.value_or(""));
    check1_->setChecked(o->ask_paper);
    select_format(bill_format_, o->bill_format.value_or(0));
    select_format(dc_format_, o->dc_format.value_or(0));
    select_format(db_format_, o->db_format.value_or(0));
    check3_->setChecked(o->disp_pre_sale_rate);
    check5_->setChecked(o->ret_typ_inv);
    check6_->setChecked(o->disp_low_profit_msg);
    check4_->setChecked(o->sort_batch);
    // The percentage is shown only while the warning is switched on; otherwise the box is left
    // blank.
    if (o->disp_low_profit_msg) text5_->setText(percent_text(o->low_profit, 4));
    check7_->setChecked(o->conv_qty);
    check8_->setChecked(o->no_accounts);
    check9_->setChecked(o->tot_ban);
    check10_->setChecked(o->lock_bill);
    check11_->setChecked(o->auto_batch);
    check12_->setChecked(o->p_inv);
    check13_->setChecked(o->d_inv);
  }

  // Collects the controls without judging them; save_print_options() decides, and its Outcome says
  // what to tell the user.
  void save() {
    PrintOptions o;
    o.cr_inv_copies = number_in(text1_);
    o.ca_inv_copies = number_in(text3_);
    o.dc_copies = number_in(text2_);
    o.db_no_copies = number_in(text4_);
    o.cash_printer = combo6_->currentText();
    o.cr_printer = combo8_->currentText();
    o.dc_printer = combo5_->currentText();
    o.db_printer = combo7_->currentText();
    o.inkjet_printer = combo9_->currentText();
    o.cash_paper = chosen_paper(combo1_);
    o.cr_paper = chosen_paper(combo3_);
    o.dc_paper = chosen_paper(combo2_);
    o.db_paper = chosen_paper(combo4_);
    o.ask_paper = check1_->isChecked();
    o.bill_format = chosen_format(bill_format_);
    o.dc_format = chosen_format(dc_format_);
    o.db_format = chosen_format(db_format_);
    o.disp_pre_sale_rate = check3_->isChecked();
    o.ret_typ_inv = check5_->isChecked();
    o.disp_low_profit_msg = check6_->isChecked();
    o.low_profit = percent_in(text5_->text()).value_or(Percent());
    o.sort_batch = check4_->isChecked();
    o.conv_qty = check7_->isChecked();
    o.no_accounts = check8_->isChecked();
    o.tot_ban = check9_->isChecked();
    o.lock_bill = check10_->isChecked();
    o.auto_batch = check11_->isChecked();
    o.p_inv = check12_->isChecked();
    o.d_inv = check13_->isChecked();
    const Outcome out = save_print_options(conn_, logon_state().cur_user_id, o);
    // The message comes before the focus is moved, so that closing it does not take the focus away
    // from the field to correct. focus_named() is given an objectName, which is why the names set
    // in the constructor must match those used in the notices.
    if (out.notice) show_notice(*out.notice, this);
    if (!out.ok && out.notice) focus_named(this, out.notice->focus);
    if (out.ok) missing_row_ = false;
  }

  pqxx::connection& conn_;
  // These pointers have no initial value; the constructor must set each one before load() or
  // save() uses it.
  QComboBox *combo1_, *combo2_, *combo3_, *combo4_, *combo5_, *combo6_, *combo7_, *combo8_, *combo9_;
  QLineEdit *text1_, *text2_, *text3_, *text4_, *text5_;
  QCheckBox *check1_, *check3_, *check4_, *check5_, *check6_, *check7_, *check8_, *check9_, *check10_, *check11_,
      *check12_, *check13_;
  std::vector<QRadioButton*> bill_format_, dc_format_, db_format_;
  QLabel* labhlp_;
  QPushButton* save_;
  // Set by load() when there is no options row, and not when the read itself failed.
  bool missing_row_ = false;
  bool told_ = false;
};

}  // namespace

// The window is made without a parent, so the caller has to take ownership or give it one.
QWidget* make_print_options_window(pqxx::connection& conn) { return new PrintOptionsWindow(conn); }

}  // namespace pelm::core::settings
