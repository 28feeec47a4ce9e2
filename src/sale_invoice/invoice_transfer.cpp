// The invoice transfer file ITP.txt; see invoice_transfer.h.
#include "sale_invoice/invoice_transfer.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

#include "core/startup/logon.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::sale {

namespace fs = std::filesystem;
using core::Notice;
using core::NoticeIcon;
using core::Outcome;

// The drive letter itself is dropped, so "c:\pelm_net" and "d:\pelm_net" both give pelm_net under
// the home folder. A setting that is empty or only spaces takes the default, which goes through
// the same mapping.
fs::path transfer_folder_path(const QString& configured) {
  QString folder = configured.trimmed();
  if (folder.isEmpty()) folder = kTransferFolderDefault;
  // The separators after the colon stay outside the capture: a rest starting with "/" would be an
  // absolute path, and joining it with the operator / below would discard the home folder.
  static const QRegularExpression drive(R"(^[A-Za-z]:[\\/]*(.*)$)");
  if (const auto m = drive.match(folder); m.hasMatch()) {
    QString rest = m.captured(1);
    rest.replace('\\', '/');
    return fs::path(QDir::homePath().toStdString()) / rest.toStdString();
  }
  return fs::path(folder.toStdString());
}

fs::path transfer_folder(const sys::Secrets& settings) {
  return transfer_folder_path(QString::fromStdString(settings.get(kTransferFolderKey)));
}

std::vector<TransferLine> read_transfer_lines(pqxx::transaction_base& tx, int vno) {
  std::vector<TransferLine> lines;
  for (const auto& r : tx.exec_params(
           "select m.mname, m.packing, b.mcode, b.batch from bills b join medicines m on m.mcode = b.mcode "
           "where b.vno = $1 order by b.code",
           vno))
    lines.push_back({QString::fromUtf8(r[0].c_str()), QString::fromUtf8(r[1].c_str()), r[2].as<int>(),
                     QString::fromUtf8(r[3].c_str())});
  return lines;
}

QString transfer_field(const QString& value) {
  static const QRegularExpression special(R"([,"\r\n])");
  if (!value.contains(special)) return value;
  QString quoted = value;
  // The inner quotes are doubled before the outer pair is added, or that pair would be doubled
  // too: 5" TAPE, BLUE becomes "5"" TAPE, BLUE".
  quoted.replace('"', "\"\"");
  return '"' + quoted + '"';
}

std::string transfer_text(const std::vector<TransferLine>& lines) {
  QString text = QString(kTransferHeader) + "\r\n";
  for (const auto& l : lines)
    text += transfer_field(l.mname) + ',' + transfer_field(l.packing) + ',' + QString::number(l.mcode) + ',' +
            transfer_field(l.batch) + "\r\n";
  return text.toUtf8().toStdString();
}

Outcome write_transfer_file(const fs::path& folder, const std::string& text) {
  const QString path = QString::fromStdString((folder / kTransferFileName).string());
  auto failed = [&](const QString& why) {
    return Outcome::refused({"Pelm : ERROR", QString("%1 COULD NOT BE WRITTEN.").arg(kTransferFileName),
                             NoticeIcon::Critical, "combo_accounts", path + ": " + why});
  };
  // With an error code the call reports failure without throwing, and a folder that already exists
  // is no error.
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return failed(QString::fromStdString(ec.message()));
  QSaveFile file(path);
  // Unbuffered, so a write that runs out of room is seen here and not lost
  // in a flush whose shortfall the commit would not notice.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed(file.errorString());
  // The size is counted in UTF-8 bytes, and a short count fails just as -1 does.
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    // The reason is taken before the cancelling, so that the message tells of the write itself.
    const QString why = file.errorString();
    file.cancelWriting();
    return failed(why);
  }
  if (!file.commit()) return failed(file.errorString());
  return Outcome::success(Notice{"", QString("INVOICE WRITTEN TO %1").arg(path), NoticeIcon::HelpLine, "combo_accounts"});
}

Outcome write_invoice_transfer(pqxx::connection& conn, int vno, const fs::path& folder) {
  // A failure here is dropped because write_transfer_file makes the folder again and reports it;
  // with vno 0 it goes untold.
  std::error_code ignored;
  fs::create_directories(folder, ignored);  // made on every press, as the other system expects it
  if (vno == 0) return Outcome::success();
  // Declared outside the try block so that the lines outlive the read transaction, which ends
  // before the file is written.
  std::vector<TransferLine> lines;
  try {
    db::BoundedRead tx(conn);
    lines = read_transfer_lines(tx, vno);
  } catch (const std::exception& e) {
    auto told = core::read_failure(core::kAppTitle, kNoInvoiceText, e);
    told.icon = NoticeIcon::None;
    told.focus = "combo_accounts";
    return Outcome::refused(told);
  }
  if (lines.empty()) return Outcome::refused({core::kAppTitle, kNoInvoiceText, NoticeIcon::None, "combo_accounts"});
  return write_transfer_file(folder, transfer_text(lines));
}

}  // namespace pelm::sale
