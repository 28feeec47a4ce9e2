# Sources of this area: list(APPEND PELM_MASTERS_SOURCES products/x.cpp) for
# operations, list(APPEND PELM_MASTERS_UI_SOURCES products/x_window.cpp) for windows.
list(APPEND PELM_MASTERS_SOURCES products/product_rows.cpp products/rate_change.cpp products/quick_view.cpp
     products/product_lists.cpp)
list(APPEND PELM_MASTERS_UI_SOURCES products/register.cpp products/product_windows.h products/product_window_parts.cpp products/product_add_window.cpp
     products/product_modify_window.cpp products/product_list_window.cpp products/rate_change_window.cpp
     products/quick_view_window.cpp)
list(APPEND PELM_MASTERS_UI_LIBS pelm_report_ui)
