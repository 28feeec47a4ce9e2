/*
 * Resolves paths against one base folder: a non-empty override comes first, then Qt's application
 * folder, and the current folder while no QCoreApplication exists, so a call made before Qt starts
 * may answer differently.
 */
#include "platform/system/app_paths.h"

#include <QCoreApplication>

namespace pelm::sys {
namespace {
std::filesystem::path& override_dir() {
  static std::filesystem::path dir;
  return dir;
}
}  // namespace

std::filesystem::path app_dir() {
  if (!override_dir().empty()) return override_dir();
  if (QCoreApplication::instance())
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
  return std::filesystem::current_path();
}

void set_app_dir(std::filesystem::path dir) { override_dir() = std::move(dir); }

std::filesystem::path beside_program(const std::filesystem::path& relative) {
  return app_dir() / relative;
}

}  // namespace pelm::sys
