# Precompiled headers: the standard, libpqxx, Qt and GoogleTest headers that
# most sources include are parsed once for each kind of target and reused by
# every target of that kind (REUSE_FROM), instead of once for each source.
#
# Kinds: operations (libpqxx, Qt Core and Gui), windows (also Qt Widgets),
# and the tests of each (also GoogleTest). A target's kind follows from what
# it links; a target that links no libpqxx gets none. GCC uses a
# precompiled header only where every macro it was made with is defined
# alike, so each kind is made by a small target of its own that defines no
# more than all its users do (Qt Core's macros; GoogleTest's for the tests):
# the include paths of the other Qt modules are taken without their
# QT_*_LIB macros. -Winvalid-pch (which CMake adds) warns if one is not used.
#
# PELM_PCH=OFF builds without them, which shows a source that leans on a
# header it does not include itself.
option(PELM_PCH "Precompile the standard, libpqxx, Qt and GoogleTest headers" ON)

set(PELM_PCH_OPERATIONS
    <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <set> <string> <utility> <variant>
    <vector> <pqxx/pqxx> <QByteArray> <QDate> <QDateTime> <QString> <QStringList> <QVariant>)
set(PELM_PCH_WINDOWS
    ${PELM_PCH_OPERATIONS} <QApplication> <QCheckBox> <QComboBox> <QGridLayout> <QGroupBox> <QHBoxLayout>
    <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QPushButton> <QRadioButton> <QTableWidget>
    <QTimer> <QVBoxLayout> <QWidget>)

# pelm_pch_carrier(<name> HEADERS <headers...> LINK <targets...> INCLUDE_FROM <targets...>):
# the target that makes one kind's precompiled header.
function(pelm_pch_carrier name)
  cmake_parse_arguments(C "" "" "HEADERS;LINK;INCLUDE_FROM" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/precompiled/${name}.cpp)
  file(GENERATE OUTPUT ${source} CONTENT "// Makes the precompiled header of ${name}.\n")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${C_LINK})
  foreach(library ${C_INCLUDE_FROM})
    target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_precompile_headers(${name} PRIVATE ${C_HEADERS})
endfunction()

# The targets defined in `dir` and below it.
function(pelm_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    pelm_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every target `target` links, directly or through the targets it links.
function(pelm_link_closure target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT link MATCHES "^\\$<" AND TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

if(PELM_PCH)
  set(qt_operations Qt6::Gui)
  set(qt_windows Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
  pelm_pch_carrier(pelm_pch_operations HEADERS ${PELM_PCH_OPERATIONS}
                   LINK Qt6::Core PkgConfig::PQXX INCLUDE_FROM ${qt_operations})
  pelm_pch_carrier(pelm_pch_windows HEADERS ${PELM_PCH_WINDOWS}
                   LINK Qt6::Core PkgConfig::PQXX INCLUDE_FROM ${qt_windows})
  pelm_pch_carrier(pelm_pch_operations_tests HEADERS ${PELM_PCH_OPERATIONS} <gtest/gtest.h>
                   LINK Qt6::Core PkgConfig::PQXX GTest::gtest INCLUDE_FROM ${qt_operations})
  pelm_pch_carrier(pelm_pch_windows_tests HEADERS ${PELM_PCH_WINDOWS} <gtest/gtest.h>
                   LINK Qt6::Core PkgConfig::PQXX GTest::gtest INCLUDE_FROM ${qt_windows})
  # The tests are built unoptimised (tests/CMakeLists.txt), the benchmarks,
  # which link the tests' fixtures, optimised as the program is.
  target_compile_options(pelm_pch_operations_tests PRIVATE ${PELM_TEST_OPTIMIZATION})
  target_compile_options(pelm_pch_windows_tests PRIVATE ${PELM_TEST_OPTIMIZATION})
  pelm_pch_carrier(pelm_pch_operations_bench HEADERS ${PELM_PCH_OPERATIONS} <gtest/gtest.h>
                   LINK Qt6::Core PkgConfig::PQXX GTest::gtest INCLUDE_FROM ${qt_operations})
  pelm_pch_carrier(pelm_pch_windows_bench HEADERS ${PELM_PCH_WINDOWS} <gtest/gtest.h>
                   LINK Qt6::Core PkgConfig::PQXX GTest::gtest INCLUDE_FROM ${qt_windows})

  pelm_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR target MATCHES "^pelm_pch_")
      continue()
    endif()
    pelm_link_closure(${target} closure)
    if(NOT "PkgConfig::PQXX" IN_LIST closure)
      continue()
    endif()
    set(kind operations)
    if("Qt6::Widgets" IN_LIST closure)
      set(kind windows)
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(source_dir MATCHES "^${CMAKE_SOURCE_DIR}/tests(/|$)")
      string(APPEND kind _tests)
    elseif("GTest::gtest" IN_LIST closure)
      string(APPEND kind _bench)
    endif()
    target_precompile_headers(${target} REUSE_FROM pelm_pch_${kind})
    # GCC 12 forgets, for code inlined from a precompiled header, that
    # std::string's code is a system header's, and reports -Warray-bounds
    # and -Wstringop-overread false positives in it (some thirty in a whole
    # build) that it keeps quiet without one. A build with PELM_PCH=OFF
    # still reports both for this program's own code.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overread)
  endforeach()
endif()
