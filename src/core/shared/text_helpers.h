// Small text routines shared by the windows and operations: conversions
// between Qt's text and the database's (UTF-8), the number a typed text
// starts with, capitalising names as they are typed, and line-end
// conversion of a supplier's bill file before import. Money has its own
// type and its own parsing; nothing here is for amounts.
#pragma once

#include <QDate>
#include <QString>
#include <filesystem>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <string_view>

namespace pelm::core {

// UTF-8 text (from the server, libpqxx or the standard library) as a QString.
QString qtext(std::string_view utf8);
// A column's value as text; empty for NULL.
QString qtext(const pqxx::field& f);
// A date column (ISO text from the server) as a QDate; null for NULL.
QDate date_of(const pqxx::field& f);
// A QString as UTF-8, for a bound parameter or the standard library.
std::string std_text(const QString& text);

// The one check of a typed text before it is written: true when the text
// holds a character below the blank, DEL, or one of the C1 controls
// (U+0080..U+009F). NUL in particular would cut the text short on its way
// to the server; the others are invisible in lists and prints.
bool has_control_characters(const QString& text);
// A text the column can hold: at most `width` characters (as the server
// counts them) and no control characters.
bool fits(const QString& text, int width);

// The number a typed text starts with, the way every window reads a
// number from a box: leading blanks skipped, an optional sign, digits
// with an optional decimal point; 0 when the text starts with none.
// "12abc" -> 12, " -1.5" -> -1.5, ".5" -> 0.5, "abc" -> 0.
// Nullopt when that number is not finite (too many digits for a double):
// such a text is refused, never read as some value.
std::optional<double> typed_number(const QString& typed);
// typed_number() with 0 for a text that is not a finite number.
double leading_number(const QString& typed);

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
