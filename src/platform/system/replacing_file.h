// A file written so that it appears only when it is complete: under a
// temporary name beside it, then renamed over it. A file replaced keeps its
// permissions; a new one gets those of the process's umask; a symbolic link
// has the file it names replaced. Dropped before commit(), the temporary
// file is removed. The file is not synced to disk: what is written this way
// (reports, export files) can be written again, and waiting for the disk
// after each invoice of a continuous print took longer than making it.
//
//   sys::ReplacingFile file(path);   // throws FileError: "Cannot write <path>: <reason>"
//   file.commit(bytes);
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string>

namespace pelm::sys {

struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ReplacingFile {
 public:
  explicit ReplacingFile(const QString& path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Writes the whole file and puts it in place.
  void commit(const QByteArray& bytes);

 private:
  [[noreturn]] void fail(int error) const;

  QString path_;
  std::string target_, temp_;
  int fd_ = -1;
};

}  // namespace pelm::sys
