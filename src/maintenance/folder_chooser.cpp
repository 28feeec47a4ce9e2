/*
 * Keeps a drive list and a folder tree in step around one value, folder_. A drive picked by the
 * user and a call from outside both go through set_folder, while a click in the tree writes
 * folder_ directly; each way ends in folder_changed. QFileSystemModel reads folders in the
 * background, so show_current runs again as they load.
 */
#include "maintenance/folder_chooser.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace pelm::maintenance {

FolderChooser::FolderChooser(const QString& drive_caption, const QString& folder_caption, QWidget* parent)
    : QWidget(parent) {
  drive_ = new QComboBox(this);
  drive_->setObjectName("Drive1");
  for (const auto& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    const QString root = volume.rootPath();
    if (root.startsWith("/proc") || root.startsWith("/sys") || root.startsWith("/dev") || root.startsWith("/run"))
      continue;
    // A root that is mounted more than once is listed once.
    if (drive_->findData(root) < 0) drive_->addItem(root, root);
  }
  if (drive_->findData("/") < 0) drive_->insertItem(0, "/", "/");

  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  model_->setRootPath("/");
  dir_ = new QTreeView(this);
  dir_->setObjectName("Dir1");
  dir_->setModel(model_);
  for (int c = 1; c < model_->columnCount(); ++c) dir_->hideColumn(c);
  dir_->header()->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!drive_caption.isEmpty()) layout->addWidget(new QLabel(drive_caption, this));
  layout->addWidget(drive_);
  if (!folder_caption.isEmpty()) layout->addWidget(new QLabel(folder_caption, this));
  layout->addWidget(dir_, 1);

  // The model reads folders in the background: show the chosen one once its parent is read.
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    // With folder_ at /home/a/b, loading /home, /home/a or the folder itself selects it again,
    // while loading /var does not.
    if (folder_ == path || folder_.startsWith(path + "/") || path == QFileInfo(folder_).path()) show_current();
  });

  // activated fires only on the user's choice, so setCurrentIndex in set_folder does not come back
  // here.
  connect(drive_, &QComboBox::activated, this, [this](int index) { choose_drive(drive_->itemData(index).toString()); });
  // Connected after setModel, which gives the view a new selection model.
  connect(dir_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    folder_ = model_->filePath(index);
    emit folder_changed(folder_);
  });
}

void FolderChooser::choose_drive(const QString& root) {
  dir_->setRootIndex(model_->index(root));
  set_folder(root);
}

void FolderChooser::set_folder(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  QString best = "/";
  for (int i = 0; i < drive_->count(); ++i) {
    const QString root = drive_->itemData(i).toString();
    // The longest matching root wins: with / and /home listed, /home/a gives /home. The added
    // slash keeps /homes/a from matching /home, so it falls to /.
    if ((clean == root || clean.startsWith(root == "/" ? root : root + "/")) && root.size() > best.size()) best = root;
  }
  drive_->setCurrentIndex(drive_->findData(best));
  dir_->setRootIndex(model_->index(best));
  folder_ = clean;
  show_current();
  emit folder_changed(folder_);
}

void FolderChooser::show_current() {
  const QModelIndex index = model_->index(folder_);
  if (!index.isValid()) return;
  // Without the block, currentChanged would write folder_ and emit folder_changed again for a move
  // the user did not make.
  const QSignalBlocker block(dir_->selectionModel());
  dir_->setCurrentIndex(index);
  dir_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

}  // namespace pelm::maintenance
