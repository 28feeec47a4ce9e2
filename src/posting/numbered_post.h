// The last statement of a new document's SAVE: it takes the document's
// numbers (the gap-free number of its own series, and a VNO), writes its
// day-book rows and its open item with them, and stamps its lines with
// them, all at once. Only the series' row is locked, from this statement to
// the commit, and the ledger balances follow as the transaction commits, so
// workstations saving in one series queue only for that short moment, and
// saves of other series not at all:
//
//   NumberedDocument d{.series = Counter::CreditBillNo, .rows = map, .item = item,
//                      .stamp = NumberStamp{"bills", line_codes, "inv_no_credit"}};
//   Numbered n = post_numbered(tx, d);   // n.vno, n.number, n.row_codes ...
//
// Everything runs inside the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "posting/day_book.h"
#include "posting/open_items.h"
#include "schema/counters.h"

namespace pelm::posting {

// Lines of the document (`bills` or `inventory` rows) that carry its numbers.
struct NumberStamp {
  std::string table;
  std::vector<std::int64_t> codes;
  std::string number_column;  // receives the series number; empty: VNO only
  // Further columns set alike on every stamped line (names from the code).
  Columns also;
};

struct NumberedDocument {
  // The document's kind and trade (0 own, 1 agent) for the books' grant
  // (grant.h), taken with its numbers; every document names its kind.
  const char* doc = nullptr;
  int trade = 0;
  // The document's own series; none: `fixed_number` is its number (a
  // number typed by the user, or none at all).
  std::optional<schema::Counter> series;
  std::int32_t fixed_number = 0;
  // A document that already has its VNO (a delivery note billed under the
  // VNO of its lowest line) keeps it; none: the next VNO is taken.
  std::optional<std::int32_t> kept_vno;
  // The rows' vno is the new VNO; their `number_columns` get the number.
  PostingMap rows;
  // The open item takes the new VNO, and the number as its bill_no when
  // `item_bill_no_is_number`.
  std::optional<OpenItem> item;
  bool item_bill_no_is_number = false;
  std::optional<NumberStamp> stamp;
};

struct Numbered {
  std::int32_t vno = 0;
  std::int32_t number = 0;
  std::vector<std::int64_t> row_codes;  // map order; 0 where a figure wrote no row
  std::int64_t item_code = 0;
  long stamped = 0;  // lines stamped
};

Numbered post_numbered(pqxx::transaction_base& tx, const NumberedDocument& doc);

}  // namespace pelm::posting
