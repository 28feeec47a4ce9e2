# Sources of this area: list(APPEND PELM_MASTERS_SOURCES accounts/x.cpp) for
# operations, list(APPEND PELM_MASTERS_UI_SOURCES accounts/x_window.cpp) for windows.
list(APPEND PELM_MASTERS_UI_SOURCES accounts/register.cpp)
