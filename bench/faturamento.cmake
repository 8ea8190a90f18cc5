# bench_faturamento: "Gerar PDF" of the billing preview for 200 administered
# companies, per company, against one company's invoice written in the same run
# (target: at most 1.5 times).
quilvane_bench(bench_faturamento SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/faturamento_bench.cpp
  LIBS quilvane_finance quilvane_registry quilvane_core quilvane_core_testing quilvane_appserver
  quilvane_catalog quilvane_resources)
