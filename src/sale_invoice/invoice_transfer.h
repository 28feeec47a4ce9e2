// The invoice transfer file ITP.txt: the lines of the bill an invoice window
// saved last (product name, packing, product code, batch), under a header
// of eighteen names, for another system to take up. The file is written
// whole on every press: under a temporary name first and renamed when
// complete, so the other system never finds half a file and a failed write
// leaves the previous file as it was. A value holding a comma, a double
// quote or a line break is quoted (doubling its quotes), so a product name
// with a comma cannot break the line into more fields.
//
//   const auto folder = transfer_folder(sys::Secrets::load(sys::beside_program("8.3txt")));
//   core::Outcome o = write_invoice_transfer(conn, saved_vno, folder);
#pragma once

#include <QString>
#include <filesystem>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/shared/notice.h"
#include "platform/system/server_settings.h"

namespace pelm::sale {

inline constexpr const char* kTransferFileName = "ITP.txt";
inline constexpr const char* kTransferHeader =
    "manme,packing,mcode,batch,exp_dt,p_sqty,p_fqty,p_rate,p_tax,disc,mrp_in,mrp,tax_rate,schm_disc,incl,sale_rate,"
    "vdate,tax_type";
inline constexpr const char* kNoInvoiceText = "NO INVOICE FOUND";

// The folder is the setting folder.invoice_transfer of 8.3txt/pelm.conf,
// by default "c:\pelm_net". A folder written with a drive letter
// ("c:\pelm_net") is taken under the user's home folder (~/pelm_net); any
// other path is used as written.
inline constexpr const char* kTransferFolderKey = "folder.invoice_transfer";
inline constexpr const char* kTransferFolderDefault = "c:\\pelm_net";
std::filesystem::path transfer_folder_path(const QString& configured);
std::filesystem::path transfer_folder(const sys::Secrets& settings);

// One line of the file.
struct TransferLine {
  QString mname, packing;
  int mcode = 0;
  QString batch;
};

// The bill's lines whose product is in `medicines`, in the order of their codes.
std::vector<TransferLine> read_transfer_lines(pqxx::transaction_base& tx, int vno);

// A value as a field: quoted only when it holds a comma, a quote or a line break.
QString transfer_field(const QString& value);

// The file's text: the header and one line per bill line, each ended by CR LF.
std::string transfer_text(const std::vector<TransferLine>& lines);

// Writes `text` as folder/ITP.txt (making the folder), replacing the file
// only when the whole text is written.
core::Outcome write_transfer_file(const std::filesystem::path& folder, const std::string& text);

// The whole press: nothing saved yet (vno 0) writes nothing; a bill without
// lines is "NO INVOICE FOUND" and the file is not touched. Success is told
// on the help line with the file's path.
core::Outcome write_invoice_transfer(pqxx::connection& conn, int vno, const std::filesystem::path& folder);

}  // namespace pelm::sale
