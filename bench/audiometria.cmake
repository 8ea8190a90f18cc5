# bench_audiometria: the audiometry printing dialog writing one PDF per selected
# row for 200 rows, per PDF, against one ImprimirAudiometriaGrafico PDF measured
# in the same run (target: at most 1.3 times).
quilvane_bench(bench_audiometria SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audiometria_bench.cpp
  LIBS quilvane_medicine quilvane_registry quilvane_core quilvane_appserver quilvane_catalog)
