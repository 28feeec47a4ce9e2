// The server functions that judge a user's name: whether a name is well
// formed, kept for the program's own roles, or looks like another user's
// in capitals or in small letters (pelm_name_refusal()), and the check the
// add and the rename of a user start with (pelm_check_user_name()).
#pragma once

namespace pelm::schema {

// Their statements (idempotent), a part of server_functions_sql()
// (user_roles.h), which gives the functions to pelm_role_admin.
const char* user_names_sql();

}  // namespace pelm::schema
