#include "support/second_user.h"

#include "platform/db/role_password.h"

namespace pelm::test {

namespace {
constexpr const char* kPassword = "second-user-pw";
}

SecondUser::SecondUser(pqxx::connection& admin, const DataFile& file, const std::string& prefix)
    : admin_(admin), file_(file), role_(prefix + "_" + file.name()) {
  pqxx::work tx(admin_);
  id_ = tx.exec_params1("select pelm_add_user($1, $2)", role_, db::scram_verifier(kPassword))[0].as<int>();
  tx.commit();
}

SecondUser::~SecondUser() {
  try {
    pqxx::nontransaction tx(admin_);
    tx.exec0("drop owned by " + tx.quote_name(role_));
    tx.exec0("drop role if exists " + tx.quote_name(role_));
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the second user " << role_ << " stays: " << e.what();
  }
}

db::Target SecondUser::target() const {
  db::Target t = file_.target();
  t.role = role_;
  t.password = kPassword;
  return t;
}

std::unique_ptr<pqxx::connection> SecondUser::connect() const { return db::open(target()); }

void SecondUser::allow(std::initializer_list<std::string_view> items) {
  pqxx::work tx(admin_);
  for (const std::string_view item : items)
    tx.exec_params0("insert into protect (mnu_name, user_id, permit) values ($1, $2, -1)", std::string(item), id_);
  tx.commit();
}

void SecondUser::forbid_all() {
  pqxx::work tx(admin_);
  tx.exec_params0("delete from protect where user_id = $1", id_);
  tx.commit();
}

}  // namespace pelm::test
