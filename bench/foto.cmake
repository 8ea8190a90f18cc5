quilvane_bench(bench_foto SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/foto_bench.cpp
  LIBS quilvane_risk quilvane_registry quilvane_core quilvane_catalog)
