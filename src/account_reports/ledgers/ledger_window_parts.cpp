// What the ledger windows share: account lists and the account card.
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

#include "account_reports/ledgers/ledger_windows.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"

namespace pelm::ledgers {

// Fills account combo boxes and shows one account's details as a one-column grid, a row for each
// text line. show_card rebuilds the grid only after the lines have arrived, so a failed read or a
// missing account returns false with the earlier rows still in it.
void fill_accounts(QComboBox* box, const core::PickList& accounts) {
  box->clear();
  for (const auto& a : accounts) box->addItem(a.name, a.code);
}

bool show_card(QTableWidget* card, pqxx::connection& conn, int account, bool with_discount) {
  const auto read = core::read(card, conn, "THE ACCOUNT",
                               [&](auto& tx) { return account_card(tx, account, with_discount); });
  if (!read) return false;
  // The read has two layers: the outer value is empty when reading failed, the inner one when
  // there is no card for the account.
  const std::optional<QStringList>& lines = *read;
  if (!lines) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", core::Icon::Critical},
                       card);
    return false;
  }
  card->clear();
  card->setColumnCount(1);
  card->setRowCount(lines->size());
  card->setShowGrid(false);
  card->horizontalHeader()->hide();
  card->verticalHeader()->hide();
  card->horizontalHeader()->setStretchLastSection(true);
  for (int i = 0; i < lines->size(); ++i) card->setItem(i, 0, new QTableWidgetItem(lines->at(i)));
  // Leaves room for one row more than there are lines: 5 lines at a section size of 30 give at
  // most 180 pixels.
  card->setMaximumHeight(card->verticalHeader()->defaultSectionSize() * (lines->size() + 1));
  card->show();
  card->raise();
  return true;
}

}  // namespace pelm::ledgers
