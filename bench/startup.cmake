# Start-up of the client to its connected login form, beside a bare Qt dialog.
quilvane_bench(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp LIBS Qt6::Widgets)
