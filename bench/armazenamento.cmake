quilvane_bench(bench_armazenamento SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/armazenamento_bench.cpp
  LIBS quilvane_core platform_remote CURL::libcurl Qt6::Widgets)
