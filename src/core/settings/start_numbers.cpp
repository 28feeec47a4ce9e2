#include "core/settings/start_numbers.h"

#include <string>

namespace pelm::core::settings {

namespace {

constexpr const char* kRightsItem = "mmstart";

// A series is written through the data file's function, which checks the
// right again on the server: the file's users may only read the series.
constexpr const char* kSetStartNumber = "select pelm_set_start_number($1, $2)";

// The largest number a counter has given. A delivery note converted into an
// invoice keeps its dn_no while its op changes, and agent debit notes take
// their numbers from debit_note_no, so a number is counted wherever its
// column holds one, whatever the line's kind (op) says now.
const char* largest_used(schema::Counter counter) {
  using schema::Counter;
  switch (counter) {
    case Counter::CashBillNo: return "select max(inv_no_cash) from bills where ca_sale = 0";
    case Counter::CreditBillNo: return "select max(inv_no_credit) from bills where ca_sale = 0";
    case Counter::DelNoteNo: return "select max(dn_no) from bills";
    case Counter::DebitNoteNo: return "select max(inv_no_debit) from bills";
    case Counter::CreditNoteNo: return "select max(cr_note_no) from inventory where ca_sale = 0";
    case Counter::CashBillNoAgent: return "select max(inv_no_cash) from bills where ca_sale = 1";
    case Counter::CreditBillNoAgent: return "select max(inv_no_credit) from bills where ca_sale = 1";
    case Counter::DebitNoteNoAgent: return "select max(inv_no_debit) from bills where ca_sale = 1";
    case Counter::CreditNoteNoAgent: return "select max(cr_note_no) from inventory where ca_sale = 1";
    default: return nullptr;
  }
}

bool is_start_number_counter(schema::Counter counter) {
  for (auto c : kStartNumberCounters)
    if (c == counter) return true;
  return false;
}

}  // namespace

std::optional<StartNumbers> read_start_numbers(pqxx::connection& conn) {
  pqxx::read_transaction tx(conn);
  std::string sql = "select ";
  for (std::size_t i = 0; i < kStartNumberCounters.size(); ++i)
    sql += std::string(i ? ", " : "") + schema::column_of(kStartNumberCounters[i]);
  auto r = tx.exec(sql + " from sequences");
  if (r.empty()) return std::nullopt;
  StartNumbers n{};
  for (std::size_t i = 0; i < n.size(); ++i) n[i] = r[0][static_cast<int>(i)].as<long>();
  return n;
}

Outcome set_start_number(pqxx::connection& conn, int actor, schema::Counter counter, long value) {
  const Outcome unchanged{false, std::nullopt};
  if (value <= 0 || !is_start_number_counter(counter)) return unchanged;
  try {
    pqxx::work tx(conn);
    if (!may_use_item(tx, actor, kRightsItem)) return unchanged;
    const bool written = tx.exec_params1(kSetStartNumber, schema::column_of(counter), value)[0].as<bool>();
    // The write holds the series until the commit: a save that took a
    // number has committed it before the numbers given are read, and a
    // save after waits for the new start.
    if (const long given = tx.exec(largest_used(counter))[0][0].as<long>(0); value <= given)
      return Outcome::refused({"Pelm : INVALID DATA",
                               QString("NUMBERS UP TO %1 ARE ALREADY GIVEN. START NO. SHOULD BE ABOVE %1.").arg(given),
                               NoticeIcon::Critical, {}, {}});
    tx.commit();
    return written ? Outcome::success() : unchanged;
  } catch (const std::exception&) {
    return unchanged;
  }
}

Outcome reset_all_start_numbers(pqxx::connection& conn, int actor, StartNumbers& numbers) {
  try {
    pqxx::work tx(conn);
    if (!may_use_item(tx, actor, kRightsItem)) return Outcome::refused(permission_denied());
    // Taking the row lock first makes a document save that holds a number
    // finish before the largest numbers are read.
    if (tx.exec("select 1 from sequences for update").empty())
      return Outcome::refused({"Pelm : CRITICAL ERROR",
                               QString("ERROR IN INITIALIZING INVOICE NOs. CONTACT BRASK ON ") + kSupportPhone + ".",
                               NoticeIcon::Critical, {}, {}});
    for (std::size_t i = 0; i < kStartNumberCounters.size(); ++i) {
      const auto counter = kStartNumberCounters[i];
      const long next = tx.exec(largest_used(counter))[0][0].as<long>(0) + 1;
      tx.exec_params1(kSetStartNumber, schema::column_of(counter), next);
      numbers[i] = next;
    }
    tx.commit();
  } catch (const std::exception& e) {
    return Outcome::refused({"Pelm : CRITICAL ERROR", "START NO.s ARE NOT SET. TRY AGAIN.", NoticeIcon::Critical, {},
                             QString::fromUtf8(e.what())});
  }
  return Outcome::success(
      Notice{"Pelm : COMFIRMATION", "ALL START NO.s ARE SET TO THE DEFAULT VALUES.", NoticeIcon::None, {}, {}});
}

}  // namespace pelm::core::settings
