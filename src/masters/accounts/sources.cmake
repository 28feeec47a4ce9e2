# Sources of this area: list(APPEND PELM_MASTERS_SOURCES accounts/x.cpp) for
# operations, list(APPEND PELM_MASTERS_UI_SOURCES accounts/x_window.cpp) for windows.
list(APPEND PELM_MASTERS_SOURCES accounts/ledger_rows.cpp)
list(APPEND PELM_MASTERS_UI_SOURCES
  accounts/register.cpp
  accounts/account_lists.cpp
  accounts/account_lists.h
  accounts/ledger_group_window.cpp
  accounts/ledger_account_window.cpp
  accounts/account_list_window.cpp
  accounts/ledger_windows.h)
# The list windows print through the report engine and its preview.
list(APPEND PELM_MASTERS_UI_LIBS pelm_report_ui)
