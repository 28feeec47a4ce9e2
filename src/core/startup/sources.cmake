# Start-up window, data-file list, log-on, the log-on state and the server tools.
list(APPEND PELM_CORE_SOURCES startup/logon_state.cpp startup/data_file_list.cpp startup/logon.cpp startup/user_on_files.cpp startup/table_maintenance.cpp startup/server_tools.cpp startup/sample_data.cpp)
list(APPEND PELM_CORE_UI_SOURCES startup/welcome_window.cpp startup/login_window.cpp startup/file_password_box.cpp)
