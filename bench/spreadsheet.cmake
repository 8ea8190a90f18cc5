# Reading an N-row x 32-column XLSX into cells, beside raw zlib inflating the
# same sheet's XML.
find_package(ZLIB REQUIRED)
quilvane_bench(bench_spreadsheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/spreadsheet_bench.cpp LIBS platform_io ZLIB::ZLIB)
