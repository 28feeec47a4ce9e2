# The print windows of the main menu: utility lists, printer utilities, About.
list(APPEND PELM_CORE_SOURCES print/utility_lists.cpp print/vat_rate_formulas.cpp)
list(APPEND PELM_CORE_LIBS pelm_report)
list(APPEND PELM_CORE_UI_SOURCES print/utility_lists_window.cpp print/about_window.cpp print/print_windows.h)
list(APPEND PELM_CORE_UI_LIBS pelm_report_ui)
