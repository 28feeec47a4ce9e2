# Line amounts, the currency type and the shared text helpers.
list(APPEND PELM_CORE_SOURCES line_amounts.cpp text_helpers.cpp)
