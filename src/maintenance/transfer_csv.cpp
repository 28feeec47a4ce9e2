#include "maintenance/transfer_csv.h"

#include <QDir>
#include <QFile>

namespace pelm::maintenance {
namespace {

std::vector<std::vector<QString>> split_records(const QString& text, const QString& name) {
  std::vector<std::vector<QString>> records;
  std::vector<QString> record;
  QString field;
  bool quoted = false, any = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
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
      record = {};
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  if (quoted) throw CsvError(("A quoted field is not closed in " + name).toStdString());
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
  for (int i = 0; i < static_cast<int>(records[0].size()); ++i) t.columns_.insert(records[0][i].trimmed().toLower(), i);
  t.rows_.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
  return t;
}

QString CsvTable::at(int row, const QString& column) const {
  const auto it = columns_.find(column.toLower());
  if (it == columns_.end())
    throw CsvError(("The file " + name_ + " has no column " + column).toStdString());
  const auto& r = rows_.at(static_cast<size_t>(row));
  return *it < static_cast<int>(r.size()) ? r[*it].trimmed() : QString();
}

}  // namespace pelm::maintenance
