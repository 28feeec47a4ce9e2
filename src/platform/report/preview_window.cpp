// The report preview window; see preview_window.h.
#include "platform/report/preview_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "platform/print/paper.h"
#include "platform/report/printer_output.h"

namespace pelm::report {
namespace {

// Pages are laid out once at this resolution and drawn scaled, so that the
// page breaks do not move with the zoom.
constexpr double kLayoutDpi = 300;
// Zoom is measured against this resolution: at 100 per cent a 300 dpi layout is drawn at 96 / 300
// = 0.32 of its size.
constexpr double kScreenDpi = 96;

// The single pixel is never drawn on. The image only carries the resolution, so that font metrics
// measured on it come out in layout pixels; 300 / 0.0254 rounds to 11811 dots per metre.
QImage layout_device() {
  QImage img(1, 1, QImage::Format_RGB32);
  img.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
  img.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
  return img;
}

// Turns micrometres into layout pixels: a sheet 210000 um wide gives 210000 / 25400 * 300 =
// 2480.3. The definition must name a paper that paper_named knows, because the result is used
// directly.
QSizeF page_pixels(const ReportDefinition& def) {
  auto paper = print::paper_named(def.paper);
  return {paper->width_um / 25400.0 * kLayoutDpi, paper->height_um / 25400.0 * kLayoutDpi};
}

}  // namespace

QString preview_caption(const ReportData& data) {
  // The heading the window gave the report, under either of its names.
  for (const char* name : {"hd1", "hd"}) {
    // A heading that is blank after trimming does not count, so an empty hd1 still lets hd, and
    // after it the title, supply the caption.
    if (auto hd = data.formulas.find(name); hd != data.formulas.end()) {
      const QString heading = QString::fromStdString(hd->second.text).trimmed();
      if (!heading.isEmpty()) return heading;
    }
  }
  if (!data.definition.title.empty()) {
    // The layout's title, its {formula} texts filled in ("VAT REGISTER FROM {d1} TO {d2}").
    QString title = QString::fromStdString(data.definition.title);
    // Only the exact spelling {name} is replaced; braces around a name that has no formula stay in
    // the caption.
    for (const auto& [name, value] : data.formulas)
      title.replace("{" + QString::fromStdString(name) + "}", QString::fromStdString(value.text).trimmed());
    // An empty formula text leaves two spaces side by side, which simplified() closes up.
    return title.simplified();
  }
  // Without a heading or a title, the report's own name, not its file.
  QString name = QString::fromStdString(data.definition.name).section('/', -1);
  // The extension goes first, because _s stands at the end only without it: ph_list_s.report
  // becomes ph_list_s and then ph_list.
  if (name.endsWith(".report", Qt::CaseInsensitive)) name.chop(7);
  if (name.endsWith("_s", Qt::CaseInsensitive)) name.chop(2);
  return name;
}

QString proposed_pdf_path(const ReportData& data, const QDate& today) {
  // A name any file system takes: the characters of a path or a device left out.
  QString title = preview_caption(data);
  // A run of unfit characters becomes one space and simplified() merges the rest, so "A/B: C"
  // gives "A B C".
  static const QRegularExpression unfit(R"([\\/:*?"<>|\x00-\x1f]+)");
  title = title.replace(unfit, " ").simplified();
  // A caption made only of unfit characters has nothing left, and the file still needs a name.
  if (title.isEmpty()) title = "report";
  // The documents folder where there is one; else the home folder, nothing made.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  return QDir(folder).filePath(title + " " + today.toString("dd-MM-yyyy") + ".pdf");
}

// The pointer turns null by itself when the preview is destroyed, so a window the user closed is
// not mistaken for an open one.
QPointer<ReportPreview> ReportPreview::open_;

ReportPreview* ReportPreview::show_report(ReportData data, int zoom_percent, QWidget* parent) {
  if (open_) {
    // With WA_DeleteOnClose, close() only schedules the deletion. Deleting at once makes sure the
    // old preview and its rows are gone before the new one is built.
    open_->close();
    delete open_.data();
  }
  auto* preview = new ReportPreview(std::move(data), zoom_percent, parent);
  preview->setAttribute(Qt::WA_DeleteOnClose);
  open_ = preview;
  preview->show();
  // Wholly on the screen, its title bar included, wherever it was placed.
  if (QScreen* screen = preview->screen()) {
    const QRect room = screen->availableGeometry();
    const QRect at = preview->frameGeometry();
    // The frame is pushed back until its right edge fits, but the left limit wins, so a window
    // wider than the screen still shows its left side. QRect::right() is left + width - 1, hence
    // the + 1: on a screen from 0 to 1919 a frame 1000 wide starts at 920 at most.
    const int x = std::max(room.left(), std::min(at.left(), room.right() + 1 - at.width()));
    const int y = std::max(room.top(), std::min(at.top(), room.bottom() + 1 - at.height()));
    if (QPoint(x, y) != at.topLeft()) preview->move(x, y);
  }
  return preview;
}

