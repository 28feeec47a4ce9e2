// Small text routines shared by the windows: capitalising names as they are
// typed, and line-end conversion of a supplier's bill file before import.
#pragma once

#include <QString>
#include <filesystem>

namespace pelm::core {

// Upper-cases the first character and the character after every occurrence
// of either separator (case-sensitive). Master windows call it on each change
// of a name box with " " and "." and the box's text as the fallback:
// "ram kumar" -> "Ram Kumar", "m.k. rao" -> "M.K. Rao". An empty text, or a
// text ending with a separator (there is nothing to capitalise after it),
// gives back the fallback unchanged.
QString proper_case(const QString& text, const QString& first_separator, const QString& second_separator,
                    const QString& fallback);

// The content of a file with every `find` replaced by `replacement`
// (case-sensitive, all occurrences). The supplier-file import uses it with a
// line feed and a carriage return. The file itself is only read: a file the
// user picked is never written to. Throws std::runtime_error when the file
// cannot be read.
QByteArray replace_in_file(const std::filesystem::path& path, const QByteArray& find, const QByteArray& replacement);

}  // namespace pelm::core
