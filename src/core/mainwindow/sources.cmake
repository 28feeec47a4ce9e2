# The main window, its menu, rights, start-up recovery, periodic backup, the
# lock and supervisor prompt, and the service commands.
list(APPEND PELM_CORE_SOURCES
  mainwindow/main_menu.cpp
  mainwindow/menu_rights.cpp
  mainwindow/unsaved_recovery.cpp
  mainwindow/periodic_backup.cpp
  mainwindow/background_maintenance.cpp
  mainwindow/main_window_startup.cpp
  mainwindow/supervisor_prompt_check.cpp
  mainwindow/service_commands.cpp)
list(APPEND PELM_CORE_UI_SOURCES
  mainwindow/main_window.cpp
  mainwindow/window_cycle.cpp
  mainwindow/not_available_window.cpp
  mainwindow/window_registry.cpp
  mainwindow/lock_window.cpp
  mainwindow/supervisor_prompt.cpp
  mainwindow/main_window_open.cpp
  mainwindow/service_commands_ui.cpp)
