// The supplier bill import window: building it, choosing the file, showing
// the bill, mapping lines and the import. The work is in aiocd_import.cpp.
#include "purchase/aiocd_import_window.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <map>
#include <memory>

#include "core/shared/read_failure.h"
#include "core/shared/db_failure.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "platform/db/db_error.h"
#include "purchase/purchase_lists.h"
#include "platform/db/retry.h"

namespace pelm::purchase {

namespace {

// Header texts and widths of the grid (0 hides a column; -1 keeps the default).
struct Column {
  // Column of `fg1`. From 4 on it is the field number plus 3: "Batch" is field 9 and so column 12.
  int col;
  const char* header;
  // In the grid's own unit, turned into pixels by pixels(): 60 becomes 60 * 3 / 2 + 10 = 100.
  int width;
};
// A hidden column still holds its text: column 2 carries the row's mcode, which the drop-down and
// request() read back. Columns 0 and 29 to 49 have no entry here and get a blank heading.
constexpr Column kColumns[] = {
    {1, "Productname (Self)", 150},   {2, "Selected Product code (Self)", 0}, {3, "Extra", 0},
    {4, "Type of Record", 0},         {5, "Company Code", 0},                 {6, "Company Name", 0},
    {7, "Com Prod Code", 0},          {8, "UPC", 0},                          {9, "Productname (Company)", 150},
    {10, "Company Pack", 60},         {11, "Manufacture", 0},                 {12, "Batch", -1},
    {13, "Exp", 48},                  {14, "Vat App On", 18},                 {15, "Vat On F", 18},
    {16, "Vat %", 40},                {17, "PTR", 60},                        {18, "PTS", 60},
    {19, "CST Sufferred", 18},        {20, "MRP", 60},                        {21, "MRP IN", 18},
    {22, "Excise Duty", 25},          {23, "Edu Cess", 20},                   {24, "S. Qty", 40},
    {25, "F. Qty", 40},               {26, "PTR Dis %", -1},                  {27, "PTR Dis Amt", -1},
    {28, "Sp. Dis", -1},
};
constexpr int kRowHeight = 35;
constexpr int kProgressFrom = 100;  // lines from which the import shows its progress
// The grid's own unit is narrower than a pixel at this window's font.
int pixels(int width) { return width * 3 / 2 + 10; }

// With a buddy, an "&" in the text makes a shortcut that moves the focus there: " SUPPLIER ( &5 )"
// answers to Alt+5.
QLabel* label(QWidget* parent, const QString& text, QWidget* buddy = nullptr) {
  auto* l = new QLabel(text, parent);
  if (buddy) l->setBuddy(buddy);
  return l;
}

// Without the editable flag none of the grid's edit triggers opens an editor on the cell.
// show_supplier_bill gives the flag back to the product cell alone.
QTableWidgetItem* read_only(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// The drop-down of the "Productname (Self)" cells: every product, found by
// typing any part of its name; picking one maps the row to it.
class ProductDelegate : public QStyledItemDelegate {
 public:
  // The window is also the Qt parent and so deletes the delegate. `products` is the window's own
  // model, shared by every editor and filled later by load_lists.
  ProductDelegate(AiocdImportWindow* window, QStandardItemModel* products)
      : QStyledItemDelegate(window), window_(window), products_(products) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* combo = new QComboBox(parent);
    combo->setObjectName("product_list");
    combo->setEditable(true);
    // Otherwise Enter on typed text would add it to the shared model as an entry without an mcode.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setModel(products_);
    // The completer exists only once the combo is editable, so setEditable has to come earlier. A
    // match in the middle of a name cannot be completed behind the typed text, hence the popup on
    // the next line.
    combo->completer()->setFilterMode(Qt::MatchContains);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // createEditor is const, but the two signals emitted below are not.
    auto* self = const_cast<ProductDelegate*>(this);
    // `activated` comes only from the user's pick, not from the setCurrentIndex in setEditorData,
    // so opening an editor changes nothing. The commit has to precede the close, as setModelData
    // reads the choice from the living combo.
    connect(combo, &QComboBox::activated, combo, [self, combo] {
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    });
    return combo;
  }
  // Goes by the mcode in the hidden column, not by the cell's text. A row not yet mapped has empty
  // text there, which reads as 0 and opens the list with nothing chosen.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* combo = static_cast<QComboBox*>(editor);
    const int mcode = index.siblingAtColumn(import_col::kMcode).data().toInt();
    combo->setCurrentIndex(mcode > 0 ? combo->findData(mcode) : -1);
  }
  // Leaves the model argument alone and goes through map_line, so that the name and the mcode of a
  // row change together. With nothing chosen the row keeps its mapping.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* combo = static_cast<QComboBox*>(editor);
    if (combo->currentIndex() < 0) return;
    window_->map_line(index.row(), combo->currentData().toInt());
  }

