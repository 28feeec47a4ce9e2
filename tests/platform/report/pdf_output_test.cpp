// The PDF file output: a report and the invoice layouts read back with
// pdftotext (non-ASCII text included), their fonts embedded, texts standing
// where the preview's layout puts them, and failed writes that leave no file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/print/paper.h"
#include "platform/report/pdf_output.h"
#include "report_fixture.h"
#include "support/test_server.h"

namespace pelm::report {
namespace {

// Uses EXPECT, not ASSERT, because gtest's fatal checks need a function returning void. When a
// tool is missing, runs past 30 seconds or exits with an error, the test has failed, but the
// caller still gets whatever text came out.
std::string run_tool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  EXPECT_TRUE(p.waitForFinished(30000)) << tool.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput().toStdString();
}

std::string pdf_text(const QString& pdf) { return run_tool("pdftotext", {"-layout", pdf, "-"}); }

// Names of the files in a folder.
QStringList files_in(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System); }

// gtest makes a new object of this class for each test, so each starts with an empty folder of its
// own. That is what lets the tests compare the folder's whole list of files.
class PdfOutput : public pelm::test::DataFileTest {
 protected:
  // The transaction is not committed, so it is rolled back when tx goes out of scope: the job
  // reads the rows stored before and changes nothing for good.
  ReportData run(ReportJob& job) {
    pqxx::work tx(conn());
    return job.fetch(tx);
  }

  // Brings non-ASCII text into the report in two ways, through a row of the database and through a
  // formula set in code. The row's single bill of 7.00 is part of the 6 bills and the 142.90 the
  // tests look for.
  ReportData ledger() {
    exec(test::kLedgerTable);
    share_with_users("rpt_lines");
    exec("insert into rpt_lines values ('Café ₹ µg', 6, '2024-06-02', 7.00)");
    ReportJob j(parse_report(test::kLedgerReport, "acc_rpts/ledger"));
    j.set_formula("co_name", Value::of_text("Śrī Gaṇeśa Pharma – ₹ “Best”"));
    return run(j);
  }

  QTemporaryDir dir;
};

