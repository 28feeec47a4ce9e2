// The drive and folder lists of the backup and restore windows: `Drive1`
// lists the mounted file systems of the machine (the drives of this system),
// `Dir1` the folders of the chosen one as a tree. folder_changed tells which
// folder is chosen.
#pragma once

#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QTreeView;

namespace pelm::maintenance {

class FolderChooser : public QWidget {
  Q_OBJECT
 public:
  // The captions above the drive list and above the folder list (none when empty).
  FolderChooser(const QString& drive_caption, const QString& folder_caption, QWidget* parent = nullptr);

  QString folder() const { return folder_; }
  // Chooses `path`: its drive in Drive1 and the folder in Dir1.
  void set_folder(const QString& path);

 signals:
  void folder_changed(const QString& folder);

 private:
  void choose_drive(const QString& root);
  void show_current();

  QComboBox* drive_;
  QTreeView* dir_;
  QFileSystemModel* model_;
  QString folder_;
};

}  // namespace pelm::maintenance
