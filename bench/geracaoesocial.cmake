# bench_geracaoesocial: exporting 1,000 ticked S-2240 rows (three risk factors
# and two EPIs each) through the generator against the stand-in, beside the
# provider reads its loader makes, timed alone in the same run.
if(QUILVANE_BUILD_TESTS)
  quilvane_bench(bench_geracaoesocial SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/geracaoesocial_bench.cpp
    LIBS quilvane_esocial quilvane_core quilvane_appserver quilvane_catalog quilvane_resources OpenSSL::Crypto)
endif()
