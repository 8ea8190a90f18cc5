# Reading a 50,000-row x 32-column XLSX into cells, beside inflating the same
# sheet's XML with libzip alone.
quilvane_bench(bench_spreadsheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/spreadsheet_bench.cpp LIBS platform_io)
