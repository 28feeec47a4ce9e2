# Sources of this area: list(APPEND PELM_MASTERS_SOURCES products/x.cpp) for
# operations, list(APPEND PELM_MASTERS_UI_SOURCES products/x_window.cpp) for windows.
list(APPEND PELM_MASTERS_UI_SOURCES products/register.cpp)
