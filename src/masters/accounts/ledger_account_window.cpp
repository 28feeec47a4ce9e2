// `led_act` and `led_act_mod`: one class in two modes, since both show the
// same fields, shown and hidden by the kind of the chosen group.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/shared/money_text.h"
#include "core/shared/text_helpers.h"
#include "core/shared/window_frame.h"
#include "masters/accounts/ledger_windows.h"
#include "masters/manufacturer_rows.h"

namespace pelm::masters::accounts {
namespace {

// Lets the user add, change or delete a ledger account through one form, built by the constructor
// for either mode. fill loads the pick lists, load copies a stored account into the fields, and
// choose_group shows or hides fields by the kind of the chosen group. read gathers the fields into
// an Account, which save sends to the database; clear_after_save then empties the form. Balances
// appear as an unsigned amount with a CR or DR list beside it, while the stored figure is signed,
// with debits above zero. Some object names mean different fields in the two modes: "Text14" is
// the credit limit amount in Add but the credit days in Modify.
QComboBox* side_list(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems({"CR", "DR"});
  return c;
}

// Digits and one decimal point; the side list carries the sign.
void amount_box(QLineEdit* box, const QString& start) {
  box->setAlignment(Qt::AlignRight);
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(R"(\d*\.?\d*)"), box));
  box->setText(start);
}

// An empty box counts as 0 (the validator lets nothing else through).
Money amount_of(const QLineEdit* box) { return core::money_in(box->text()).value_or(Money()); }
// Text that cannot be read as a percentage counts as 0, as with amounts.
Percent percent_of(const QLineEdit* box) { return core::percent_in(box->text()).value_or(Percent()); }

QString two_decimals(Money v) { return core::money_text(v); }

// The discount as stored, without trailing zeros: 2.5, 3, 12.125.
QString plain(Percent p) {
  // Three decimals guarantee a point in the text, and the loop stops at it: 10.000 is cut to "10."
  // and then to "10", never to "1".
  QString s = core::percent_text(p, 3);
  while (s.endsWith('0')) s.chop(1);
  if (s.endsWith('.')) s.chop(1);
  return s;
}

// The chosen entry's code, or 0 when the text typed is not one of the entries.
int code_of(const QComboBox* c) {
  const int at = c->currentIndex();
  if (at < 0) return 0;
  // An editable combo keeps its old index while other text is typed over it. Without this
  // comparison the code of the entry chosen earlier would be taken for the typed name.
  if (c->isEditable() && c->currentText() != c->itemText(at)) return 0;
  return c->itemData(at).toInt();
}

void choose(QComboBox* c, int code) {
  const int at = c->findData(code);
  c->setCurrentIndex(at);
  // When the index is already -1, setting it to -1 again changes nothing and leaves typed text
  // standing, so the text is emptied separately.
  if (at < 0 && c->isEditable()) c->setEditText("");
}

