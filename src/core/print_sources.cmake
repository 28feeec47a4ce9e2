# Line amounts, the currency type and the shared text helpers.
list(APPEND PELM_CORE_SOURCES line_amounts.cpp text_helpers.cpp)
# Sale bill print (operation) and the print windows of the main menu.
list(APPEND PELM_CORE_SOURCES sale_bill_print.cpp utility_lists.cpp)
list(APPEND PELM_CORE_LIBS pelm_report)
list(APPEND PELM_CORE_UI_SOURCES utility_lists_window.cpp about_window.cpp print_windows.h)
list(APPEND PELM_CORE_UI_LIBS pelm_report_ui)
