// The backup and restore windows, found by their names: a backup written
// from the window shows in its list; the restore window lists it with its
// size, takes only small letters and digits as the name and restores it.
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/mainwindow/window_registry.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "maintenance/backup_ops.h"
#include "maintenance/register_windows.h"
#include "support/window_test.h"

namespace pelm::maintenance {
namespace {

// Gives the window tests a data file of their own, from the base class, and an empty folder for
// its backups. QTemporaryDir deletes the folder with the fixture, so the counts of exactly one
// backup below do not depend on earlier runs.
class MaintenanceWindowTest : public test::WindowTest {
 protected:
  // The program makes backups as SYSTEM.
  BackupContext backup_context() {
    const auto t = file.system_target();
    return {.data_file = QString::fromStdString(file.name()),
            .source = {.server = {t.host, t.port}, .role = t.role, .password = t.password},
            .start_folder = folder.path()};
  }
  QTemporaryDir folder;
};

TEST_F(MaintenanceWindowTest, BackupWindowWritesTheDumpAndListsIt) {
  BackupWindow window(backup_context());
  show(window);
  EXPECT_EQ(window.objectName(), "backup");
  EXPECT_EQ(window.windowTitle(), "BACK UP");
  auto* name = child<QLineEdit>(window, "Text1");
  // Only the start of the proposed name is fixed here; what follows "20" is left open.
  EXPECT_TRUE(name->text().startsWith(QString::fromStdString(file.name()) + "20")) << name->text().toStdString();
  name->setText("monday");

  // The spy has to exist before the click, or a finished signal sent early would not be recorded.
  QSignalSpy done(&window, &BackupWindow::finished);
  QTest::mouseClick(child<QPushButton>(window, "Command1"), Qt::LeftButton);
  // wait() counts only signals that arrive while it runs its event loop, so the backup must end
  // after the click has returned. It gives up after two minutes.
  ASSERT_TRUE(done.wait(120000));
  EXPECT_TRUE(done.at(0).at(0).toBool());
  auto* files = child<QListWidget>(window, "File1");
  ASSERT_EQ(files->count(), 1);
  EXPECT_EQ(files->item(0)->text(), "monday.backup");
  snapshot(window, "backup");
}

TEST_F(MaintenanceWindowTest, BackupWindowRefusesAFolderItCannotWrite) {
  core::MessageRecorder messages;
  BackupWindow window(backup_context());
  show(window);
  // Nothing creates this subfolder, so the save has no place to write to.
  window.set_folder(folder.path() + "/missing");
  QSignalSpy done(&window, &BackupWindow::finished);
  window.save();
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "SELECT PROPER DRIVE");
  // The refusal is complete when save() returns, so there is no wait: the window is idle and has
  // sent no finished signal.
  EXPECT_FALSE(window.busy());
  EXPECT_TRUE(done.isEmpty());
}

TEST_F(MaintenanceWindowTest, RestoreWindowListsBackupsAndRestoresIntoANewFile) {
  const QString backup = backup_file_path(folder.path(), "firm");
  const auto t = file.system_target();
  ASSERT_TRUE(take_backup({.server = {t.host, t.port}, .database = file.name(), .role = t.role}, backup).ok);

  core::MessageRecorder messages;
  RestoreWindow window({.server = test::TestServer::get().system_target(db::kServerDatabase), .start_folder = folder.path()});
  show(window);
  EXPECT_EQ(window.objectName(), "restore");
  EXPECT_EQ(window.windowTitle(), "Restore Data From Backup");
  auto* grid = child<QTableWidget>(window, "g");
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(grid->item(0, 1)->text(), "firm.backup");
  // The size is split over two cells: the number in column 3 and its unit, with a leading space,
  // in column 4.
  EXPECT_EQ(grid->item(0, 4)->text(), " K B");
  EXPECT_EQ(grid->item(0, 3)->text(), size_in_kb(QFileInfo(backup).size()));

  auto* name = child<QLineEdit>(window, "Text1");
  name->setFocus();
  // Typed key by key, so that the field's filter sees each character. The capital A and the space
  // are dropped, not converted: "Abc 2011" leaves "bc2011".
  QTest::keyClicks(name, "Abc 2011");
  EXPECT_EQ(name->text(), "bc2011");
  snapshot(window, "restore");

  // No file chosen: nothing happens but the focus.
  std::string new_name = "w" + file.name();
  // The name may hold only letters and digits, so underscores go; the leading "w" keeps it apart
  // from the source file's name.
  std::erase(new_name, '_');
  name->setText(QString::fromStdString(new_name));
  // One spy serves both restore() calls. Reading at(0) as the second call's result holds because
  // the first, with no row chosen, sends nothing.
  QSignalSpy done(&window, &RestoreWindow::finished);
  window.restore();
  EXPECT_FALSE(window.busy());

  grid->setCurrentCell(0, 1);
  window.restore();
  ASSERT_TRUE(done.wait(120000));
  EXPECT_TRUE(done.at(0).at(0).toBool()) << (messages.last() ? messages.last()->details.toStdString() : "");
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, QString::fromStdString("DATA FILE " + new_name + " RESTORED."));
  snapshot(window, "restore_done");

  // The restored database is the test's own to remove. PostgreSQL refuses to drop a database
  // inside a transaction block, hence the nontransaction; "force" ends sessions still connected to
  // it.
  auto conn = db::open(test::TestServer::get().system_target(db::kServerDatabase));
  pqxx::nontransaction tx(*conn);
  tx.exec0("drop database if exists " + tx.quote_name(new_name) + " with (force)");
}

TEST_F(MaintenanceWindowTest, TheWindowsAreOpenedByName) {
  core::logon_state().data_file = QString::fromStdString(file.name());
  register_windows();
  for (const char* name : {"backup", "restore"}) {
    std::unique_ptr<QWidget> w(core::WindowRegistry::create(name));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), name);
  }
  // The registry is shared by the whole process, so it is emptied for the tests that follow.
  core::WindowRegistry::unregister_all();
}

}  // namespace
}  // namespace pelm::maintenance
