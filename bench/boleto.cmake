quilvane_bench(bench_boleto SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/boleto_bench.cpp LIBS quilvane_finance)
