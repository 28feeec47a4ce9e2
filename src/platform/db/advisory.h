// The advisory locks the program's operations take in a user's transaction.
// A data file's users take none of the server's advisory locks themselves:
// a lock is taken through the file's function, which asks that the user's
// rights write what the lock's class guards (schema/books_rules.h), so
// that no user holds another window's save, the series' queue or another
// user's log-on. A lock is a class by name and a key, taken as one bigint
// with the class's hash in its high half; it ends with the transaction.
//
//   tx.exec_params(db::kNamedXactLock, "pelm.voucher." + v_type, vno);
#pragma once

namespace pelm::db {

// $1 the class by name: "pelm.masters.<table>", "pelm.voucher.<type>",
// "pelm.supplier_bills", "pelm.year_carry", "pelm.month_lock",
// "pelm.doc_details"; $2 the key (an integer).
inline constexpr const char* kNamedXactLock = "select public.pelm_take_lock($1::text, $2::integer)";

}  // namespace pelm::db