TEST_F(PdfOutput, ReportCarriesItsTextInEmbeddedFonts) {
  const QString pdf = dir.filePath("ledger.pdf");
  write_pdf(ledger(), pdf);
  const std::string text = pdf_text(pdf);
  for (const char* expected : {"Śrī Gaṇeśa Pharma – ₹ “Best”", "Café ₹ µg", "Total Café ₹ µg", "Total D'Souza & Co",
                               "120.75", "Grand total (6 bills)", "142.90", "Page 1 of 1"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(files_in(dir.path()), QStringList{"ledger.pdf"});  // no temporary file left beside it

  // Plain and bold DejaVu Sans Mono, both embedded.
  const std::string fonts = run_tool("pdffonts", {pdf});
  EXPECT_NE(fonts.find("DejaVuSansMono,Book"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVuSansMono-Bold"), std::string::npos) << fonts;
  // Reads pdffonts' table: name, type, encoding, then whether the font is embedded. Each match
  // leaves the rest of its row unread, so the line break before the next row is still there to
  // match. Characters such as ṇ and ₹ do not fit Windows' single-byte Latin encoding, hence the
  // CID type.
  std::regex font_line(R"(\n(\S+)\s+CID TrueType\s+\S+\s+(yes|no))");
  int count = 0;
  for (std::sregex_iterator it(fonts.begin(), fonts.end(), font_line), end; it != end; ++it, ++count)
    EXPECT_EQ((*it)[2], "yes") << (*it)[1] << " is not embedded";
  // Without this count a listing the pattern does not fit would pass, since the loop above would
  // check nothing.
  EXPECT_EQ(count, 2) << fonts;
}

TEST_F(PdfOutput, PagesAndTextStandWhereThePreviewDrawsThem) {
  const ReportData data = ledger();
  const QString pdf = dir.filePath("ledger.pdf");
  write_pdf(data, pdf);

  // The preview's layout: its metrics at 300 dpi on the exact paper.
  constexpr double dpi = 300;
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(qRound(dpi / 0.0254));
  device.setDotsPerMeterY(qRound(dpi / 0.0254));
  const auto paper = print::paper_named(data.definition.paper);
  // Micrometres to inches to dots: a height of 304800 µm is 12 inches, or 3600 dots at 300 dpi.
  // The division by 25400.0 keeps fractions that whole numbers would lose.
  const QRectF page(0, 0, paper->width_um / 25400.0 * dpi, paper->height_um / 25400.0 * dpi);
  const PaintMetrics m = paint_metrics(data.definition, device, page);
  const Document doc(data, m.lines_per_page());

  const std::string info = run_tool("pdfinfo", {pdf});
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info, pages, std::regex(R"(Pages:\s+(\d+))"))) << info;
  EXPECT_EQ(std::stoul(pages[1]), static_cast<unsigned long>(doc.page_count()));
  // At 72 points to the inch, 215.6 / 25.4 × 72 = 611.15 and 304.8 / 25.4 × 72 = 864. A width
  // rounded to 8.5 inches would show here as 612.
  EXPECT_NE(info.find("Page size:       611.15 x 864 pts"), std::string::npos) << info;  // 215.6 x 304.8 mm

  // Word boxes in points: "Grand" starts a quarter character into the
  // line; the grand total ends a quarter character before the line's end.
  const std::string boxes = run_tool("pdftotext", {"-bbox", pdf, "-"});
  // Takes the first box whose whole text is the word. A word not found gives 0 and 0, so the test
  // goes on and fails on the position, where stod on an empty match would throw.
  auto box_of = [&](const std::string& word) {
    std::smatch found;
    const std::regex re("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">" + word + "<");
    EXPECT_TRUE(std::regex_search(boxes, found, re)) << word;
    return found.empty() ? std::pair<double, double>{0, 0} : std::pair{std::stod(found[1]), std::stod(found[2])};
  };
  const double pt = 72 / dpi;
  const double gap = m.char_width / 4;
  EXPECT_NEAR(box_of("Grand").first, (m.area.left() + gap) * pt, 0.3);
  EXPECT_NEAR(box_of("142.90").second, (m.area.left() + data.definition.width() * m.char_width - gap) * pt, 0.3);
}

// Every cell of a page's detail lines stands where the preview's layout
// draws it, in a fixed and in a proportional font: the number's right edge
// and the date's and the account's left edge, all on the line's baseline.
TEST_F(PdfOutput, EveryCellOfAPageStandsWhereThePreviewDrawsIt) {
  // In the fixed font a text's width follows from its number of characters, in the proportional
  // one it does not. Code that placed right-aligned numbers by counting characters could pass the
  // first round but not the second.
  for (const char* family : {"DejaVu Sans Mono", "DejaVu Sans"}) {
    ReportDefinition def = parse_report(test::kLedgerReport, "acc_rpts/ledger_s");
    def.font_family = family;
    // No database is read here. Every row has the same account and date, while the numbers 101 to
    // 140 and the amounts 201.75 to 240.75 occur once each among the rows, so they can identify a
    // line.
    ReportData data{def, {}, {}};
    data.formulas["co_name"] = Value::of_text("Sharma's Pharma");
    data.formulas["hd1"] = Value::of_text("Sales Ledger");
    data.formulas["from_date"] = Value::of_date(QDate(2024, 4, 1));
    for (int i = 1; i <= 40; ++i)
      data.rows.push_back({"Ram Traders", std::to_string(100 + i), "2024-04-02", std::to_string(200 + i) + ".75"});
    const QString pdf = dir.filePath("cells.pdf");
    write_pdf(data, pdf);

    constexpr double dpi = 300;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    const auto paper = print::paper_named(def.paper);
    const QRectF page(0, 0, paper->width_um / 25400.0 * dpi, paper->height_um / 25400.0 * dpi);
    const PaintMetrics m = paint_metrics(def, device, page);
    // Given the device, the font is measured at its 300 dpi. Without it the widths would follow
    // the screen's resolution and not fit the positions taken from m.
    const QFontMetricsF fm(m.font, &device);
    const double pt = 72 / dpi, gap = m.char_width / 4;
    // start[i] is the distance from the margin to column i's left edge, and one more entry holds
    // the end of the last column, which right_of reads as column + 1. Widths of 6 and 20
    // characters at 15 dots each would give 0, 90 and 390.
    std::vector<double> start{0};
    for (const auto& c : def.columns) start.push_back(start.back() + c.width * m.char_width);
    const auto left_of = [&](int column) { return (m.area.left() + start[column] + gap) * pt; };
    const auto right_of = [&](int column) { return (m.area.left() + start[column + 1] - gap) * pt; };

    // Words of the first page: text -> (xMin, yMin).
    const std::string boxes = run_tool("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    std::map<std::string, std::vector<std::pair<double, double>>> words;
    const std::regex word(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)<)re");
    for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it)
      words[(*it)[3]].push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    int lines = 0;
    for (int i = 1; i <= 40; ++i) {
      const std::string vno = std::to_string(100 + i), amount = std::to_string(200 + i) + ".75";
      if (!words.count(vno)) continue;  // on a later page
      ++lines;
      const auto [vno_x, y] = words[vno].front();
      // The number is right-aligned, so its left edge is the column's right edge less the measured
      // width. On paper the columns run number, date, account, amount, while a row's fields start
      // with the account.
      EXPECT_NEAR(vno_x, right_of(0) - fm.horizontalAdvance(QString::fromStdString(vno)) * pt, 0.3) << family << vno;
      ASSERT_EQ(words[amount].size(), 1u) << family << amount;
      EXPECT_NEAR(words[amount][0].first,
                  right_of(3) - fm.horizontalAdvance(QString::fromStdString(amount)) * pt, 0.3) << family << amount;
      EXPECT_NEAR(words[amount][0].second, y, 0.01) << family << amount;
      // The date and the account of the same line.
      int on_line = 0;
      // All bills share this date, so the one that belongs to this bill is picked by height: only
      // words within 0.01 point of the number's top are counted and have their left edge checked.
      for (const auto& [x, wy] : words["02/04/2024"])
        if (std::abs(wy - y) < 0.01) {
          EXPECT_NEAR(x, left_of(1), 0.3) << family << vno;
          ++on_line;
        }
      for (const auto& [x, wy] : words["Traders"])
        if (std::abs(wy - y) < 0.01) ++on_line;
      for (const auto& [x, wy] : words["Ram"])
        if (std::abs(wy - y) < 0.01) {
          EXPECT_NEAR(x, left_of(2), 0.3) << family << vno;
          ++on_line;
        }
      EXPECT_EQ(on_line, 3) << family << vno;
    }
    // The loop passes over numbers it does not find, so without this a page with no readable
    // number would pass.
    EXPECT_GT(lines, 5) << family;
  }
}

TEST_F(PdfOutput, InvoiceLayoutsCarryTheBill) {
  // The rows hang together by their ids: the bill names customer 150, inventory row 1 and medicine
  // 7. Its number 500 is what the selection below asks for, and its 10 pieces at 10.00 come to
  // 100.00.
  exec("update super set co_name = 'SUNRISE PHARMA', addr1 = 'MAIN ROAD', city = 'KOCHI', phone = '0484-22', "
       "jurisdiction = 'KÖLN'");
  exec("insert into ledger_acts (code, name, type, addr1) values (150, 'Café Médicals', 0, 'Ōkubo Lane')");
  exec("insert into medicines (mcode, mname, packing) values (7, 'VITAMIN B₁₂ 500µg', '10×10')");
  exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, mrp, mrp_in, tax_rate) "
       "values (1, 7, 2, 100, 0, 'B12', '2027-06-01', 8, 10, 10.40, 4)");
  exec("insert into bills (code, invt_ref, mcode, sqty, rate, tax_rate, vno, cuscode, inv_no_credit, inv_date) "
       "values (1, 1, 7, 10, 10.00, 4, 500, 150, 77, '2026-05-10')");

  struct Layout {
    const char* name;
    bool laser;
  };
  for (const Layout& layout : {Layout{"invoice1", false}, Layout{"invoice1", true}, Layout{"invoice2", true},
                               Layout{"invoice3", true}, Layout{"invoice4", true}}) {
    SCOPED_TRACE(std::string(layout.name) + (layout.laser ? "_s" : ""));
    ReportJob job = ReportJob::open("invoices", layout.name, layout.laser, PELM_REPORTS_DIR);
    // Selection and formulas have to be set before run, which fetches the rows. The 104.00 and
    // 4.00 are given here and not worked out from the bill, so the test shows that they are
    // printed, not how they are reached.
    job.set_selection("{bills.vno}=500");
    job.set_formula("crp_net", Value::of_number("104.00"));
    job.set_formula("crp_payable", Value::of_number("104.00"));
    job.set_formula("crp_drname", Value::of_text("Frachtkosten ₹"));
    job.set_formula("crp_debit", Value::of_number("4.00"));
    const QString pdf = dir.filePath(QString(layout.name) + (layout.laser ? "_s.pdf" : ".pdf"));
    write_pdf(run(job), pdf);
    const std::string text = pdf_text(pdf);
    for (const char* expected :
         {"SUNRISE PHARMA", "M/s Café Médicals", "Inv.No: 77", "VITAMIN B₁₂ 500µg", "10×10", "100.00",
          "Frachtkosten ₹", "4.00", "NET AMOUNT", "104.00", "BALANCE PAYABLE"})
      EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// A report in Latin-1 text: its plain and bold faces embedded as
// single-byte TrueType fonts, made once for the process and made again
// when a font file changes; a font file gone is reported, not hidden by
// the face made before.
TEST_F(PdfOutput, Latin1ReportEmbedsItsFacesAndFollowsAChangedFontFile) {
  // Parentheses and the backslash have a meaning of their own inside a PDF literal string, so the
  // company's name also shows that they come through unchanged. The two bills make 100.50 + 10.10
  // = 110.60.
  ReportData data{parse_report(test::kLedgerReport, "acc_rpts/ledger"), {}, {}};
  data.formulas["co_name"] = Value::of_text("Café Médicals (Kochi) \\ 5µg");
  data.formulas["hd1"] = Value::of_text("Sales Ledger");
  data.formulas["from_date"] = Value::of_date(QDate(2024, 4, 1));
  data.rows.push_back({"D'Souza & Co", "1", "2024-04-02", "100.50"});
  data.rows.push_back({"Ram Traders", "2", "2024-04-03", "10.10"});

  QTemporaryDir fonts;
  const QString plain = fonts.filePath("DejaVuSansMono.ttf"), bold = fonts.filePath("DejaVuSansMono-Bold.ttf");
  const QString installed = QString::fromStdString(kReportFontDir.string());
  ASSERT_TRUE(QFile::copy(installed + "/DejaVuSansMono.ttf", plain));
  ASSERT_TRUE(QFile::copy(installed + "/DejaVuSansMono-Bold.ttf", bold));

  struct Round {
    const char* plain_file;  // copied over the plain face's file first (none: as it is)
    const char* plain_font;  // the font pdffonts names for the plain face
  };
  // The first round makes the faces, the second finds the same files again, where a face made
  // before can serve, and the third must notice that the plain file now holds another font under
  // its old name.
  for (const Round& r : {Round{nullptr, "+DejaVuSansMono,Book"}, Round{nullptr, "+DejaVuSansMono,Book"},
                         Round{"DejaVuSans.ttf", "+DejaVuSans,Book"}}) {
    SCOPED_TRACE(r.plain_file ? r.plain_file : "as installed");
    if (r.plain_file) {
      ASSERT_TRUE(QFile::remove(plain));
      ASSERT_TRUE(QFile::copy(installed + "/" + r.plain_file, plain));
    }
    const QString pdf = dir.filePath("latin.pdf");
    write_pdf(data, pdf, fonts.path().toStdString());
    const std::string text = pdf_text(pdf);
    for (const char* expected : {"Café Médicals (Kochi) \\ 5µg", "Sales Ledger", "D'Souza & Co", "100.50",
                                 "Total Ram Traders", "Grand total (2 bills)", "110.60", "Page 1 of 1"})
      EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    const std::string listed = run_tool("pdffonts", {pdf});
    std::regex font_line(R"(\n(\S+)\s+TrueType\s+WinAnsi\s+(yes|no)\s+(yes|no))");
    std::vector<std::string> names;
    for (std::sregex_iterator it(listed.begin(), listed.end(), font_line), end; it != end; ++it) {
      names.push_back((*it)[1]);
      EXPECT_EQ((*it)[2], "yes") << (*it)[1] << " is not embedded";
    }
    ASSERT_EQ(names.size(), 2u) << listed;
    // The leading plus, which ends a subset font's tag, and the closing \",Book\" keep the plain
    // name from matching the bold face, and +DejaVuSans,Book from matching DejaVuSansMono.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [&](const std::string& n) { return n.find(r.plain_font) != std::string::npos; }),
              1) << listed;
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.find("+DejaVuSansMono-Bold") != std::string::npos; }),
              1) << listed;
  }

  ASSERT_TRUE(QFile::remove(plain));
  try {
    write_pdf(data, dir.filePath("gone.pdf"), fonts.path().toStdString());
    ADD_FAILURE() << "written without its font";
  } catch (const ReportError& e) {
    EXPECT_NE(std::string(e.what()).find("DejaVuSansMono.ttf"), std::string::npos) << e.what();
  }
  EXPECT_EQ(files_in(dir.path()), QStringList{"latin.pdf"});
}