ReportPreview* ReportPreview::current() { return open_.data(); }

ReportPreview::ReportPreview(ReportData data, int zoom_percent, QWidget* parent)
    : QWidget(parent, Qt::Window), zoom_(zoom_percent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setObjectName("report_preview");
  // As large as a page wants, within the screen's free area.
  QSize size(1024, 740);
  // resize() sets the size without the window frame, so 16 by 40 pixels are held back: a free area
  // of 1024 by 768 gives a window of 1008 by 728.
  if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 40));
  resize(size);

  auto button = [this](const char* name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
  };
  auto* first = button("cmd_first", "|<", "First page");
  auto* prev = button("cmd_prev", "<", "Previous page");
  auto* next = button("cmd_next", ">", "Next page");
  auto* last = button("cmd_last", ">|", "Last page");
  auto* print = button("cmd_print", "Print...", "Print the report");
  auto* setup = button("cmd_print_setup", "Print Setup...", "Choose the printer and its settings for printing");
  auto* pdf = button("cmd_export", "Export PDF...", "Export the report to a PDF file");
  refresh_button_ = button("cmd_refresh", "Refresh", "Read the report's data again");
  // Stays disabled until set_remake supplies a function to make the report again.
  refresh_button_->setEnabled(false);
  auto* search = button("cmd_search", "Search", "Go to the next place where the text stands");
  auto* close_button = button("cmd_close", "Close", "Close the preview");
  search_box_ = new QLineEdit(this);
  search_box_->setObjectName("txt_search");
  search_box_->setPlaceholderText("Text to search");
  search_box_->setToolTip("The text to search for in the report (Ctrl+F)");
  search_box_->setMaximumWidth(180);
  page_label_ = new QLabel(this);
  page_label_->setObjectName("lbl_page");
  zoom_box_ = new QComboBox(this);
  zoom_box_->setObjectName("cmb_zoom");
  zoom_box_->setToolTip("Zoom");
  // The percentage is stored as item data beside its text; set_zoom finds an entry by that number
  // and the handler below reads it back.
  for (int z : {50, 75, 100, 109, 114, 120, 150, 200}) zoom_box_->addItem(QString("%1%").arg(z), z);
  status_ = new QLabel(this);
  status_->setObjectName("lbl_status");

  // Made without a parent, because setWidget below hands the label to the scroll area, which then
  // owns it.
  page_view_ = new QLabel;
  page_view_->setObjectName("page_view");
  page_view_->setAlignment(Qt::AlignCenter);
  scroll_ = new QScrollArea(this);
  scroll_->setMinimumSize(200, 150);
  scroll_->setWidget(page_view_);
  // Lets the label grow to the size of the view, so that a small page is centred in it; render
  // allows for that space when it scrolls to a match.
  scroll_->setWidgetResizable(true);
  scroll_->setBackgroundRole(QPalette::Dark);

  // Two rows, so that the preview fits a small screen: looking through the
  // report, then what is done with it.
  auto* pages_bar = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{first, prev, page_label_, next, last, zoom_box_, search_box_, search})
    pages_bar->addWidget(w);
  pages_bar->addStretch();
  auto* output_bar = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{print, setup, pdf, refresh_button_}) output_bar->addWidget(w);
  output_bar->addStretch();
  output_bar->addWidget(close_button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pages_bar);
  layout->addLayout(output_bar);
  layout->addWidget(scroll_, 1);
  layout->addWidget(status_);

  connect(first, &QPushButton::clicked, this, [this] { set_page(0); });
  // The handlers may ask for a page before the first or after the last one; set_page clamps the
  // number, so the buttons need no disabling at the ends.
  connect(prev, &QPushButton::clicked, this, [this] { set_page(page_ - 1); });
  connect(next, &QPushButton::clicked, this, [this] { set_page(page_ + 1); });
  connect(last, &QPushButton::clicked, this, [this] { set_page(page_count() - 1); });
  // activated is sent for a choice by the user and not for setCurrentIndex, so set_zoom can select
  // an entry without being called again.
  connect(zoom_box_, &QComboBox::activated, this, [this](int i) { set_zoom(zoom_box_->itemData(i).toInt()); });
  connect(print, &QPushButton::clicked, this, &ReportPreview::print_with_dialog);
  connect(setup, &QPushButton::clicked, this, &ReportPreview::print_setup);
  connect(pdf, &QPushButton::clicked, this, &ReportPreview::export_with_dialog);
  connect(refresh_button_, &QPushButton::clicked, this, &ReportPreview::refresh);
  // this-> is needed here because the local button named search hides the method.
  connect(search, &QPushButton::clicked, this, [this] { this->search(search_box_->text()); });
  connect(search_box_, &QLineEdit::returnPressed, this, [this] { this->search(search_box_->text()); });
  connect(close_button, &QPushButton::clicked, this, &QWidget::close);

  // Escape and Ctrl+F4 close the preview, whichever of its controls has the focus.
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_F4)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
  auto* find = new QShortcut(QKeySequence::Find, this);
  find->setContext(Qt::WindowShortcut);
  connect(find, &QShortcut::activated, this, [this] {
    search_box_->setFocus();
    search_box_->selectAll();
  });

  on_error = [this](const QString& text) { status_->setText(text); };
  // Must come before set_zoom, whose render reads the document, the rows and the metrics that
  // show_data fills in.
  show_data(std::make_unique<ReportData>(std::move(data)));
  set_zoom(zoom_percent);
}

