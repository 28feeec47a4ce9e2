// No window holds SQL: every source file of a window library (and the
// header beside it) is read, and a string literal that reads as a statement
// (select ... from, insert into, update ... set, delete from, a table made
// or dropped) fails the test with the file and the text. Windows read their
// controls, call operations and show the outcome; the SQL lives in the
// operations beside them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>

namespace {

// Libraries whose windows other work is reshaping now; they move onto the
// kit (their SQL into operations) next, and leave this list then.
const QStringList kPending = {
    "src/sale_invoice/",
    "src/document/",
    "src/account_reports/ledgers/ledger_window",
    "src/account_reports/ledgers/ledger_print",
    "src/account_reports/trial_balance",
};

bool pending(const QString& path) {
  for (const QString& p : kPending)
    if (path.startsWith(p)) return true;
  return false;
}

// The source files of the window libraries, relative to the tree.
QStringList window_sources() {
  QFile listing(PELM_WINDOW_SOURCES);
  if (!listing.open(QIODevice::ReadOnly)) return {};
  const QDir tree(PELM_SOURCE_DIR);
  QSet<QString> files;
  for (const QString& line : QString::fromUtf8(listing.readAll()).split('\n', Qt::SkipEmptyParts)) {
    const QString dir = line.section('|', 0, 0);
    for (const QString& source : line.section('|', 1).split(';', Qt::SkipEmptyParts)) {
      const QFileInfo file(QDir(dir), source);
      const QString path = tree.relativeFilePath(file.absoluteFilePath());
      if (path.startsWith("..") || !path.startsWith("src/")) continue;  // generated sources
      files.insert(path);
      const QString header = path.left(path.lastIndexOf('.')) + ".h";
      if (QFileInfo::exists(tree.filePath(header))) files.insert(header);
    }
  }
  QStringList sorted(files.begin(), files.end());
  sorted.sort();
  return sorted;
}

// The statements among the string literals of `text` (adjacent literals joined).
QStringList statements_in(const QString& text) {
  static const QRegularExpression literal(R"re("((?:[^"\\\n]|\\.)*)")re");
  static const QRegularExpression statement(
      R"re(\b(select\s.+?\sfrom\s+(?!the\b|list\b)[a-z_]|insert\s+into\s|update\s+[a-z_]+\s+set\s|delete\s+from\s|(create|drop)\s+(temp\w*\s+)?table\s))re",
      QRegularExpression::CaseInsensitiveOption);
  QStringList found;
  QString joined;
  qsizetype last_end = -1;
  auto flush = [&] {
    if (statement.match(joined).hasMatch()) found << joined;
    joined.clear();
  };
  for (auto it = literal.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const QString between = last_end < 0 ? QString() : text.mid(last_end, m.capturedStart() - last_end);
    if (last_end >= 0 && !between.trimmed().isEmpty()) flush();
    joined += m.captured(1);
    last_end = m.capturedEnd();
  }
  flush();
  return found;
}

TEST(NoSqlInWindowsTest, TheRuleFindsWhatItShould) {
  EXPECT_EQ(statements_in(R"x(auto r = tx.exec("select code, name from ledger_acts " "where code = $1");)x").size(), 1);
  EXPECT_EQ(statements_in(R"x(tx.exec0("update daybok set amount = 0");)x").size(), 1);
  EXPECT_EQ(statements_in(R"x(q("insert into bills (code) values ($1)");)x").size(), 1);
  EXPECT_TRUE(statements_in(R"x(show("SELECT A PARTY FROM THE LIST"); label("UPDATE"); t("Delete"))x").isEmpty());
  EXPECT_TRUE(statements_in(R"x(inform("Pelm", "PLEASE SELECT THE ACCOUNT FROM THE LIST.");)x").isEmpty());
  EXPECT_TRUE(statements_in(R"x(help("Select City from list. Use F4 to Open / Close list.");)x").isEmpty());
  EXPECT_EQ(statements_in(R"x(q("select name from city where code = $1");)x").size(), 1);
}

TEST(NoSqlInWindowsTest, NoWindowSourceHoldsSql) {
  const QStringList files = window_sources();
  ASSERT_GT(files.size(), 50) << "the window libraries' sources were not listed: " << PELM_WINDOW_SOURCES;
  const QDir tree(PELM_SOURCE_DIR);
  for (const QString& path : files) {
    if (pending(path)) continue;
    QFile f(tree.filePath(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    for (const QString& s : statements_in(QString::fromUtf8(f.readAll())))
      ADD_FAILURE() << path.toStdString() << " holds SQL: " << s.left(120).toStdString();
  }
}

}  // namespace
