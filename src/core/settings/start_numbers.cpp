#include "core/settings/start_numbers.h"

#include <string>

#include "platform/db/retry.h"

namespace pelm::core::settings {

namespace {

constexpr const char* kRightsItem = "mmstart";
constexpr int kAttempts = 5;
constexpr const char* kNotSetText = "START NO. IS NOT SET. TRY AGAIN.";
constexpr const char* kNoneSetText = "START NO.s ARE NOT SET. TRY AGAIN.";

// A series is written through the data file's function, which checks the
// right again on the server: the file's users may only read the series.
constexpr const char* kSetStartNumber = "select pelm_set_start_number($1, $2)";

// The largest number a counter has given: every writer of the series counts
// (schema/counters.h), as the server's pelm_set_start_number counts them.
long largest_used(pqxx::transaction_base& tx, schema::Counter counter) {
  return tx.exec1("select " + schema::series_given_sql(counter))[0].as<long>(0);
}

Notice already_given(long given) {
  return {"Pelm : INVALID DATA", QString("NUMBERS UP TO %1 ARE ALREADY GIVEN. START NO. SHOULD BE ABOVE %1.").arg(given),
          NoticeIcon::Critical, {}, {}};
}

Notice too_large() {
  return {"Pelm : INVALID DATA",
          QString("START NO. IS TOO LARGE. THE LARGEST START NO. ALLOWED IS %1.").arg(schema::kLargestStartNumber),
          NoticeIcon::Critical, {}, {}};
}

// A change that failed: told, with the server's words behind "details". A
// lock another workstation held past the bound, a lost connection, are told
// in the words every save uses.
Notice not_set(const db::DbError& e) {
  return {"Pelm : CRITICAL ERROR", QString::fromStdString(e.user_text()), NoticeIcon::Critical, {},
          QString::fromStdString(e.details())};
}

bool is_start_number_counter(schema::Counter counter) {
  for (auto c : kStartNumberCounters)
    if (c == counter) return true;
  return false;
}

}  // namespace

std::optional<StartNumbers> read_start_numbers(pqxx::connection& conn) {
  return db::read_again_once_lost(conn, [&]() -> std::optional<StartNumbers> {
    db::BoundedRead tx(conn);
    std::string sql = "select ";
    for (std::size_t i = 0; i < kStartNumberCounters.size(); ++i)
      sql += std::string(i ? ", " : "") + schema::column_of(kStartNumberCounters[i]);
    auto r = tx.exec(sql + " from sequences");
    if (r.empty()) return std::nullopt;
    StartNumbers n{};
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = r[0][static_cast<int>(i)].as<long>();
    return n;
  });
}

Outcome set_start_number(pqxx::connection& conn, int actor, schema::Counter counter, long value) {
  const Outcome unchanged{false, std::nullopt};
  if (value <= 0 || !is_start_number_counter(counter)) return unchanged;
  if (value > schema::kLargestStartNumber) return Outcome::refused(too_large());
  try {
    return db::with_retry(conn, {kAttempts, kNotSetText}, [&](pqxx::work& tx) {
      if (!may_use_item(tx, actor, kRightsItem)) return unchanged;
      // The server refuses a number already given (SQLSTATE 23514); the
      // write holds the series until the commit, so a save that took a
      // number has committed it before the numbers given are read, and a
      // save after waits for the new start. A file the upgrade has not
      // reached yet sets any number: it is checked here as well, under the
      // same lock, and refused before the commit.
      const bool written = tx.exec_params1(kSetStartNumber, schema::column_of(counter), value)[0].as<bool>();
      if (const long given = largest_used(tx, counter); value <= given) throw Refused(already_given(given));
      return written ? Outcome::success() : unchanged;
    });
  } catch (const Refused& r) {
    return Outcome::refused(r.notice());
  } catch (const db::DbError& e) {
    if (e.sqlstate() == "23514") {
      try {
        return Outcome::refused(already_given(db::read_again_once_lost(conn, [&] {
          db::BoundedRead tx(conn);
          return largest_used(tx, counter);
        })));
      } catch (const std::exception&) {
      }
    }
    if (e.sqlstate() == "22003") return Outcome::refused(too_large());
    return Outcome::refused(not_set(e));
  }
}

Outcome reset_all_start_numbers(pqxx::connection& conn, int actor, StartNumbers& numbers) {
  try {
    db::with_retry(conn, {kAttempts, kNoneSetText}, [&](pqxx::work& tx) {
      if (!may_use_item(tx, actor, kRightsItem)) throw Refused(permission_denied());
      // Taking the row lock first makes a document save that holds a number
      // finish before the largest numbers are read.
      if (tx.exec("select 1 from sequences for update").empty())
        throw Refused({"Pelm : CRITICAL ERROR",
                       QString("ERROR IN INITIALIZING INVOICE NOs. CONTACT BRASK ON ") + kSupportPhone + ".",
                       NoticeIcon::Critical, {}, {}});
      for (std::size_t i = 0; i < kStartNumberCounters.size(); ++i) {
        const auto counter = kStartNumberCounters[i];
        const long next = largest_used(tx, counter) + 1;
        tx.exec_params1(kSetStartNumber, schema::column_of(counter), next);
        numbers[i] = next;
      }
    });
  } catch (const Refused& r) {
    return Outcome::refused(r.notice());
  } catch (const db::DbError& e) {
    return Outcome::refused(not_set(e));
  }
  return Outcome::success(
      Notice{"Pelm : COMFIRMATION", "ALL START NO.s ARE SET TO THE DEFAULT VALUES.", NoticeIcon::None, {}, {}});
}

}  // namespace pelm::core::settings
