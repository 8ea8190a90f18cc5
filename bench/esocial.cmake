# bench_esocial: GerarXMLs and SaveToFiles of a run of S-2240 events (three risk
# factors with two EPIs each), against signing and schema-checking the same
# finished documents with libxmlsec1 and libxml2 directly in the same run (the
# bench links libxmlsec1, which the program opens when first needed).
if(QUILVANE_BUILD_TESTS)
  pkg_check_modules(XMLSEC1_BENCH REQUIRED IMPORTED_TARGET xmlsec1-openssl)
  quilvane_bench(bench_esocial SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/esocial_bench.cpp
    LIBS quilvane_esocial_componente quilvane_resources OpenSSL::Crypto PkgConfig::XMLSEC1_BENCH)
endif()
