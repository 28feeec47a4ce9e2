// "Master' s Details" (`master`): the firm header printed on bills and
// reports. Shown modally from "Firm Details".
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/startup/logon_state.h"
#include "core/shared/messages.h"
#include "core/settings/firm_details.h"
#include "core/settings/form_behaviour.h"
#include "core/settings/settings_windows.h"
#include "core/shared/read_failure.h"

namespace pelm::core::settings {

namespace {

constexpr const char* kDirectoryAddress = "www.pelm-firms.in";

// One entry ties a box to its label, length limit, help and FirmDetails member. Loading and saving
// both go through `member`, so a new text field needs its wiring only here, besides the SQL.
struct FieldDef {
  const char* name;
  const char* label;
  int max_length;
  const char* help;
  QString FirmDetails::*member;
};

// The order is the order on screen, and the code also depends on it: entry 0 must stay the firm
// name and entry 12 the jurisdiction, because the constructor picks those boxes by index. Box
// names do not run in sequence (addr1 is in Text6, addr2 in Text5), and a refusal finds its box by
// name, as "Text1" for an empty firm name.
const FieldDef kFields[] = {
    {"Text1", " Firm Name", 50, "Type Master's name which will be used in all Reports, Billing etc. Max Len - 50",
     &FirmDetails::co_name},
    {"Text2", " T. I. N.", 50, "Type State Sales Tax No. ( S.T. No.) of Master. Max Len - 50", &FirmDetails::kst},
    {"Text3", " C. S. T.", 50, "Type Central Sales Tax No. ( C.S.T. No.) of Master. Max Len - 50", &FirmDetails::cst},
    {"Text6", " Address", 75, "Type address line 1 of Master. Max Len - 75", &FirmDetails::addr1},
    {"Text5", " Address", 75, "Type address line 2 of Master. Max Len - 75", &FirmDetails::addr2},
    {"Text7", " City", 50, "Type city of Master. Max Len - 50", &FirmDetails::city},
    {"Text8", " Pin", 8, "Type Pin Code of Master. Max Len - 8", &FirmDetails::pin},
    {"Text9", " Phone", 50, "Type Phone Nos of Master. Max Len - 50", &FirmDetails::phone},
    {"Text10", " Fax", 50, "Type Fax No. of Master. Max Len - 50.", &FirmDetails::fax},
    {"Text4", " E - Mail", 50, "Type e - mail address of Master. Max Len - 50", &FirmDetails::e_mail},
    {"Text11", " Drug License No 1", 50, " Type  your Drug licence No 1. Max Len - 50.", &FirmDetails::lis1},
    {"Text12", " Drug License No 2", 50, "Type Drug licence  No 2. Max Len - 50", &FirmDetails::lis2},
    {"Text13", "Jurisdiction", 50, "Type Jurisdiction. Max Len - 50", &FirmDetails::jurisdiction},
    {"Text14", " Wishes", 150, "Type Wishes (if any) to be printed in bills. Max Len - 150 ", &FirmDetails::wish},
};

// The constructor builds the boxes from kFields and fills them; a read that brings no row is only
// remembered there and told once the window is shown. SAVE gathers the boxes into a new
// FirmDetails and leaves the checks to save_firm_details.
class FirmDetailsWindow : public QDialog {
 public:
  explicit FirmDetailsWindow(pqxx::connection& conn) : conn_(conn) {
    setObjectName("master");
    setWindowTitle("Master' s Details");
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const auto& f : kFields) {
      auto* edit = new QLineEdit(this);
      edit->setObjectName(f.name);
      edit->setMaxLength(f.max_length);
      grid->addWidget(new QLabel(f.label, this), row, 0);
      grid->addWidget(edit, row++, 1);
      edits_.push_back(edit);
    }
    check1_ = new QCheckBox(QString("List in ") + kDirectoryAddress, this);
    check1_->setObjectName("Check1");
    grid->addWidget(check1_, row++, 1);
    save_ = new QPushButton("&SAVE", this);
    save_->setObjectName("Command2");
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box could
    // then press SAVE.
    save_->setAutoDefault(false);
    grid->addWidget(save_, row++, 1);
    help_ = new QLabel(this);
    help_->setWordWrap(true);
    help_->setObjectName("Label14");
    // Room for the longest help, two lines, before any is shown: the
    // window does not grow as the focus moves, and its foot was cut off.
    help_->setMinimumHeight(2 * help_->fontMetrics().lineSpacing() + 4);
    grid->addWidget(help_, row, 0, 1, 2);

    auto* fb = new FormBehaviour(this, help_);
    for (std::size_t i = 0; i < edits_.size(); ++i) fb->set_help(edits_[i], kFields[i].help);
    fb->keep_help_after(edits_[12]);  // Text13
    fb->set_help(save_, "Press Space / Enter to Save Records .");
    edits_[0]->installEventFilter(this);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });

    try {
      // Without a row nothing is thrown: loaded_ stays false and load_text_ keeps its preset
      // words. An exception replaces them below, and showEvent reports either case.
      if (auto d = load_firm_details(conn_)) {
        loaded_ = true;
        for (std::size_t i = 0; i < edits_.size(); ++i) edits_[i]->setText((*d).*(kFields[i].member));
        check1_->setChecked(d->web_list);
      }
    } catch (const std::exception& e) {
      loaded_ = false;
      const Notice told = read_failure({}, load_text_, e);
      load_text_ = told.text;
      load_details_ = told.details;
    }
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    // told_ keeps a later show event from repeating the message.
    if (!loaded_ && !told_) {
      told_ = true;
      // The zero timer waits for the event loop, so the message and the closing come after the
      // show event has been handled, not in the middle of it.
      QTimer::singleShot(0, this, [this] {
        fail(" Pelm : CRITICAL ERROR", load_text_, load_details_, this);
        reject();
      });
    }
  }
  // "&" typed into the firm name enters "And ".
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Compares the character typed, not the key, so the keyboard layout does not matter. Pasted
    // text is not changed.
    if (watched == edits_[0] && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == "&") {
      edits_[0]->insert("And ");
      // Swallows the key press; otherwise the box would add the "&" after "And ".
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }

 private:
  void save() {
    FirmDetails d;
    // Starts from an empty record, so a text member without an entry in kFields would be saved as
    // "-" over its stored value.
    for (std::size_t i = 0; i < edits_.size(); ++i) d.*(kFields[i].member) = edits_[i]->text();
    d.web_list = check1_->isChecked();
    const Outcome out = save_firm_details(conn_, logon_state().cur_user_id, d);
    if (out.notice) show_notice(*out.notice, this);
    // After a successful save the window stays open. A refusal has already been shown by now, so
    // closing or moving the focus follows the message.
    if (!out.ok && out.notice) {
      if (out.notice->focus == kCloseWindow)
        reject();
      else
        focus_named(this, out.notice->focus);
    }
  }

  // Held by reference: the connection must outlive the window.
  pqxx::connection& conn_;
  // Runs parallel to kFields: box i belongs to entry i.
  std::vector<QLineEdit*> edits_;
  QCheckBox* check1_;
  QPushButton* save_;
  QLabel* help_;
  bool loaded_ = false;
  bool told_ = false;
  QString load_text_ = QString("ERROR IN DATABASE. CONTACT BRASK ON ") + kSupportPhone;  // told when it could not be read
  QString load_details_;  // the server's words when the row could not be read
};

}  // namespace

// The window is made without a parent, so the caller has to see to its deletion.
QDialog* make_firm_details_window(pqxx::connection& conn) { return new FirmDetailsWindow(conn); }

}  // namespace pelm::core::settings
