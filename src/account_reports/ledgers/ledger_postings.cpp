// Postings listed one by one; see ledger_postings.h.
#include "account_reports/ledgers/ledger_postings.h"

#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::ledgers {

// Reads an account's day-book rows of the given kinds in one statement and returns each as a
// Posting, without netting or a running balance. The amount is kept as stored; the two flags, set
// by comparing recact and payact with the account, tell which side it falls on.
std::vector<Posting> listed_postings(pqxx::transaction_base& tx, int account, const Period& period, Book book,
                                     const std::vector<std::string>& kinds) {
  std::vector<Posting> out;
  // No kinds means no postings here, whereas an empty only_kinds in a LedgerQuery means every
  // kind.
  if (kinds.empty()) return out;
  std::string kinds_text;
  for (const auto& k : kinds) kinds_text += (kinds_text.empty() ? "" : ",") + k;
  const auto r = tx.exec_params(
      "select code, vdate::text, v_type, vno, amount::text, recact, payact, pur_bill_no, chqno, rec_no, narration "
      "  from daybok "
      " where (recact = $1 or payact = $1) and vdate >= $2::date and vdate < $3::date "
      "   and ($4::int = 0 or unact = $4::int - 1) and v_type = any(string_to_array($5::text, ',')) "
      " order by vdate, vno, code",
      account, core::iso_date(period.from), core::iso_date(period.end_bound()),
      book_parameter(book), kinds_text);
  out.reserve(r.size());
  for (const auto& row : r) {
    Posting p;
    p.code = row[0].as<long>();
    p.vdate = core::date_of(row[1]);
    p.v_type = core::qtext(row[2]);
    p.vno = row[3].as<int>();
    p.amount = row[4].as<Money>();
    p.debits_account = row[5].as<int>() == account;
    p.credits_account = row[6].as<int>() == account;
    // For account 120, a row with recact 120 and payact 7 gives 7. When both sides are 120, the
    // other account is 120 itself.
    p.other_account = p.debits_account ? row[6].as<int>() : row[5].as<int>();
    p.pur_bill_no = core::qtext(row[7]);
    p.chqno = core::qtext(row[8]);
    p.rec_no = core::qtext(row[9]);
    p.narration = core::qtext(row[10]);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace pelm::ledgers
