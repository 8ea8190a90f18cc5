# bench_retorno: a 5,000-record CNAB return read, matched and listed by
# "Processar Arquivo de Retorno" against the same 5,000 GetDadosTitulo calls
# made directly, in the same run (target: at most 1.3 times).
quilvane_bench(bench_retorno SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/retorno_bench.cpp
  LIBS quilvane_finance quilvane_registry quilvane_core quilvane_core_testing quilvane_appserver
  quilvane_catalog quilvane_resources standin_banco)
