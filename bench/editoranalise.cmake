# The risk-analysis editor opened as the list opens it, beside a bare grid over
# the same sectors, and the heap it keeps per open and close.
if(QUILVANE_BUILD_TESTS)
  quilvane_bench(bench_editoranalise SOURCES ${CMAKE_CURRENT_LIST_DIR}/editoranalise_bench.cpp
    LIBS quilvane_app quilvane_appserver quilvane_core_testing quilvane_testing)
  if(QUILVANE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(bench_editoranalise PRIVATE -Wno-subobject-linkage)
  endif()
endif()
