# Sources of this area: list(APPEND PELM_MASTERS_SOURCES salesforce/x.cpp) for
# operations, list(APPEND PELM_MASTERS_UI_SOURCES salesforce/x_window.cpp) for windows.
list(APPEND PELM_MASTERS_UI_SOURCES salesforce/register.cpp)
