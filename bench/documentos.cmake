# bench_documentos: the PPRA of a generated analysis opened from the stand-in and
# exported as PDF/A, against a raw libcurl fetch of the same packet and the same
# export from a local copy of the rows.
quilvane_bench(bench_documentos SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/documentos_bench.cpp
  LIBS quilvane_risk quilvane_core quilvane_appserver quilvane_catalog quilvane_resources platform_report CURL::libcurl)
