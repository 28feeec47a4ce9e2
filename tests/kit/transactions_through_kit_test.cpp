// Every transaction of the program is opened through the kit that bounds
// its lock waits: db::with_retry and core::run for a save, db::BoundedRead,
// db::BoundedSnapshot and core::read for a read, db::BoundedStatements for
// statements outside a transaction block (src/platform/db, and
// core/shared/run.h). Every source of the program (src/, app/) is read, its
// comments and string literals left out, and a libpqxx transaction type
// named other than as a reference (an operation that takes the caller's
// transaction, `pqxx::work& tx`) fails the test with the file and the line:
// a transaction opened there of its own would wait for another
// workstation's lock for as long as that workstation liked.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

// The kit itself: where the bound is set.
const QStringList kKit = {"src/platform/db/", "src/core/shared/run.h", "src/core/shared/run.cpp"};

// Sources that open transactions of their own and are no read or save of a
// user's: each named with why. Keep it short; a file named here that opens
// none fails the test, so that the list never outlives its reason.
const QStringList kAllowed = {
    // The program's own server, set up as its superuser when the program
    // starts, before any data file is opened.
    "app/embedded_server.cpp",
    // VACUUM and REINDEX CONCURRENTLY cannot run inside a transaction, and
    // a concurrent rebuild waits for every older transaction by its nature:
    // SYSTEM's own connection, on a worker thread, stopped by closing it.
    "src/core/startup/table_maintenance.cpp",
};

// Where a libpqxx transaction type is named, with its template arguments,
// and the character after it (a reference: '&').
const QRegularExpression& transaction_type() {
  static const QRegularExpression re(
      R"re(\bpqxx::(?:internal::)?(work|read_transaction|nontransaction|subtransaction|robusttransaction|)re"
      R"re(dbtransaction|basic_transaction|transaction|transactor|perform)\b\s*(<[^<>;]*(?:<[^<>;]*>[^<>;]*)*>)?\s*(.?))re");
  return re;
}

// The quote at `at` separates the digits of a number (1'000'000).
bool digit_separator(const QString& text, qsizetype at) {
  qsizetype start = at;
  while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == '\'')) --start;
  return start < at && text[start].isDigit();
}

// `text` with its comments and the insides of its string and character
// literals blanked, lines kept where they were.
QString code_only(const QString& text) {
  QString out = text;
  enum { Code, Line, Block, String, Char } state = Code;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = out[i];
    const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
    switch (state) {
      case Code:
        if (c == '/' && next == '/') state = Line, out[i] = ' ';
        else if (c == '/' && next == '*') state = Block, out[i] = ' ';
        else if (c == 'R' && next == '"') {
          // A raw string: R"delim( ... )delim"
          const qsizetype open = out.indexOf('(', i + 2);
          if (open < 0) break;
          const QString end = ")" + out.mid(i + 2, open - i - 2) + "\"";
          const qsizetype close = out.indexOf(end, open);
          const qsizetype stop = close < 0 ? out.size() : close + end.size();
          for (qsizetype k = i; k < stop; ++k)
            if (out[k] != '\n') out[k] = ' ';
          i = stop - 1;
        } else if (c == '"') state = String;
        else if (c == '\'' && !digit_separator(out, i)) state = Char;
        break;
      case Line:
        if (c == '\n') state = Code;
        else out[i] = ' ';
        break;
      case Block:
        if (c == '*' && next == '/') out[i] = out[i + 1] = ' ', ++i, state = Code;
        else if (c != '\n') out[i] = ' ';
        break;
      case String:
      case Char:
        if (c == '\\') {
          out[i] = ' ';
          if (i + 1 < out.size() && out[i + 1] != '\n') out[++i] = ' ';
        } else if (c == (state == String ? '"' : '\'')) state = Code;
        else if (c != '\n') out[i] = ' ';
        break;
    }
  }
  return out;
}

// "line: text" of every transaction `source` opens of its own, and every
// way round the rule (`using namespace pqxx`).
QStringList own_transactions(const QString& source) {
  const QString code = code_only(source);
  QStringList found;
  auto line_of = [&](qsizetype at) { return code.left(at).count('\n') + 1; };
  for (auto it = transaction_type().globalMatch(code); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(3) == "&") continue;  // the caller's transaction
    const qsizetype start = m.capturedStart();
    const qsizetype line_start = code.lastIndexOf('\n', start) + 1;
    const qsizetype line_end = code.indexOf('\n', start);
    found << QString("%1: %2").arg(line_of(start)).arg(
                 source.mid(line_start, (line_end < 0 ? code.size() : line_end) - line_start).trimmed());
  }
  static const QRegularExpression whole_namespace(R"(\busing\s+namespace\s+pqxx\b)");
  for (auto it = whole_namespace.globalMatch(code); it.hasNext();)
    found << QString("%1: using namespace pqxx").arg(line_of(it.next().capturedStart()));
  return found;
}

