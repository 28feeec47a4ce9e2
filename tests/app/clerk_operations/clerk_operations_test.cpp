// Every kind of operation the windows call on the data file, run as the
// people who use the program: a clerk without rights, a clerk holding
// exactly the rights the row names (with the menus above them) and the
// administrator, each on his own log-on connection, on one data file with a
// document of each kind. A clerk holding the rights and the administrator
// never meet the server's "permission denied" (SQLSTATE 42501) and get the
// work done; nobody's run throws. A clerk without them is refused with the
// program's own message (the server's refusal of what his rights do not
// write reads so too), and that refusal writes nothing; where only the
// window asks the right, he may get the work done as far as it writes
// nothing the server keeps from him. The table is in rows_*.cpp; this file
// is the one loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "book.h"
#include "clerk_table.h"
#include "core/mainwindow/main_menu.h"
#include "core/startup/logon_state.h"
#include "document/line_store.h"
#include "platform/db/db_error.h"
#include "support/second_user.h"

namespace pelm::clerks {

Verdict verdict(const core::Outcome& o) {
  if (o.ok) return done(o.notice ? text(o.notice->text) : std::string());
  if (!o.notice) return refused({});
  return refused(text(o.notice->text), text(o.notice->details));
}

Verdict verdict(const std::optional<core::Notice>& refusal) {
  if (!refusal) return done();
  return refused(text(refusal->text), text(refusal->details));
}

std::string text(const QString& s) { return s.toStdString(); }

namespace {

// The server's refusal for want of a privilege, in whatever words reached
// the user: its message, or the details under the program's message. The
// server words it in small letters ("permission denied for table ...", and
// the file's own functions "permission denied to ..."); the program's own
// refusal is "PERMISSION DENIED." in capitals.
bool server_denial(const std::string& s) { return s.find("permission denied") != std::string::npos; }

// An item and every menu above it.
std::vector<std::string> with_menus(const std::vector<const char*>& items) {
  std::vector<std::string> out;
  for (const char* item : items) {
    for (std::string name = item; !name.empty();) {
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
      const auto* def = core::find_menu_item(name);
      if (!def) throw std::invalid_argument("no menu item " + name);
      name = std::string(def->parent);
    }
  }
  return out;
}

struct Ran {
  Verdict verdict;
  std::string threw;  // an exception that is no refusal of the program's
  bool denied = false;
};

Ran attempt(const Row& row, Ctx& ctx, Who& who, const Prep& prep) {
  Ran r;
  try {
    r.verdict = row.run(ctx, who, prep);
  } catch (const core::Refused& e) {
    r.verdict = refused(text(e.notice().text), text(e.notice().details));
  } catch (const document::LineRefused& e) {
    r.verdict = refused(e.text());
  } catch (const pqxx::insufficient_privilege& e) {
    // A row that runs the operation in a transaction of its own: the
    // window's runner (core::run) tells the server's refusal so.
    r.denied = true;
    r.verdict = refused(db::kNotAllowedText, e.what());
  } catch (const db::DbError& e) {
    // The operations' own checks throw their message without a SQLSTATE of
    // the server's (the masters' right check names 42501 with its own
    // words); the server's refusal of a right reaches him in the program's.
    if (e.sqlstate().empty() || e.sqlstate() == "42501")
      r.verdict = refused(e.user_text(), e.details());
    else
      r.threw = e.user_text() + " / " + e.details() + " (SQLSTATE " + e.sqlstate() + ")";
  } catch (const std::exception& e) {
    r.threw = e.what();
  }
  r.denied = r.denied || server_denial(r.verdict.said) || server_denial(r.verdict.details) || server_denial(r.threw);
  return r;
}

class ClerkOperations : public test::DataFileTest {
 protected:
  // Everything an operation could write: a digest of every table of the file.
  std::string snapshot() {
    static std::string sql;
    pqxx::work tx(system());
    if (sql.empty()) {
      sql = tx.exec1("select string_agg(format('select %L as t, md5(coalesce(string_agg(x::text, %L order by "
                     "x::text), %L)) as h from public.%I x', c.relname, '|', '', c.relname), ' union all ' order "
                     "by c.relname) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                     "where n.nspname = 'public' and c.relkind = 'r' and c.relname <> 'ledger_moves'")[0]
                .as<std::string>();
      sql = "select string_agg(t || '=' || h, ',' order by t) from (" + sql + ") s";
    }
    return tx.exec1(sql)[0].as<std::string>();
  }

  // The tables a refusal changed.
  static std::string changed(const std::string& before, const std::string& after) {
    auto split = [](const std::string& s) {
      std::vector<std::string> out;
      std::size_t from = 0;
      for (std::size_t at; (at = s.find(',', from)) != std::string::npos; from = at + 1) out.push_back(s.substr(from, at - from));
      out.push_back(s.substr(from));
      return out;
    };
    const auto b = split(before), a = split(after);
    std::string out;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) out += (out.empty() ? "" : ", ") + a[i].substr(0, a[i].find('='));
    return out;
  }

