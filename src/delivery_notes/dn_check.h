// The check list of pending delivery notes (`dn_check`): the notes of one
// delivery boy, or of all, dated in a range, each with its mark "checked";
// a note's mark is set or cleared on all its lines at once; the lines of a
// note with who wrote them and when.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "core/shared/pick_lists.h"
#include "platform/money/money.h"

namespace pelm::delivery {

inline constexpr const char* kNoRecordsText = "NO RECORDS FOUND";

// Delivery boys in capitals, by name.
core::PickList delivery_boys(pqxx::transaction_base& tx);

struct CheckRow {
  int dn_no = 0;
  int vno = 0;
  bool checked = false;  // any line of the note marked
  QString name, city;    // the customer's, in capitals
};
// Pending notes (`op` 1) dated from..to, both included, of delivery boy
// `boy` (nullopt: all), by number.
std::vector<CheckRow> notes_for_check(pqxx::transaction_base& tx, std::optional<int> boy, const QDate& from,
                                      const QDate& to);

// Marks (or unmarks) every line of the pending note `vno` in one statement.
// Refused when the note is no longer pending (converted meanwhile).
core::Outcome set_note_checked(pqxx::connection& conn, int vno, bool checked);

struct CheckLine {
  QString product, packing, batch;
  QDate exp_dt;
  long sqty = 0, fqty = 0;
  Money rate, mrp_in;
  Percent tax_rate;
  int mcode = 0;
};
struct CheckNote {
  QString stamp;  // "D.No: n, USER NAME : NAME TIME : ..."
  std::vector<CheckLine> lines;
};
// The lines of note number `dn_no` in code order; empty when there are none.
CheckNote note_for_check(pqxx::transaction_base& tx, int dn_no);

}  // namespace pelm::delivery
