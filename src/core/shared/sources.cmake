# Shared routines of every document: the one message function, line amounts
# and the currency type, text helpers.
list(APPEND PELM_CORE_SOURCES shared/line_amounts.cpp shared/text_helpers.cpp)
list(APPEND PELM_CORE_UI_SOURCES shared/messages.cpp shared/window_frame.cpp shared/form_keys.cpp shared/grids.cpp)
