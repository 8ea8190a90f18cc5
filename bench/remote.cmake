pkg_check_modules(CPPHTTPLIB_BENCH REQUIRED IMPORTED_TARGET cpp-httplib)
quilvane_bench(bench_remote SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/remote_bench.cpp
  LIBS quilvane_core platform_remote CURL::libcurl PkgConfig::CPPHTTPLIB_BENCH)
