# Sources of this area: list(APPEND PELM_MASTERS_SOURCES salesforce/x.cpp) for
# operations, list(APPEND PELM_MASTERS_UI_SOURCES salesforce/x_window.cpp) for windows.
list(APPEND PELM_MASTERS_SOURCES
  salesforce/salesforce_rows.cpp
  salesforce/allotment.cpp)
list(APPEND PELM_MASTERS_UI_SOURCES
  salesforce/register.cpp
  salesforce/salesforce_windows.h
  salesforce/salesman_window.cpp
  salesforce/rep_window.cpp
  salesforce/delivery_doctor_windows.cpp
  salesforce/allotment_window.cpp)
