# Users, rights editor, firm details, start numbers, month lock, narrations
# and the options row with its three windows.
list(APPEND PELM_CORE_SOURCES
  settings/settings_notice.cpp
  settings/users.cpp
  settings/permissions.cpp
  settings/firm_details.cpp
  settings/start_numbers.cpp
  settings/month_lock.cpp
  settings/narrations.cpp
  settings/cust_options.cpp)
list(APPEND PELM_CORE_UI_SOURCES
  settings/form_behaviour.cpp
  settings/user_window.cpp
  settings/usr_mod_window.cpp
  settings/permissions_window.cpp
  settings/firm_details_window.cpp
  settings/start_numbers_window.cpp
  settings/month_lock_window.cpp
  settings/narrations_window.cpp
  settings/print_options_window.cpp
  settings/conf_window.cpp
  settings/tax_options_window.cpp
  settings/register_settings_windows.cpp)
list(APPEND PELM_CORE_UI_LIBS Qt6::PrintSupport)