bool listed(const QString& path, const QStringList& list) {
  for (const QString& entry : list)
    if (entry.endsWith('/') ? path.startsWith(entry) : path == entry) return true;
  return false;
}

// The program's sources, relative to the tree.
QStringList program_sources() {
  const QDir tree(PELM_SOURCE_DIR);
  QStringList files;
  for (const char* top : {"src", "app"}) {
    QDirIterator it(tree.filePath(top), {"*.cpp", "*.h", "*.hpp", "*.cc"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << tree.relativeFilePath(it.next());
  }
  files.sort();
  return files;
}

QString read(const QString& path) {
  QFile f(QDir(PELM_SOURCE_DIR).filePath(path));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(TransactionsThroughKitTest, TheRuleFindsWhatItShould) {
  const struct {
    const char* source;
    int found;
  } cases[] = {
      {"pqxx::read_transaction tx(conn);", 1},
      {"pqxx::work tx{conn};", 1},
      {"pqxx::nontransaction(conn).exec(\"select 1\");", 1},
      {"auto held = std::make_unique<pqxx::work>(*other);", 1},
      {"pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> tx(*conn);", 1},
      {"pqxx::transaction<pqxx::isolation_level::serializable> tx(conn);", 1},
      {"pqxx::subtransaction inner(tx, \"s\");", 1},
      {"using Tx = pqxx::work;\nTx tx(conn);", 1},
      {"class Mine : public pqxx::work {};", 1},
      {"using namespace pqxx;\nwork tx(conn);", 1},
      {"pqxx::perform([&] { return 1; });", 1},
      // An operation on its caller's transaction, and what merely names one.
      {"void save(pqxx::work& tx, int code);", 0},
      {"bool build(pqxx::read_transaction &tx, const QDate& d);", 0},
      {"std::function<void(pqxx::work&, const Progress&)> fill;", 0},
      {"void drop(pqxx::nontransaction& tx);", 0},
      {"void w(pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>& tx);", 0},
      {"long count(pqxx::transaction_base& tx);", 0},
      {"db::BoundedRead tx(conn);", 0},
      // Comments and texts are no code.
      {"// pqxx::work tx(conn);\n/* pqxx::read_transaction tx(conn); */", 0},
      {"show(\"pqxx::work tx(conn);\");", 0},
      {"auto sql = R\"(pqxx::work tx(conn);)\";", 0},
      {"auto m = Money::from_rupees(1'000'000); pqxx::work tx(conn);", 1},
      {"char q = '\"'; pqxx::work tx(conn);", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(own_transactions(c.source).size(), c.found) << c.source << "\n" << own_transactions(c.source).join("\n").toStdString();
  EXPECT_EQ(own_transactions("int a;\nint b;\npqxx::work tx(conn);").value(0).toStdString(), "3: pqxx::work tx(conn);");
}

TEST(TransactionsThroughKitTest, NoSourceOutsideTheKitOpensATransactionOfItsOwn) {
  const QStringList files = program_sources();
  ASSERT_GT(files.size(), 200) << "the program's sources were not found under " << PELM_SOURCE_DIR;
  QStringList allowed_that_open;
  for (const QString& path : files) {
    if (listed(path, kKit)) continue;
    const QStringList own = own_transactions(read(path));
    if (own.isEmpty()) continue;
    if (listed(path, kAllowed)) {
      allowed_that_open << path;
      continue;
    }
    for (const QString& at : own)
      ADD_FAILURE() << path.toStdString() << ":" << at.toStdString()
                    << "\n  opens a transaction of its own: open it through the kit (db::BoundedRead, "
                       "db::with_retry, core::read, core::run ...), so that its lock waits are bounded";
  }
  // Each allowed entry still opens one: a file that no longer does leaves the list.
  for (const QString& entry : kAllowed) {
    const bool opens = std::any_of(allowed_that_open.begin(), allowed_that_open.end(), [&](const QString& path) {
      return entry.endsWith('/') ? path.startsWith(entry) : path == entry;
    });
    EXPECT_TRUE(opens) << entry.toStdString() << " is allowed a transaction of its own but opens none";
  }
}

}  // namespace
