// The shape every tool of the service window fills in: a check that lists
// what it finds and changes nothing, then, when the list holds something
// to repair, the repair in one transaction: after one question, or at once
// for the tools whose button is the order to repair (the stock repairs).
// The window keeps that order in one place (ServiceWindow::run_tool); a
// tool names its operations and says how its findings are shown.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <pqxx/pqxx>
#include <vector>

namespace pelm::maintenance {

// A check's findings as the window shows them.
struct ToolListing {
  QStringList header;             // the columns of g1; none: g1 is left as it is
  std::vector<QStringList> rows;  // one a finding
  QStringList said;               // messages shown after the list, in order
  QString question;               // what the repair does, asked unless the tool repairs at once;
                                  // empty: nothing to repair
};

template <class Found>
struct ServiceTool {
  QString reads;  // what the check reads, for its failure ("THE STOCK COULD NOT BE READ.")
  std::function<Found(pqxx::transaction_base&)> check;
  std::function<ToolListing(const Found&)> list;
  // The repair of what the check found, after Yes; gives what to say when
  // it is done (empty: nothing). None: the tool only lists.
  std::function<QString(pqxx::transaction_base&, const Found&)> repair = {};
  QString writes = {};  // what the repair changes, for its failure; empty: as `reads`
  bool asks = true;     // false: the repair runs without its question
};

}  // namespace pelm::maintenance
