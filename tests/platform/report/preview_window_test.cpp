// The preview window (one open at a time, paging, zoom, search, refresh,
// export) and printer output through Qt's printer support, on rows made in
// the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <QTest>

#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/report_file.h"
#include "platform/report/printer_output.h"
#include "report_fixture.h"

namespace pelm::report {
namespace {

// The ledger report with `count` bills of 1.25 on one account.
ReportData ledger_data(int count, const std::string& paper = "eight_by_four") {
  // The short default paper lets a few dozen bills fill several pages, which the paging and search
  // tests need. No database is read, and the grand total is count × 1.25, so 3 bills make 3.75.
  ReportDefinition def = parse_report(test::kLedgerReport, "acc_rpts/ledger_s");
  def.paper = paper;
  def.font_family = "DejaVu Sans";
  ReportData data{def, {}, {}};
  data.formulas["co_name"] = Value::of_text("Sharma's Pharma");
  data.formulas["hd1"] = Value::of_text("Sales Ledger");
  data.formulas["from_date"] = Value::of_date(QDate(2024, 4, 1));
  for (int i = 1; i <= count; ++i) data.rows.push_back({"Ram Traders", std::to_string(i), "2024-04-02", "1.25"});
  return data;
}

// Checks neither the time limit nor the exit code. If pdftotext fails, the text comes back empty
// or cut short, and the caller's search for the grand total then fails.
std::string pdf_text(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  p.waitForFinished(30000);
  return p.readAllStandardOutput().toStdString();
}

TEST(ReportPreview, OnlyOnePreviewIsOpen) {
  QPointer<ReportPreview> first = ReportPreview::show_report(ledger_data(3));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->objectName(), "report_preview");
  QPointer<ReportPreview> second = ReportPreview::show_report(ledger_data(4));
  // A QPointer turns null when its object is destroyed, so this shows that the first window is
  // really gone, not just hidden, by the time show_report returns.
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(ReportPreview::current(), second.data());
  second->close();
  // A deletion put off with deleteLater waits for the event loop, which the test body does not
  // run. Sending the DeferredDelete events by hand carries it out, so that the next check sees the
  // window gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ReportPreview::current(), nullptr);
}

TEST(ReportPreview, EscapeAndCtrlF4CloseIt) {
  for (const auto& [key, modifiers] : {std::pair(Qt::Key_Escape, Qt::KeyboardModifiers(Qt::NoModifier)),
                                       std::pair(Qt::Key_F4, Qt::KeyboardModifiers(Qt::ControlModifier))}) {
    QPointer<ReportPreview> preview = ReportPreview::show_report(ledger_data(3));
    QApplication::setActiveWindow(preview);
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    auto* zoom = preview->findChild<QComboBox*>("cmb_zoom");
    // The focus is put in the zoom box on purpose: a combo box gets the key before its window
    // does, and Escape and Ctrl+F4 must close the preview even then.
    zoom->setFocus();
    QTest::keyClick(zoom, key, modifiers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull()) << "key " << key;
  }
}

TEST(ReportPreview, IsCaptionedWithTheReportAndFitsTheScreen) {
  ReportPreview* preview = ReportPreview::show_report(ledger_data(3));
  EXPECT_EQ(preview->windowTitle(), "Sales Ledger") << "the heading, not the report's file";
  const QRect screen = preview->screen()->availableGeometry();
  EXPECT_LE(preview->width(), screen.width());
  EXPECT_LE(preview->height(), screen.height());
  EXPECT_TRUE(screen.contains(preview->frameGeometry())) << "its title bar and bottom on the screen";
  ReportData untitled = ledger_data(1);
  // A heading of blanks counts as none, so the caption falls back to the report's name:
  // acc_rpts/ledger_s loses its folder and its _s and becomes ledger.
  untitled.formulas["hd1"] = Value::of_text("  ");
  EXPECT_EQ(preview_caption(untitled), "ledger");
  preview->close();
}

TEST(ReportPreview, PagesThroughAndZooms) {
  ReportPreview* preview = ReportPreview::show_report(ledger_data(60));
  // Fatal, as the steps below need a first, a middle and a last page to tell the buttons apart.
  // page() counts from 0 and the label from 1, so page() == 1 is shown as Page 2.
  ASSERT_GE(preview->page_count(), 3);
  auto* label = preview->findChild<QLabel*>("lbl_page");
  auto* view = preview->findChild<QLabel*>("page_view");
  EXPECT_EQ(label->text(), QString("Page 1 of %1").arg(preview->page_count()));
  EXPECT_EQ(preview->zoom(), 114);

  QTest::mouseClick(preview->findChild<QPushButton*>("cmd_next"), Qt::LeftButton);
  EXPECT_EQ(preview->page(), 1);
  QTest::mouseClick(preview->findChild<QPushButton*>("cmd_last"), Qt::LeftButton);
  EXPECT_EQ(label->text(), QString("Page %1 of %1").arg(preview->page_count()));
  QTest::mouseClick(preview->findChild<QPushButton*>("cmd_next"), Qt::LeftButton);  // stays on the last page
  EXPECT_EQ(preview->page(), preview->page_count() - 1);
  QTest::mouseClick(preview->findChild<QPushButton*>("cmd_first"), Qt::LeftButton);
  EXPECT_EQ(preview->page(), 0);

  // At 114 % the page is 215.6 / 25.4 × 96 × 1.14, or about 929 pixels wide, and at 228 % about
  // 1858. The 2 pixels allowed take up the rounding to whole pixels.
  const int width114 = view->pixmap().width();
  preview->set_zoom(228);
  EXPECT_NEAR(view->pixmap().width(), 2 * width114, 2);
  EXPECT_EQ(preview->findChild<QComboBox*>("cmb_zoom")->currentText(), "228%");
  // 215.6 mm at 96 dpi and 114 %
  EXPECT_NEAR(width114, 215.6 / 25.4 * 96 * 1.14, 2);
  preview->close();
}

// Whether the page shown carries the yellow mark of a match.
bool shows_mark(ReportPreview& preview) {
  // Looks at the picture on the screen, not at match(), so it also proves that the mark was
  // painted. One pixel of exactly this yellow is enough; shades blended at the edges of letters do
  // not count.
  const QImage page = preview.findChild<QLabel*>("page_view")->pixmap().toImage();
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixel(x, y) == qRgb(255, 225, 0)) return true;
  return false;
}

