/*
 * Maps each counter to its column and its sequence, and takes or reads its number. Taking has two
 * paths: VNO and the line codes call nextval, which a rollback does not undo, while a document
 * series goes through the server function that holds its row until the transaction ends.
 */
#include "schema/counters.h"

#include <string>
#include <vector>

#include "platform/db/db_error.h"
#include "schema/access_map.h"

namespace pelm::schema {

// For a document series this is also its key in counter_series and the argument of
// pelm_take_series_number, so a changed name no longer finds the stored row.
const char* column_of(Counter counter) {
  switch (counter) {
    case Counter::Vno: return "vno";
    case Counter::CashBillNo: return "cash_bill_no";
    case Counter::CreditBillNo: return "credit_bill_no";
    case Counter::CashBillNoAgent: return "inv_no_cash_ca";
    case Counter::CreditBillNoAgent: return "inv_no_credit_ca";
    case Counter::DelNoteNo: return "del_note_no";
    case Counter::CreditNoteNo: return "credit_note_no";
    case Counter::CreditNoteNoAgent: return "cr_note_no_ca";
    case Counter::DebitNoteNo: return "debit_note_no";
    case Counter::DebitNoteNoAgent: return "inv_no_debit_ca";
    case Counter::BillsCode: return "bills_code";
    case Counter::InvCode: return "inv_code";
  }
  return "vno";
}

bool holds_last_used(Counter counter) { return counter == Counter::BillsCode || counter == Counter::InvCode; }

const char* sequence_of(Counter counter) {
  switch (counter) {
    case Counter::Vno: return "vno_seq";
    case Counter::BillsCode: return "bills_code_seq";
    // A document series lands here too, so ask only for VNO or a line counter, as take_number()
    // does.
    default: return "inv_code_seq";
  }
}

namespace {

// The sale bills' day-book rows (sale invoices and sale vouchers alike):
// the bill number in bill_no, the customer in p_act for a cash bill and in
// c_act for a credit bill.
std::string sale_bills_in_day_book(const char* cash_or_credit, int agent) {
  // The pattern lets at most nine digits through, so the cast cannot overflow an integer; other
  // text becomes null, which max skips. Bill numbers '17' and 'S-3' give 17.
  return std::string("(select max(case when d.bill_no ~ '^[0-9]{1,9}$' then d.bill_no::integer end) "
                     "from public.daybok d where d.v_type = 'SR' and d.ca_sale = ") +
         std::to_string(agent) + " and d." + cash_or_credit + " <> 0)";
}

}  // namespace

std::string series_given_sql(Counter counter) {
  auto of = [](const std::string& a, const std::string& b = {}) {
    // PostgreSQL's greatest ignores nulls: 120 from the bills and none from the day book give 120,
    // and coalesce gives 0 when both are empty.
    return "coalesce(greatest(" + a + (b.empty() ? std::string() : ", " + b) + "), 0)";
  };
  switch (counter) {
    case Counter::CashBillNo:
      return of("(select max(inv_no_cash) from public.bills where ca_sale = 0)", sale_bills_in_day_book("p_act", 0));
    case Counter::CreditBillNo:
      return of("(select max(inv_no_credit) from public.bills where ca_sale = 0)", sale_bills_in_day_book("c_act", 0));
    case Counter::CashBillNoAgent:
      return of("(select max(inv_no_cash) from public.bills where ca_sale = 1)", sale_bills_in_day_book("p_act", 1));
    case Counter::CreditBillNoAgent:
      return of("(select max(inv_no_credit) from public.bills where ca_sale = 1)", sale_bills_in_day_book("c_act", 1));
    case Counter::DelNoteNo: return of("(select max(dn_no) from public.bills)");
    case Counter::DebitNoteNo: return of("(select max(inv_no_debit) from public.bills)");
    case Counter::DebitNoteNoAgent: return of("(select max(inv_no_debit) from public.bills where ca_sale = 1)");
    case Counter::CreditNoteNo: return of("(select max(cr_note_no) from public.inventory where ca_sale = 0)");
    case Counter::CreditNoteNoAgent: return of("(select max(cr_note_no) from public.inventory where ca_sale = 1)");
    default: return {};
  }
}

// The parameter goes in as SQL text, so pass a placeholder or a quoted literal, not a bare series
// name.
std::string take_series_sql(const std::string& name) {
  return "select public.pelm_take_series_number(" + name + ")";
}

long take_number(pqxx::transaction_base& tx, Counter counter) {
  if (holds_last_used(counter)) {
    // A counter set back below a code in use would give that code again on
    // every attempt: said at once, as the insert itself would, not retried.
    const std::string table = counter == Counter::BillsCode ? "bills" : "inventory";
    // The inner select calls nextval once, so the code tested is the code returned. A table name
    // cannot be bound as a parameter, so it is joined in from two fixed words.
    const auto row = tx.exec_params1(std::string("select n, exists (select 1 from ") + table +
                                         " where code = n) from (select nextval($1::regclass) as n) x",
                                     sequence_of(counter));
    const long code = row[0].as<long>();
    if (row[1].as<bool>())
      throw db::DbError("DATA CAN NOT BE UPDATED. TRY AGAIN.",
                        std::string(column_of(counter)) + " is behind: code " + std::to_string(code) +
                            " is in use in " + table,
                        "23505");
    return code;
  }
  if (counter == Counter::Vno) return tx.exec_params1("select nextval($1::regclass)", sequence_of(counter))[0].as<long>();
  auto row = tx.exec_params1(take_series_sql("$1"), column_of(counter));
  return row[0].as<long>();
}

long peek_number(pqxx::transaction_base& tx, Counter counter) {
  // Takes no lock, so another save may take the number shown before this one does.
  auto row = tx.exec1(std::string("select ") + column_of(counter) + " from sequences");
  return row[0].as<long>();
}

}  // namespace pelm::schema