  void log_on_as(const Who& who) {
    auto& s = core::logon_state();
    s = core::LogOnState{};
    s.cur_user_id = who.id;
    s.cur_user_name = QString::fromStdString(who.user);
    s.cur_user_role = QString::fromStdString(who.target.role);
    s.cur_user_password = QString::fromStdString(who.target.password);
    s.fy_start = kFyStart;
    s.fy_end = kFyEnd;
    s.vat_regime = 3;
    s.firm_name = "SAMPLE PHARMA DISTRIBUTORS";
    s.data_file = QString::fromStdString(who.target.database);
    s.server = {who.target.host, who.target.port};
    s.data_files = listed_;
  }

  void TearDown() override { core::logon_state() = core::LogOnState{}; }

  // What the row makes as the administrator before its run; none when
  // that failed (told).
  static std::optional<Prep> prepare(const Row& row, Ctx& ctx, const std::string& name) {
    try {
      return row.prepare ? row.prepare(ctx) : Prep{};
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": its preparation as the administrator failed: " << e.what();
      return std::nullopt;
    }
  }

  // April and May locked, as Month Lock locks them, or unlocked again.
  void lock_months(bool locked) {
    pqxx::work tx(system());
    tx.exec0("delete from datalock where month in (4, 5)");
    if (locked) tx.exec0("insert into datalock (month) values (4), (5)");
    tx.commit();
  }

