// The search for this firm's previous year's file; see year_carry.h.
#include <QStringList>
#include <optional>
#include <vector>

#include "core/startup/user_on_files.h"
#include "maintenance/data_files.h"
#include "maintenance/year_carry.h"
#include "maintenance/year_ops.h"
#include "platform/db/retry.h"

namespace pelm::maintenance {

namespace {

constexpr const char* kNoPreviousYear = "NO DATA FILE OF THE PREVIOUS YEAR WAS FOUND. NOTHING WAS CHANGED.";

// A data file as the search for the previous year sees it.
struct YearFile {
  std::string name, firm;
  QDate start, end;
};

QDate iso_day(const pqxx::field& f) {
  return QDate::fromString(QString::fromStdString(f.as<std::string>("")), Qt::ISODate);
}

// `name` opened as the user: the file, or his sign-on refused there, or
// nothing when it is not there or cannot be read.
struct ReadFile {
  std::optional<YearFile> file;
  std::optional<core::SignOnRefused> refused;
};

ReadFile read_year_file(core::UserOnFiles& user, const std::string& name) {
  try {
    auto conn = user.open(name);
    db::BoundedRead tx(*conn);
    const auto r = tx.exec("select co_name, dt1::text, dt2::text from super limit 1");
    if (r.empty()) return {};
    return {YearFile{name, r[0][0].as<std::string>(""), iso_day(r[0][1]), iso_day(r[0][2])}, std::nullopt};
  } catch (const core::SignOnRefusedError& e) {
    return {std::nullopt, e.refused()};
  } catch (const std::exception&) {
    return {};
  }
}

PreviousYearFile refused_by(const core::SignOnRefused& refused) {
  return {std::nullopt, {}, QString::fromStdString(core::refusal_text(refused, "NOTHING WAS CHANGED.")), refused};
}

// The open file: its firm, and the file the year end made it from.
struct Origin {
  std::string firm;
  std::optional<YearFile> made_from;  // as recorded: its name, firm and last day
};

Origin read_origin(const db::Target& user) {
  auto conn = db::open(user);
  db::BoundedRead tx(*conn);
  Origin out;
  out.firm = tx.exec1("select co_name from super limit 1")[0].as<std::string>("");
  if (tx.exec1("select to_regclass('made_from') is not null")[0].as<bool>())
    for (const auto& r : tx.exec("select data_file, co_name, dt2::text from made_from"))
      out.made_from = YearFile{r[0].as<std::string>(), r[1].as<std::string>(""), {}, iso_day(r[2])};
  return out;
}

// Those of `firm`'s name, or of `also`'s where one is given.
std::vector<YearFile> of_firm(const std::vector<YearFile>& files, const std::string& firm,
                              const std::optional<std::string>& also = std::nullopt) {
  std::vector<YearFile> out;
  for (const auto& f : files)
    if (same_firm(f.firm, firm) || (also && same_firm(f.firm, *also))) out.push_back(f);
  return out;
}

// Of the files that refused him and may be the previous year, the one to
// ask his password of: one he gave none for yet, else one whose password
// given was refused, else one where he has no log-on.
const core::SignOnRefused& next_to_ask(const std::vector<core::SignOnRefused>& unread) {
  for (const auto& r : unread)
    if (!r.no_log_on && !r.password_given) return r;
  for (const auto& r : unread)
    if (!r.no_log_on) return r;
  return unread.front();
}

}  // namespace

PreviousYearFile find_previous_year_file(const db::Target& user, const QStringList& files, const QDate& fy_start,
                                         const core::FilePasswords& passwords) {
  const QDate previous_end = fy_start.addDays(-1);
  const Origin origin = read_origin(user);
  core::UserOnFiles as_user(user, passwords);
  // The recorded file, of the recorded year and the previous one, whose
  // firm's name is no longer the one recorded (corrected since, or another
  // firm's file under its name): it, short of a file of this firm's name.
  std::optional<YearFile> renamed;
  if (const auto& made = origin.made_from; made && made->name != user.database) {
    const auto read = read_year_file(as_user, made->name);
    if (read.refused) return refused_by(*read.refused);
    const auto& file = read.file;
    if (file && file->end == made->end && file->end == previous_end) {
      if (same_firm(file->firm, made->firm)) return {file->name, as_user.on(file->name), {}, std::nullopt};
      renamed = file;
    }
  }
  // The listed files of the previous year, and those that refused him.
  std::vector<YearFile> year;
  std::vector<core::SignOnRefused> refused;
  int tried = 0;
  for (const QString& name : files) {
    if (name.isEmpty() || tried++ >= 100) break;
    if (name.toStdString() == user.database) continue;
    const auto read = read_year_file(as_user, name.toStdString());
    if (read.refused) refused.push_back(*read.refused);
    if (read.file && read.file->end == previous_end) year.push_back(*read.file);
  }
  // Those the year end would have made this file's name from: read, and
  // refusing him (of a year and firm not known until read).
  auto makes_this_file = [&user](const std::string& name, const QDate& start, const QDate& end) {
    return next_year_file_name(QString::fromStdString(name), start, end).toStdString() == user.database;
  };
  std::vector<YearFile> named;
  for (const auto& f : year)
    if (makes_this_file(f.name, f.start, f.end)) named.push_back(f);
  std::vector<core::SignOnRefused> unread;
  for (const auto& r : refused)
    if (makes_this_file(r.database, fy_start.addYears(-1), previous_end)) unread.push_back(r);
  // One so named of this firm's name (in Firm Details, or as the record
  // names it) is it. Short of one, each so named that refused him is read
  // before anything is decided, one after the other: one opened with a
  // password he gave and found another firm's is passed over as one that
  // opened at once would be. A file that records its firm is carried only
  // from a file of that firm; one without a record (an earlier release's)
  // takes the one so named of another name too.
  const auto& made = origin.made_from;
  const std::optional<std::string> recorded_firm = made ? std::optional(made->firm) : std::nullopt;
  const std::vector<YearFile> own = of_firm(named, origin.firm, recorded_firm);
  if (own.empty() && !unread.empty()) return refused_by(next_to_ask(unread));
  const std::vector<YearFile> found = !own.empty()                ? own
                                      : !named.empty() && !made ? named
                                                                : of_firm(year, origin.firm, recorded_firm);
  if (found.size() == 1) return {found.front().name, as_user.on(found.front().name), {}, std::nullopt};
  if (found.empty() && renamed) return {renamed->name, as_user.on(renamed->name), {}, std::nullopt};
  if (found.empty()) {
    // With a record, the file it names and its firm are said.
    const QString none =
        made ? "THIS FILE WAS MADE FROM DATA FILE " + QString::fromStdString(made->name) + " OF " +
                   QString::fromStdString(made->firm).trimmed() + ", WHICH WAS NOT FOUND. NO OTHER DATA FILE OF THE "
                   "PREVIOUS YEAR OF " + QString::fromStdString(made->firm).trimmed() + " WAS FOUND"
             : QString("NO DATA FILE OF THE PREVIOUS YEAR WAS FOUND");
    if (refused.empty())
      return {std::nullopt, {},
              made ? none + ", AND NOTHING IS CARRIED FROM ANOTHER FIRM'S FILE. NOTHING WAS CHANGED."
                   : QString(kNoPreviousYear),
              std::nullopt};
    QStringList names;
    for (const auto& r : refused) names << QString::fromStdString(r.database);
    return {std::nullopt, {},
            none + " AMONG THE FILES THAT USER " + QString::fromStdString(refused.front().user) +
                " COULD OPEN. THESE DATA FILES DID NOT OPEN TO HIM: " + names.join(", ") + ". NOTHING WAS CHANGED.",
            std::nullopt};
  }
  QStringList lines;
  for (const auto& f : found)
    lines << QString::fromStdString(f.name) + " (" + QString::fromStdString(f.firm).trimmed() + ")";
  return {std::nullopt, {},
          "MORE THAN ONE DATA FILE OF THE PREVIOUS YEAR WAS FOUND:\n\n" + lines.join('\n') +
              "\n\nWHICH OF THEM IS THIS FIRM'S PREVIOUS YEAR CANNOT BE TOLD: IT IS THE ONE THIS FILE WAS MADE "
              "FROM, OR THE ONE OF THIS FIRM'S NAME IN FIRM DETAILS. NOTHING WAS CHANGED.",
          std::nullopt};
}

}  // namespace pelm::maintenance
