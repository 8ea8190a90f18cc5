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