  QStringList listed_;  // the data files of the server, as the start-up window lists them
};

TEST_F(ClerkOperations, EveryOperationRunsAsAClerkWithoutMeetingTheServersPermissionDenied) {
  Book book;
  make_book(system(), conn(), book);
  Ctx ctx{conn(), system(), file, book};

  test::SecondUser bare_user(conn(), file, "bare");  // no rights at all
  test::SecondUser clerk_user(conn(), file, "clerk");
  auto bare_conn = bare_user.connect();
  auto clerk_conn = clerk_user.connect();
  Who bare{*bare_conn, bare_user.id(), bare_user.target(), "a clerk without rights", bare_user.name()};
  Who clerk{*clerk_conn, clerk_user.id(), clerk_user.target(), "a clerk with the row's rights", clerk_user.name()};
  Who admin{conn(), 1, file.target(), "the administrator", test::kAdminName};

  // Another firm's file on the server, listed first, with users of the same
  // names and passwords of their own: nothing here may reach it.
  test::DataFile other_firm;
  {
    auto c = other_firm.connect_system();
    pqxx::work tx(*c);
    for (const std::string& name : {std::string(test::kAdminName), bare_user.name(), clerk_user.name()})
      test::put_user(tx, name, "other-firm-" + name);
    tx.commit();
  }
  listed_ = {QString::fromStdString(other_firm.name()), QString::fromStdString(file.name())};

  std::vector<Row> rows;
  for (auto part : {settings_rows, master_rows, sale_rows, stock_in_rows, voucher_rows, report_rows,
                    year_and_upkeep_rows})
    for (auto& r : part()) rows.push_back(std::move(r));

  for (const Row& row : rows) {
    const std::string name = std::string(row.area) + ": " + row.what;
    SCOPED_TRACE(name);
    const std::vector<std::string> rights = with_menus(row.rights);
    clerk_user.forbid_all();
    for (const std::string& item : rights) clerk_user.allow({item});
    std::vector<Who*> runs{&bare};
    if (row.asks != Asks::Nothing && !rights.empty()) runs.push_back(&clerk);
    runs.push_back(&admin);
    for (Who* who : runs) {
      const bool is_admin = who == &admin;
      const bool may = is_admin || (row.asks != Asks::Administrator &&
                                    (who == &clerk || row.asks != Asks::Rights));
      const bool refused_anyway = row.refusal != nullptr;
      log_on_as(*who);
      const std::optional<Prep> prepared = prepare(row, ctx, name);
      if (!prepared) break;
      const Prep& prep = *prepared;
      const bool bare_at_window = who == &bare && row.asks == Asks::Window;
      const bool expect_done = may && !refused_anyway && !bare_at_window;
      std::string before = expect_done ? std::string() : snapshot();
      ctx.guarded = [&] {
        if (!expect_done) before = snapshot();
      };
      const Ran r = attempt(row, ctx, *who, prep);
      struct After {  // closes the row's window once the run is judged
        const Row& row;
        Ctx& ctx;
        Who& who;
        const Prep& prep;
        bool bare;
        ~After() {
          if (!row.after) return;
          try {
            row.after(ctx, who, prep);
          } catch (const db::DbError& e) {
            // A window his rights do not open writes nothing to close.
            if (!(bare && e.sqlstate() == db::kNotAllowedState))
              ADD_FAILURE() << "closing the window after the run failed: " << e.what();
          } catch (const std::exception& e) {
            ADD_FAILURE() << "closing the window after the run failed: " << e.what();
          }
        }
      } after{row, ctx, *who, prep, who == &bare};
      const std::string as = " as " + std::string(who->name);
      // Without the row's rights, the server's refusal is told in the
      // program's words; with them, the server refuses nothing.
      const bool told = r.threw.empty() && !r.verdict.done && r.verdict.said == db::kNotAllowedText;
      EXPECT_FALSE(r.denied && !(who == &bare && told))
          << name << as << " reached the server's permission denied: " << r.verdict.said << " / " << r.verdict.details
          << r.threw;
      if (!r.threw.empty()) {
        if (!r.denied) ADD_FAILURE() << name << as << " threw: " << r.threw;
        continue;
      }
      if (expect_done) {
        EXPECT_TRUE(r.verdict.done) << name << as << " was refused: " << r.verdict.said << " / " << r.verdict.details;
        continue;
      }
      if (bare_at_window && r.verdict.done) continue;
      EXPECT_FALSE(r.verdict.done) << name << as << " was let through";
      if (r.verdict.done) continue;
      if (refused_anyway && may)
        EXPECT_EQ(r.verdict.said.rfind(row.refusal, 0), 0u)
            << name << as << " was refused with \"" << r.verdict.said << "\", not \"" << row.refusal << "\"";
      if (!row.quiet) EXPECT_FALSE(r.verdict.said.empty()) << name << as << " was refused without a message";
      const std::string wrote = changed(before, snapshot());
      EXPECT_TRUE(wrote.empty()) << name << as << " was refused but wrote to: " << wrote;
    }
  }

  // The same windows with the documents' months locked (April's opening
  // lots, May's documents): the clerk holding the row's rights meets
  // exactly what the administrator meets, done or refused in the same
  // words, and never the server's own refusal.
  for (const Row& row : rows) {
    if (row.asks == Asks::Nothing || row.asks == Asks::Administrator || row.rights.empty()) continue;
    const std::string name = std::string(row.area) + ": " + row.what + " (April and May locked)";
    SCOPED_TRACE(name);
    clerk_user.forbid_all();
    for (const std::string& item : with_menus(row.rights)) clerk_user.allow({item});
    std::map<const Who*, Ran> ran;
    for (Who* who : {&clerk, &admin}) {
      log_on_as(*who);
      const std::optional<Prep> prepared = prepare(row, ctx, name);
      if (!prepared) break;
      const Prep& prep = *prepared;
      lock_months(true);
      ctx.guarded = [] {};
      ran[who] = attempt(row, ctx, *who, prep);
      lock_months(false);
      if (row.after) {
        try {
          row.after(ctx, *who, prep);
        } catch (const std::exception& e) {
          ADD_FAILURE() << name << ": closing the window as " << who->name << " failed: " << e.what();
        }
      }
      const Ran& r = ran[who];
      EXPECT_FALSE(r.denied) << name << " as " << who->name << " reached the server's permission denied: "
                             << r.verdict.said << " / " << r.verdict.details << r.threw;
      EXPECT_TRUE(r.threw.empty()) << name << " as " << who->name << " threw: " << r.threw;
    }
    if (ran.size() < 2) continue;
    const Ran &c = ran[&clerk], &a = ran[&admin];
    EXPECT_EQ(c.verdict.done, a.verdict.done)
        << name << ": the clerk was " << (c.verdict.done ? "let through" : "refused \"" + c.verdict.said + "\"")
        << ", the administrator " << (a.verdict.done ? "let through" : "refused \"" + a.verdict.said + "\"") << " / "
        << c.verdict.details;
    if (!c.verdict.done && !a.verdict.done) EXPECT_EQ(c.verdict.said, a.verdict.said) << name;
  }
  book.year.reset();  // its files go before the users' roles
}

}  // namespace
}  // namespace pelm::clerks
