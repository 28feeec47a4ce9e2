// Numbers of a voucher: the voucher number from `sequences.VNO`, taken in
// the transaction of the line that starts the voucher, and the line number
// of a new line, the largest `sl_no` of the voucher plus 1 read in the same
// transaction (never a grid row position, which after a delete would give a
// live number again). Shared by every voucher window that adds lines.
#pragma once

#include <cstdint>
#include <pqxx/pqxx>
#include <string>

namespace pelm::vouchers {

inline constexpr const char* kUnknownErrorTitle = "Pelm SYSTEM ERROR";
inline constexpr const char* kUnknownErrorText = "UNKNOWN ERROR. RETRY.";

// Takes the next voucher number (0 when the counter holds 0: the caller
// refuses with "UNKNOWN ERROR. RETRY.").
std::int32_t take_voucher_number(pqxx::transaction_base& tx);

// The next line number of voucher `vno` of kind `v_type`. Two workstations
// adding to one voucher at once are held apart by a transaction lock on the
// voucher, so each reads the other's committed line.
std::int32_t next_line_number(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type);

}  // namespace pelm::vouchers
