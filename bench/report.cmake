# bench_report: a 1,000-page list report to PDF against QPainter painting the
# same text straight into QPdfWriter, and the preview's first page.
quilvane_bench(bench_report SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp LIBS platform_report Qt6::Widgets)
