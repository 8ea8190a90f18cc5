# bench_emissaonota: "Emitir NFSe" of the NFS-e issuing screen for 100 marked
# RPS against the municipal service's stand-in, beside the same screen sending
# one RPS, in the same run (target: per RPS at most 2 times the single send).
quilvane_bench(bench_emissaonota SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/emissaonota_bench.cpp
  LIBS quilvane_finance quilvane_registry quilvane_core quilvane_core_testing quilvane_appserver quilvane_catalog
  quilvane_resources standin_nfse)
target_compile_definitions(bench_emissaonota PRIVATE QUILVANE_TESTCA_DIR="${CMAKE_SOURCE_DIR}/server/testca")
