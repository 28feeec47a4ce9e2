// "Set Start Number" (`max_inv`): the numbers the next documents of each
// kind take, set one by one or all from the documents already numbered.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include "core/startup/logon_state.h"
#include "core/shared/window_frame.h"
#include "core/shared/messages.h"
#include "core/settings/form_behaviour.h"
#include "core/settings/settings_windows.h"
#include "core/settings/start_numbers.h"
#include "core/shared/read_failure.h"

namespace pelm::core::settings {

namespace {

// Box, label and SET button of each counter, in the order of kStartNumberCounters.
struct Row {
  const char* box;
  const char* label;
  const char* button;
};
// The position in this table is the counter's index; the numbers in the names are not. Text5
// stands at index 3 for debit notes and Text4 at index 4 for credit notes. Labels repeat from
// index 5 on, where the agent's counters begin.
const Row kRows[] = {
    {"Text1", "Start 'No.' for CASH INVOICE", "Command1"},  {"Text2", "Start 'No.' for CREDIT INVOICE", "Command2"},
    {"Text3", "Start 'No.' for DELIVERY NOTE", "Command3"}, {"Text5", "Start 'No.' for DEBIT NOTE", "Command5"},
    {"Text4", "Start 'No.' for CREDIT NOTE", "Command4"},   {"Text7", "Start 'No.' for CASH INVOICE", "Command8"},
    {"Text6", "Start 'No.' for CREDIT INVOICE", "Command7"}, {"Text8", "Start 'No.' for DEBIT NOTE", "Command9"},
    {"Text9", "Start 'No.' for CREDIT NOTE", "Command10"},
};

class StartNumbersWindow : public QWidget {
 public:
  explicit StartNumbersWindow(pqxx::connection& conn) : conn_(conn) {
    setObjectName("max_inv");
    setWindowTitle("Set Start Number");
    auto* grid = new QGridLayout(this);
    auto* note = new QLabel(
        "Current Start No.s are displayed by default. SET only the required Star No. To RESET All start nos to "
        "default Start No.s  Click on 'RESET ALL'  button.",
        this);
    note->setWordWrap(true);
    grid->addWidget(note, 0, 0, 1, 3);
    // Own documents first, then the agent's under their heading.
    const int display_order[] = {0, 1, 2, 4, 3, 5, 6, 7, 8};
    int row = 1;
    // `i` picks the counter and `row` the place on the grid, so credit notes (4) can stand above
    // debit notes (3) while each button still sets its own counter.
    for (int i : display_order) {
      // Index 5 is the first agent counter. The heading uses up a row of its own, which is why
      // `row` is counted separately.
      if (i == 5) grid->addWidget(new QLabel("FOLLOWING IS FOR C.A", this), row++, 0, 1, 3);
      auto* box = new QLineEdit(this);
      box->setObjectName(kRows[i].box);
      box->setMaxLength(10);  // every start number a series can take, and one beyond to be refused
      auto* set = new QPushButton("SET", this);
      set->setObjectName(kRows[i].button);
      grid->addWidget(new QLabel(kRows[i].label, this), row, 0);
      grid->addWidget(box, row, 1);
      grid->addWidget(set, row++, 2);
      boxes_[i] = box;
      // `i` is captured by value, so each button keeps its own index after the loop has ended.
      connect(set, &QPushButton::clicked, this, [this, i] {
        bool ok = false;
        const long value = boxes_[i]->text().trimmed().toLong(&ok);
        if (!ok) return;
        const Outcome out = set_start_number(conn_, logon_state().cur_user_id, kStartNumberCounters[i], value);
        // A successful set brings no notice, so the box simply keeps the number typed.
        if (!out.notice) return;
        show_notice(*out.notice, this);
        boxes_[i]->setFocus();
        boxes_[i]->selectAll();
      });
    }
    auto* reset = new QPushButton("RESET ALL TO DEFAULT NO.s ", this);
    reset->setObjectName("Command6");
    grid->addWidget(reset, row, 0, 1, 3);
    connect(reset, &QPushButton::clicked, this, [this] { reset_all(); });
    new FormBehaviour(this);
    show_numbers();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    // The frame is looked for at show time, since in the constructor the window has not yet been
    // placed in one. watching_ prevents a second connection, and so a double read, when the window
    // is shown again.
    if (auto* sub = mdi_frame(this); sub && !watching_) {
      watching_ = true;
      // Documents saved in other windows move the counters on, so they are read again at each
      // activation. This also replaces a number that was typed but not set.
      connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] { show_numbers(); });
    }
    QWidget::showEvent(event);
  }

 private:
  void show_numbers() {
    std::optional<StartNumbers> numbers;
    // The text for a missing row, which throws nothing; a failed read replaces it below, and both
    // end in the same message.
    QString text = QString("ERROR IN INITIALIZING INVOICE NOs. CONTACT BRASK ON ") + kSupportPhone + ".";
    QString details;
    try {
      numbers = read_start_numbers(conn_);
    } catch (const std::exception& e) {
      const Notice told = read_failure({}, text, e);
      text = told.text;
      details = told.details;
    }
    if (!numbers) {
      fail("Pelm : CRITICAL ERROR", text, details, this);
      return;
    }
    for (std::size_t i = 0; i < numbers->size(); ++i) boxes_[i]->setText(QString::number((*numbers)[i]));
  }

  void reset_all() {
    StartNumbers numbers{};
    const Outcome out = reset_all_start_numbers(conn_, logon_state().cur_user_id, numbers);
    // The boxes change only on success: after a refusal `numbers` may be filled in part with
    // values that were rolled back.
    if (out.ok)
      for (std::size_t i = 0; i < numbers.size(); ++i) boxes_[i]->setText(QString::number(numbers[i]));
    if (out.notice) show_notice(*out.notice, this);
  }

  pqxx::connection& conn_;
  // Indexed like kStartNumberCounters, not by the order on screen.
  QLineEdit* boxes_[9] = {};
  bool watching_ = false;
};

}  // namespace

QWidget* make_start_numbers_window(pqxx::connection& conn) { return new StartNumbersWindow(conn); }

}  // namespace pelm::core::settings