// Defined here, where QPrinter is a complete type: the header only declares it, and the unique_ptr
// needs the full type to delete it.
ReportPreview::~ReportPreview() = default;

// Takes over new rows without drawing them; the constructor draws through set_zoom, and refresh
// calls render itself. Metrics and document are built in locals first, so an exception there
// leaves the preview with its old rows.
void ReportPreview::show_data(std::unique_ptr<ReportData> data) {
  QImage device = layout_device();
  const PaintMetrics metrics =
      paint_metrics(data->definition, device, QRectF(QPointF(0, 0), page_pixels(data->definition)));
  // Counts the pages; each is laid out when it is shown. The rows shown
  // are let go only once the new ones are laid out.
  Document document(*data, metrics.lines_per_page());
  // The old document is replaced while the rows it refers to still exist. Moving the unique_ptr
  // afterwards does not move the rows themselves, so the new document's reference stays good.
  document_ = std::move(document);
  data_ = std::move(data);
  metrics_ = metrics;
  // A match is a place in the old document and means nothing in the new one.
  match_.reset();
  // Keeps the reader's page where it still exists: with index 7 shown and only 5 pages left, index
  // 4 is shown.
  page_ = std::clamp(page_, 0, page_count() - 1);
  setWindowTitle(preview_caption(*data_));
}

void ReportPreview::set_page(int page) {
  page_ = std::clamp(page, 0, page_count() - 1);
  render();
}

void ReportPreview::set_zoom(int percent) {
  zoom_ = std::clamp(percent, 10, 400);
  int at = zoom_box_->findData(zoom_);
  // A zoom missing from the list, such as 130, is added at its end, so the box can show it; the
  // next call finds it there and adds no second entry.
  if (at < 0) {
    zoom_box_->addItem(QString("%1%").arg(zoom_), zoom_);
    at = zoom_box_->count() - 1;
  }
  zoom_box_->setCurrentIndex(at);
  render();
}

void ReportPreview::render() {
  const double scale = zoom_ / 100.0 * kScreenDpi / kLayoutDpi;
  const QSizeF page = page_pixels(data_->definition) * scale;
  QImage img(page.toSize(), QImage::Format_RGB32);
  // The image claims the layout resolution although it is smaller, so that point sizes give the
  // same font pixels as in metrics_. The painter's scale alone does the shrinking; setting the
  // screen's resolution here would shrink the text twice.
  img.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
  img.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
  img.fill(Qt::white);
  QPainter painter(&img);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  const Page laid_out = document_->page(page_);
  QRectF mark;
  // The match is kept while other pages are shown, so its mark appears again when the reader
  // returns to its page.
  if (match_ && match_->page == page_) {
    mark = text_rect(data_->definition, laid_out, metrics_, &img, match_->text, match_text_);
    // Filled before the page is painted, so that the text stands on top of the colour. The margins
    // are in layout pixels and shrink with the zoom.
    painter.fillRect(mark.adjusted(-4, -2, 4, 2), QColor(255, 225, 0));
  }
  paint_page(painter, data_->definition, laid_out, metrics_);
  painter.end();
  page_view_->setPixmap(QPixmap::fromImage(img));
  page_label_->setText(QString("Page %1 of %2").arg(page_ + 1).arg(page_count()));
  if (!mark.isEmpty()) {
    // The page stands centred in the view when it is smaller than the view.
    page_view_->adjustSize();
    const QPointF offset((std::max(0, page_view_->width() - img.width())) / 2.0,
                         (std::max(0, page_view_->height() - img.height())) / 2.0);
    // The mark is in layout pixels and the label in screen pixels, so it is scaled first and then
    // shifted by half the free space: a 905 pixel page in a label 1000 wide starts at 47.5.
    const QPointF centre = mark.center() * scale + offset;
    scroll_->ensureVisible(qRound(centre.x()), qRound(centre.y()), 80, 80);
  }
}