// With PELM_SCREENSHOTS naming a folder, the preview is saved there as seen.
void snapshot(QWidget& w, const QString& name) {
  const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS");
  if (dir.isEmpty()) return;
  QApplication::processEvents();
  w.grab().save(QDir(dir).filePath(name + ".png"));
}

void search_for(ReportPreview& preview, const QString& text) {
  auto* box = preview.findChild<QLineEdit*>("txt_search");
  box->setText(text);
  QTest::mouseClick(preview.findChild<QPushButton*>("cmd_search"), Qt::LeftButton);
}

TEST(ReportPreview, SearchGoesFromMatchToMatchAndRoundToTheFirst) {
  ReportData data = ledger_data(0);
  // Two bills carry the searched amount and the other 58 do not. The grand total, 58 × 1.25 + 2 ×
  // 42.42 = 157.34, does not contain it either, so a third search has to come round to bill 30.
  for (int i = 1; i <= 60; ++i)  // bills 30 and 55 of 42.42
    data.rows.push_back({"Ram Traders", std::to_string(i), "2024-04-02", i == 30 || i == 55 ? "42.42" : "1.25"});
  QPointer<ReportPreview> preview = ReportPreview::show_report(std::move(data));
  ASSERT_GE(preview->page_count(), 3);
  EXPECT_FALSE(shows_mark(*preview));

  search_for(*preview, "42.42");
  ASSERT_TRUE(preview->match());
  // A copy, because the next search replaces the window's match and the two places are compared
  // afterwards.
  const TextPlace first = *preview->match();
  EXPECT_GT(first.page, 0) << "the first match is on a later page";
  EXPECT_EQ(preview->page(), first.page);
  EXPECT_TRUE(shows_mark(*preview));
  snapshot(*preview, "preview_search");

  search_for(*preview, "42.42");
  ASSERT_TRUE(preview->match());
  const TextPlace second = *preview->match();
  EXPECT_FALSE(second == first);
  EXPECT_GE(second.page, first.page);
  EXPECT_EQ(preview->page(), second.page);

  QTest::keyClick(preview->findChild<QLineEdit*>("txt_search"), Qt::Key_Return);  // Enter searches too
  ASSERT_TRUE(preview->match());
  EXPECT_TRUE(*preview->match() == first) << "past the last match it goes on from the first page";

  // Another page in view: the next search starts from its top.
  QTest::mouseClick(preview->findChild<QPushButton*>("cmd_first"), Qt::LeftButton);
  EXPECT_FALSE(shows_mark(*preview)) << "no match on the first page";
  // The last match was on a later page. Finding this text on page 0 shows that the search began at
  // the page in view and did not go on from the old match.
  search_for(*preview, "ram TRADERS");  // letter case ignored
  ASSERT_TRUE(preview->match());
  EXPECT_EQ(preview->match()->page, 0);
  preview->close();
}

