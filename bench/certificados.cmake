# bench_certificados: "Gerar PDF" for a training certificate of 300 attendees
# against the stand-in (one PDF/A per employee, uploaded, filed and its signer
# recorded), against printing the same 300 employee certificates into one PDF/A.
quilvane_bench(bench_certificados SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/certificados_bench.cpp
  LIBS quilvane_documents quilvane_risk quilvane_registry quilvane_core quilvane_appserver quilvane_catalog
  quilvane_resources platform_report)
