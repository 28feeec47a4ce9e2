// The preview window of reports: pages as they print (the laser layout
// painted, the draft in its monospaced font), zoom, paging, print and export
// to PDF. At most one preview is open: opening a report closes the preview
// of the previous one.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/report/document.h"
#include "platform/report/pdf_output.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace pelm::report {

// The preview's caption: the report's heading (formula hd1), else its name.
QString preview_caption(const ReportData& data);

class ReportPreview : public QWidget {
  Q_OBJECT

 public:
  // Shows `data` in a new preview (objectName "report_preview"), closing
  // the one already open. Zoom in per cent (the printing windows use 114).
  static ReportPreview* show_report(ReportData data, int zoom_percent = 114, QWidget* parent = nullptr);
  // The open preview, or null.
  static ReportPreview* current();

  // The report file shown ("mas_rpts/ph_list_s.report"); the caption names the report.
  const std::string& report_name() const { return data_.definition.name; }
  int page() const { return page_; }  // from 0
  int page_count() const { return document_->page_count(); }
  int zoom() const { return zoom_; }
  void set_page(int page);
  void set_zoom(int percent);

  // Writes the report to a PDF file; false (and on_error told) on failure.
  bool export_pdf(const QString& path);

  // Errors of printing and exporting go here (the program shows them
  // through its message routine); by default they appear in the window.
  std::function<void(const QString&)> on_error;

 private:
  explicit ReportPreview(ReportData data, int zoom_percent, QWidget* parent);
  void render();
  void print_with_dialog();
  void export_with_dialog();

  ReportData data_;
  PaintMetrics metrics_;
  std::optional<Document> document_;
  int page_ = 0;
  int zoom_ = 114;
  QLabel* page_view_ = nullptr;
  QLabel* page_label_ = nullptr;
  QLabel* status_ = nullptr;
  QComboBox* zoom_box_ = nullptr;

  static QPointer<ReportPreview> open_;
};

}  // namespace pelm::report
