// The windows of users, rights, firm details, start numbers, month lock,
// voucher narrations and options. Each is made on the user's connection and
// carries its objectName (`user`, `usr_mod`, `permissions`, `master`,
// `max_inv`, `month_lock`, `vouc_def`, `cust_prt_opt`, `conf`,
// `cust_tax_opt`). register_settings_windows() makes them known to the main
// window's registry.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <pqxx/pqxx>

#include "platform/system/server_settings.h"

class QWidget;
class QDialog;

namespace pelm::core {

void register_settings_windows();

}  // namespace pelm::core

namespace pelm::core::settings {

QWidget* make_user_window(pqxx::connection& conn);
QWidget* make_usr_mod_window(pqxx::connection& conn);
QWidget* make_permissions_window(pqxx::connection& conn);
QDialog* make_firm_details_window(pqxx::connection& conn);
QWidget* make_start_numbers_window(pqxx::connection& conn);
QWidget* make_month_lock_window(pqxx::connection& conn);
QWidget* make_narrations_window(pqxx::connection& conn);
QWidget* make_print_options_window(pqxx::connection& conn);
QWidget* make_conf_window(pqxx::connection& conn);
QWidget* make_tax_options_window(pqxx::connection& conn, sys::Secrets secrets);

// The input box that asks for an access code (prompt, title, default
// answer); nothing when it was cancelled. Tests put their own in its place.
using CodePrompt = std::function<std::optional<QString>(const QString& prompt, const QString& title,
                                                        const QString& default_answer)>;
void set_code_prompt(CodePrompt prompt);  // empty: the standard input box

}  // namespace pelm::core::settings
