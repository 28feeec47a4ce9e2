#include "core/settings/users.h"

#include <functional>
#include <optional>
#include <string>

#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "platform/db/retry.h"
#include "platform/db/role_password.h"

namespace pelm::core::settings {

namespace {

std::string s(const QString& text) { return text.toStdString(); }
QString q(const std::string& text) { return QString::fromStdString(text); }

Notice info(const QString& title, const QString& text, const QString& focus = {}) {
  return {title, text, NoticeIcon::Information, focus, {}};
}
Notice critical(const QString& title, const QString& text, const QString& focus = {}) {
  return {title, text, NoticeIcon::Critical, focus, {}};
}
Notice plain(const QString& text, const QString& details = {}) {
  return {kAppTitle, text, NoticeIcon::None, {}, details};
}

Notice not_traced() {
  return critical("Pelm : DATA MISSING",
                  QString("USER NOT TRACED. RETRY IF PROBLEM PERSISTS CONTACT BRASK ON ") + kSupportPhone + ".",
                  "Combo1");
}

// The server role of this file's user `name`.
std::string user_role_of(pqxx::connection& conn, const std::string& name) {
  db::BoundedRead tx(conn);
  return tx.exec_params1("select public.pelm_user_role($1)", name)[0].as<std::string>();
}

// The server's refusal of `name` for user `except` (0: a user to be added),
// pelm_name_refusal(): a character no name takes, a name kept for the
// program, another user's name or one that looks like it, each saying
// what; none when he may take it. In the caller's transaction, so the add
// and the rename ask the server what their own check will ask.
struct NameRefusal {
  bool taken;     // another user's name, or one like it
  QString text;   // as the add window says it
  QString alike;  // which user it looks like, and in which form; empty: his very name
};
std::optional<NameRefusal> name_refusal(pqxx::transaction_base& tx, const std::string& name, int except = 0) {
  const auto r = tx.exec_params1("select refusal_state, refusal, alike from pelm_name_refusal($1, nullif($2, 0))",
                                 name, except);
  if (r[1].is_null()) return std::nullopt;
  return NameRefusal{r[0].as<std::string>() == "23505", q(r[1].as<std::string>()),
                     q(r[2].is_null() ? std::string() : r[2].as<std::string>())};
}

// The add window's notice of a refused name.
Notice refused_name(const NameRefusal& r) {
  return r.taken ? info("Pelm : REGRET", r.text, "Text1") : critical("Pelm : INVALID DATA", r.text, "Text1");
}

// After a change of `user_id`'s password is committed, his sessions end
// once more: one he opened with his old password while the change was
// being made outlives the change's own end of them. The server ends them
// only for the caller who set `verifier`, never the caller's own. The
// change stands whatever becomes of this.
void end_sessions_after_change(pqxx::connection& conn, int user_id, const std::string& verifier) {
  try {
    db::BoundedTransaction tx(conn, {});
    tx.exec_params("select pelm_end_user_sessions($1, $2)", user_id, verifier);
    tx.commit();
  } catch (const std::exception&) {
  }
}

bool user_in_use(pqxx::transaction_base& tx, const char* table, int user_id) {
  // The table name comes from the fixed list in delete_user, never from input.
  return !tx.exec_params(std::string("select 1 from ") + table + " where userid = $1 limit 1", user_id).empty();
}

}  // namespace

std::vector<UserEntry> list_users(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<UserEntry> users;
  for (const auto& row : tx.exec("select userid, user1 from users order by user1"))
    users.push_back({row[0].as<int>(), q(row[1].as<std::string>())});
  return users;
}

std::optional<Notice> check_new_user(pqxx::connection& conn, const QString& name, const QString& password,
                                     const QString& confirm) {
  if (name.trimmed().isEmpty()) return info("Pelm : INVALID DATA.", "INVALID USER NAME.");
  if (password.trimmed().isEmpty()) return info("Pelm : INVALID DATA.", "NULL PASSWORD IS NOT ALLOWED.");
  if (confirm.trimmed() != password.trimmed())
    return info("Pelm : REGRET", "CONFIRM YOUR NEW PASSWORD AGAIN.", "Text3");
  db::BoundedRead tx(conn);
  if (const auto refused = name_refusal(tx, s(name.trimmed()))) return refused_name(*refused);
  return std::nullopt;
}

Outcome add_user(pqxx::connection& conn, int actor, const QString& name_typed, const QString& password_typed) {
  const QString name = name_typed.trimmed().toLower();
  const QString password = password_as_set(password_typed);
  if (name.isEmpty()) return Outcome::refused(info("Pelm : INVALID DATA.", "INVALID USER NAME."));
  if (password.isEmpty())
    return Outcome::refused(info("Pelm : INVALID DATA.", "NULL PASSWORD IS NOT ALLOWED."));
  const Notice not_accepted = critical("Pelm : INVALID DATA", "NAME NOT ACCEPTED. USE ALTERNATE NAME");
  const std::string verifier = db::scram_verifier(s(password));
  return change_settings(conn, 5, not_accepted, [&](pqxx::work& tx) {
    if (!may_use_item(tx, actor, "mnu_usr_add")) return Outcome::refused(permission_denied());
    if (const auto refused = name_refusal(tx, s(name))) return Outcome::refused(refused_name(*refused));
    // The server makes the row and his role of this file, after checking
    // the caller's own right; only the verifier of the password travels. A
    // user of the same name in another data file is another person.
    tx.exec_params("select pelm_add_user($1, $2)", s(name), verifier);
    return Outcome::success();
  });
}

Outcome may_list_users(int actor) {
  if (actor == 1) return Outcome::success();
  return Outcome::refused(critical("Pelm : PERMISSION DENIED.", "SUPER USER COMMAND. YOU ARE NOT ALLOWED TO VIEW DETAILS."));
}

bool old_password_asked(int actor, int user_id) { return actor != 1 || user_id == 1 || user_id == 0; }

std::optional<Notice> check_password_change(int actor, int user_id, const QString& name, const QString& old_password,
                                            const QString& new_password, const QString& retyped) {
  if (user_id == 0) return info("Pelm : INVALID DATA", "INVALID USER NAME.", "Combo1");
  if (name.trimmed().isEmpty()) return info("Pelm : INVALID DATA", "INVALID USER NAME.", "Combo1");
  if (old_password_asked(actor, user_id) && old_password.trimmed().isEmpty())
    return info("Pelm : INVALID DATA", "INVALID OLD PASSWORD.", "Text2");
  if (new_password.trimmed().isEmpty()) return info("Pelm : INVALID DATA", "INVALID PASSWORD.", "Text3");
  if (retyped.trimmed() != new_password.trimmed()) return info("Pelm : INVALID DATA", "INVALID PASSWORD.", "Text3");
  return std::nullopt;
}

Outcome change_password(pqxx::connection& conn, int actor, int user_id, const QString& old_password,
                        const QString& new_password_typed) {
  const QString new_password = password_as_set(new_password_typed);
  if (new_password.isEmpty()) return Outcome::refused(info("Pelm : INVALID DATA", "INVALID PASSWORD.", "Text3"));
  const std::string new_verifier = db::scram_verifier(s(new_password));
  const Outcome out = change_settings(conn, 5, plain("CHANGES INCOMPLETE. TRY AGAIN"), [&](pqxx::work& tx) {
    if (!may_use_item(tx, actor, "mnu_usr_mod")) return Outcome::refused(permission_denied());
    const auto traced = tx.exec_params("select 1 from users where userid = $1", user_id);
    if (traced.empty()) return Outcome::refused(not_traced());
    // The old password is proved by its verifier made with the stored salt;
    // neither password is sent to the server. None, where it is not asked.
    std::optional<std::string> old_verifier;
    if (old_password_asked(actor, user_id) || !password_as_set(old_password).isEmpty()) {
      const auto salt = tx.exec_params1("select pelm_user_salt($1)", user_id)[0];
      old_verifier = salt.is_null() ? std::string()
                                    : db::scram_verifier_with_salt(s(password_as_set(old_password)),
                                                                   salt.as<std::string>());
    }
    const auto changed = tx.exec_params1("select pelm_change_password($1, $2, $3)", user_id,
                                         old_verifier ? old_verifier->c_str() : nullptr, new_verifier)[0];
    if (changed.is_null()) return Outcome::refused(not_traced());
    if (!changed.as<bool>())
      return Outcome::refused(info("Pelm : REGRET",
                                   "INVALID OLD PASSWORD. HENCE PERMISSION TO CHANGE PASSWORD DENIED.", "Text2"));
    return Outcome::success(plain("SUCCESSFULLY CHANGED."));
  });
  if (out.ok) end_sessions_after_change(conn, user_id, new_verifier);
  // The logged-on user's own connections sign on with the new password from now on.
  auto& state = logon_state();
  if (out.ok && state.cur_user_id == user_id) state.cur_user_password = new_password;
  return out;
}

Outcome rename_user(pqxx::connection& conn, int actor, int user_id, const QString& new_name_typed) {
  const QString name = new_name_typed.trimmed().toLower();
  if (name.isEmpty()) return Outcome::refused(info("Pelm : INVALID DATA", "INVALID USER NAME.", "Combo1"));
  const Outcome out = change_settings(conn, 5, plain("CHANGES INCOMPLETE. TRY AGAIN"), [&](pqxx::work& tx) {
    if (!may_use_item(tx, actor, "mnu_usr_mod")) return Outcome::refused(permission_denied());
    if (const auto refused = name_refusal(tx, s(name), user_id)) {
      if (!refused->taken) return Outcome::refused(info("Pelm : INVALID DATA", refused->text, "Combo1"));
      return Outcome::refused(info("Pelm : DUPLICATE DATA",
                                   "THIS USER NAME IS ALREADY IN USE. CHOOSE ANOTHER. " + refused->alike, "Combo1"));
    }
    if (!tx.exec_params1("select pelm_rename_user($1, $2)", user_id, s(name))[0].as<bool>())
      return Outcome::refused(not_traced());
    return Outcome::success(plain("SUCCESSFULLY CHANGED."));
  });
  auto& state = logon_state();
  if (out.ok && state.cur_user_id == user_id) {
    state.cur_user_name = name;
    state.cur_user_role = QString::fromStdString(user_role_of(conn, s(name)));
  }
  return out;
}

Outcome delete_user(pqxx::connection& conn, int actor, int user_id) {
  if (user_id == 0) return Outcome::refused(Notice{{}, {}, NoticeIcon::None, "Combo1", {}});
  if (user_id == 1)
    return Outcome::refused(critical("Pelm : INVALID OPERATION.",
                                     "SUPER USER CAN ONLY BE MODIFIED. THIS ACCOUNT CAN NOT BE DELETED."));
  return change_settings(conn, 5, plain("USER NOT DELETED"), [&](pqxx::work& tx) {
    if (!may_use_item(tx, actor, "mnu_usr_mod")) return Outcome::refused(permission_denied());
    if (user_in_use(tx, "daybok", user_id))
      return Outcome::refused(
          info("Pelm : REGRET", "THIS USER NAME HAS BEEN RECORDED IN DAY BOOK  AND HENCE CANNOT BE DELETED. "));
    if (user_in_use(tx, "inventory", user_id))
      return Outcome::refused(
          info("Pelm : REGRET", "THIS USER NAME HAS BEEN RECORDED IN PURCHASES AND HENCE CANNOT BE DELETED. "));
    if (user_in_use(tx, "bills", user_id))
      return Outcome::refused(
          info("Pelm : REGRET", "THIS USER NAME HAS BEEN RECORDED IN BOOKINGS AND HENCE CANNOT BE DELETED. "));
    // The server removes the rights rows, the row and the role together.
    if (!tx.exec_params1("select pelm_drop_user($1)", user_id)[0].as<bool>())
      return Outcome::refused(info("Pelm : DATA MISSING",
                                   QString("DATA NOT TRACED. RETRY , IF PROBLEM PERSISTS CONTACT BRASK ON ") +
                                       kSupportPhone + "."));
    return Outcome::success(plain("SUCCESSFULLY DELETED."));
  });
}

}  // namespace pelm::core::settings
