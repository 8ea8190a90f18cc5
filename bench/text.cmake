quilvane_bench(bench_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_bench.cpp LIBS platform_text)
