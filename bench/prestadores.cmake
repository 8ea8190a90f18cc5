# bench_prestadores: "Gerar" of the provider billing preview for 300 ticked
# providers against building and sending the same 300 entries through
# GerarLancamentoProvisorio directly, in the same run (target: at most 1.3 times).
quilvane_bench(bench_prestadores SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/prestadores_bench.cpp
  LIBS quilvane_finance quilvane_registry quilvane_documents quilvane_core quilvane_core_testing quilvane_appserver
  quilvane_catalog quilvane_resources)
