// Text helpers; see text_helpers.h.
#include "core/shared/text_helpers.h"

#include <cmath>

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace pelm::core {
namespace {

// Upper-cases the character after each occurrence of `separator`; false when
// an occurrence ends the text.
bool capitalise_after(QString& text, const QString& separator) {
  // An empty separator asks for nothing, so the text stays as it is and the result is still true.
  if (separator.isEmpty()) return true;
  // In "m.k." the first point at 1 makes the k at 2 a capital; the point at 3 has nothing after
  // it, which gives false.
  for (qsizetype at = text.indexOf(separator, 0, Qt::CaseSensitive); at >= 0;
       at = text.indexOf(separator, at + 1, Qt::CaseSensitive)) {
    qsizetype next = at + separator.size();
    if (next >= text.size()) return false;
    text[next] = text[next].toUpper();
  }
  return true;
}

}  // namespace

QString qtext(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString qtext(const pqxx::field& f) { return f.is_null() ? QString() : qtext(std::string_view(f.c_str(), f.size())); }

QDate date_of(const pqxx::field& f) { return f.is_null() ? QDate() : QDate::fromString(qtext(f), Qt::ISODate); }

std::string std_text(const QString& text) { return text.toStdString(); }

bool has_control_characters(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // The blank itself (0x20) passes, while tab and line feed are refused.
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) return true;
  }
  return false;
}

bool fits(const QString& text, int width) { return text.size() <= width && !has_control_characters(text); }

std::optional<double> typed_number(const QString& typed) {
  // Group 1 leaves out the leading blanks, and whatever follows the number is ignored; an exponent
  // is not part of it, so "1e5" gives 1.
  static const QRegularExpression number(R"(^\s*([+-]?(\d+(\.\d*)?|\.\d+)))");
  const auto m = number.match(typed);
  // A text without a number is 0, not nullopt: nullopt is kept for a number too large for a
  // double.
  if (!m.hasMatch()) return 0.0;
  bool ok = false;
  const double v = m.captured(1).toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Here a refused number and a real 0 look alike; a caller that must tell them apart needs
// typed_number().
double leading_number(const QString& typed) { return typed_number(typed).value_or(0.0); }

QString proper_case(const QString& text, const QString& first_separator, const QString& second_separator,
                    const QString& fallback) {
  if (text.isEmpty()) return fallback;
  QString out = text;
  out[0] = out[0].toUpper();
  // The second pass works on the first one's result; when either fails, the capitals already made
  // in `out` are dropped with it.
  if (!capitalise_after(out, first_separator) || !capitalise_after(out, second_separator)) return fallback;
  return out;
}

QByteArray replace_in_file(const std::filesystem::path& path, const QByteArray& find, const QByteArray& replacement) {
  QFile file(QString::fromStdString(path.string()));
  // Opened without QIODevice::Text, so line ends arrive exactly as stored and can be matched by
  // `find`.
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.string() + ": " + file.errorString().toStdString());
  QByteArray content = file.readAll();
  if (!find.isEmpty()) content.replace(find, replacement);
  return content;
}

}  // namespace pelm::core
