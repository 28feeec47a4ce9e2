# Sources of this area: list(APPEND PELM_MASTERS_SOURCES lists/x.cpp) for
# operations, list(APPEND PELM_MASTERS_UI_SOURCES lists/x_window.cpp) for windows.
list(APPEND PELM_MASTERS_UI_SOURCES lists/register.cpp)