TEST(ReportPreview, ATextNotInTheReportIsToldAndNothingMoves) {
  QPointer<ReportPreview> preview = ReportPreview::show_report(ledger_data(60));
  // Starts away from the first page, so that a failed search that jumped back to the beginning
  // would be noticed.
  preview->set_page(1);
  for (const QString& text : {QString("Zenith Medicos"), QString("   ")}) {
    search_for(*preview, text);
    EXPECT_FALSE(preview->match()) << text.toStdString();
    EXPECT_EQ(preview->page(), 1) << text.toStdString();
    EXPECT_FALSE(shows_mark(*preview));
  }
  // Searched again because the loop ended with the text of blanks, and the status line has to be
  // read right after the search it tells about.
  search_for(*preview, "Zenith Medicos");
  EXPECT_EQ(preview->findChild<QLabel*>("lbl_status")->text(),
            "The text \"Zenith Medicos\" was not found in the report.");
  preview->close();
}

TEST(ReportPreview, RefreshShowsTheReportMadeAgainOnTheSamePage) {
  QPointer<ReportPreview> preview = ReportPreview::show_report(ledger_data(60));
  auto* refresh = preview->findChild<QPushButton*>("cmd_refresh");
  EXPECT_FALSE(refresh->isEnabled()) << "rows handed over once cannot be made again";
  EXPECT_FALSE(preview->refresh());

  int count = 60;
  // count is captured by reference, so changing it below changes what the next refresh makes. It
  // has to outlive the last refresh of the window.
  preview->set_remake([&count] { return ledger_data(count); });
  EXPECT_TRUE(refresh->isEnabled());
  preview->set_page(2);
  // Every bill carries this text, so the match is found on the page in view and page 2 stays open.
  // It is there only so that the refresh has a match to drop.
  search_for(*preview, "Ram Traders");
  const int pages = preview->page_count();

  count = 80;
  QTest::mouseClick(refresh, Qt::LeftButton);
  EXPECT_GT(preview->page_count(), pages);
  EXPECT_EQ(preview->data().rows.size(), 80u);
  EXPECT_EQ(preview->page(), 2) << "the same page";
  EXPECT_FALSE(preview->match()) << "a match of the old rows is not marked on the new ones";
  EXPECT_FALSE(shows_mark(*preview));

  count = 3;  // fewer pages than the one shown: the last one
  QTest::mouseClick(refresh, Qt::LeftButton);
  EXPECT_EQ(preview->page(), preview->page_count() - 1);
  EXPECT_EQ(preview->findChild<QLabel*>("lbl_page")->text(),
            QString("Page %1 of %1").arg(preview->page_count()));
  preview->close();
}

TEST(ReportPreview, AFailedRefreshIsToldAndKeepsTheRowsShown) {
  QPointer<ReportPreview> preview = ReportPreview::show_report(ledger_data(20));
  // The return type has to be written out: a lambda that only throws would be taken to return void
  // and would not fit a function that gives ReportData.
  preview->set_remake([]() -> ReportData { throw ReportError("The data file cannot be read"); });
  QTest::mouseClick(preview->findChild<QPushButton*>("cmd_refresh"), Qt::LeftButton);
  EXPECT_EQ(preview->findChild<QLabel*>("lbl_status")->text(), "The data file cannot be read");
  EXPECT_EQ(preview->data().rows.size(), 20u);
  search_for(*preview, "Sales Ledger");
  EXPECT_TRUE(preview->match()) << "the old pages are still there to search";
  preview->close();
}

