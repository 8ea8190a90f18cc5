# Project helpers.
#
# quilvane_library(<name> [SOURCES...] [LIBS...])
#   A static library built from the sources given (or, when none are given, from
#   every .cpp/.h/.qrc below the calling folder but for tests/, testing/, bench/ and main.cpp). Code includes headers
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
    # Tests, test support, benchmarks and program entry points are not part of the library.
    list(FILTER QL_SOURCES EXCLUDE REGEX "/(tests|testing|bench)/")
    list(FILTER QL_SOURCES EXCLUDE REGEX "/main\\.cpp$")
  endif()
  set(_compiled ${QL_SOURCES})
  list(FILTER _compiled INCLUDE REGEX "\\.(cpp|qrc)$")
  if(_compiled)
    add_library(${name} STATIC ${QL_SOURCES})
    target_link_libraries(${name} PUBLIC ${QL_LIBS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    if(QL_PUBLIC_INCLUDE)
      # Headers of outside libraries: their warnings are not ours to fix.
      target_include_directories(${name} SYSTEM PUBLIC ${QL_PUBLIC_INCLUDE})
    endif()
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
  if(QUILVANE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC warns when a type of an anonymous namespace is the base of a type with
    # linkage in an included file, as a header's would be shared by every file
    # including it. In a unity batch the sources themselves are included, so each
    # TEST_F on a file's own fixture would be reported.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  if(NOT QT_TIMEOUT)
    set(QT_TIMEOUT 120)
  endif()
  # Cases are listed when ctest runs, not right after linking: a listing run
  # from the build could start the executable while the linker still holds it.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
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
#   qv::catalog::builtin() (platform/catalog/builtin.h) to whoever links it, and
#   the typed names of each file (platform/catalog/nomes.h) to whoever includes them.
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
  # The typed names (platform/catalog/nomes.h): a header per file, beside it in
  # ${CMAKE_BINARY_DIR}/generated (core/catalog/ArqMain.json: "core/catalog/ArqMain.h").
  set(_gen "${CMAKE_BINARY_DIR}/generated")
  set(_headers "")
  foreach(_f IN LISTS _files)
    file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${_f}")
    string(REGEX REPLACE "\\.json$" ".h" _rel "${_rel}")
    list(APPEND _headers "${_gen}/${_rel}")
  endforeach()
  add_custom_command(OUTPUT ${_headers}
    # Under the sanitizers of a fuzzing build a leak report at exit would fail the step.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:catalog_nomes> "${_gen}" "${CMAKE_SOURCE_DIR}" ${_files}
    DEPENDS catalog_nomes ${_files}
    COMMENT "Typed names of the dataset catalog"
    VERBATIM)
  add_library(quilvane_catalog STATIC "${_dir}/quilvane_catalog.qrc" "${_dir}/catalog_builtin.cpp" ${_headers})
  set_target_properties(quilvane_catalog PROPERTIES AUTORCC ON)
  target_link_libraries(quilvane_catalog PUBLIC platform_catalog Qt6::Core)
  target_include_directories(quilvane_catalog PUBLIC "${_gen}")
endfunction()

if(NOT _QUILVANE_CATALOG_DEFERRED)
  set(_QUILVANE_CATALOG_DEFERRED TRUE)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quilvane_catalog_finalize)
endif()

# Precompiled headers (QUILVANE_PCH, on by default). Two sets, each compiled once
# and reused (REUSE_FROM) by every library, test and program that links its host:
#   platform_data: Qt Core and the dataset engine;
#   platform_ui:   the same, with Qt Gui/Widgets and the controls.
# A test program is one or two unity batches whose compile time goes mostly into
# reading the Qt and platform headers, so it takes the set of what it links too.
# Targets that link neither compile without one. A target sets the property
# QUILVANE_NO_PCH to TRUE to stay out (e.g. one built with other compile flags,
# which cannot reuse a header compiled with these).
set(QUILVANE_PCH_DATA
  <QByteArray> <QDate> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject>
  <QJsonValue> <QList> <QMap> <QObject> <QSet> <QString> <QStringList> <QVariant> <QVector>
  <functional> <memory> <optional> <stdexcept> <vector>
  [["platform/data/dataset.h"]])
set(QUILVANE_PCH_WIDGETS
  <QAction> <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDialog> <QGridLayout>
  <QHeaderView> <QLabel> <QLineEdit> <QMenu> <QMessageBox> <QPainter> <QPushButton>
  <QTableView> <QWidget>
  [["platform/ui/controls.h"]] [["platform/ui/dbcontrols.h"]])

# TRUE in <out> when <target> links <wanted>, directly or through other targets.
function(_quilvane_links out target wanted)
  set(_todo ${target})
  set(_seen "")
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen OR NOT TARGET "${_t}" OR _t MATCHES "::")
      continue()
    endif()
    list(APPEND _seen ${_t})
    if(_t STREQUAL wanted)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    foreach(_p LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(_l ${_t} ${_p})
      if(_l)
        list(APPEND _todo ${_l})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(_quilvane_pch_dir dir)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    get_target_property(_off ${_t} QUILVANE_NO_PCH)
    if(_off OR NOT _type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    if(_t STREQUAL "platform_data" OR _t STREQUAL "platform_ui")
      continue()
    endif()
    _quilvane_links(_ui ${_t} platform_ui)
    if(_ui)
      target_precompile_headers(${_t} REUSE_FROM platform_ui)
      continue()
    endif()
    _quilvane_links(_data ${_t} platform_data)
    if(_data)
      target_precompile_headers(${_t} REUSE_FROM platform_data)
    endif()
  endforeach()
  get_property(_subs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_s IN LISTS _subs)
    _quilvane_pch_dir("${_s}")
  endforeach()
endfunction()

function(_quilvane_pch_finalize)
  if(NOT QUILVANE_PCH OR NOT TARGET platform_data OR NOT TARGET platform_ui)
    return()
  endif()
  target_precompile_headers(platform_data PRIVATE ${QUILVANE_PCH_DATA})
  target_precompile_headers(platform_ui PRIVATE ${QUILVANE_PCH_DATA} ${QUILVANE_PCH_WIDGETS})
  _quilvane_pch_dir("${CMAKE_SOURCE_DIR}")
endfunction()

if(NOT _QUILVANE_PCH_DEFERRED)
  set(_QUILVANE_PCH_DEFERRED TRUE)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quilvane_pch_finalize)
endif()

# AUTOMOC (on for every target) runs moc over the sources of each target at build
# time. A target none of whose sources, nor the header beside each source, declares
# a Qt meta-object (Q_OBJECT, Q_GADGET, Q_NAMESPACE) has nothing for it: most tests,
# stand-ins and programs. Those are built without it, which saves a step per target.
function(_quilvane_automoc_dir dir)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_moc ${_t} AUTOMOC)
    if(NOT _moc)
      continue()
    endif()
    get_target_property(_srcs ${_t} SOURCES)
    get_target_property(_sdir ${_t} SOURCE_DIR)
    set(_needs FALSE)
    foreach(_s IN LISTS _srcs)
      if(_s MATCHES "\\$<")
        # A generator expression: what it names is not known here.
        set(_needs TRUE)
        break()
      endif()
      if(NOT IS_ABSOLUTE "${_s}")
        set(_s "${_sdir}/${_s}")
      endif()
      set(_files "${_s}")
      if(_s MATCHES "\\.(cpp|cxx|cc)$")
        string(REGEX REPLACE "\\.(cpp|cxx|cc)$" ".h" _h "${_s}")
        list(APPEND _files "${_h}")
      endif()
      foreach(_f IN LISTS _files)
        if(EXISTS "${_f}" AND NOT IS_DIRECTORY "${_f}" AND _f MATCHES "\\.(cpp|cxx|cc|h|hpp)$")
          file(STRINGS "${_f}" _hit REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
          if(_hit)
            set(_needs TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(_needs)
        break()
      endif()
    endforeach()
    if(NOT _needs)
      set_target_properties(${_t} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  get_property(_subs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_s IN LISTS _subs)
    _quilvane_automoc_dir("${_s}")
  endforeach()
endfunction()

if(NOT _QUILVANE_AUTOMOC_DEFERRED)
  set(_QUILVANE_AUTOMOC_DEFERRED TRUE)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quilvane_automoc_dir "${CMAKE_SOURCE_DIR}")
endif()

# quilvane_soname(<var> <library file>)
#   The SONAME of a shared library, the name the system's loader finds it by, for
#   a library the program opens when it first calls it (platform/sys/biblioteca.h)
#   instead of linking it. Falls back to the file's own name.
function(quilvane_soname var lib)
  get_filename_component(_real "${lib}" REALPATH)
  set(_name "")
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${_real}" OUTPUT_VARIABLE _out RESULT_VARIABLE _rc ERROR_QUIET)
    if(_rc EQUAL 0 AND _out MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
      set(_name "${CMAKE_MATCH_1}")
    endif()
  endif()
  if(NOT _name)
    get_filename_component(_name "${_real}" NAME)
  endif()
  set(${var} "${_name}" PARENT_SCOPE)
endfunction()

# quilvane_module(<name> CARRIER <library> ENTRY <function> SOURCES ... LIBS ...)
#   A feature's code with the libraries only it uses, built as a shared module
#   (platform/sys/modulo.h) and carried, stripped, as the resource
#   ":/quilvane/modulos/<name>" of the static library <library>, whose code
#   loads it at the feature's first call: every program that links <library>
#   carries the module, and the libraries the module links are not among the
#   program's own. The module exports its entry <function> only and resolves
#   every other symbol in the libraries it links.
function(quilvane_module name)
  cmake_parse_arguments(QM "" "CARRIER;ENTRY" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${QM_SOURCES})
  target_link_libraries(${name} PRIVATE ${QM_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES PREFIX "" UNITY_BUILD OFF
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/modules")
  target_compile_definitions(${name} PRIVATE QUILVANE_MODULO_ENTRADA=${QM_ENTRY})
  if(NOT QUILVANE_BUILD_FUZZERS)
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
  endif()
  set(_carga "${CMAKE_CURRENT_BINARY_DIR}/${name}.carga")
  if(CMAKE_STRIP)
    set(_prepara "${CMAKE_STRIP}" --strip-unneeded -o "${_carga}" "$<TARGET_FILE:${name}>")
  else()
    set(_prepara "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:${name}>" "${_carga}")
  endif()
  add_custom_command(OUTPUT "${_carga}"
    COMMAND ${_prepara}
    DEPENDS ${name}
    COMMENT "Preparing the module ${name}"
    VERBATIM)
  set(_qrc "${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc")
  file(CONFIGURE OUTPUT "${_qrc}" CONTENT
    "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/quilvane/modulos\">\n  <file alias=\"${name}\">${_carga}</file>\n</qresource>\n</RCC>\n")
  set(_cpp "${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp")
  add_custom_command(OUTPUT "${_cpp}"
    COMMAND Qt6::rcc --name ${name} --output "${_cpp}" "${_qrc}"
    DEPENDS "${_qrc}" "${_carga}"
    VERBATIM)
  set_source_files_properties("${_cpp}" PROPERTIES GENERATED ON SKIP_AUTOGEN ON
    SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  target_sources(${QM_CARRIER} PRIVATE "${_cpp}")
endfunction()
