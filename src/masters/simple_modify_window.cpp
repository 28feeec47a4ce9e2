// The modify window of a small master: the selection list, the boxes of the
// chosen row, SAVE and DELETE.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "masters/simple_master_windows.h"

namespace pelm::masters {

// Runs the modify window of a small master: pick a row from a list, edit or delete it, and return
// to the list. activated calls fill, which reads the entries; choosing one runs load, and save and
// remove work on the code that chosen_code reports for the list. What follows a save, a deletion
// or a No, such as refilling and clearing, is decided by cfg_. Optional boxes are tested for null
// before use, while the list and the name box are taken as present.
SimpleModifyWindow::SimpleModifyWindow(pqxx::connection& conn, ModifyWindowConfig config, QWidget* parent)
    : MasterWindow(conn, config.object_name, config.caption, parent), cfg_(std::move(config)) {
  set_window_filter(cfg_.window_filter);
  auto* grid = new QGridLayout;
  int row = 0;

  list_ = new QComboBox(this);
  list_->setObjectName(cfg_.list_name);
  auto* list_label = new QLabel(cfg_.list_label, this);
  list_label->setBuddy(list_);  // Alt+5
  grid->addWidget(list_label, row, 0);
  grid->addWidget(list_, row++, 1);
  watch(list_, cfg_.list_help, KeyFilter::None, cfg_.list_keeps_help);
  // The test is for null, not empty: a configuration that leaves list_hold_text unset, such as
  // area_mod_config, lets the focus leave the list without a choice.
  if (!cfg_.list_hold_text.isNull()) hold_while_unchosen(list_, cfg_.list_hold_text);

  name_ = add_box(grid, row, cfg_.name);
  notes_ = add_box(grid, row, cfg_.notes);

  save_ = new QPushButton("&SAVE", this);
  save_->setObjectName(cfg_.save_name);
  delete_ = new QPushButton(cfg_.delete_caption, this);
  delete_->setObjectName(cfg_.delete_name);
  for (auto* b : {save_, delete_}) b->setAutoDefault(false);
  watch(save_, cfg_.save_help, KeyFilter::None, cfg_.save_keeps_help);
  watch(delete_, cfg_.delete_help);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(delete_);
  grid->addLayout(buttons, row++, 1);
  extra_ = add_box(grid, row, cfg_.extra);  // last in tab order
  grid->setRowStretch(row, 1);

  auto* help = add_help_line(cfg_.help_line, cfg_.initial_help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(help);
  resize(520, 240);

  if (cfg_.hold_empty_name_exactly) hold_while_empty(name_, cfg_.name_hold_text);
  connect(list_, qOverload<int>(&QComboBox::activated), this, &SimpleModifyWindow::load);
  connect(save_, &QPushButton::clicked, this, &SimpleModifyWindow::save);
  connect(delete_, &QPushButton::clicked, this, &SimpleModifyWindow::remove);
}

QWidget* SimpleModifyWindow::field_widget(Field f) {
  switch (f) {
    case Field::List: return list_;
    case Field::Name: return name_;
    case Field::Notes: return notes_;
    case Field::Second: return extra_;
    default: return nullptr;
  }
}

void SimpleModifyWindow::activated() {
  // With refill_on_activate off, the first activation fills the list and later ones leave it
  // alone; save and remove can still call fill directly.
  if (filled_ && !cfg_.refill_on_activate) return;
  fill();
}

void SimpleModifyWindow::fill() {
  filled_ = true;
  std::vector<Entry> entries;
  if (!guarded([&] { entries = selection_list(conn(), *cfg_.master); })) return;
  fill_selection(list_, entries);
  if (entries.empty()) {
    inform_box(cfg_.nothing_title, cfg_.nothing_text, Severity::Information);
    list_->setFocus();
    return;
  }
  if (cfg_.choose_first_on_fill) {
    // setCurrentIndex does not emit activated, so the first row has to be loaded by an explicit
    // call.
    list_->setCurrentIndex(0);
    load(0);
  }
}

void SimpleModifyWindow::load(int index) {
  if (index < 0) return;
  const int code = list_->itemData(index).toInt();
  std::optional<MasterInput> row;
  if (!guarded([&] { row = load_row(conn(), *cfg_.master, code); })) return;
  if (!row) {
    inform_box(cfg_.not_traced_title, cfg_.not_traced_text, Severity::Information);
    list_->setFocus();
    return;
  }
  name_->setText(row->name);
  if (notes_) notes_->setText(row->notes);
  if (extra_) extra_->setText(row->extra);
}

void SimpleModifyWindow::clear_boxes(bool extra_too) {
  name_->clear();
  if (notes_) notes_->clear();
  if (extra_ && extra_too) extra_->clear();
}

void SimpleModifyWindow::save() {
  const auto code = chosen_code(list_);
  if (!code) {
    if (cfg_.save_without_choice) show_refusal(*cfg_.save_without_choice);
    return;
  }
  MasterInput in{name_->text(), notes_ ? notes_->text() : QString(), extra_ ? extra_->text() : QString()};
  Outcome outcome;
  if (!guarded([&] { outcome = modify_row(conn(), *cfg_.master, *code, in); })) return;
  if (!outcome.ok()) {
    show_refusal(*outcome.refusal);
    return;
  }
  // fill comes first because with choose_first_on_fill it loads a row into the boxes, which
  // clear_boxes then empties.
  if (cfg_.refill_after_save) fill();
  clear_boxes(cfg_.clear_extra_after_save);
  list_->setFocus();
}

void SimpleModifyWindow::remove() {
  const auto code = chosen_code(list_);
  if (!code) return;
  const SimpleMaster& m = *cfg_.master;
  // True means stop: either the query failed, or a reference exists and its refusal has been
  // shown.
  auto refused = [&]() {
    std::optional<Refusal> r;
    if (!guarded([&] { r = reference_refusal(conn(), m, *code); })) return true;
    if (r) show_refusal(*r);
    return r.has_value();
  };
  // With QuestionFirst the && skips this check, and a refusal can then come from delete_row after
  // the question.
  if (cfg_.delete_order == DeleteOrder::ReferencesFirst && refused()) return;
  if (!ask_yes_no(cfg_.question_title, cfg_.question, cfg_.question_icon)) {
    if (cfg_.refill_after_no) fill();
    list_->setFocus();
    return;
  }
  Outcome outcome;
  if (!guarded([&] { outcome = delete_row(conn(), m, *code); })) return;
  if (!outcome.ok()) {
    show_refusal(*outcome.refusal);
    return;
  }
  if (cfg_.refill_after_delete) {
    fill();
  } else {
    // Removing the current entry makes Qt pick a neighbour. Signals are held back until the index
    // is -1, so no listener sees that passing choice: with entries 0 to 4 and entry 2 removed,
    // four remain and none is chosen.
    const bool blocked = list_->blockSignals(true);
    list_->removeItem(list_->currentIndex());
    list_->setCurrentIndex(-1);
    list_->blockSignals(blocked);
  }
  clear_boxes(cfg_.clear_extra_after_delete);
  list_->setFocus();
}

}  // namespace pelm::masters
