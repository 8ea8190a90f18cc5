# The screen layer against the stand-in: every registered screen opened from its
# class name beside a bare grid over the same rows, the heap kept per open and
# close, and a 100,000-row grid scrolled end to end beside a QTableView.
if(QUILVANE_BUILD_TESTS)
  quilvane_bench(bench_telas SOURCES ${CMAKE_CURRENT_LIST_DIR}/telas_bench.cpp
    LIBS quilvane_app quilvane_appserver quilvane_core_testing quilvane_testing)
  if(QUILVANE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(bench_telas PRIVATE -Wno-subobject-linkage)
  endif()
endif()
