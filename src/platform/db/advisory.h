// The advisory locks the program's operations take in a user's transaction.
// A data file lets its users take only transaction locks of one bigint key
// (see schema/counter_rules.h): the session locks and the two-key locks are
// the rules' own, so that no user's session holds the series' queue or
// another user's log-on. A lock of two keys (a class, a key) is taken here
// as the one bigint with the class in its high half; it ends with the
// transaction.
//
//   tx.exec_params(db::kNamedXactLock, "pelm.voucher." + v_type, vno);
#pragma once

namespace pelm::db {

// $1 the class (an integer), $2 the key (an integer).
inline constexpr const char* kXactLock =
    "select pg_advisory_xact_lock(($1::integer::bigint << 32) | ($2::integer::bigint & 4294967295))";
// $1 the class by name (hashed), $2 the key (an integer).
inline constexpr const char* kNamedXactLock =
    "select pg_advisory_xact_lock((hashtext($1)::bigint << 32) | ($2::integer::bigint & 4294967295))";

}  // namespace pelm::db