 private:
  AiocdImportWindow* window_;
  QStandardItemModel* products_;
};

}  // namespace

// build() must come first: load_lists fills the product model and supplier combo it makes, and
// show_folder uses its folder tree and file list. The connection is kept by reference and must
// outlive the window. When the lists cannot be read the window still opens, with both empty.
AiocdImportWindow::AiocdImportWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("aiocd_imp");
  setWindowTitle("AIOCD Import Module");
  build();
  load_lists();
  show_folder(QDir::homePath());
}

// The object names set here are also looked up at run time: show_refusal finds the widget to focus
// by its name, so renaming one can break that.
void AiocdImportWindow::build() {
  combo_accounts_ = new QComboBox(this);
  combo_accounts_->setObjectName("combo_accounts");
  combo_accounts_->setMinimumWidth(260);
  txt_bill_no_ = new QLineEdit(this);
  txt_bill_no_->setObjectName("txt_bill_no");
  tex1_ = document::make_date_box(this, "tex1");
  tex_ = document::make_date_box(this, "tex");
  txt_lrno_ = new QLineEdit(this);
  txt_lrno_->setObjectName("txt_lrno");
  // The transport number and its date are for display; request() does not pass them on.
  txt_lrno_->setReadOnly(true);
  tex_lrdate_ = document::make_date_box(this, "tex_lrdate");
  tex_lrdate_->setReadOnly(true);

  auto* header = new QGridLayout;
  header->addWidget(label(this, " SUPPLIER ( &5 )", combo_accounts_), 0, 0);
  header->addWidget(combo_accounts_, 0, 1, 1, 3);
  header->addWidget(label(this, " BILL NO / DATE", txt_bill_no_), 1, 0);
  header->addWidget(txt_bill_no_, 1, 1);
  header->addWidget(tex1_, 1, 2);
  header->addWidget(label(this, " I/P  DATE", tex_), 1, 3);
  header->addWidget(tex_, 1, 4);
  header->addWidget(label(this, " TRANS. / L.R.NO", txt_lrno_), 2, 0);
  header->addWidget(txt_lrno_, 2, 1);
  header->addWidget(label(this, " L.R. DATE", tex_lrdate_), 2, 3);
  header->addWidget(tex_lrdate_, 2, 4);
  header->setColumnStretch(1, 1);

  folders_ = new QFileSystemModel(this);
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  folders_->setRootPath(QDir::rootPath());
  dir1_ = new QTreeView(this);
  dir1_->setObjectName("Dir1");
  dir1_->setModel(folders_);
  for (int c = 1; c < folders_->columnCount(); ++c) dir1_->hideColumn(c);
  dir1_->setHeaderHidden(true);
  dir1_->setMinimumWidth(220);
  // `clicked` is not emitted by the setCurrentIndex in show_folder, so the two do not call each
  // other in a loop.
  connect(dir1_, &QTreeView::clicked, this, [this](const QModelIndex& i) { show_folder(folders_->filePath(i)); });
  file1_ = new QListWidget(this);
  file1_->setObjectName("File1");
  connect(file1_, &QListWidget::itemDoubleClicked, this, [this] { show_supplier_bill(); });

  command1_ = new QPushButton("Show Invoice", this);
  command1_->setObjectName("Command1");
  command2_ = new QPushButton("Import", this);
  command2_->setObjectName("Command2");
  connect(command1_, &QPushButton::clicked, this, [this] { show_supplier_bill(); });
  connect(command2_, &QPushButton::clicked, this, [this] { start_import(); });
  label2_ = new QLabel("Update accounts in Purcahse Modification.", this);
  label2_->setObjectName("Label2");

  auto* files = new QHBoxLayout;
  files->addWidget(dir1_, 2);
  files->addWidget(file1_, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(command1_);
  buttons->addWidget(command2_);
  buttons->addStretch();
  files->addLayout(buttons);

  fg1_ = new QTableWidget(0, import_col::kCount, this);
  fg1_->setObjectName("fg1");
  fg1_->setAlternatingRowColors(true);
  fg1_->setStyleSheet("QTableWidget { background: rgb(239, 243, 255); alternate-background-color: rgb(231, 235, 247); "
                      "gridline-color: rgb(148, 190, 231); }");
  fg1_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  fg1_->horizontalHeader()->setFixedHeight(kRowHeight);
  // Any key typed on a product cell opens its drop-down; the other cells are read-only and stay
  // closed to all these triggers.
  fg1_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  QStringList headers;
  // One empty text per column first, so that headers[c.col] exists for every entry of kColumns.
  for (int c = 0; c < import_col::kCount; ++c) headers << QString();
  for (const Column& c : kColumns) headers[c.col] = c.header;
  fg1_->setHorizontalHeaderLabels(headers);
  fg1_->setColumnWidth(0, 12);
  // A shown column is at least as wide as its heading, so none reads "at On".
  const QFontMetrics heading = fg1_->horizontalHeader()->fontMetrics();
  // "Exp" with 48 asks for 82 pixels; "Vat App On" with 18 asks for only 37 and gets its heading's
  // width plus 16 when that is more.
  for (const Column& c : kColumns) {
    if (c.width == 0) fg1_->setColumnHidden(c.col, true);
    else if (c.width > 0)
      fg1_->setColumnWidth(c.col, std::max(pixels(c.width), heading.horizontalAdvance(c.header) + 16));
  }
  // These two replace what the loop has just set (150 gave at least 235), so they must stay after
  // it.
  fg1_->setColumnWidth(import_col::kProduct, 260);
  fg1_->setColumnWidth(9, 220);
  fg1_->setWordWrap(true);

  products_ = new QStandardItemModel(this);
  // The view does not take ownership of a delegate; the window does, as its parent.
  fg1_->setItemDelegateForColumn(import_col::kProduct, new ProductDelegate(this, products_));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addLayout(files, 1);
  layout->addWidget(fg1_, 3);
  layout->addWidget(label2_);
  resize(1000, 700);
}

// Both lists are read before either is shown, so a failed read leaves no half-filled window.
// Products are appended without clearing the model: a second call would list them twice.
void AiocdImportWindow::load_lists() {
  std::vector<ImportProduct> products;
  std::vector<ListEntry> suppliers;
  try {
    db::BoundedRead tx(conn_);
    products = import_products(tx);
    suppliers = supplier_list(tx);
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE LISTS OF THE IMPORT WINDOW COULD NOT BE READ.", e);
    return;
  }
  for (const ImportProduct& p : products) {
    auto* item = new QStandardItem(p.entry);
    // The role that findData, currentData and map_line look the mcode up by.
    item->setData(p.mcode, Qt::UserRole);
    products_->appendRow(item);
  }
  if (suppliers.empty()) {
    core::show_message({kMissingDataTitle, kNoSuppliersText, core::Icon::Critical, core::Buttons::Ok, {}}, this);
    return;
  }
  combo_accounts_->clear();
  for (const ListEntry& s : suppliers) combo_accounts_->addItem(QString::fromStdString(s.name), s.code);
  combo_accounts_->setCurrentIndex(-1);  // a supplier counts only when the user picks one
}

void AiocdImportWindow::show_folder(const QString& folder) {
  // Kept because File1 holds bare file names; show_supplier_bill joins them to this folder.
  folder_ = folder;
  const QModelIndex at = folders_->index(folder);
  dir1_->setCurrentIndex(at);
  dir1_->scrollTo(at, QAbstractItemView::PositionAtCenter);
  file1_->clear();
  // QDir matches the pattern without regard to case, so "BILL.CSV" is listed too.
  file1_->addItems(QDir(folder).entryList({"*.csv"}, QDir::Files, QDir::Name));
}

// Reads the file completely before the boxes and the grid are filled, then maps each row whose
// supplier code is already learned. Rows left unmapped are for the user to map.
void AiocdImportWindow::show_supplier_bill() {
  if (!file1_->currentItem()) {
    core::show_message({"", "Select File", core::Icon::None, core::Buttons::Ok, {}}, this);
    return;
  }
  AiocdBill bill;
  try {
    bill = read_aiocd_file(QDir(folder_).filePath(file1_->currentItem()->text()));
  } catch (const BillFileFault& f) {
    // The lines of a bill shown earlier must not stay importable under a file that failed.
    clear_lines();
    const QString text = f.line() > 0 ? QString("ERROR IN FILE AT LINE %1: %2. UNABLE TO CONTINUE.")
                                          .arg(f.line())
                                          .arg(QString::fromStdString(f.what()).toUpper())
                                    : QString::fromStdString(f.what());
    core::show_message({"Pelm", text, core::Icon::Critical, core::Buttons::Ok, {}}, this);
    return;
  }
  std::map<std::string, ImportProduct> learned;
  try {
    db::BoundedRead tx(conn_);
    learned = products_by_upc(tx);
  } catch (const std::exception& e) {
    // No return here: `learned` stays empty and the bill is shown with every row to be mapped by
    // hand.
    core::show_read_failure(this, "Pelm : ERROR", "THE PRODUCTS COULD NOT BE READ.", e);
  }

  txt_bill_no_->setText(QString::fromStdString(bill.bill_no));
  tex1_->setText(bill.bill_date.isValid() ? document::date_text(bill.bill_date) : QString());
  // The file gives no I/P date, so the user types it anew for each bill.
  tex_->clear();
  txt_lrno_->setText(QString::fromStdString(bill.lr_no));
  tex_lrdate_->setText(bill.lr_date.isValid() ? document::date_text(bill.lr_date) : QString());

  fg1_->setUpdatesEnabled(false);
  clear_lines();
  lines_ = bill.lines;
  fg1_->setRowCount(static_cast<int>(lines_.size()));
  for (int row = 0; row < fg1_->rowCount(); ++row) {
    const AiocdLine& line = lines_[row];
    // Every row needs items in these columns even when empty: map_line and request() use the
    // product and mcode items without testing for null.
    for (int c = 0; c < import_col::kFirstField; ++c) fg1_->setItem(row, c, read_only({}));
    // Field 46 lands in column 49, the grid's last. Further fields are not shown but stay in
    // `lines_`, and so reach the import.
    const int shown = std::min<int>(static_cast<int>(line.fields.size()), aiocd::kLastShownField);
    for (int n = 1; n <= shown; ++n) {
      // Only the display is shortened: "31122025" shows as "12/2025", while `lines_` keeps the
      // field as written.
      const QString text = n == aiocd::kExpiry ? aiocd_expiry_text(line.field(n)) : QString::fromStdString(line.field(n));
      fg1_->setItem(row, n + 3, read_only(text));
    }
    fg1_->item(row, import_col::kProduct)->setFlags(fg1_->item(row, import_col::kProduct)->flags() | Qt::ItemIsEditable);
    if (const auto upc = learnable_upc(line)) {
      const auto found = learned.find(*upc);
      if (found != learned.end()) map_line(row, found->second.mcode);
    }
  }
  fg1_->setUpdatesEnabled(true);
}

// Looks the mcode up in the drop-down's entries and writes name and mcode together. A row outside
// the grid, or an mcode not among the entries, changes nothing.
void AiocdImportWindow::map_line(int row, int mcode) {
  if (row < 0 || row >= fg1_->rowCount()) return;
  for (int i = 0; i < products_->rowCount(); ++i) {
    const QStandardItem* product = products_->item(i);
    if (product->data(Qt::UserRole).toInt() != mcode) continue;
    fg1_->item(row, import_col::kProduct)->setText(product->text());
    fg1_->item(row, import_col::kMcode)->setText(QString::number(mcode));
    return;
  }
}

// Grid and `lines_` are emptied together because request() pairs them by row number.
void AiocdImportWindow::clear_lines() {
  fg1_->setRowCount(0);
  lines_.clear();
}

// Takes the bill's number and dates from the boxes, so what the user typed over counts, but the
// lines from `lines_`, not from the cells. An unmapped row gives mcode 0, and no chosen supplier
// gives 0.
ImportRequest AiocdImportWindow::request() const {
  const auto& s = core::logon_state();
  ImportRequest r;
  r.supplier = combo_accounts_->currentIndex() >= 0 ? combo_accounts_->currentData().toInt() : 0;
  r.bill_no = txt_bill_no_->text().toStdString();
  r.bill_date = document::date_of(tex1_->text());
  r.ip_date = document::date_of(tex_->text());
  r.user = s.cur_user_id;
  r.vat_regime = s.vat_regime;
  r.fy_start = s.fy_start;
  r.fy_end = s.fy_end;
  for (int row = 0; row < static_cast<int>(lines_.size()); ++row)
    r.lines.push_back({lines_[row], fg1_->item(row, import_col::kMcode)->text().toInt()});
  return r;
}

void AiocdImportWindow::show_refusal(const ImportRefusal& refusal) {
  const core::Notice& n = refusal.notice;
  if (!n.text.isEmpty()) {
    const core::Icon icon = n.icon == core::NoticeIcon::Critical ? core::Icon::Critical : core::Icon::None;
    core::show_message({n.title, n.text, icon, core::Buttons::Ok, n.details}, this);
  }
  // The cell is selected before the focus moves, so a widget named by the notice has the last
  // word.
  if (refusal.row >= 0) fg1_->setCurrentCell(refusal.row, import_col::kProduct);
  if (auto* focus = n.focus.isEmpty() ? nullptr : findChild<QWidget*>(n.focus)) focus->setFocus();
}

// One request serves the learning, the checks, the question and the import, so the bill the user
// agrees to is the one sent. Every refusal or failure leaves the lines and mappings in place for
// another try.
void AiocdImportWindow::start_import() {
  const ImportRequest r = request();
  try {
    // Runs before the read transaction below is opened, because it commits a transaction of its
    // own and a pqxx connection holds one at a time.
    if (const auto refusal = learn_supplier_codes(conn_, r)) {
      show_refusal(*refusal);
      return;
    }
    db::BoundedRead tx(conn_);
    if (const auto refusal = refused_import(tx, r)) {
      // Ends the transaction before the message box, which may stand open for long.
      tx.commit();
      show_refusal(*refusal);
      return;
    }
  } catch (const std::exception& e) {
    core::show_db_failure(e, kImportFailedText, this);
    return;
  }
  // Asked after the block above has closed its transaction, so none is held while the user
  // decides, and import_supplier_bill can start its own.
  if (!core::ask("Pelm", "Proceed with Importing bill?", this)) return;

  std::unique_ptr<QProgressDialog> progress;
  // 99 lines import without the dialog, 100 with it. The empty QString leaves out the cancel
  // button.
  if (r.lines.size() >= kProgressFrom) {
    progress = std::make_unique<QProgressDialog>("Importing the bill's lines ...", QString(), 0,
                                                 static_cast<int>(r.lines.size()), this);
    // For a modal dialog setValue also processes events, so it repaints during the import while
    // the window beneath takes no input.
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
  }
  try {
    import_supplier_bill(conn_, r, [&](int done, int) {
      if (progress) progress->setValue(done);
    });
  } catch (const ImportRefused& e) {
    // The dialog goes first, so that it does not stand in front of the refusal's message.
    progress.reset();
    show_refusal(e.refusal);
    return;
  } catch (const db::DbError& e) {
    progress.reset();
    // A lost connection goes to the general database failure message; any other database error
    // shows its own text and details.
    if (e.connection_lost()) core::show_db_failure(e, kImportFailedText, this);
    else core::fail(kImportFailedTitle, QString::fromStdString(e.user_text()), QString::fromStdString(e.details()), this);
    return;
  } catch (const std::exception& e) {
    progress.reset();
    core::show_db_failure(e, kImportFailedText, this);
    return;
  }
  // The bill is stored; with the grid empty, another press of "Import" has no lines to send.
  clear_lines();
}

}  // namespace pelm::purchase
