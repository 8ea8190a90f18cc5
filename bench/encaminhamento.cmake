# bench_encaminhamento: the referral guides of 500 employees of one company
# written as one PDF each ("PDF"), against the same rows printed into one PDF in
# the same run (target: at most 4 times).
if(QUILVANE_BUILD_TESTS)
  quilvane_bench(bench_encaminhamento SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/encaminhamento_bench.cpp
    LIBS quilvane_documents quilvane_medicine quilvane_risk quilvane_registry quilvane_core quilvane_core_testing
    quilvane_appserver quilvane_catalog platform_report)
endif()