bool ReportPreview::search(const QString& text) {
  // Go on after the match shown only while it is in view and the text is the same.
  const bool go_on = match_ && match_->page == page_ && text.compare(match_text_, Qt::CaseInsensitive) == 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::optional<TextPlace> found = find_text(*document_, text, page_, go_on ? match_ : std::nullopt);
  QApplication::restoreOverrideCursor();
  if (!found) {
    // The old mark is dropped and the page drawn again, otherwise the colour of the previous match
    // would stay on the screen.
    match_.reset();
    render();
    status_->setText(text.trimmed().isEmpty() ? QString("Type the text to search for.")
                                              : QString("The text \"%1\" was not found in the report.").arg(text));
    return false;
  }
  // Both the place and its text must be set before set_page, because render uses them to find the
  // rectangle to mark.
  match_ = found;
  match_text_ = text;
  status_->clear();
  set_page(found->page);
  return true;
}

void ReportPreview::set_remake(std::function<ReportData()> remake) {
  remake_ = std::move(remake);
  // An empty function disables the button again.
  refresh_button_->setEnabled(static_cast<bool>(remake_));
}

bool ReportPreview::refresh() {
  if (!remake_) return false;
  QString failure;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    show_data(std::make_unique<ReportData>(remake_()));
  } catch (const std::exception& e) {
    // The text is only kept here and reported after the wait cursor is gone, since on_error may
    // open a message that waits for the user.
    failure = QString::fromUtf8(e.what());
  }
  QApplication::restoreOverrideCursor();
  if (!failure.isEmpty()) {
    if (on_error) on_error(failure);
    return false;
  }
  status_->clear();
  render();
  return true;
}

// Writes from the rows and not from the page image, so zoom and current page have no effect.
// Errors with the file arrive as ReportError too, because write_pdf converts them.
bool ReportPreview::export_pdf(const QString& path) {
  try {
    write_pdf(*data_, path);
    return true;
  } catch (const ReportError& e) {
    if (on_error) on_error(QString::fromStdString(e.what()));
    return false;
  }
}

void ReportPreview::export_with_dialog() {
  const QString proposed = proposed_pdf_path(*data_, QDate::currentDate());
  QString path = ask_pdf_path ? ask_pdf_path(proposed)
                              : QFileDialog::getSaveFileName(this, "Export PDF", proposed, "PDF files (*.pdf)");
  if (path.isEmpty()) return;
  // Any other ending is kept and extended: "sales.2" becomes "sales.2.pdf", while "LIST.PDF" stays
  // as it is.
  if (!path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
  if (export_pdf(path)) status_->setText("The report was written to " + QDir::toNativeSeparators(path) + ".");
}

void ReportPreview::print_setup() {
  // Only the printer and its own settings: the paper is the report's, and
  // copies and pages are asked when printing.
  QPrintDialog dialog(printer_.get(), this);
  dialog.setWindowTitle("Print Setup");
  // Empty options switch off the dialog's optional parts, such as the page range.
  dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
  // The result is not needed: on acceptance the dialog stores its choices in printer_, which the
  // next print starts from.
  dialog.exec();
}

void ReportPreview::print_with_dialog() {
  QPrintDialog dialog(printer_.get(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    // The dialog has put the number of copies into the printer; it is passed on because
    // print_report sets the count itself.
    print_report(*data_, *printer_, printer_->copyCount());
  } catch (const ReportError& e) {
    if (on_error) on_error(QString::fromStdString(e.what()));
  }
}

}  // namespace pelm::report