// An opening balance and its side: the second figure after the point takes
// the clerk on to the side, and Enter and Tab pass over the side while the
// balance is 0 (it has none).
class BalanceSide : public QObject {
 public:
  // The object is a child of the side list and is destroyed with it, which is why the constructor
  // of the window can create it without keeping a pointer.
  BalanceSide(QLineEdit* amount, QComboBox* side) : QObject(side), amount_(amount), side_(side) {
    side->installEventFilter(this);
    connect(amount, &QLineEdit::textEdited, this, [this] {
      static const QRegularExpression two_figures(R"(\.\d\d$)");
      // Only the text left of the cursor is tested: "12.50" with the cursor at its end moves on,
      // while a change to the 12 leaves the clerk in the box. textEdited is not sent for setText,
      // so loading an account does not move the focus.
      if (two_figures.match(amount_->text().left(amount_->cursorPosition())).hasMatch())
        side_->setFocus(Qt::TabFocusReason);
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::FocusIn || !amount_of(amount_).is_zero()) return false;
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    // A mouse click on the side list is left alone, so a side can still be picked while the amount
    // is 0.
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
    const bool back = reason == Qt::BacktabFocusReason;
    // The key is sent once the event loop runs again, because moving the focus inside its own
    // FocusIn event would interfere with the change still under way. By then the focus may have
    // gone elsewhere, hence the check. Giving side_ as the context drops the call if the list is
    // destroyed first.
    QTimer::singleShot(0, side_, [side = side_, back] {
      if (!side->hasFocus()) return;
      QKeyEvent key(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
      QApplication::sendEvent(side, &key);
    });
    // The event itself goes on to the list, since only the follow-up key does the skipping.
    return false;
  }

 private:
  QLineEdit* amount_;
  QComboBox* side_;
};

}  // namespace

// Each box is entered in boxes_ under its object name, so a name may be used once per window.
// Entry there also puts the box under the character filter set near the end of the constructor.
QLineEdit* LedgerAccountWindow::make_box(const char* name, int max_length, const QString& help) {
  auto* b = new QLineEdit(this);
  b->setObjectName(name);
  b->setMaxLength(max_length);
  watch(b, help);
  boxes_[name] = b;
  return b;
}

LedgerAccountWindow::LedgerAccountWindow(pqxx::connection& conn, Mode mode, QWidget* parent)
    : MasterWindow(conn, mode == Mode::Add ? "led_act" : "led_act_mod",
                   mode == Mode::Add ? "Ledger Accounts - Add New" : "Ledger Accounts - Modify", parent),
      mode_(mode) {
  const bool add = mode == Mode::Add;
  set_window_filter(KeyFilter::None);
  core::top_left_when_shown(this, true);
  // Two columns of fields, so that a party's every field stands in sight at
  // 1024x768: the name, balances and address on the left with SAVE (and
  // DELETE) under them; a party's registrations and terms on the right,
  // above the similar accounts. The fields are made in their Enter order.
  struct Column {
    // The grids are made without a parent and are owned by the window only once they are added to
    // its layouts at the end of the constructor.
    QGridLayout* grid = new QGridLayout;
    int row = 0;
  };
  Column left, right;
  Column* column = &left;
  // Adds one row to the current column and records the label in captions_, so that choose_group
  // can hide a caption together with its field.
  auto put = [&](const QString& caption, QWidget* w, QWidget* beside = nullptr) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(w);  // "Select ( &5 )": Alt+5, the 5 underlined
    column->grid->addWidget(label, column->row, 0);
    column->grid->addWidget(w, column->row, 1);
    if (beside) column->grid->addWidget(beside, column->row, 2);
    ++column->row;
    captions_[w] = label;
    return label;
  };
  auto combo = [&](const char* name, bool editable, const QString& help) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->setEditable(editable);
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    watch(c, help);
    return c;
  };

  if (!add) {
    select_ = combo("Combo4", true, "Select 'Name' to modify. Use F4 to Open / Close list.");
    put("Select ( &5 )", select_);
    hold_while_unchosen(select_, "");
    connect(select_, qOverload<int>(&QComboBox::activated), this, &LedgerAccountWindow::load);
  }
  put("Name", make_box("Text1", 50,
                       add ? "Type New Account Name. CapsLock need not be used. Max Len - 50"
                           : "Type New Account Name. ' CapsLock ' need not be  used. Max Len - 50 ."));
  if (add) hold_while_empty(box("Text1"), "INVALID DATA", true);
  group_list_ = combo("Combo1", !add, "Select Account Type. Use F4 to Open / Close list.");
  description_ = new QLabel(this);
  description_->setObjectName("Label15");
  put("A/c Type", group_list_, description_);
  if (add) hold_while_unchosen(group_list_, "INVALID DATA");
  connect(group_list_, qOverload<int>(&QComboBox::activated), this, &LedgerAccountWindow::choose_group);
  // In Modify the type can be typed, so the fields must follow each change of text and not just a
  // pick from the list. The signal also comes when code changes the text, so load, fill and
  // clear_after_save can run choose_group through it.
  if (!add) connect(group_list_, &QComboBox::editTextChanged, this, [this] { choose_group(); });

  const QString side_help = add ? "Press 'C' for credit Opening Balance / 'D' for Debit Opening Balance."
                                : "Press 'C' for credit balance or 'D' fro Debit balance.";
  auto* op = make_box("Text4", 12, "Type Opening Balance.");
  amount_box(op, "0.00");
  side_ = side_list(this, "Combo2");
  watch(side_, side_help);
  put("Op. Bal", op, side_);
  auto* un = make_box("Text8", 12, add ? "Type Opening Balance." : "Type Unaccounted Opening Balance.");
  amount_box(un, "0.00");
  un_side_ = side_list(this, "Combo6");
  // In Add the second balance starts with no side chosen, and read then takes the amount as a
  // debit. In Modify it starts at CR.
  un_side_->setCurrentIndex(add ? -1 : 0);
  watch(un_side_, side_help);
  put("Un Act", un, un_side_);
  // Leaving the box rewrites its text in the standard money form, and an emptied box goes back to
  // zero.
  for (QLineEdit* b : {op, un})
    connect(b, &QLineEdit::editingFinished, b, [b] { b->setText(two_decimals(amount_of(b))); });
  new BalanceSide(op, side_);
  new BalanceSide(un, un_side_);

  auto address = [&](const char* name, const QString& caption, const QString& help) {
    auto* b = make_box(name, 50, help);
    // Small letters, then capitals at the start of every word.
    connect(b, &QLineEdit::textEdited, b, [b](const QString& t) {
      // setText puts the cursor at the end, so its place is kept and restored; otherwise typing in
      // the middle of an address would jump to the end after a change of case. setText does not
      // send textEdited, so this handler does not call itself.
      const int caret = b->cursorPosition();
      const QString lower = t.toLower();
      const QString cased = core::proper_case(lower, " ", ".", lower);
      if (cased != t) {
        b->setText(cased);
        b->setCursorPosition(caret);
      }
    });
    put(caption, b);
  };
  address("Text5", "Address ", add ? "Type Address. 'CapsLock' need not be used. Max Len - 50"
                                   : "Type Address. 'CapsLock'. Max Len - 50 .");
  address("Text6", "Address", add ? "Type Taluka. 'CapsLock' need not be used. Max Len - 50"
                                  : "Type Taluka. CapsLock need not be used. Max Len - 50 .");
  city_ = combo(add ? "Combo5" : "Combo7", true,
                add ? "Type / Select city name. 'CapsLock' need not be used. Max  Len - 50"
                    : "Select / Type City name. Max Length 50. Use F4 to Open / close list.");
  put(add ? "City./.Dist" : "City / Dist", city_);
  state_ = combo("Combo3", true,
                 add ? "Type/ Select  State. Use F4 to Open / Close list. Max Len - 50"
                     : "Select / Type  State. Max Len - 50. Use F4 to Open / Close list .");
  state_->lineEdit()->setMaxLength(50);
  put("State", state_);
  put("Pin", make_box("Text9", 10, add ? "Type  Pincode. Max Len - 10" : "Type  Pincode. Max Len - 10 ."));
  put("Phone", make_box("Text10", 50, add ? "Type  Phone No.(s). Max Len - 50" : "Type  Phone No.  Max Len - 50 ."));
  put("Fax No.", make_box("Text13", 50, add ? "Type  Fax No. Max Len - 50" : "Type Fax No. Max Len - 50."));
  put("e - mail", make_box("Text19", 50, add ? "Type  e - mail address. Max Len - 50" : "Type E-Mail ID. Max len-50"));
  // This label is kept because choose_group changes its text for banks.
  tin_caption_ = put("T.I.N.", make_box("Text2", 25, ""));
  // Rows put from here on go to the right-hand column.
  column = &right;
  put("C.S.T. No.", make_box("Text3", 25, add ? "Type Tax Registration No. Max Len - 25"
                                              : "Type ' Central Tax Registration No '. Max Len - 25 ."));
  put("DL No. 1", make_box("Text18", 20, add ? "Type  Drug License No 1. Max Len - 20" : "Type  Drug License 1. Max Len - 20 ."));
  put("DL No. 2", make_box("Text17", 20, add ? "Type  Drug License No 2. Max Len - 20" : "Type  Drug License 2. Max Len - 20 ."));
  area_ = combo(add ? "Combo4" : "Combo5", true,
                add ? "Type/Select  Area. Use F4 to Open/ Close list. Max Len - 50 ."
                    : "Type/Select Area. Use F4 to Open / Close list . Max len-50");
  put("Area", area_);
  put(add ? "Contact    Person" : "Contact Person",
      make_box("Text16", 25, add ? "Type name of contact person. Max Len - 25 ." : "Type  name of contact person. Max Len - 25."));
  del_boy_ = combo(add ? "Combo7" : "Combo8", false, "");
  put("Delivery Boy", del_boy_);
  // The days and limit boxes have different object names in each mode, and read, choose_group and
  // clear_after_save repeat this mapping. A change here must be made there too.
  const char* days = add ? "Text7" : "Text14";
  const char* limit = add ? "Text14" : "Text20";
  auto* disc = make_box("Text15", 25, add ? "Type Default Discount for the party in %." : "Type ' Discount '( % ).");
  amount_box(disc, "0.00");
  auto* d = make_box(days, 25, add ? "Type Credit Limit Days for the party." : "Type 'Credit' limit Days.");
  d->setAlignment(Qt::AlignRight);
  d->setText("0");
  auto* l = make_box(limit, 25, add ? "Type Credit Limit amount for the party." : "Type Amount.");
  l->setAlignment(Qt::AlignRight);
  l->setText("0.00");
  connect(l, &QLineEdit::editingFinished, l, [l] { l->setText(two_decimals(amount_of(l))); });
  if (!add) put("Discount %", disc);
  put("Cr Lmt Days", d);
  put("Cr Lmt Amt", l);
  if (add) put("Discount  ( % )", disc);
  if (!add) {
    stop_ = new QCheckBox("Stop &Billing (Credit and D.N.) and warn for Cash Bill", this);
    stop_->setObjectName("Check2");
    watch(stop_, "'Check' this to stop this A/c from being listed in 'Bills / Delivery note' creations.");
    // The check box spans the caption and field columns and has no entry in captions_, so
    // choose_group sets its visibility directly. It is made only in Modify, which is why shared
    // code tests stop_ first.
    right.grid->addWidget(stop_, right.row++, 0, 1, 2);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  save_ = new QPushButton("&SAVE", this);
  save_->setObjectName(add ? "Command2" : "Command5");
  save_->setAutoDefault(false);
  watch(save_, add ? "Press  Enter / Space Bar  to SAVE." : "Press  Enter / Space Bar to SAVE.");
  connect(save_, &QPushButton::clicked, this, &LedgerAccountWindow::save);
  buttons->addWidget(save_);
  if (!add) {
    delete_ = new QPushButton("&DELETE", this);
    delete_->setObjectName("Command4");
    delete_->setAutoDefault(false);
    watch(delete_, "Press Enter / Space Bar to DELETE the selected Ledger A/c .");
    connect(delete_, &QPushButton::clicked, this, &LedgerAccountWindow::remove);
    buttons->addWidget(delete_);
  }
  left.grid->addLayout(buttons, left.row++, 1, 1, 2);
  // The empty row after the last one takes up spare height and keeps the fields together at the
  // top.
  left.grid->setRowStretch(left.row, 1);

  auto* help = add_help_line("Labhlp");

  auto* frame = new QGroupBox("Similar Accounts", this);
  auto* frame_layout = new QVBoxLayout(frame);
  live_ = make_live_list(frame, "g1", {"Name", "City", add ? "Acount Type" : "Account Type"}, {5145, 2000, 2000});
  frame_layout->addWidget(live_);
  connect(box("Text1"), &QLineEdit::textChanged, this, [this](const QString& typed) {
    // textChanged is also sent when load or clear_after_save sets the name. In Modify the search
    // therefore runs only while the Name box has the focus, that is, while the user is typing
    // there.
    if (mode_ == Mode::Modify && !box("Text1")->hasFocus()) return;
    guarded([&] {
      auto found = account_live_list(this->conn(), typed);
      // No result at all leaves the grid as it is, which differs from a result with no rows, which
      // empties it.
      if (!found) return;
      live_->setUpdatesEnabled(false);
      live_->setRowCount(0);
      for (std::size_t i = 0; i < found->rows.size(); ++i) {
        live_->insertRow(static_cast<int>(i));
        live_->setItem(i, 0, new QTableWidgetItem(found->rows[i].name));
        live_->setItem(i, 1, new QTableWidgetItem(found->rows[i].second));
        // groups runs parallel to rows, so both must have an entry for the same index.
        live_->setItem(i, 2, new QTableWidgetItem(found->groups[i]));
      }
      live_->setUpdatesEnabled(true);
      if (found->missing) show_refusal(*found->missing);
      else if (found->rows.empty()) box("Text1")->setFocus();
    });
  });

  // ' * and # are dropped and " becomes a backquote in every box.
  for (auto& [name, b] : boxes_)
    connect(b, &QLineEdit::textEdited, b, [b = b](const QString& t) {
      // The signal comes only from the user's edits, so stored text that load puts in the boxes is
      // not altered by this.
      QString clean = t;
      clean.remove('\'').remove('*').remove('#').replace('"', '`');
      if (clean != t) b->setText(clean);
    });

  auto* right_side = new QVBoxLayout;
  right_side->addLayout(right.grid);
  right_side->addWidget(frame, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(left.grid, 1);
  top->addLayout(right_side, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(help);
  resize(1000, 560);
  // Sets the first visibility of the fields. It must come after all of them are made, since
  // choose_group touches boxes and lists from both columns.
  choose_group();
}

// Translates the general field names into this form's widgets: Second stands for the account type
// and Notes for the area. Fields without a widget here give null.
QWidget* LedgerAccountWindow::field_widget(Field f) {
  switch (f) {
    case Field::List: return select_;
    case Field::Name: return box("Text1");
    case Field::Second: return group_list_;
    case Field::Notes: return area_;
    default: return nullptr;
  }
}

bool LedgerAccountWindow::eventFilter(QObject* watched, QEvent* e) {
  // The base filter runs first, so that the colours set below are the last ones applied when the
  // check box loses the focus.
  const bool handled = MasterWindow::eventFilter(watched, e);
  if (stop_ && watched == stop_ && e->type() == QEvent::FocusOut) {
    const QColor teal(0x00, 0xC0, 0xC0);
    QPalette p = stop_->palette();
    p.setColor(QPalette::Base, teal);
    p.setColor(QPalette::Button, teal);
    stop_->setPalette(p);
  }
  return handled;
}

void LedgerAccountWindow::activated() {
  // The add window fills its lists once; the modify window on every activation.
  if (mode_ == Mode::Add && filled_) return;
  filled_ = true;
  fill();
}

// Everything is read into local lists before a widget is touched. If one read fails, the function
// returns with the old lists and the user's entries still in place.
void LedgerAccountWindow::fill() {
  std::vector<Entry> groups, areas, cities, boys, accounts;
  std::vector<QString> states;
  if (!guarded([&] {
        groups = group_list(conn());
        areas = area_list(conn());
        states = account_states(conn());
        cities = city_list(conn());
        boys = delivery_boy_list(conn());
        if (select_) accounts = account_list(conn());
      }))
    return;
  fill_selection(group_list_, groups);
  fill_selection(area_, areas);
  fill_selection(city_, cities);
  fill_selection(del_boy_, boys);
  state_->clear();
  for (const auto& s : states) state_->addItem(s);
  for (QComboBox* c : {group_list_, area_, city_, state_})
    if (c->isEditable()) c->setEditText("");
  // Qt makes the first item added to an empty combo the current one, so without this a state
  // nobody picked would appear chosen.
  state_->setCurrentIndex(-1);
  side_->setCurrentIndex(0);
  if (select_) {
    fill_selection(select_, accounts);
    // Each activation of the Modify window drops the chosen account. With the text empty, code_of
    // gives 0, and save and remove do nothing to the database until an account is picked again.
    select_->setEditText("");
    group_.reset();
    choose_group();
  }
}

void LedgerAccountWindow::choose_group() {
  const int code = code_of(group_list_);
  std::optional<LedgerGroup> g;
  // If the group cannot be read, the previous group and its layout stay. A code of 0 skips the
  // read and leaves g empty, which gives the plain layout.
  if (code > 0 && !guarded([&] { g = load_group(conn(), code); })) return;
  group_ = g;
  description_->setText(g ? account_group_description(*g) : QString());
  const GroupKind kind = g ? kind_of(*g) : GroupKind::Plain;
  // The fields come in two layers. A bank group, for example, is addressed but no party: it gets
  // address, city, state, pin, phone, e-mail and the "Text2" number, but no licences, area,
  // discount or credit terms.
  const bool addressed = kind != GroupKind::Plain, party = kind == GroupKind::Party;
  auto show = [&](QWidget* w, bool visible) {
    // Hiding a field does not empty it, and read still collects its text.
    w->setVisible(visible);
    if (auto it = captions_.find(w); it != captions_.end()) it->second->setVisible(visible);
  };
  for (const char* n : {"Text5", "Text6", "Text9", "Text10", "Text19", "Text2"}) show(box(n), addressed);
  show(city_, addressed);
  show(state_, addressed);
  for (const char* n : {"Text3", "Text13", "Text18", "Text17", "Text16", "Text15"}) show(box(n), party);
  show(box(mode_ == Mode::Add ? "Text7" : "Text14"), party);
  show(box(mode_ == Mode::Add ? "Text14" : "Text20"), party);
  show(area_, party);
  if (stop_) stop_->setVisible(party);
  // The same box holds a bank's account number or a party's tax number, so its caption must follow
  // the kind.
  tin_caption_->setText(kind == GroupKind::Bank ? "A/c No." : "T. I. N.");
  const bool bank_account = g && g->parent == 26;
  const bool add = mode_ == Mode::Add;
  // The help text is set again on each change of group. It goes by the group's parent, while the
  // caption above goes by kind_of, so a change to one test does not carry over to the other.
  watch(box("Text2"), bank_account ? (add ? "Type Bank Account No. Max Len - 25" : "Type 'Bank Account No '. Max Len - 25.")
                                   : (add ? "Type Tax Registration No.  Max Len - 25"
                                          : "Type 'Tax Registartion No '. Max Len - 25 ."));
}

void LedgerAccountWindow::load(int index) {
  if (index < 0) return;
  const int code = select_->itemData(index).toInt();
  std::optional<Account> a;
  // On a failed read the form keeps what it showed before.
  if (!guarded([&] { a = load_account(conn(), code); })) return;
  if (!a) {
    inform_box("Pelm : DATA NOT TRACED",
               "UNABLE TO RETRIEVE REQUIRED DATA. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " + support_text(),
               Severity::Critical);
    select_->setFocus();
    return;
  }
  // The sign is split off into the side list: a stored -250 shows as 250 with CR, and +250 as 250
  // with DR. Zero shows CR. read joins the two parts again.
  box("Text4")->setText(two_decimals(a->opbal.abs()));
  side_->setCurrentIndex(a->opbal > Money() ? 1 : 0);
  box("Text8")->setText(two_decimals(a->un_opbal.abs()));
  un_side_->setCurrentIndex(a->un_opbal > Money() ? 1 : 0);
  box("Text5")->setText(a->addr1);
  box("Text6")->setText(a->addr2);
  state_->setEditText(a->state);
  box("Text9")->setText(a->pin);
  box("Text10")->setText(a->ph);
  box("Text13")->setText(a->fax);
  box("Text2")->setText(a->tin);
  box("Text3")->setText(a->cst);
  box("Text18")->setText(a->licence1);
  box("Text17")->setText(a->licence2);
  box("Text16")->setText(a->contact);
  box("Text19")->setText(a->e_mail);
  box("Text15")->setText(plain(a->disc));
  box("Text14")->setText(QString::number(a->credit_days));
  box("Text20")->setText(two_decimals(a->credit_amount));
  stop_->setChecked(a->stop_billing);
  // A code missing from a list shows nothing chosen, never the previous account's choice.
  choose(group_list_, a->group);
  choose(area_, a->area);
  choose(city_, a->city);
  choose(del_boy_, a->del_boy);
  // Setting the type above triggers choose_group only if its text changed, so this call makes sure
  // that the fields match the group of the account just loaded.
  choose_group();
  // Accounts with codes up to kLastDefaultAccount may not change their name or type, so both are
  // locked. Other fields stay open, and clear_after_save lifts the lock.
  const bool own = code > kLastDefaultAccount;
  box("Text1")->setEnabled(own);
  group_list_->setEnabled(own);
  box("Text1")->setText(a->name);
}

// Takes every field, visible or hidden, without checking it; refusals come from the functions that
// save gives the result to.
Account LedgerAccountWindow::read() const {
  const bool add = mode_ == Mode::Add;
  Account a;
  a.name = box("Text1")->text();
  a.group = code_of(group_list_);
  // Anything but DR counts as a credit here, the opposite default to the second balance below.
  a.opbal = signed_balance(amount_of(box("Text4")), side_->currentText() == "DR" ? Side::Dr : Side::Cr);
  // A "No Accounts" balance with no side chosen counts as a debit.
  a.un_opbal = signed_balance(amount_of(box("Text8")), un_side_->currentText() == "CR" ? Side::Cr : Side::Dr);
  a.tin = box("Text2")->text();
  a.cst = box("Text3")->text();
  a.addr1 = box("Text5")->text();
  a.addr2 = box("Text6")->text();
  // A city typed but not in the list gives code 0.
  a.city = code_of(city_);
  a.state = state_->currentText();
  a.pin = box("Text9")->text();
  a.ph = box("Text10")->text();
  a.fax = box("Text13")->text();
  a.e_mail = box("Text19")->text();
  a.licence1 = box("Text18")->text();
  a.licence2 = box("Text17")->text();
  a.area = code_of(area_);
  // The typed text goes along with the code, so an area that is not in the list, with code 0,
  // still reaches the save functions by name.
  a.area_text = area_->currentText();
  a.contact = box("Text16")->text();
  a.disc = percent_of(box("Text15"));
  a.del_boy = del_boy_->currentIndex() >= 0 ? del_boy_->currentData().toInt() : 0;
  // An empty box or one that holds no whole number gives 0 days.
  a.credit_days = box(add ? "Text7" : "Text14")->text().toInt();
  a.credit_amount = amount_of(box(add ? "Text14" : "Text20"));
  // Add has no such check box, so a new account is read with billing not stopped.
  a.stop_billing = stop_ && stop_->isChecked();
  return a;
}

// Empties the form after a save or delete. In Add the account type, the state and the balance
// sides stay as they were, while Modify also drops the account and its type.
void LedgerAccountWindow::clear_after_save() {
  const bool add = mode_ == Mode::Add;
  for (const char* n : {"Text1", "Text2", "Text3", "Text5", "Text6", "Text9", "Text10", "Text13", "Text16", "Text17",
                        "Text18", "Text19"})
    box(n)->clear();
  city_->setCurrentIndex(-1);
  city_->setEditText("");
  area_->setCurrentIndex(-1);
  area_->setEditText("");
  box("Text4")->setText("0.00");
  box(add ? "Text14" : "Text20")->setText("0.00");
  box("Text15")->setText("0.00");
  del_boy_->setCurrentIndex(-1);
  if (!add) {
    box("Text14")->setText("0");
    group_list_->setCurrentIndex(-1);
    group_list_->setEditText("");
    select_->setCurrentIndex(-1);
    select_->setEditText("");
    stop_->setChecked(false);
    // load may have locked these two for a default account; without this they would stay locked
    // with no account chosen.
    box("Text1")->setEnabled(true);
    group_list_->setEnabled(true);
    // With the type cleared, this returns the form to the plain layout.
    choose_group();
  }
}

void LedgerAccountWindow::save() {
  Outcome outcome;
  const Account a = read();
  if (mode_ == Mode::Add) {
    if (!guarded([&] { outcome = add_account(conn(), a); })) return;
  } else {
    // Text that does not match the chosen entry gives 0 as well, so a half-typed name cannot
    // change the account picked before it.
    const int code = code_of(select_);
    if (code == 0) return;  // no account chosen: nothing to change
    if (!guarded([&] { outcome = modify_account(conn(), code, a); })) return;
  }
  if (!outcome.ok()) {
    // After a refusal the fields keep their contents, so the user can correct them and save again.
    // The form is cleared only on success.
    show_refusal(*outcome.refusal);
    return;
  }
  clear_after_save();
  (mode_ == Mode::Add ? static_cast<QWidget*>(box("Text1")) : select_)->setFocus();
}

void LedgerAccountWindow::remove() {
  const int code = code_of(select_);
  if (code != 0) {
    std::optional<Refusal> refused;
    // The check comes before the question, so the user is not asked to confirm a deletion that is
    // already known to be refused.
    if (!guarded([&] { refused = account_delete_refusal(conn(), code); })) return;
    if (refused) {
      show_refusal(*refused);
    } else if (ask_yes_no(" Pelm : CONFIRAMTION", "THIS A/C WILL BE DELETED. PROCEED ?")) {
      Outcome outcome;
      if (!guarded([&] { outcome = delete_account(conn(), code); })) return;
      // delete_account can still refuse after the user has confirmed, so its own outcome is tested
      // too.
      if (!outcome.ok()) {
        show_refusal(*outcome.refusal);
      } else {
        // The entry must be removed while it is still the current one, because clear_after_save
        // sets the index to -1.
        select_->removeItem(select_->currentIndex());
        clear_after_save();
        // clear_after_save does not touch the second balance or the state, so they are reset here.
        box("Text8")->setText("0.00");
        state_->setCurrentIndex(-1);
        state_->setEditText("");
      }
    }
  }
  // Reached after a deletion, a refusal, a "no" or when no account was chosen; a failed database
  // call returns earlier.
  select_->setEnabled(true);
  select_->setFocus();
}

}  // namespace pelm::masters::accounts
