# libFuzzer builds, clang only: every library gets the coverage
# instrumentation that guides the fuzzers; the fuzz targets themselves link
# the fuzzer runtime (tests/fuzz).
option(VYR_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VYR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VYR_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
