// The manufacturer list; see maker_choice.h.
#include "stock_reports/maker_choice.h"

#include <QComboBox>
#include <QPushButton>

#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "stock_reports/statement_reports.h"

namespace pelm::stock_reports {

// Fills a combo box with makers from the database and turns the chosen entry into maker codes.
// load() and the button both fill it through fill_all(), and chosen() reads the codes back from
// the entries' data, so the list itself is the state. The button's caption is its mode:
// filter_clicked() compares it with kFillAll to decide between refilling and narrowing.
MakerChoice::MakerChoice(pqxx::connection& conn, QWidget* window, QComboBox* list, QPushButton* filter)
    : QObject(window), conn_(conn), window_(window), list_(list), filter_(filter) {
  if (filter_) QObject::connect(filter_, &QPushButton::clicked, this, [this] { filter_clicked(); });
}

bool MakerChoice::load() {
  fill_all(true);
  // Qt selects the first entry added to an empty list; -1 takes that back, so chosen() gives
  // nothing until an entry is picked.
  list_->setCurrentIndex(-1);
  return list_->count() > 0;
}

void MakerChoice::fill_all(bool tell_none) {
  const auto makers = core::read(window_, conn_, "THE MANUFACTURERS", [](auto& tx) { return core::maker_list(tx); });
  if (!makers) return;
  if (makers->empty()) {
    if (tell_none)
      core::show_message({"Pelm : DATA NOT FOUND", "NO MANUFACTURERS CREATED.", core::Icon::Information}, window_);
    return;
  }
  list_->clear();
  list_->addItem("ALL");
  for (const auto& m : *makers) list_->addItem(tell_none ? m.name : m.name.toUpper(), m.code);
}

std::optional<std::vector<int>> MakerChoice::chosen() const {
  const int at = list_->currentIndex();
  if (at < 0) return std::nullopt;
  std::vector<int> codes;
  // With "ALL", 12 and 15 in the list, entry 0 gives {12, 15} and entry 2 gives {15}. After
  // narrowing, entry 0 gives just the codes left.
  if (at == 0) {
    for (int i = 1; i < list_->count(); ++i) codes.push_back(list_->itemData(i).toInt());
  } else {
    codes.push_back(list_->itemData(at).toInt());
  }
  return codes;
}

bool MakerChoice::first_chosen() const { return list_->currentIndex() == 0; }

void MakerChoice::filter_clicked() {
  if (filter_->text() == kFillAll) {
    fill_all(false);
    list_->setCurrentIndex(0);
    filter_->setText(kFilterGroup);
    return;
  }
  const int at = list_->currentIndex();
  if (at < 0) return;
  const int code = list_->itemData(at).toInt();
  const auto group =
      core::read(window_, conn_, "THE MANUFACTURERS", [code](auto& tx) { return maker_group(tx, code); });
  if (!group || !*group) return;
  // The removal runs from the end, so taking out an entry never shifts one that is still to be
  // compared with the chosen index.
  if ((*group)->group_id == 0) {
    // Only "ALL" and the chosen maker stay.
    for (int i = list_->count() - 1; i > 0; --i)
      if (i != at) list_->removeItem(i);
  } else {
    const auto& members = (*group)->members;
    if (members.empty()) return;
    list_->clear();
    list_->addItem("ALL - " + members.front().name);
    for (const auto& m : members) list_->addItem(m.name, m.code);
  }
  list_->setCurrentIndex(0);
  filter_->setText(kFillAll);
}

}  // namespace pelm::stock_reports
