// What the ledger windows share: account lists and the account card.
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

#include "account_reports/ledgers/ledger_windows.h"
#include "core/shared/messages.h"
#include "core/shared/text_helpers.h"

namespace pelm::ledgers {

void fill_accounts(QComboBox* box, pqxx::connection& conn, const char* sql, bool upper) {
  box->clear();
  try {
    pqxx::read_transaction tx(conn);
    for (const auto& row : tx.exec(sql)) {
      const QString name = core::qtext(row[1]);
      box->addItem(upper ? name.toUpper() : name, row[0].as<int>());
    }
  } catch (const std::exception& e) {
    core::load_failed("THE ACCOUNTS", e, box);
  }
}

bool show_card(QTableWidget* card, pqxx::connection& conn, int account, bool with_discount) {
  std::optional<QStringList> lines;
  try {
    pqxx::read_transaction tx(conn);
    lines = account_card(tx, account, with_discount);
  } catch (const std::exception& e) {
    core::load_failed("THE ACCOUNT", e, card);
    return false;
  }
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
  card->setMaximumHeight(card->verticalHeader()->defaultSectionSize() * (lines->size() + 1));
  card->show();
  card->raise();
  return true;
}

}  // namespace pelm::ledgers
