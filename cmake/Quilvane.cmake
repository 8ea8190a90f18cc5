# Project helpers.
#
# quilvane_library(<name> [SOURCES...] [LIBS...])
#   A static library built from the sources given (or, when none are given, from
#   every .cpp/.h/.qrc below the calling folder but for tests/, bench/ and main.cpp). Code includes headers
#   by their path from the top of the tree: "platform/data/dataset.h".
#
# quilvane_test(<name> SOURCES ... LIBS ... [GUI])
#   A GoogleTest executable whose cases are registered one by one with CTest.
#   Every test runs with QT_QPA_PLATFORM=offscreen and its own QApplication.

function(quilvane_library name)
  cmake_parse_arguments(QL "" "" "SOURCES;LIBS;PUBLIC_INCLUDE" ${ARGN})
  if(NOT QL_SOURCES)
    file(GLOB_RECURSE QL_SOURCES CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    # Tests, benchmarks and program entry points are not part of the library.
    list(FILTER QL_SOURCES EXCLUDE REGEX "/(tests|bench)/")
    list(FILTER QL_SOURCES EXCLUDE REGEX "/main\\.cpp$")
  endif()
  set(_compiled ${QL_SOURCES})
  list(FILTER _compiled INCLUDE REGEX "\\.(cpp|qrc)$")
  if(_compiled)
    add_library(${name} STATIC ${QL_SOURCES})
    target_link_libraries(${name} PUBLIC ${QL_LIBS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${QL_PUBLIC_INCLUDE})
  else()
    # A folder whose code has not landed yet: nothing to compile.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${QL_LIBS})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

function(quilvane_test name)
  if(NOT QUILVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(QT "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${QT_SOURCES})
  target_link_libraries(${name} PRIVATE quilvane_testing ${QT_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(NOT QT_TIMEOUT)
    set(QT_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUILVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUILVANE_BINARY_DIR=${CMAKE_BINARY_DIR}"
               TIMEOUT ${QT_TIMEOUT})
endfunction()

# quilvane_subdirs()
#   Adds every folder below the calling one that has its own CMakeLists.txt
#   (test folders, programs, stand-ins), so that new ones need no edit here.
function(quilvane_subdirs)
  file(GLOB_RECURSE _lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _lists)
  set(_added "")
  foreach(_l IN LISTS _lists)
    get_filename_component(_d ${_l} DIRECTORY)
    # Only the nearest level: a folder inside an added folder is the latter's business.
    set(_nested FALSE)
    foreach(_a IN LISTS _added)
      string(FIND "${_d}/" "${_a}/" _pos)
      if(_pos EQUAL 0)
        set(_nested TRUE)
      endif()
    endforeach()
    if(NOT _nested)
      add_subdirectory(${_d})
      list(APPEND _added ${_d})
    endif()
  endforeach()
endfunction()

# quilvane_catalog(<file>...)
#   Registers dataset-catalog files (docs/catalog.md), paths relative to the calling
#   folder. At the end of configuration all of them become the Qt resource library
#   `quilvane_catalog` (resource folder :/quilvane/catalog/), which provides
#   qv::catalog::builtin() (platform/catalog/builtin.h) to whoever links it.
function(quilvane_catalog)
  foreach(_f IN LISTS ARGN)
    get_filename_component(_abs "${_f}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY QUILVANE_CATALOG_FILES "${_abs}")
  endforeach()
endfunction()

function(_quilvane_catalog_finalize)
  get_property(_files GLOBAL PROPERTY QUILVANE_CATALOG_FILES)
  set(_dir "${CMAKE_BINARY_DIR}/catalog")
  set(_qrc "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/quilvane/catalog\">\n")
  set(_seen "")
  foreach(_f IN LISTS _files)
    get_filename_component(_name "${_f}" NAME)
    if(_name IN_LIST _seen)
      message(FATAL_ERROR "Two catalog files are named ${_name}: ${_f}")
    endif()
    list(APPEND _seen "${_name}")
    string(APPEND _qrc "  <file alias=\"${_name}\">${_f}</file>\n")
  endforeach()
  string(APPEND _qrc "</qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT "${_dir}/quilvane_catalog.qrc" CONTENT "${_qrc}")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/catalog_builtin.cpp.in" "${_dir}/catalog_builtin.cpp" COPYONLY)
  add_library(quilvane_catalog STATIC "${_dir}/quilvane_catalog.qrc" "${_dir}/catalog_builtin.cpp")
  set_target_properties(quilvane_catalog PROPERTIES AUTORCC ON)
  target_link_libraries(quilvane_catalog PUBLIC platform_catalog Qt6::Core)
endfunction()

if(NOT _QUILVANE_CATALOG_DEFERRED)
  set(_QUILVANE_CATALOG_DEFERRED TRUE)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quilvane_catalog_finalize)
endif()
