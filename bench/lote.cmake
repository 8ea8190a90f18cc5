# bench_lote: the ASOs of a company's period written as one PDF per employee by
# the screen "ASO's por Período", time per certificate against one lone
# ImprimirASO PDF in the same run.
if(QUILVANE_BUILD_TESTS)
  quilvane_bench(bench_lote SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lote_bench.cpp
    LIBS quilvane_medicine quilvane_registry quilvane_core quilvane_core_testing quilvane_appserver quilvane_catalog)
endif()
