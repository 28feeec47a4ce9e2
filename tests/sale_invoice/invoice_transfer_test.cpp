// The invoice transfer file ITP.txt: the header and one line of four
// values per bill line, a product name with a comma and a quote kept in
// its field, the folder setting, "NO INVOICE FOUND", and a failed write
// that leaves the previous file whole and no partial file behind.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <sstream>

#include "sale_fixture.h"
#include "sale_invoice/invoice_transfer.h"

namespace pelm::sale::test {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every name in a folder.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Splits a line of the file as a CSV reader does: quoted fields may hold
// commas, and a doubled quote inside them is one quote.
std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

class InvoiceTransferTest : public SaleFixture {
 protected:
  InvoiceTransferTest() {
    exec("insert into medicines (mcode, mname, packing) values (11, 'ZINC, \"FORTE\" 50', '1X10')");
    folder_ = fs::path(dir_.path().toStdString()) / "pelm_net";
  }
  // A saved bill's line (the code orders the file's lines).
  void line(int code, int vno, int mcode, const char* batch) {
    exec_params("insert into bills (code, vno, mcode, batch, sqty, rate, tax_rate) values ($1, $2, $3, $4, 1, 1, 0)", code, vno,
                mcode, batch);
  }
  QTemporaryDir dir_;
  fs::path folder_;
};

TEST_F(InvoiceTransferTest, HeaderAndFourValuesPerLineWithACommaAndAQuoteInAName) {
  line(5, 40, 8, "S7");
  line(3, 40, 11, "Z,1");
  line(4, 40, 7, "B12");
  line(6, 40, 999, "GONE");  // no such product: left out
  line(7, 41, 9, "OTHER");   // another bill
  const core::Outcome o = write_invoice_transfer(conn(), 40, folder_);
  ASSERT_TRUE(o.ok) << o.notice->details.toStdString();
  ASSERT_TRUE(o.notice);
  EXPECT_EQ(o.notice->icon, core::NoticeIcon::HelpLine);
  EXPECT_NE(o.notice->text.indexOf("ITP.txt"), -1);
  const std::string text = read_all(folder_ / "ITP.txt");
  EXPECT_EQ(text,
            "manme,packing,mcode,batch,exp_dt,p_sqty,p_fqty,p_rate,p_tax,disc,mrp_in,mrp,tax_rate,schm_disc,incl,"
            "sale_rate,vdate,tax_type\r\n"
            "\"ZINC, \"\"FORTE\"\" 50\",1X10,11,\"Z,1\"\r\n"
            "PARACETAMOL 500,10X10,7,B12\r\n"
            "COUGH SYRUP,100ML,8,S7\r\n");
  // Read back as CSV, each data line is exactly its four values.
  std::istringstream lines(text);
  std::string l;
  std::getline(lines, l);
  EXPECT_EQ(csv_fields(l.substr(0, l.size() - 1)).size(), 18u);
  std::getline(lines, l);
  EXPECT_EQ(csv_fields(l.substr(0, l.size() - 1)),
            (std::vector<std::string>{"ZINC, \"FORTE\" 50", "1X10", "11", "Z,1"}));

  // A press after another bill replaces the file with that bill's lines.
  ASSERT_TRUE(write_invoice_transfer(conn(), 41, folder_).ok);
  EXPECT_EQ(read_all(folder_ / "ITP.txt").substr(read_all(folder_ / "ITP.txt").find("\r\n") + 2),
            "BANDAGE,1 ROLL,9,OTHER\r\n");
  EXPECT_EQ(names_in(folder_), std::vector<std::string>{"ITP.txt"});
}

TEST_F(InvoiceTransferTest, NothingSavedOrNoLinesLeavesTheFileAlone) {
  // Nothing saved in the window: the folder only.
  EXPECT_TRUE(write_invoice_transfer(conn(), 0, folder_).ok);
  EXPECT_TRUE(fs::is_directory(folder_));
  EXPECT_TRUE(names_in(folder_).empty());

  line(1, 40, 7, "B12");
  ASSERT_TRUE(write_invoice_transfer(conn(), 40, folder_).ok);
  const std::string before = read_all(folder_ / "ITP.txt");
  const core::Outcome none = write_invoice_transfer(conn(), 77, folder_);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.notice->text, "NO INVOICE FOUND");
  EXPECT_EQ(none.notice->title, "Brask Pelm");
  EXPECT_EQ(read_all(folder_ / "ITP.txt"), before);
}

TEST_F(InvoiceTransferTest, AFailedWriteLeavesThePreviousFileAndNoPartialFile) {
  line(1, 40, 7, "B12");
  ASSERT_TRUE(write_invoice_transfer(conn(), 40, folder_).ok);
  const std::string before = read_all(folder_ / "ITP.txt");

  // The write runs out of room half-way: a file may grow to 60 bytes only.
  std::vector<TransferLine> many(50, TransferLine{"PARACETAMOL 500", "10X10", 7, "B12"});
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 60;
  setrlimit(RLIMIT_FSIZE, &small);
  const core::Outcome full = write_transfer_file(folder_, transfer_text(many));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(full.ok);
  EXPECT_EQ(full.notice->text, "ITP.txt COULD NOT BE WRITTEN.");
  EXPECT_EQ(read_all(folder_ / "ITP.txt"), before);
  EXPECT_EQ(names_in(folder_), std::vector<std::string>{"ITP.txt"});

  // A folder that cannot be made (a file stands in its place).
  const fs::path blocked = fs::path(dir_.path().toStdString()) / "blocked";
  std::ofstream(blocked) << "x";
  const core::Outcome no_folder = write_invoice_transfer(conn(), 40, blocked / "pelm_net");
  EXPECT_FALSE(no_folder.ok);
  EXPECT_NE(no_folder.notice->details.indexOf("blocked"), -1);
}

TEST_F(InvoiceTransferTest, TheFolderSetting) {
  const fs::path home = QDir::homePath().toStdString();
  EXPECT_EQ(transfer_folder_path(""), home / "pelm_net");
  EXPECT_EQ(transfer_folder_path("c:\\pelm_net"), home / "pelm_net");
  EXPECT_EQ(transfer_folder_path("D:\\share\\itp"), home / "share/itp");
  EXPECT_EQ(transfer_folder_path(" /srv/itp "), fs::path("/srv/itp"));
  sys::Secrets settings;
  EXPECT_EQ(transfer_folder(settings), home / "pelm_net");
  settings.set(kTransferFolderKey, "/mnt/transfer");
  EXPECT_EQ(transfer_folder(settings), fs::path("/mnt/transfer"));
}

}  // namespace
}  // namespace pelm::sale::test
