# Sources of this area: list(APPEND PELM_MASTERS_SOURCES products/x.cpp) for
# operations, list(APPEND PELM_MASTERS_UI_SOURCES products/x_window.cpp) for windows.
list(APPEND PELM_MASTERS_SOURCES products/product_rows.cpp products/rate_change.cpp products/quick_view.cpp
     products/product_lists.cpp)
list(APPEND PELM_MASTERS_UI_SOURCES products/register.cpp products/product_windows.cpp products/product_windows.h)
list(APPEND PELM_MASTERS_UI_LIBS pelm_report_ui)