// A file written again replaces the earlier one and keeps its permissions;
// a new one gets those of the umask; through a link, the file linked to is
// replaced and the link stays.
TEST_F(PdfOutput, WritingAgainReplacesTheFileAndKeepsItsPermissions) {
  ReportData data{parse_report(test::kLedgerReport, "acc_rpts/ledger"), {}, {}};
  data.formulas["co_name"] = Value::of_text("Sharma's Pharma");
  data.formulas["hd1"] = Value::of_text("Sales Ledger");
  data.formulas["from_date"] = Value::of_date(QDate(2024, 4, 1));
  data.rows.push_back({"Ram Traders", "2", "2024-04-03", "10.10"});
  const QString pdf = dir.filePath("ledger.pdf");
  // The umask can only be read by setting it, so it is set to 0 and put back at once. It holds for
  // the whole process: a file created between the two calls would get wider rights.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  auto mode_of = [](const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode;
  };

  write_pdf(data, pdf);
  // With a umask of 022 this is 0666 & ~022 = 0644. The 0640 set next differs from that, so a
  // rewrite that gave the file the default rights again would be caught.
  EXPECT_EQ(mode_of(pdf) & 07777, 0666 & ~mask);
  ASSERT_EQ(::chmod(QFile::encodeName(pdf).constData(), 0640), 0);
  data.rows.push_back({"Ram Traders", "4", "2024-04-06", "77.05"});
  write_pdf(data, pdf);
  EXPECT_EQ(mode_of(pdf) & 07777, 0640u);
  EXPECT_NE(pdf_text(pdf).find("77.05"), std::string::npos);

  const QString link = dir.filePath("link.pdf");
  ASSERT_TRUE(QFile::link(pdf, link));
  data.rows.push_back({"Ram Traders", "5", "2024-05-01", "31.45"});
  write_pdf(data, link);
  // A write that moved its result onto the given path would turn the link into a plain file and
  // leave ledger.pdf with its old text.
  EXPECT_TRUE(S_ISLNK(mode_of(link)));
  EXPECT_NE(pdf_text(pdf).find("31.45"), std::string::npos);
  EXPECT_EQ(mode_of(pdf) & 07777, 0640u);
  EXPECT_EQ(files_in(dir.path()), (QStringList{"ledger.pdf", "link.pdf"}));
}

