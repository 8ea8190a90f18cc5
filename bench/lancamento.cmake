quilvane_bench(bench_lancamento SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lancamento_bench.cpp LIBS quilvane_finance)
