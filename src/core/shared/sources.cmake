# Shared routines of every document: the one message function, line amounts
# (in the money type of platform/money), text helpers, and the shared window
# pieces: the frame a window sits in, its keys and focus, grids.
list(APPEND PELM_CORE_SOURCES shared/line_amounts.cpp shared/money_text.cpp shared/text_helpers.cpp shared/short_date.cpp shared/pick_lists.cpp)
list(APPEND PELM_CORE_UI_SOURCES shared/messages.cpp shared/db_failure.cpp shared/window_frame.cpp shared/form_keys.cpp
     shared/grids.cpp shared/date_box.cpp shared/run.cpp shared/picker.cpp
     shared/type_ahead.cpp)
