// Settings, users and rights, the log-on and the main window's start.
#include <atomic>

#include "book.h"
#include "clerk_table.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/main_window_startup.h"
#include "core/mainwindow/service_commands.h"
#include "core/mainwindow/supervisor_prompt_check.h"
#include "core/mainwindow/unsaved_recovery.h"
#include "core/settings/cust_options.h"
#include "core/settings/firm_details.h"
#include "core/settings/month_lock.h"
#include "core/settings/narrations.h"
#include "core/settings/permissions.h"
#include "core/settings/start_numbers.h"
#include "core/settings/users.h"
#include "core/startup/logon.h"
#include "platform/db/connection.h"

namespace pelm::clerks {
namespace {

namespace st = core::settings;

// A user of the file no other run of the test server names; its role goes
// with the file (test::DataFile drops the users of its group).
QString new_user_name(const Ctx& ctx) {
  // The counter is static and atomic, so calls from different rows, or from several threads, do
  // not draw the same number within one process.
  static std::atomic<int> n{0};
  // The counter is raised before it is used, so the first name is u1_ followed by the file's name
  // and the next begins with u2_.
  return QString("u%1_%2").arg(++n).arg(QString::fromStdString(ctx.file.name()));
}

// Adds a user as the administrator's users window adds one; its id.
long add_user(Ctx& ctx, const QString& name, const QString& password) {
  // The call is made on the administrator's connection as user 1, so the rights of the user a row
  // runs for play no part in it.
  const auto out = st::add_user(ctx.admin, 1, name, password);
  // A failure at this point belongs to the setup and not to the operation under test, so it is
  // thrown instead of being returned as a verdict. The notice is optional and is tested before its
  // text is read.
  if (!out.ok) throw std::runtime_error("the user was not added: " + text(out.notice ? out.notice->text : ""));
  // This transaction only reads and is left uncommitted; it is opened after st::add_user has
  // returned, because a pqxx connection holds one transaction at a time.
  pqxx::work tx(ctx.admin);
  // The id is looked up by name, which works because the name is new. exec_params1 throws unless
  // exactly one row comes back, so a duplicate or an absent name cannot yield a wrong id.
  return tx.exec_params1("select userid from users where user1 = $1", name.toStdString())[0].as<long>();
}

constexpr int kFreeMonth = 2;  // February 2027: no document is dated in it

}  // namespace

// Builds the rows in a fixed order. Where a row has a function taking only Ctx, that one sets the
// scene as user 1 on the administrator's connection and hands on its values as a Prep; the last
// function acts for who and turns the outcome into a Verdict. The lambdas capture nothing, so
// whatever a run needs must come through its arguments.
std::vector<Row> settings_rows() {
  std::vector<Row> rows;
  rows.push_back({"log-on", "the user's log-on lock, taken through the file's function", {}, Asks::Nothing, nullptr,
                  nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // Log-on works on the process's session connection, so this row opens a new
                    // one from who.target and hands it over instead of using who.conn. It must be
                    // kept before the next line dereferences session_connection().
                    core::keep_session(db::open(who.target));
                    db::hold_session_state(*core::session_connection());
                    const auto notice = core::restore_session();
                    // The session is ended before the verdict is built, so it is closed whether or
                    // not a notice came back. The notice has to be held in a local for that.
                    core::end_session();
                    return verdict(notice);
                  }});
  rows.push_back({"main window", "its start: the options, account 5's opening, the user's rights rows, unsaved "
                                 "documents, the user list",
                  {}, Asks::Nothing, nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    core::read_start_options(who.conn);
                    core::load_cust_options(who.conn);
                    core::clear_account_five_opening(who.conn);
                    // The rights rows are made before they are read on the next line. This is the
                    // one step here whose result decides the verdict; the others fail the row only
                    // by throwing.
                    if (!core::make_rights_rows(who.conn, who.id)) return refused("THE RIGHTS ROWS WERE NOT MADE");
                    core::read_rights_rows(who.conn, who.id);
                    core::windows_to_reopen(who.conn, who.id);
                    core::read_user_list(who.conn);
                    return done();
                  }});
  rows.push_back({"main window", "Lock Package: the password that unlocks it, proved by signing on", {"mmlock"},
                  Asks::Window, nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // The name and password are those who already has, passed apart from the open
                    // connection, so the answer depends on these credentials and not on who.conn.
                    return core::password_accepted({who.target.host, who.target.port}, QString::fromStdString(
                                                       who.target.database),
                                                   QString::fromStdString(who.user),
                                                   QString::fromStdString(who.target.password))
                               ? done()
                               : refused("INVALID PASSWORD");
                  }});
  rows.push_back({"settings", "Firm Details: SAVE", {"mmaster"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    // The loaded record is handed back to the save as it was read, so the row
                    // brings in no new values. The result is optional and must be tested before it
                    // is dereferenced.
                    const auto firm = st::load_firm_details(who.conn);
                    if (!firm) return refused("NO FIRM");
                    return verdict(st::save_firm_details(who.conn, who.id, *firm));
                  }});
  rows.push_back({"settings", "Print / Display Options: SAVE", {"mnu_cust_prt_opt"}, Asks::Rights, nullptr, nullptr,
                  false, {}, [](Ctx&, Who& who, const Prep&) {
                    // Same pattern as Firm Details: load, stop if there is nothing, then save the
                    // same options back.
                    const auto options = st::load_print_options(who.conn);
                    if (!options) return refused("NO OPTIONS");
                    return verdict(st::save_print_options(who.conn, who.id, *options));
                  }});
  rows.push_back({"settings", "Configurations: SAVE", {"mnu_conf"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    // The load is made for its query alone; what it returns is dropped, and the
                    // save below gets an empty string and 0.
                    st::load_backup_options(who.conn);
                    return verdict(st::save_backup_options(who.conn, who.id, "", 0));
                  }});
  rows.push_back({"settings", "Taxation Options: SAVE with the access code", {"mnu_cust_tax_opt"}, Asks::Rights,
                  nullptr, nullptr, true, {}, [](Ctx&, Who& who, const Prep&) {
                    // A stored type above zero is saved again as it is, so 3 stays 3; zero or a
                    // negative value is replaced by 1.
                    const int type = st::load_taxation_type(who.conn);
                    return verdict(st::save_taxation_type(who.conn, who.id, type > 0 ? type : 1, "gubrel", sys::Secrets{}));
                  }});
  rows.push_back({"settings", "Voucher Defaults: SAVE of both narrations", {"mmv_def"}, Asks::Rights, nullptr, nullptr,
                  false, {}, [](Ctx&, Who& who, const Prep&) {
                    st::load_narrations(who.conn);
                    // The two narrations are saved by separate calls. If the receipt pair is
                    // refused, its verdict is returned and the payment pair is not tried.
                    const auto r = st::save_receipt_narrations(who.conn, who.id, "BY CASH", "BY CHEQUE");
                    if (!r.ok) return verdict(r);
                    return verdict(st::save_payment_narrations(who.conn, who.id, "TO CASH", "TO BANK"));
                  }});
  rows.push_back({"settings", "Reset Invoice Numbers: SET one start number", {"mmstart"}, Asks::Rights, nullptr,
                  nullptr, true, {}, [](Ctx&, Who& who, const Prep&) {
                    const auto numbers = st::read_start_numbers(who.conn);
                    if (!numbers) return refused("NO COUNTERS");
                    // The new start number is the third entry read plus 5, so an entry of 40 leads
                    // to 45 being set. The counters are optional, hence the test before the
                    // dereference.
                    return verdict(st::set_start_number(who.conn, who.id, schema::Counter::DelNoteNo,
                                                        (*numbers)[2] + 5));
                  }});
  rows.push_back({"settings", "Reset Invoice Numbers: RESET ALL", {"mmstart"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    // The empty braces value-initialise the numbers, so the reset is not given
                    // indeterminate values.
                    st::StartNumbers numbers{};
                    return verdict(st::reset_all_start_numbers(who.conn, who.id, numbers));
                  }});
  rows.push_back({"settings", "Month Lock: LOCK", {"mnu_m_lock"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    // Unlocking first gives the run an open month to lock, even if an earlier run
                    // left it locked. The outcome is ignored, since the month may not have been
                    // locked at all.
                    st::unlock_month(ctx.admin, 1, kFreeMonth);
                    return Prep{};
                  },
                  [](Ctx&, Who& who, const Prep&) { return verdict(st::lock_month(who.conn, who.id, kFreeMonth)); }});
  rows.push_back({"settings", "Month Lock: UNLOCK", {"mnu_m_lock"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    // The reverse of the row above: the month is locked beforehand so that the run
                    // has a lock to take off.
                    st::lock_month(ctx.admin, 1, kFreeMonth);
                    return Prep{};
                  },
                  [](Ctx& ctx, Who& who, const Prep&) {
                    const auto out = st::unlock_month(who.conn, who.id, kFreeMonth);
                    // Once the user's own unlock has succeeded, the month is unlocked again as
                    // user 1. The verdict still comes from the user's call, not from this one.
                    if (out.ok) st::unlock_month(ctx.admin, 1, kFreeMonth);
                    return verdict(out);
                  }});
  rows.push_back({"users", "Add New: the row and the role", {"mnu_usr_add"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx& ctx, Who& who, const Prep&) {
                    // The name is drawn inside the run, because adding the user is itself the
                    // operation; the rows below get a finished user from their setup instead.
                    const QString name = new_user_name(ctx);
                    // The entries are checked before anything is written, and a notice ends the
                    // row there. It is wrapped in an optional to suit the verdict overload that
                    // takes one.
                    if (const auto n = st::check_new_user(who.conn, name, "pw1", "pw1"))
                      return verdict(std::optional<core::Notice>(n));
                    return verdict(st::add_user(who.conn, who.id, name, "pw1"));
                  }});
  // The setup adds a user of its own with the password old1, which the run must give as the old
  // password. The id travels as p[0].
  rows.push_back({"users", "Modify: the list and a password changed", {"mnu_usr_mod"}, Asks::Rights, nullptr, nullptr,
                  false, [](Ctx& ctx) { return Prep{add_user(ctx, new_user_name(ctx), "old1")}; },
                  [](Ctx&, Who& who, const Prep& p) {
                    st::list_users(who.conn);
                    return verdict(st::change_password(who.conn, who.id, static_cast<int>(p[0]), "old1", "new1"));
                  }});
  // The user deleted is one made for this run, so no user that another row relies on is lost.
  rows.push_back({"users", "Modify: DELETE", {"mnu_usr_mod"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) { return Prep{add_user(ctx, new_user_name(ctx), "old1")}; },
                  [](Ctx&, Who& who, const Prep& p) {
                    return verdict(st::delete_user(who.conn, who.id, static_cast<int>(p[0])));
                  }});
  rows.push_back({"users", "rename (the rights of Modify)", {"mnu_usr_mod"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) { return Prep{add_user(ctx, new_user_name(ctx), "old1")}; },
                  [](Ctx& ctx, Who& who, const Prep& p) {
                    // new_user_name is called a second time, so the new name differs from the one
                    // given in the setup: u7_ might become u8_ before the same file name.
                    return verdict(st::rename_user(who.conn, who.id, static_cast<int>(p[0]), new_user_name(ctx)));
                  }});
  rows.push_back({"rights", "Security Center: a user's rows listed, one allowed, all removed", {"mmsec"}, Asks::Rights,
                  nullptr, nullptr, false, [](Ctx& ctx) { return Prep{add_user(ctx, new_user_name(ctx), "pw1")}; },
                  [](Ctx&, Who& who, const Prep& p) {
                    const int user = static_cast<int>(p[0]);
                    st::users_for_permissions(who.conn);
                    std::vector<st::PermissionLine> lines;
                    // The lines come back through the last argument, while the returned value says
                    // whether the listing was allowed.
                    const auto listed = st::permission_lines(who.conn, who.id, user, lines);
                    if (!listed.ok) return verdict(listed);
                    // front() on an empty vector is undefined, so an empty list has to end the row
                    // before the first code is used.
                    if (lines.empty()) return refused("NO RIGHTS ROWS");
                    const auto set = st::set_permission(who.conn, who.id, user, lines.front().code, true);
                    // A failure may come without a notice, and then the row supplies its own text
                    // so that the refusal still says what went wrong.
                    if (!set.ok) return set.notice ? verdict(set) : refused("THE RIGHT WAS NOT SET");
                    // Removal comes last, because the listing and the setting above need the rows
                    // to be there.
                    return verdict(st::remove_all_permissions(who.conn, who.id, user));
                  }});
  rows.push_back({"users", "Reset All Users", {"mnu_rest"}, Asks::Administrator, nullptr, nullptr, true, {},
                  [](Ctx&, Who& who, const Prep&) {
                    // The call answers only yes or no, so a refusal here carries no text.
                    return core::reset_all_users(who.conn, who.id) ? done() : refused({});
                  }});
  rows.push_back({"main window", "Change Tax from 4 to 5", {"mnu_four"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    const auto r = core::change_tax_four_to_five(who.conn);
                    // There are two ways to fail: a refusal, reported as it stands, and a change
                    // that was tried but not done, which gets a fixed text together with the
                    // details.
                    if (r.refusal) return verdict(r.refusal);
                    return r.ok ? done() : refused("ERROR. CHANGES NOT DONE", r.details);
                  }});
  return rows;
}

}  // namespace pelm::clerks
