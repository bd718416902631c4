find_package(GTest REQUIRED)

# A precompiled header must not carry its build time, or ccache never reuses it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-Xclang -fno-pch-timestamp)
endif()

# vyr_test_code_options(<target>)
# A test program's own code compiles without optimisation: the runtime
# libraries it calls keep the build's -O1, where the tests spend their time,
# while the optimiser and the instruction selection it brings cost about half
# of compiling test code, under the same sanitizers.
function(vyr_test_code_options name)
  target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()

# GoogleTest's headers cost more to compile than most test files: one
# precompiled header serves every test program (all of them compile with the
# same flags, which reusing a precompiled header requires).
add_library(vyr_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/TestPch.cpp)
target_include_directories(vyr_test_pch PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(vyr_test_pch PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(vyr_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
vyr_test_code_options(vyr_test_pch)

# vyr_add_suite_tests(<program> <prefix> <labels> <environment>)
# Adds one CTest entry per test suite of the program, found when CTest starts
# (as GoogleTest's own discovery does before the tests, so a build never runs
# a test program): the program lists its cases again only when it is newer
# than the list made last time. A case that needs a process of its own
# (a crash it expects, a signal handler) says so with a death test, which
# GoogleTest runs in a child process.
function(vyr_add_suite_tests program prefix labels environment)
  set(program_file "$<TARGET_FILE:${program}>")
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${program}")
  if(labels)
    string(APPEND base "_${labels}")
  endif()
  set(suites "${base}_suites.cmake")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"if(NOT EXISTS [==[${program_file}]==])
  add_test([==[${prefix}${program}_NOT_BUILT]==] [==[${program}_NOT_BUILT]==])
  return()
endif()
if(NOT EXISTS [==[${suites}]==] OR [==[${program_file}]==] IS_NEWER_THAN [==[${suites}]==]
   OR [==[${PROJECT_SOURCE_DIR}/cmake/TestSuiteDiscovery.cmake]==] IS_NEWER_THAN [==[${suites}]==])
  set(VYR_PROGRAM [==[${program_file}]==])
  set(VYR_OUTPUT [==[${suites}]==])
  set(VYR_PREFIX [==[${prefix}]==])
  set(VYR_LABELS [==[${labels}]==])
  set(VYR_ENVIRONMENT [==[${environment}]==])
  include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuiteDiscovery.cmake]==])
endif()
include([==[${suites}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# vyr_test_suite(<name> DEPS <targets>...)
# One test program per test folder, from the .cpp files of the folder and of
# its family sub-folders; every test suite is its own CTest entry (its cases
# run in one process) so that CTest runs the suites in parallel. The program compiles as a unity build (a few test
# files per translation unit), so names local to a test file must not repeat
# in another file of the folder.
# The system interpreter with Debian's PIL and numpy, which judge images and
# filters; it is not always the first python3 on PATH.
function(vyr_judge_python out)
  set(found "")
  find_program(_vyr_path_python3 python3)
  foreach(candidate /usr/bin/python3 ${_vyr_path_python3})
    if(NOT found AND EXISTS "${candidate}")
      execute_process(COMMAND "${candidate}" -c "import PIL, numpy" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
      if(missing EQUAL 0)
        set(found "${candidate}")
      endif()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "no python3 that imports PIL and numpy (Debian packages python3-pil, python3-numpy)")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(vyr_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  vyr_folder_sources(_sources)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_precompile_headers(${name} REUSE_FROM vyr_test_pch)
  vyr_test_code_options(${name})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VYR_TEST_UNITY_BATCH})
  # intercept_tls_get_addr=0: LeakSanitizer's walk of the dynamic TLS that
  # AddressSanitizer records for dlopen'd modules (Mesa's drivers) reads a
  # bogus range under glibc 2.36 and crashes at exit, depending only on the
  # program's layout.
  vyr_add_suite_tests(${name} "" ""
    "ASAN_OPTIONS=allocator_may_return_null=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt")
endfunction()

# vyr_gc_stress_run(<name>)
# For a test program whose objects live in the collector: its cases run a
# second time, as "gc-stress/<case>" with the label gc-stress, with every
# collector the fixtures make in the incremental stress mode (VYR_GC_STRESS,
# tests/vm/gc/CollectorStress.h). tools/gc-stress.sh runs the same programs in
# any mode on demand.
function(vyr_gc_stress_run name)
  vyr_add_suite_tests(${name} "gc-stress/" gc-stress
    "VYR_GC_STRESS=incremental;ASAN_OPTIONS=allocator_may_return_null=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt")
endfunction()

# vyr_gc_greedy_suites(<program> <suite>...)
# Suites of a program with a stress run that also run, as "gc-greedy/<suite>"
# with the label gc-stress, with a full collection at every allocation: the
# incremental mode can miss an object a suite holds where the collector
# cannot see it, the greedy mode loses it at once. Only suites that finish in
# seconds so.
function(vyr_gc_greedy_suites program)
  foreach(suite IN LISTS ARGN)
    add_test(NAME gc-greedy/${suite} COMMAND ${program} --gtest_filter=${suite}.*)
    set_tests_properties(gc-greedy/${suite} PROPERTIES LABELS gc-stress ENVIRONMENT
      "VYR_GC_STRESS=greedy;ASAN_OPTIONS=allocator_may_return_null=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt")
  endforeach()
endfunction()
