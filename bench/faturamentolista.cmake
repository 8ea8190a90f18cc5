# bench_faturamentolista: "Emitir RPS" and "Gerar Título" of the billing list over
# 500 marked billings, per billing, against one marked billing in the same run
# (target: at most 1.5 times each).
quilvane_bench(bench_faturamentolista SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/faturamentolista_bench.cpp
  LIBS quilvane_finance quilvane_registry quilvane_core quilvane_core_testing quilvane_appserver
  quilvane_catalog quilvane_resources)
