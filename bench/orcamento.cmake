# bench_orcamento: the maintenance tab of a quote with 200 service lines, 100
# instalments and 300 exam lines opened on the quote screen ("Editar", then
# "Produtos" with its two pages), against opening the same datasets directly in
# the same run (target: at most 1.5 times).
quilvane_bench(bench_orcamento SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/orcamento_bench.cpp
  LIBS quilvane_finance quilvane_registry quilvane_core quilvane_core_testing quilvane_appserver
  quilvane_catalog quilvane_resources)
