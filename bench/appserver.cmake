quilvane_bench(bench_appserver_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/appserver_load.cpp
  LIBS quilvane_appserver quilvane_catalog PkgConfig::CPPHTTPLIB_BENCH)
quilvane_bench(bench_appserver_rows SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/appserver_rows.cpp
  LIBS quilvane_appserver quilvane_core quilvane_catalog platform_remote platform_data)
quilvane_bench(bench_appserver_partial SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/appserver_partial.cpp
  LIBS quilvane_appserver quilvane_catalog PkgConfig::CPPHTTPLIB_BENCH)
