// The preview window of reports: pages as they print (the laser layout
// painted, the draft in its monospaced font), zoom, paging, searching for a
// text, refreshing, print setup, print and export to PDF. At most one
// preview is open: opening a report closes the preview of the previous one.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/report/document.h"
#include "platform/report/page_search.h"
#include "platform/report/pdf_output.h"

class QComboBox;
class QDate;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace pelm::report {

// The preview's caption: the report's heading (formula hd1 or hd), else its
// title with its {formula} texts filled in, else its name without folder or
// file extension.
QString preview_caption(const ReportData& data);

// Where Export PDF proposes to write: the caption and `today` (dd-MM-yyyy)
// as the file name, in the user's documents folder, or the home folder
// where there is no documents folder.
QString proposed_pdf_path(const ReportData& data, const QDate& today);

class ReportPreview : public QWidget {
  Q_OBJECT

 public:
  // Shows `data` in a new preview (objectName "report_preview"), closing
  // the one already open. Zoom in per cent (the printing windows use 114).
  static ReportPreview* show_report(ReportData data, int zoom_percent = 114, QWidget* parent = nullptr);
  // The open preview, or null.
  static ReportPreview* current();
  ~ReportPreview() override;

  // The report file shown ("mas_rpts/ph_list_s.report"); the caption names the report.
  const std::string& report_name() const { return data_->definition.name; }
  const ReportData& data() const { return *data_; }
  int page() const { return page_; }  // from 0
  int page_count() const { return document_->page_count(); }
  int zoom() const { return zoom_; }
  void set_page(int page);
  void set_zoom(int percent);

  // Writes the report to a PDF file; false (and on_error told) on failure.
  bool export_pdf(const QString& path);

  // Goes to the next text of the report holding `text` (letter case
  // ignored) and marks it: after the match shown, when it is still on the
  // page shown and the text is the same, else from the top of the page
  // shown; past the last page it goes on from the first. False, and the
  // window says so, when no text of the report holds it.
  bool search(const QString& text);
  // The match marked on the page shown, if any.
  const std::optional<TextPlace>& match() const { return match_; }

  // How the report is made again from the data file; without it the
  // preview's Refresh is disabled (its rows were handed over once).
  void set_remake(std::function<ReportData()> remake);
  // Makes the report again and shows it on the same page (or the last one)
  // and zoom; false (and on_error told) when it cannot be made, the rows
  // shown staying as they were.
  bool refresh();

  // Asks where Export PDF writes, offering `proposed`; empty: not written.
  // By default the file dialog; a test answers in its place.
  std::function<QString(const QString& proposed)> ask_pdf_path;

  // Errors of printing and exporting go here (the program shows them
  // through its message routine); by default they appear in the window.
  std::function<void(const QString&)> on_error;

 private:
  explicit ReportPreview(ReportData data, int zoom_percent, QWidget* parent);
  void show_data(std::unique_ptr<ReportData> data);
  void render();
  void print_setup();
  void print_with_dialog();
  void export_with_dialog();

  // On the heap: the document refers to it, and a refresh builds the new
  // document before letting the old rows go.
  std::unique_ptr<ReportData> data_;
  PaintMetrics metrics_;
  std::optional<Document> document_;
  int page_ = 0;
  int zoom_ = 114;
  QLabel* page_view_ = nullptr;
  QLabel* page_label_ = nullptr;
  QLabel* status_ = nullptr;
  QComboBox* zoom_box_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLineEdit* search_box_ = nullptr;
  QPushButton* refresh_button_ = nullptr;
  std::optional<TextPlace> match_;
  QString match_text_;
  std::function<ReportData()> remake_;
  std::unique_ptr<QPrinter> printer_;  // the printer chosen by Print Setup or the last print

  static QPointer<ReportPreview> open_;
};

}  // namespace pelm::report
