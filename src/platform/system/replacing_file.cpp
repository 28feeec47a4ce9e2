/*
 * Writes bytes to a temporary file in the target's own folder, then renames it over the target.
 * The constructor settles the target and opens the temporary file; commit fills, closes and
 * renames it. An object serves for one commit: a second one fails because the descriptor is gone.
 */
#include "platform/system/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pelm::sys {

ReplacingFile::ReplacingFile(const QString& path) : path_(path) {
  QFileInfo info(path);
  if (info.isSymLink()) info = QFileInfo(info.symLinkTarget());  // the file the link names is replaced
  target_ = QFile::encodeName(info.absoluteFilePath()).toStdString();
  struct stat existing {};
  const bool replaces = ::stat(target_.c_str(), &existing) == 0;
  if (replaces && S_ISDIR(existing.st_mode)) fail(EISDIR);
  static std::atomic<unsigned> serial{0};
  // Only a name already taken leads to another try, with the next serial: process 812 goes from
  // "a.pdf.812.0.tmp" to "a.pdf.812.1.tmp".
  for (int attempt = 0; fd_ < 0; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", static_cast<int>(::getpid()), serial++);
    temp_ = target_ + suffix;
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt > 100)) fail(errno);
  }
  if (replaces && ::fchmod(fd_, existing.st_mode & 07777) != 0) fail(errno);
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void ReplacingFile::commit(const QByteArray& bytes) {
  const char* at = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so it is reported as EIO rather than retried for ever.
    if (n <= 0) fail(n < 0 ? errno : EIO);
    at += n;
    left -= n;
  }
  const int closed = ::close(fd_);
  // Cleared before any failure is thrown, so that the destructor does not close a number that may
  // by then belong to another file.
  fd_ = -1;
  if (closed != 0) fail(errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  // An empty name tells the destructor that nothing is left to unlink.
  temp_.clear();
}

void ReplacingFile::fail(int error) const {
  throw FileError("Cannot write " + path_.toStdString() + ": " + std::strerror(error));
}

}  // namespace pelm::sys
