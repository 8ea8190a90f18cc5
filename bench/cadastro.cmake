quilvane_bench(bench_cadastro SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cadastro_bench.cpp
  LIBS quilvane_core quilvane_appserver quilvane_catalog CURL::libcurl)
