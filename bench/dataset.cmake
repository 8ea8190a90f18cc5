find_package(simdjson REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
# Client dataset engine: opening a large packet, building an index, filtering,
# memory of the rows; each against its baseline measured in the same run.
quilvane_bench(bench_dataset SOURCES ${CMAKE_CURRENT_LIST_DIR}/dataset_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dataset_simdjson.cpp LIBS platform_data Qt6::Core simdjson::simdjson ICU::uc ICU::i18n)
# Built for this machine's instruction set, so it cannot take the precompiled
# header of the other sources.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/dataset_simdjson.cpp PROPERTIES COMPILE_OPTIONS "-march=native"
  SKIP_PRECOMPILE_HEADERS ON)