TEST(ReportPreview, OffersEveryControlOfTheToolbarWithItsTip) {
  QPointer<ReportPreview> preview = ReportPreview::show_report(ledger_data(3));
  for (const char* name : {"cmd_first", "cmd_prev", "cmd_next", "cmd_last", "cmd_print", "cmd_print_setup",
                           "cmd_export", "cmd_refresh", "cmd_search", "cmd_close"}) {
    auto* b = preview->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(b->toolTip().isEmpty()) << name;
  }
  QTest::mouseClick(preview->findChild<QPushButton*>("cmd_close"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(preview.isNull());
}

TEST(ReportPreview, ExportsPdfAndReportsFailure) {
  ReportPreview* preview = ReportPreview::show_report(ledger_data(5));
  QTemporaryDir dir;
  ASSERT_TRUE(preview->export_pdf(dir.filePath("out.pdf")));
  EXPECT_NE(pdf_text(dir.filePath("out.pdf")).find("Grand total (5 bills)"), std::string::npos);
  QString told;
  // The handler catches the message in told, so the test can read it. Only its beginning is
  // compared, as the rest of the text is left open.
  preview->on_error = [&](const QString& t) { told = t; };
  EXPECT_FALSE(preview->export_pdf("/nonexistent-folder/out.pdf"));
  EXPECT_TRUE(told.startsWith("Cannot write /nonexistent-folder/out.pdf")) << told.toStdString();
  preview->close();
}

// Export PDF opened in the program's folder with no name and said nothing
// after writing; an invoice's preview was captioned "invoice1.report".
TEST(ReportPreview, ExportProposesTheTitleAndDateAndSaysWhereItWrote) {
  ReportData invoice = ledger_data(2);
  invoice.formulas["hd1"] = Value::of_text("  ");  // no heading
  // Folder, _s and .report all have to go from the name, leaving invoice1. The next two checks
  // show the order of choice: a heading that is not blank, then the title, then the file's name.
  invoice.definition.name = "invoices/invoice1_s.report";
  EXPECT_EQ(preview_caption(invoice), "invoice1") << "no folder, no file extension";
  invoice.definition.title = "Invoice";
  EXPECT_EQ(preview_caption(invoice), "Invoice");
  {
    // Into the documents folder where there is one; else into the home
    // folder (not the program's), and no documents folder is made.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir with, without;
    ASSERT_TRUE(QDir(with.path()).mkdir("Documents"));
    // On Linux, Qt looks for the documents folder in a settings file under XDG_CONFIG_HOME, or
    // under .config in HOME when that is unset. Unsetting it lets HOME alone decide, and without
    // such a file the answer is HOME/Documents.
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", with.path().toLocal8Bit());
    EXPECT_EQ(proposed_pdf_path(invoice, QDate(2026, 5, 10)), with.filePath("Documents/Invoice 10-05-2026.pdf"));
    qputenv("HOME", without.path().toLocal8Bit());
    EXPECT_EQ(proposed_pdf_path(invoice, QDate(2026, 5, 10)), without.filePath("Invoice 10-05-2026.pdf"));
    EXPECT_TRUE(QDir(without.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // Put back before the window below proposes a path of its own. A variable that was not set
    // comes back from qgetenv as a null array, and in that case it stays unset.
    qputenv("HOME", home);
    if (!config.isNull()) qputenv("XDG_CONFIG_HOME", config);
  }
  // Slashes and the colon cannot stand in file names everywhere, so they become spaces. The colon
  // and the blank after it give a single space: \"26: A/B\" turns into \"26 A B\".
  ReportData odd = ledger_data(1);
  odd.formulas["hd1"] = Value::of_text("Sales 01/04/26: A/B");
  EXPECT_EQ(QFileInfo(proposed_pdf_path(odd, QDate(2026, 5, 10))).fileName(), "Sales 01 04 26 A B 10-05-2026.pdf");

  ReportPreview* preview = ReportPreview::show_report(invoice);
  EXPECT_EQ(preview->windowTitle(), "Invoice");
  QTemporaryDir dir;
  QString offered;
  // The hook answers in place of a file dialog, which would halt the test. The name it returns has
  // no extension, and the file is expected as bill 7.pdf.
  preview->ask_pdf_path = [&](const QString& proposed) {
    offered = proposed;
    return dir.filePath("bill 7");
  };
  QTest::mouseClick(preview->findChild<QPushButton*>("cmd_export"), Qt::LeftButton);
  EXPECT_EQ(offered, proposed_pdf_path(invoice, QDate::currentDate()));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("bill 7.pdf")));
  EXPECT_EQ(preview->findChild<QLabel*>("lbl_status")->text(),
            "The report was written to " + QDir::toNativeSeparators(dir.filePath("bill 7.pdf")) + ".");
  // Cancelled: nothing written, nothing said.
  preview->findChild<QLabel*>("lbl_status")->clear();
  // An empty path stands for a cancelled dialog. The status line was cleared just before, so the
  // message of the earlier export cannot be taken for a new one.
  preview->ask_pdf_path = [](const QString&) { return QString(); };
  QTest::mouseClick(preview->findChild<QPushButton*>("cmd_export"), Qt::LeftButton);
  EXPECT_EQ(preview->findChild<QLabel*>("lbl_status")->text(), "");
  preview->close();
}

// The VAT registers' previews were captioned "reg_dat_det", their file's
// name. Every layout of the tree names its report: by the heading its
// window gives it (hd1 or hd), else by its title.
TEST(ReportPreview, EveryLayoutIsCaptionedByItsReportsTitle) {
  const std::filesystem::path root = std::filesystem::path(PELM_SOURCE_DIR) / "reports";
  int seen = 0;
  for (const auto& folder : std::filesystem::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
      const std::string stem = file.path().stem().string();
      if (file.path().extension() != ".report") continue;
      SCOPED_TRACE(file.path().string());
      // The suffix marks the laser form and is cut off for load_report, which gets the form as a
      // flag: invoice1_s becomes invoice1 with laser true. The length check keeps a file named
      // only _s from giving an empty name.
      const bool laser = stem.size() > 2 && (stem.ends_with("_s") || stem.ends_with("_S"));
      ReportData data;
      try {
        data.definition = load_report(folder.path().filename().string(),
                                      laser ? stem.substr(0, stem.size() - 2) : stem, laser, root);
      } catch (const std::exception&) {
        continue;  // a part included by the layouts, not a layout of its own
      }
      ++seen;
      // Every formula gets an empty text first, so that the caption can be made without rows. A
      // heading is then filled in only where the layout declares one; the others have to fall back
      // on their title.
      for (const auto& f : data.definition.formulas) data.formulas[f.name] = Value::of_text("");
      for (const char* heading : {"hd1", "hd"})
        if (data.definition.formula(heading)) data.formulas[heading] = Value::of_text("A HEADING");
      data.formulas["d1"] = Value::of_text("01/04/26");
      data.formulas["d2"] = Value::of_text("30/04/26");
      const QString caption = preview_caption(data);
      EXPECT_NE(caption.toLower(), QString::fromStdString(stem).toLower());
      EXPECT_FALSE(caption.contains('{')) << caption.toStdString();
      if (stem == "reg_dat_det") EXPECT_EQ(caption, "VAT REGISTER FROM 01/04/26 TO 30/04/26");
    }
  }
  // Files that fail to load are skipped without a word, so this lower limit is what would show
  // that most layouts no longer load or that the folder was not found in full.
  EXPECT_GT(seen, 100);
}

TEST(PrinterOutput, TheJobCarriesTheExactPaperAndCopies) {
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  // Printing into a PDF needs no printer on the machine, and the output can be read back. Format
  // and file name are set before print_report, which is handed the ready printer.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("printed.pdf"));
  print_report(ledger_data(3, "ten_by_six"), printer, 2);
  EXPECT_EQ(printer.copyCount(), 2);
  // The width is 253.7 mm, not the 254 mm of a full ten inches, so a paper size rounded to inches
  // or replaced by a near standard size would fail here.
  EXPECT_EQ(printer.pageLayout().pageSize().size(QPageSize::Millimeter), QSizeF(253.7, 152.4));
  EXPECT_NE(pdf_text(dir.filePath("printed.pdf")).find("Grand total (3 bills)"), std::string::npos);
}

TEST(Printers, NoDefaultPrinterIsTold) {
  // With a default printer there would be no message to check, so the test is skipped on such a
  // machine and not failed.
  if (!print::default_printer_name().isEmpty()) GTEST_SKIP() << "this machine has a default printer";
  QStringList told;
  EXPECT_TRUE(print::read_default_printer([&](const QString& t) { told << t; }).isEmpty());
  EXPECT_EQ(told, QStringList{"NO PRINTER FOUND. REPORTS WILL NOT OPEN"});
}

}  // namespace
}  // namespace pelm::report
