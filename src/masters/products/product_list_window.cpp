// The product list window (prod_list). See product_windows.h.
#include "masters/products/product_windows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QHeaderView>
#include <QScreen>
#include <cmath>

#include "core/shared/messages.h"
#include "core/startup/logon.h"

#include "core/startup/logon_state.h"
#include "masters/products/rate_change.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "platform/report/report_job.h"
#include "masters/products/product_window_parts.h"
#include "platform/db/retry.h"

namespace pelm::masters {
using namespace product_ui;

// ---------------------------------------------------------------- prod_list

ProductListWindow::ProductListWindow(pqxx::connection& conn, QWidget* parent)
    : MasterWindow(conn, "prod_list", "Product List", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Paper Size", this));
  paper_ = named<QComboBox>(this, "Combo1");
  // show_list goes by position: index 0 gives eight_by_twelve and any other index six_by_twelve,
  // so a new or reordered entry needs a change there too.
  paper_->addItems({"10 X 12", "6 X 12"});
  paper_->setCurrentIndex(0);
  top->addWidget(paper_);
  watch(paper_, "");
  hold_while_unchosen(paper_, "INVALID PAPER SIZE");
  layout->addLayout(top);
  auto* frame = new QGroupBox("Report &Format", this);
  auto* fl = new QGridLayout(frame);
  const std::pair<ProductListFormat, const char*> names[] = {
      {ProductListFormat::Alphabetical, "Alphabetical"},
      {ProductListFormat::ByManufacturer, "Group By Manufacturer"},
      {ProductListFormat::ByCategory, "Group By Category"},
      {ProductListFormat::Discontinued, "Discontinued Products"},
      {ProductListFormat::CreatedOnOrAfter, "WRT Product's Creation Date"},
      {ProductListFormat::ByTaxRate, "Group By Tax Rate"},
      {ProductListFormat::CommonCode, "Common Code"}};
  int i = 1;
  for (const auto& [f, text] : names) {
    // The Latin-1 text is a temporary that lives only until the end of this statement. The object
    // names Option1 to Option7 follow the order of the array, so reordering it renames the
    // buttons.
    auto* o = option(frame, QString("Option%1").arg(i).toLatin1().constData(), text);
    // The buttons fill two columns: the first goes to row 0, column 0, the second to row 0, column
    // 1 and the seventh to row 3, column 0, which leaves row 4 for the date.
    fl->addWidget(o, (i - 1) / 2, (i - 1) % 2);
    formats_[f] = o;
    ++i;
  }
  date_ = box(frame, "tex1");
  date_->setInputMask("99/99/9999");
  date_->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  date_->setEnabled(false);
  watch(date_, "");
  // Because of the input mask an emptied box still returns its slashes, so a test for empty text
  // would not work. Testing the date also catches entries such as 31/02/2024.
  hold_while(date_, [this] { return !QDate::fromString(date_->text(), "dd/MM/yyyy").isValid(); }, "INVALID DATE");
  fl->addWidget(new QLabel("On / After", frame), 4, 0);
  fl->addWidget(date_, 4, 1);
  // This comes before the connections below, so it runs none of their code; the date box has
  // already been disabled to match.
  formats_[ProductListFormat::Alphabetical]->setChecked(true);
  for (const auto& [f, o] : formats_) {
    const ProductListFormat fmt = f;
    connect(o, &QRadioButton::toggled, this, [this, fmt](bool on) {
      // Changing the choice toggles two buttons, one off and one on; only the one switched on
      // decides about the date box.
      if (!on) return;
      if (fmt == ProductListFormat::CreatedOnOrAfter) date_->setEnabled(true);
      else if (fmt != ProductListFormat::ByTaxRate && fmt != ProductListFormat::CommonCode) date_->setEnabled(false);
    });
  }
  layout->addWidget(frame);
  auto* mode = new QGroupBox("Display &Mode", this);
  auto* ml = new QHBoxLayout(mode);
  screen_ = option(mode, "Optscr", "Screen / Inkjet Printer");
  preview_ = option(mode, "Optprv", "Print Preview");
  print_ = option(mode, "Optprt", "Print");
  for (auto* o : {screen_, preview_, print_}) ml->addWidget(o);
  screen_->setChecked(true);
  layout->addWidget(mode);
  auto* show = new QPushButton("SHO&W", this);
  show->setObjectName("Command1");
  show->setAutoDefault(false);
  watch(show, "");
  connect(show, &QPushButton::clicked, this, &ProductListWindow::show_list);
  layout->addWidget(show);
  add_help_line("Labhlp");
  layout->addWidget(help_line());
}

ProductListFormat ProductListWindow::format() const {
  for (const auto& [f, o] : formats_)
    if (o->isChecked()) return f;
  // This is reached only if no button is checked.
  return ProductListFormat::Alphabetical;
}

void ProductListWindow::show_list() {
  if (paper_->currentIndex() < 0) return;
  const ProductListFormat f = format();
  QDate from;
  if (f == ProductListFormat::CreatedOnOrAfter) {
    from = QDate::fromString(date_->text(), "dd/MM/yyyy");
    // The hold on the date box acts only when the focus leaves it, so the date is checked again
    // before it is used. For the other formats `from` stays a null date.
    if (!from.isValid()) {
      inform_box("Pelm : INFORMATION", "INVALID DATE", Severity::Information);
      date_->setFocus();
      return;
    }
  }
  const ProductListRequest req = product_list_request(f, from, date_->text());
  const bool laser = screen_->isChecked();
  guarded([&] {
    auto job = report::ReportJob::open("mas_rpts", req.report, laser);
    job.set_formula("co_name", report::Value::of_text(core::logon_state().firm_name.toStdString()));
    job.set_formula("hd1", report::Value::of_text(req.heading.toStdString()));
    // An empty selection is not passed on, which leaves the job's selection as it was opened.
    if (!req.selection.empty()) job.set_selection(req.selection);
    report::ReportData data;
    {
      // The read ends with this inner block, so no transaction stays open while the list is
      // printed or the preview is on display.
      db::BoundedRead tx(conn());
      data = job.fetch(tx);
    }
    // The screen option fixes the paper at eight_by_thirteen whatever the Paper Size list says;
    // the list's choice counts only for Print Preview and Print.
    data.definition.paper = laser ? "eight_by_thirteen" : (paper_->currentIndex() == 0 ? "eight_by_twelve" : "six_by_twelve");
    if (print_->isChecked()) {
      last_output_ = "printer";
      const QString printer =
          print::read_default_printer([this](const QString& t) { inform_box("Pelm", t, Severity::Information); });
      // This leaves only the lambda, so guarded still counts the work as successful and shows no
      // database error.
      if (printer.isEmpty()) return;  // told: nothing to print on
      report::print_report(data, printer, 1);
    } else {
      last_output_ = "preview";
      // The data is moved into the preview, so it must not be used after this call.
      report::ReportPreview::show_report(std::move(data));
    }
  });
}

}  // namespace pelm::masters
