// "Taxation Options" (`cust_tax_opt`): the taxation basis of new stock-out
// lines, saved only after the access code.
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/print/vat_rate_formulas.h"
#include "core/startup/logon_state.h"
#include "core/shared/read_failure.h"
#include "core/shared/messages.h"
#include "core/settings/cust_options.h"
#include "core/settings/form_behaviour.h"
#include "core/settings/settings_windows.h"

namespace pelm::core::settings {

namespace {

// Shows five taxation choices as radio buttons, marks the stored one when the window is built, and
// writes a new choice back together with a code the user types. On SAVE the code is asked for
// first, then the checked button is turned into a number and both go to save_taxation_type, whose
// notice, if there is one, is shown. The code prompt is a single static object shared by all these
// windows, so set_code_prompt can swap the dialog for another source of answers.
CodePrompt& code_prompt() {
  static CodePrompt prompt;
  return prompt;
}

// An empty result means the user backed out; an accepted but blank box still returns a string, so
// the two cases stay distinct for save().
std::optional<QString> ask_code(QWidget* parent, const QString& prompt, const QString& title, const QString& answer) {
  if (code_prompt()) return code_prompt()(prompt, title, answer);
  QInputDialog box(parent);
  box.setWindowTitle(title);
  box.setLabelText(prompt);
  box.setTextValue(answer);
  // Integer division puts the box at 66, 66.
  box.move(1000 / 15, 1000 / 15);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue();
}

class TaxOptionsWindow : public QWidget {
 public:
  TaxOptionsWindow(pqxx::connection& conn, sys::Secrets secrets) : conn_(conn), secrets_(std::move(secrets)) {
    setObjectName("cust_tax_opt");
    setWindowTitle("Taxation Options");
    auto* v = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* fv = new QVBoxLayout(frame);
    // The order is part of the stored data: position 0 is saved as type 1 and position 4 as type
    // 5, so reordering the captions would change what saved numbers mean.
    const char* captions[] = {"CALCULATE TAX ON TRP, ON SALE QTY.", "CALCULATE TAX ON TRP, ON SALE + FREE QTY.",
                              "CALCULATE TAX ON MRP, ON SALE QTY.", "CALCULATE TAX ON MRP, ON SALE + FREE QTY.",
                              "CALCULATE TAX ON MRP, ON SALE , ON  FREE AS IN PURCHASE ENTRIES."};
    for (int i = 0; i < 5; ++i) {
      auto* b = new QRadioButton(captions[i], frame);
      b->setObjectName(QString("Option%1").arg(i + 1));
      fv->addWidget(b);
      options_.push_back(b);
    }
    v->addWidget(frame);
    // The high class is never taxed on MRP, whatever its rate in the data file.
    auto* note = new QLabel(
        caption_with_rates("Note : 12.5 % VAT CLASS PRODUCTS ARE NOT COVERED UNDER MRP TAXATION. FOR ANY OF ABOVE "
                           "OPTIONS 12.5% VAT CLASS ARE ALWAYS BILLED UNDER SALE PRICE TAXATION AND FREE QTY WILL "
                           "NOT BE TAXED.",
                           logon_state().vat_regime),
        this);
    note->setWordWrap(true);
    v->addWidget(note);
    auto* save = new QPushButton("&SAVE", this);
    save->setObjectName("Command1");
    v->addWidget(save);
    new FormBehaviour(this);
    // The local button pointer is also called save, hence the explicit this-> to reach the method.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    try {
      const int type = load_taxation_type(conn_);
      // A stored 3 checks options_[2], named Option3. A number outside 1 to 5 leaves every button
      // unchecked instead of indexing past the list.
      if (type >= 1 && type <= 5) options_[type - 1]->setChecked(true);
    } catch (const std::exception& e) {
      show_read_failure(this, kReadFailedTitle, "THE TAXATION OPTIONS COULD NOT BE READ.", e);
    }
  }

 private:
  void save() {
    const auto code = ask_code(this, "PASSWORD", "Pelm", "100");
    if (!code) return;
    // The buttons share one parent, so Qt lets at most one be checked; type stays 0 when none is.
    int type = 0;
    for (int i = 0; i < 5; ++i)
      if (options_[i]->isChecked()) type = i + 1;
    const Outcome out = save_taxation_type(conn_, logon_state().cur_user_id, type, code->toStdString(), secrets_);
    if (out.notice) show_notice(*out.notice, this);
  }

  pqxx::connection& conn_;
  sys::Secrets secrets_;
  std::vector<QRadioButton*> options_;
};

}  // namespace

void set_code_prompt(CodePrompt prompt) { code_prompt() = std::move(prompt); }

// The widget is made without a parent, so the caller has to take charge of its lifetime; conn must
// outlive it.
QWidget* make_tax_options_window(pqxx::connection& conn, sys::Secrets secrets) {
  return new TaxOptionsWindow(conn, std::move(secrets));
}

}  // namespace pelm::core::settings
