// The add window of a small master: name (and notes) boxes, the live list of
// similar names beside them, SAVE.
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "masters/simple_master_windows.h"

namespace pelm::masters {

// Builds an add window from a configuration and stores what is typed as a new row. A change of the
// name text reruns refresh_live_list, including the clear in save, so the similar names follow the
// box. The extra and notes boxes are optional and their pointers are tested before use; the name
// box is not tested, so a configuration must supply one.
SimpleAddWindow::SimpleAddWindow(pqxx::connection& conn, AddWindowConfig config, QWidget* parent)
    : MasterWindow(conn, config.object_name, config.caption, parent), cfg_(std::move(config)) {
  // From here on read cfg_, not config, which has been moved from; the base class took its texts
  // first, as bases are initialised before members.
  set_window_filter(cfg_.window_filter);
  auto* grid = new QGridLayout;
  int row = 0;
  name_ = add_box(grid, row, cfg_.name);
  extra_ = add_box(grid, row, cfg_.extra);
  notes_ = add_box(grid, row, cfg_.notes);
  save_ = new QPushButton("&SAVE", this);
  save_->setObjectName("Command1");
  save_->setAutoDefault(false);
  watch(save_, cfg_.save_help);
  grid->addWidget(save_, row++, 1, Qt::AlignRight);
  grid->setRowStretch(row, 1);

  auto* frame = new QGroupBox(cfg_.list_title, this);
  auto* frame_layout = new QVBoxLayout(frame);
  list_ = make_live_list(frame, cfg_.list_name, cfg_.list_headings, cfg_.list_widths);
  if (cfg_.list_sorts_on_click) {
    // A click on a heading sorts by that column, ascending then descending.
    list_->horizontalHeader()->setSortIndicatorShown(true);
    list_->setSortingEnabled(true);
  }
  frame_layout->addWidget(list_);

  auto* help = add_help_line(cfg_.help_line, cfg_.initial_help);

  auto* top = new QHBoxLayout;
  top->addLayout(grid, 1);
  top->addWidget(frame, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(help);
  resize(760, 320);

  if (cfg_.hold_empty_name) hold_while_empty(name_, "INVALID DATA");
  if (cfg_.proper_case_notes && notes_) proper_case_while_typing(notes_);
  connect(name_, &QLineEdit::textChanged, this, &SimpleAddWindow::refresh_live_list);
  connect(save_, &QPushButton::clicked, this, &SimpleAddWindow::save);
}

QWidget* SimpleAddWindow::field_widget(Field f) {
  switch (f) {
    case Field::Name: return name_;
    case Field::Second: return extra_;
    case Field::Notes: return notes_;
    default: return nullptr;
  }
}

void SimpleAddWindow::refresh_live_list(const QString& typed) {
  guarded([&] {
    // Blank text does not move the focus: when save clears the box, typed is empty, and save
    // itself then decides between SAVE and the name box.
    if (show_live_list(list_, live_list(conn(), *cfg_.master, typed)) == 0 && !typed.trimmed().isEmpty())
      name_->setFocus();
  });
}

void SimpleAddWindow::save() {
  // MasterInput takes name, notes, extra, while the boxes stand as name, extra, notes; swapping
  // the last two would store each text in the other's place.
  MasterInput in{name_->text(), notes_ ? notes_->text() : QString(), extra_ ? extra_->text() : QString()};
  Outcome outcome;
  if (!guarded([&] { outcome = add_row(conn(), *cfg_.master, in); })) return;
  if (!outcome.ok()) {
    show_refusal(*outcome.refusal);
    return;
  }
  name_->clear();
  if (notes_) notes_->clear();
  if (extra_ && !cfg_.keep_extra_after_save) extra_->clear();
  (cfg_.focus_save_after_save ? static_cast<QWidget*>(save_) : name_)->setFocus();
}

}  // namespace pelm::masters
