quilvane_bench(bench_expression SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/expression_bench.cpp LIBS platform_data)
