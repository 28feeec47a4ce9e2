// The month's sale and purchase files for the market-data service (IMS),
// without widgets. Each file is an SQLite database with the service's
// tables: the sale file `s` (sale lines), `p` (products) and `c`
// (customers), each closed by a trailer row (stk_code 9999, the count of
// rows before it plus one); the purchase file `T` (lots received, with a
// trailer) and `D` (products). Files are named by the stockist code, the
// month and the year's last digits ("imssales1230426.db") and written into
// a configured folder under a temporary name, renamed only when complete:
// a failed step leaves no file behind (an older file of the name stays).
//
// The stockist code (`super.ims_code`) is a whole number 1 to 32767 (the
// service's 16-bit field) and is changed only by a user allowed the
// window's menu item, checked here on the server's rows.
#pragma once

#include <QDate>
#include <QString>
#include <filesystem>
#include <pqxx/pqxx>
#include <string>

namespace pelm::stock_reports {

inline constexpr const char* kImsMenuItem = "mmims";
inline constexpr int kImsCodeMax = 32767;

// Where the files go: the key `ims` of 8.3txt/exports.txt beside the
// program ("ims=/path"), else the user's documents folder, "pelm", "ims".
std::filesystem::path ims_folder();
// The same for other exports: `key` = folder; default documents/pelm/<key>.
std::filesystem::path export_folder(const std::string& key);

// The code as stored (0 when not set).
int read_ims_code(pqxx::transaction_base& tx);
// "Change Stockist Code": refuses "INVALID CODE" (focus `Text1`) unless the
// text is a whole number 1 to 32767, and "Pelm : PERMISSION DENIED." for a
// user without the menu item; then stores it.
void change_ims_code(pqxx::transaction_base& tx, const QString& typed);

enum class ImsKind { Sale, Purchase };

// "imssales" / "imspurchase", the code, the month in two digits, the year
// as its last two digits without a leading zero, ".db".
std::string ims_file_name(ImsKind kind, int code, int month, const QDate& today);

struct ImsResult {
  std::filesystem::path file;  // the file written (empty when none was)
  int lines = 0;               // line records of s or T
  int products = 0, customers = 0;
  int without_customer = 0;    // sale lines whose customer code is 0 (written all the same)
};

inline constexpr const char* kImsNoTransactions = "NO TRANSACTIONS RECORDED FOR THIS DURATION";
inline constexpr const char* kImsDataNotTraced = "REQUIRED DATA NOT TRACED. DATA UPDATION IS INCOMPLETE.";

// Writes the month's file. Refused for a month outside 1..12 ("INVALID
// DATA", focus `Combo2`), a missing `super` row, a code not set or out of
// range, and (nothing written) a product or customer that cannot be found;
// any other failure throws, and no file is left either way. A month
// without invoice lines gives a file with empty tables and
// `lines` 0 (kImsNoTransactions to tell). `out` is filled as the file is
// written, so after a refusal it still tells what was read before it (sale
// lines without a customer lead to the refusal of their customer).
void make_ims_file(pqxx::transaction_base& tx, ImsKind kind, int month, const std::filesystem::path& folder,
                   const QDate& today, ImsResult& out);
inline ImsResult make_ims_file(pqxx::transaction_base& tx, ImsKind kind, int month,
                               const std::filesystem::path& folder, const QDate& today) {
  ImsResult out;
  make_ims_file(tx, kind, month, folder, today, out);
  return out;
}

}  // namespace pelm::stock_reports
