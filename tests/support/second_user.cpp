/*
 * Gives a test a second login user of a data file, made and granted rights through the file's own
 * SQL routines. Adding the user and changing his permissions run on the administrator's connection
 * lent by the caller; renewing his rights and dropping his role each open a superuser connection
 * of their own. The id and role read in the constructor serve the later calls, so the lent
 * connection and the file must outlive this object.
 */
#include "support/second_user.h"

#include "platform/db/role_password.h"

namespace pelm::test {

SecondUser::SecondUser(pqxx::connection& admin, const DataFile& file, const std::string& prefix,
                       const std::string& password)
    : admin_(admin), file_(file), name_(prefix + "_" + file.name()), password_(password) {
  pqxx::work tx(admin_);
  id_ = tx.exec_params1("select pelm_add_user($1, $2)", name_, db::scram_verifier(password_))[0].as<int>();
  role_ = tx.exec_params1("select pelm_user_role($1)", name_)[0].as<std::string>();
  tx.commit();
}

SecondUser::~SecondUser() {
  // The role is the server's: it goes as SYSTEM, whatever the test left.
  try {
    auto system = file_.connect_system();
    pqxx::nontransaction tx(*system);
    // A role that still owns objects or holds grants cannot be dropped, and this statement clears
    // only the database it runs in, hence the connection to the file itself.
    tx.exec0("drop owned by " + tx.quote_name(role_));
    tx.exec0("drop role if exists " + tx.quote_name(role_));
  } catch (const std::exception& e) {
    // A destructor must not throw, so the failure is reported to the running test instead.
    ADD_FAILURE() << "the second user " << role_ << " stays: " << e.what();
  }
}

db::Target SecondUser::target() const {
  db::Target t = file_.target();
  t.role = role_;
  t.password = password_;
  return t;
}

std::unique_ptr<pqxx::connection> SecondUser::connect() const { return db::open(target()); }

void SecondUser::allow(std::initializer_list<std::string_view> items) {
  // One connection carries one transaction at a time: the caller must have none open on the
  // administrator's connection here.
  pqxx::work tx(admin_);
  for (const std::string_view item : items) {
    const std::string name(item);
    tx.exec_params("select pelm_make_rights_rows($1, json_build_array(json_build_object('n', $2::text, 'c', $2::text, "
                    "'o', 0, 'l', 0)))",
                    id_, name);
    const auto code = tx.exec_params1("select code from protect where user_id = $1 and mnu_name = $2", id_, name)[0];
    // A refusal throws before the commit, so none of the items named in this call stays allowed.
    if (!tx.exec_params1("select pelm_set_permission($1, $2, true)", id_, code.as<int>())[0].as<bool>())
      throw std::runtime_error("the right " + name + " was not given");
  }
  tx.commit();
  // Must follow the commit, because it works on another connection, which sees only committed
  // rows.
  log_on_again();
}

void SecondUser::forbid_all() {
  pqxx::work tx(admin_);
  tx.exec_params("select pelm_remove_permissions($1)", id_);
  tx.commit();
  log_on_again();
}

void SecondUser::log_on_again() {
  auto system = file_.connect_system();
  pqxx::work tx(*system);
  tx.exec_params("select pelm_take_rights($1)", id_);
  tx.commit();
}

}  // namespace pelm::test
