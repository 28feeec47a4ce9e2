# The service commands of the main window.
list(APPEND PELM_CORE_SOURCES service_commands.cpp)
list(APPEND PELM_CORE_UI_SOURCES service_commands_ui.cpp)
