// The posting map of a journal line; see journal_posting.h.
#include "vouchers/journal/journal_posting.h"

#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "posting/day_book.h"
#include "posting/open_items.h"
#include "vouchers/voucher_numbering.h"

namespace pelm::vouchers::journal {

// Returns nullopt alike for an unknown code, another party's item, a balance on the other side,
// nothing left open or the other book, so the caller cannot tell them apart.
std::optional<Money> open_balance_for_update(pqxx::transaction_base& tx, std::int64_t item_code, int party,
                                             posting::ItemSide side, bool no_accounts) {
  // Only these two fixed column names are joined into the SQL text; the code and the party are
  // bound as parameters.
  const std::string amount = side == posting::ItemSide::Receivable ? "dr_amt" : "cr_amt";
  // Locked first, then judged: a bill moved into the other book meanwhile
  // is read as it now stands.
  auto r = tx.exec_params("select " + amount + ", unact = 1" +
                              " from outstandings where code = $1 and adj_no = 0 and party_act = $2 and " + amount +
                              " > 0 for update",
                          item_code, party);
  if (r.empty() || r[0][1].as<bool>() != no_accounts) return std::nullopt;
  return r[0][0].as<Money>();
}

// Writes the day-book row and, when there is a bill to settle or an advance to leave, one
// open-item posting. Both carry the same `sl_no`, by which delete_journal_posting finds them
// again.
int post_journal_line(pqxx::transaction_base& tx, const JournalPosting& line) {
  const int sl_no = next_line_number(tx, line.vno, "JV");
  // A settling line is due on its own date; an advance carries the date given for it.
  const QDate due = line.settles ? line.vdate : line.advance_due;

  posting::DayRow row;
  row.vno = line.vno;
  row.v_type = "JV";
  row.vdate = line.vdate;
  // recact takes the debited account and payact the credited one. Journal account 12 credited
  // against 30 gives recact 30, payact 12; debited, the two change places.
  row.recact = line.jv_cr ? line.other_account : line.journal_account;
  row.payact = line.jv_cr ? line.journal_account : line.other_account;
  row.amount = line.amount;
  row.narration = core::std_text(line.narration);
  row.sl_no = sl_no;
  row.unact = line.no_accounts ? 1 : 0;
  row.extra = {{"jv_cr", line.jv_cr ? 1 : 0},
               {"jv_act", line.journal_account},
               {"pur_bill_no", core::std_text(line.reference)},
               {"post", line.post_date ? 1 : 0},
               {"due_dt", posting::Value(due)}};
  posting::write_row(tx, row);

  // A credited journal account settles a receivable or opens a credit
  // advance; a debited one settles a payable or opens a debit advance.
  if (line.settles) {
    posting::Settlement s;
    // The bill is named by its code; `bill_no` only carries the text along.
    s.item_code = line.settles;
    s.vno = line.vno;
    s.v_type = "JV";
    s.party_act = line.journal_account;
    s.amount = line.amount;
    s.bill_no = core::std_text(line.reference);
    s.due_dt = line.vdate;
    s.sl_no = sl_no;
    s.unact = row.unact;
    posting::settle(tx, s);
  } else if (line.advance_due.isValid()) {
    // Reached only when no bill is settled and an advance date is set. An on-account line skips
    // both branches and has its day-book row alone.
    posting::OpenItem item;
    item.vno = line.vno;
    item.v_type = "JV";
    item.party_act = line.journal_account;
    item.bill_no = "ADVANCE";
    item.bill_dt = line.vdate;
    item.due_dt = line.advance_due;
    // A credited journal account is owed the money, so the advance is payable; a debited one owes
    // it, so it is receivable.
    item.side = line.jv_cr ? posting::ItemSide::Payable : posting::ItemSide::Receivable;
    item.amount = line.amount;
    item.sl_no = sl_no;
    item.unact = row.unact;
    posting::open_item(tx, item);
  }
  return sl_no;
}

// Both deletions use the same voucher number, type and line number, so the voucher's other lines
// keep their rows and numbers. They must run in one transaction, or an open item could part from
// its day-book row.
void delete_journal_posting(pqxx::transaction_base& tx, int vno, int sl_no) {
  posting::delete_items(tx, vno, "JV", sl_no);
  posting::delete_rows(tx, vno, "JV", sl_no);
}

}  // namespace pelm::vouchers::journal
