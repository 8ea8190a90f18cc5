# bench_laudoaudiometrico: the audiometric report of a company with 5,000
# audiometries previewed from its screen (the period's lists, counts and charts
# from the stand-in, the template prepared), against the same rows reopened and
# a plain list template prepared over them.
quilvane_bench(bench_laudoaudiometrico SOURCES ${CMAKE_CURRENT_LIST_DIR}/laudoaudiometrico_bench.cpp
  LIBS quilvane_medicine quilvane_registry quilvane_core quilvane_core_testing quilvane_appserver quilvane_catalog
  platform_report)