TEST_F(PdfOutput, FailedWriteLeavesNoFile) {
  const ReportData data = ledger();

  // A folder that is not there, one that is a file, and one without the
  // right to write (root may write anywhere, so that one only for others).
  QFile plain(dir.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  QTemporaryDir read_only;
  ASSERT_TRUE(QFile::setPermissions(read_only.path(), QFile::ReadOwner | QFile::ExeOwner));
  QStringList paths = {dir.filePath("missing/x.pdf"), dir.filePath("plain/x.pdf")};
  if (geteuid() != 0) paths << read_only.filePath("x.pdf");
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    try {
      write_pdf(data, path);
      ADD_FAILURE() << "written";
    } catch (const ReportError& e) {
      EXPECT_NE(std::string(e.what()).find("Cannot write " + path.toStdString()), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(files_in(read_only.path()).isEmpty());
  QFile::setPermissions(read_only.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  // libharu's own error (a font file it cannot open or read) is reported,
  // and the PDF written before stays as it was, with no temporary file
  // beside it.
  const QString pdf = dir.filePath("ledger.pdf");
  write_pdf(data, pdf);
  const QByteArray before = [&] {
    QFile f(pdf);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }();
  QTemporaryDir fonts;
  // The order matters, as both rounds share the folder: it is empty in the first and holds a font
  // file of 0 bytes in the second. That file is closed at the end of its block, before write_pdf
  // runs.
  for (const bool empty_file : {false, true}) {
    SCOPED_TRACE(empty_file ? "an empty font file" : "no font file");
    if (empty_file) {
      QFile font(fonts.filePath("DejaVuSansMono.ttf"));
      ASSERT_TRUE(font.open(QIODevice::WriteOnly));
    }
    try {
      write_pdf(data, pdf, fonts.path().toStdString());
      ADD_FAILURE() << "written without its font";
    } catch (const ReportError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("Cannot write " + pdf.toStdString()), std::string::npos) << what;
      EXPECT_NE(what.find("DejaVuSansMono.ttf"), std::string::npos) << what;
      EXPECT_NE(what.find("libharu error 0x"), std::string::npos) << what;
    }
    EXPECT_THROW(write_pdf(data, dir.filePath("new.pdf"), fonts.path().toStdString()), ReportError);
  }

  QFile after(pdf);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  // Compares the bytes, not the text: a PDF written once more from the same data would read the
  // same and hide that the file was touched.
  EXPECT_EQ(after.readAll(), before);
  EXPECT_EQ(files_in(dir.path()), (QStringList{"ledger.pdf", "plain"}));
}

}  // namespace
}  // namespace pelm::report
