# Start-up window, data-file list, log-on and the server tools.
list(APPEND PELM_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/data_file_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_tools.cpp)
list(APPEND PELM_CORE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/db_failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/welcome_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_window.cpp)
