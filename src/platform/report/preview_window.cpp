// The report preview window; see preview_window.h.
#include "platform/report/preview_window.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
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
constexpr double kScreenDpi = 96;

QImage layout_device() {
  QImage img(1, 1, QImage::Format_RGB32);
  img.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
  img.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
  return img;
}

QSizeF page_pixels(const ReportDefinition& def) {
  auto paper = print::paper_named(def.paper);
  return {paper->width_um / 25400.0 * kLayoutDpi, paper->height_um / 25400.0 * kLayoutDpi};
}

}  // namespace

QString preview_caption(const ReportData& data) {
  if (auto hd = data.formulas.find("hd1"); hd != data.formulas.end()) {
    const QString heading = QString::fromStdString(hd->second.text).trimmed();
    if (!heading.isEmpty()) return heading;
  }
  // Without a heading, the report's own name, not where its file lies.
  QString name = QString::fromStdString(data.definition.name).section('/', -1);
  if (name.endsWith("_s")) name.chop(2);
  return name;
}

QPointer<ReportPreview> ReportPreview::open_;

ReportPreview* ReportPreview::show_report(ReportData data, int zoom_percent, QWidget* parent) {
  if (open_) {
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
    const int x = std::max(room.left(), std::min(at.left(), room.right() + 1 - at.width()));
    const int y = std::max(room.top(), std::min(at.top(), room.bottom() + 1 - at.height()));
    if (QPoint(x, y) != at.topLeft()) preview->move(x, y);
  }
  return preview;
}

ReportPreview* ReportPreview::current() { return open_.data(); }

ReportPreview::ReportPreview(ReportData data, int zoom_percent, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(std::move(data)), zoom_(zoom_percent) {
  setObjectName("report_preview");
  setWindowTitle(preview_caption(data_));
  // As large as a page wants, within the screen's free area.
  QSize size(1024, 740);
  if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 40));
  resize(size);

  QImage device = layout_device();
  const QSizeF page = page_pixels(data_.definition);
  metrics_ = paint_metrics(data_.definition, device, QRectF(QPointF(0, 0), page));
  // Counts the pages; each is laid out when it is shown.
  document_.emplace(data_, metrics_.lines_per_page());

  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    return b;
  };
  auto* first = button("cmd_first", "|<");
  auto* prev = button("cmd_prev", "<");
  auto* next = button("cmd_next", ">");
  auto* last = button("cmd_last", ">|");
  auto* print = button("cmd_print", "Print...");
  auto* pdf = button("cmd_export", "Export PDF...");
  page_label_ = new QLabel(this);
  page_label_->setObjectName("lbl_page");
  zoom_box_ = new QComboBox(this);
  zoom_box_->setObjectName("cmb_zoom");
  for (int z : {50, 75, 100, 109, 114, 120, 150, 200}) zoom_box_->addItem(QString("%1%").arg(z), z);
  status_ = new QLabel(this);
  status_->setObjectName("lbl_status");

  page_view_ = new QLabel;
  page_view_->setObjectName("page_view");
  page_view_->setAlignment(Qt::AlignCenter);
  auto* scroll = new QScrollArea(this);
  scroll->setMinimumSize(200, 150);
  scroll->setWidget(page_view_);
  scroll->setWidgetResizable(true);
  scroll->setBackgroundRole(QPalette::Dark);

  auto* bar = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{first, prev, page_label_, next, last, zoom_box_, print, pdf})
    bar->addWidget(w);
  bar->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(scroll, 1);
  layout->addWidget(status_);

  connect(first, &QPushButton::clicked, this, [this] { set_page(0); });
  connect(prev, &QPushButton::clicked, this, [this] { set_page(page_ - 1); });
  connect(next, &QPushButton::clicked, this, [this] { set_page(page_ + 1); });
  connect(last, &QPushButton::clicked, this, [this] { set_page(page_count() - 1); });
  connect(zoom_box_, &QComboBox::activated, this, [this](int i) { set_zoom(zoom_box_->itemData(i).toInt()); });
  connect(print, &QPushButton::clicked, this, &ReportPreview::print_with_dialog);
  connect(pdf, &QPushButton::clicked, this, &ReportPreview::export_with_dialog);

  // Escape and Ctrl+F4 close the preview, whichever of its controls has the focus.
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_F4)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }

  on_error = [this](const QString& text) { status_->setText(text); };
  set_zoom(zoom_percent);
}

void ReportPreview::set_page(int page) {
  page_ = std::clamp(page, 0, page_count() - 1);
  render();
}

void ReportPreview::set_zoom(int percent) {
  zoom_ = std::clamp(percent, 10, 400);
  int at = zoom_box_->findData(zoom_);
  if (at < 0) {
    zoom_box_->addItem(QString("%1%").arg(zoom_), zoom_);
    at = zoom_box_->count() - 1;
  }
  zoom_box_->setCurrentIndex(at);
  render();
}

void ReportPreview::render() {
  const double scale = zoom_ / 100.0 * kScreenDpi / kLayoutDpi;
  const QSizeF page = page_pixels(data_.definition) * scale;
  QImage img(page.toSize(), QImage::Format_RGB32);
  img.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
  img.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
  img.fill(Qt::white);
  QPainter painter(&img);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  paint_page(painter, *document_, page_, metrics_);
  painter.end();
  page_view_->setPixmap(QPixmap::fromImage(img));
  page_label_->setText(QString("Page %1 of %2").arg(page_ + 1).arg(page_count()));
}

bool ReportPreview::export_pdf(const QString& path) {
  try {
    write_pdf(data_, path);
    return true;
  } catch (const ReportError& e) {
    if (on_error) on_error(QString::fromStdString(e.what()));
    return false;
  }
}

void ReportPreview::export_with_dialog() {
  const QString path = QFileDialog::getSaveFileName(this, "Export PDF", QString(), "PDF files (*.pdf)");
  if (!path.isEmpty()) export_pdf(path.endsWith(".pdf", Qt::CaseInsensitive) ? path : path + ".pdf");
}

void ReportPreview::print_with_dialog() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    print_report(data_, printer, printer.copyCount());
  } catch (const ReportError& e) {
    if (on_error) on_error(QString::fromStdString(e.what()));
  }
}

}  // namespace pelm::report
