# The main window, its menu, rights, start-up recovery and periodic backup.
list(APPEND PELM_CORE_SOURCES
  main_menu.cpp
  menu_rights.cpp
  unsaved_recovery.cpp
  periodic_backup.cpp
  main_window_startup.cpp
  supervisor_prompt_check.cpp)
list(APPEND PELM_CORE_UI_SOURCES
  main_window.cpp
  not_available_window.cpp
  window_registry.cpp
  lock_window.cpp
  supervisor_prompt.cpp
  main_window_open.cpp)
