/*
 * Turns a CSV export into rows of text and reads single fields as money, rates, codes or bounded
 * text. CsvTable::read loads the file and hands it to parse, where split_records cuts the text
 * into records; the first becomes the column index and the rest become the rows. The typed
 * readings fetch their field through at(), then return a value or throw a CsvError that place()
 * has located. Nothing is converted while loading, so a bad value surfaces only when its field is
 * asked for.
 */
#include "maintenance/transfer_csv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <optional>
#include <string>

#include "core/shared/text_helpers.h"

namespace pelm::maintenance {
namespace {

// CsvTable writes nothing to the data file itself, so this promise holds only if the caller drops
// its transaction when the error reaches it.
constexpr const char* kNothingWritten = ". NOTHING WAS TRANSFERRED.";

// A number as a spreadsheet writes it, without its thousands separators:
// "1,250.00" -> "1250.00", "-12,50,000" -> "-1250000". Nothing when a comma
// stands anywhere but between digit groups: groups after the first hold
// two or three digits and the last three, as western and Indian grouping
// both write them; "1,25" (a decimal comma) and "1,2.5" are refused.
std::optional<std::string> without_separators(const QString& text) {
  static const QRegularExpression grouped(R"(^([+-]?)(\d{1,3}(?:,\d{2,3})*,\d{3})(\.\d*)?$)");
  // Text without a comma passes through unchecked; whether it is a number is left to the caller's
  // parser.
  if (!text.contains(',')) return text.toStdString();
  const auto m = grouped.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return (m.captured(1) + m.captured(2).remove(',') + m.captured(3)).toStdString();
}

// The field as it may be quoted in a message: a control character shown as "?".
QString shown(QString value) {
  for (QChar& c : value)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = '?';
  return value;
}

// Walks the text once, with `quoted` telling whether commas and line breaks are data. `any` notes
// that the line held something, so a blank line yields no record while a line of just "" yields
// one empty field.
std::vector<std::vector<QString>> split_records(const QString& text, const QString& name) {
  std::vector<std::vector<QString>> records;
  std::vector<QString> record;
  QString field;
  bool quoted = false, any = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // The doubled quote must be tested before the closing one: "a""b" gives a"b.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      record.push_back(field);
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !field.isEmpty()) {
        record.push_back(field);
        records.push_back(std::move(record));
      }
      // The record may have been moved from, so it gets a fresh value before the next line.
      record = {};
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  if (quoted) throw CsvError(("A quoted field is not closed in " + name).toStdString());
  // The last line may lack a line break; its record is still pending here.
  if (any || !field.isEmpty()) {
    record.push_back(field);
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

CsvTable CsvTable::read(const QString& folder, const QString& table) {
  const QString path = QDir(folder).filePath(table + ".csv");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw CsvError(("The file " + path + " cannot be read: " + file.errorString()).toStdString());
  return parse(QString::fromUtf8(file.readAll()), path);
}

CsvTable CsvTable::parse(const QString& text, const QString& name) {
  CsvTable t;
  t.name_ = name;
  auto records = split_records(text, name);
  if (records.empty()) throw CsvError(("The file " + name + " has no header row").toStdString());
  // Names are keyed trimmed and in lower case, which is why at() and has() lower theirs. If a name
  // stands twice, the later column wins.
  for (int i = 0; i < static_cast<int>(records[0].size()); ++i) t.columns_.insert(records[0][i].trimmed().toLower(), i);
  t.rows_.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
  return t;
}

QString CsvTable::at(int row, const QString& column) const {
  const auto it = columns_.find(column.toLower());
  if (it == columns_.end())
    throw CsvError(("The file " + name_ + " has no column " + column).toStdString());
  // A row outside the table raises std::out_of_range, not a CsvError, so callers must keep within
  // rows().
  const auto& r = rows_.at(static_cast<size_t>(row));
  return *it < static_cast<int>(r.size()) ? r[*it].trimmed() : QString();
}

QString CsvTable::place(int row, const QString& column) const {
  // Row 0 is the first record after the header, so it is shown as ROW 2.
  return QString("%1, ROW %2, COLUMN %3").arg(name_).arg(row + 2).arg(column);
}

std::optional<Money> spreadsheet_amount(const QString& text) {
  const auto digits = without_separators(text.trimmed());
  return digits ? Money::parse(*digits) : std::nullopt;
}

std::optional<Percent> spreadsheet_rate(const QString& text) {
  QString number = text.trimmed();
  // The sign is dropped and nothing is divided: "12.5 %" goes on as 12.5, the second trim taking
  // the space before the sign.
  if (number.endsWith('%')) number.chop(1);
  const auto digits = without_separators(number.trimmed());
  return digits ? Percent::parse(*digits) : std::nullopt;
}

Money CsvTable::amount(int row, const QString& column, Money limit) const {
  const QString value = at(row, column);
  if (value.isEmpty()) return Money();
  const auto read = spreadsheet_amount(value);
  if (!read)
    throw CsvError(("THE VALUE \"" + shown(value) + "\" IN " + place(row, column) + " IS NOT AN AMOUNT" +
                    kNothingWritten)
                       .toStdString());
  // Taking abs() makes the limit hold for both signs; the limit itself is refused.
  if (read->abs() >= limit)
    throw CsvError(("THE AMOUNT " + value + " IN " + place(row, column) + " IS BEYOND WHAT THE DATA FILE HOLDS" +
                    kNothingWritten)
                       .toStdString());
  return *read;
}

Percent CsvTable::rate(int row, const QString& column, Percent limit) const {
  const QString value = at(row, column);
  const auto read = value.isEmpty() ? Percent() : spreadsheet_rate(value);
  if (!read)
    throw CsvError(("THE VALUE \"" + shown(value) + "\" IN " + place(row, column) + " IS NOT A RATE" +
                    kNothingWritten)
                       .toStdString());
  // The range is open at both ends: with a limit of 10000, both 10000 and -10000 are refused.
  if (*read >= limit || *read <= Percent() - limit)
    throw CsvError(("THE RATE " + value + " IN " + place(row, column) +
                    " IS BEYOND WHAT THE DATA FILE HOLDS" + kNothingWritten)
                       .toStdString());
  return *read;
}

int CsvTable::code(int row, const QString& column) const {
  const QString value = at(row, column);
  if (value.isEmpty()) return 0;
  static const QRegularExpression whole(R"(^[+-]?\d+$)");
  const auto digits = without_separators(value);
  bool ok = false;
  // The pattern keeps out "12.0", and toInt leaves `ok` false for a number too large for int. As
  // `ok` starts false, a text that never reaches toInt fails the same test; "1,001" gives 1001.
  const int read = digits && whole.match(QString::fromStdString(*digits)).hasMatch()
                       ? QString::fromStdString(*digits).toInt(&ok)
                       : 0;
  if (!ok)
    throw CsvError(("THE VALUE \"" + shown(value) + "\" IN " + place(row, column) + " IS NOT A CODE" +
                    kNothingWritten)
                       .toStdString());
  return read;
}

QString CsvTable::text(int row, const QString& column, int width) const {
  const QString value = at(row, column);
  // at() has already trimmed the field, so a line break at its end is gone by now, while one
  // inside it is refused.
  if (core::has_control_characters(value))
    throw CsvError(("THE TEXT IN " + place(row, column) + " HOLDS A CONTROL CHARACTER OR A LINE BREAK" +
                    kNothingWritten)
                       .toStdString());
  if (!core::fits(value, width))
    throw CsvError(("THE TEXT IN " + place(row, column) + " IS LONGER THAN " + QString::number(width) +
                    " CHARACTERS" + kNothingWritten)
                       .toStdString());
  return value;
}

}  // namespace pelm::maintenance
