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
# same flags, which reusing a precompiled header requires). It also declares
# what the test paths' macros call (vyr_test_paths). Under clang it is used as
# the runtime's headers are (cmake/RuntimePch.cmake), and for the same
# reason: CMake's reuse of a header names it through "-Xclang -include", an
# argument the compiler cache takes as it stands, with the clone's folder in
# it, and the header itself holds that folder; `-include-pch` alone is
# enough, and the header's checksum file stands in for it in the cache
# (tools/compile-pch.sh).
add_library(vyr_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/TestPch.cpp)
target_include_directories(vyr_test_pch PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(vyr_test_pch PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(vyr_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <TestPaths.h>)
vyr_test_code_options(vyr_test_pch)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VYR_TEST_PCH ${PROJECT_BINARY_DIR}/CMakeFiles/vyr_test_pch.dir/cmake_pch.hxx.pch)
  set_target_properties(vyr_test_pch PROPERTIES CXX_COMPILER_LAUNCHER
    "${PROJECT_SOURCE_DIR}/tools/compile-pch.sh;${PROJECT_SOURCE_DIR};${PROJECT_BINARY_DIR}")
  # Objects wait for the header's file through a custom target standing for it.
  add_custom_target(vyr_test_pch_made DEPENDS ${VYR_TEST_PCH})
  add_dependencies(vyr_test_pch_made vyr_test_pch)
endif()

add_library(vyr_test_paths STATIC ${PROJECT_SOURCE_DIR}/tests/TestPaths.cpp)
target_include_directories(vyr_test_paths PUBLIC ${PROJECT_SOURCE_DIR}/tests)

# vyr_test_paths(<target> <NAME> <path> [<NAME> <path>]...)
# Defines each NAME as a path the target's code reads or runs. A path in the
# source or build tree becomes a call of vyr::test::besideProgram
# (tests/TestPaths.h) with the path from the program's folder, so that the
# objects hold no clone's folder and the compiler cache shares them between
# clones; a path elsewhere (a Debian font, the system's python3) stands as a
# string. A path may be a generator expression of the build tree's files.
function(vyr_test_paths target)
  set(_definitions "")
  # ARGV<n> keeps an empty path, which a list would drop.
  math(EXPR _last "${ARGC} - 1")
  foreach(_at RANGE 1 ${_last} 2)
    math(EXPR _next "${_at} + 1")
    set(_name "${ARGV${_at}}")
    set(_path "${ARGV${_next}}")
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${_path}" NORMALIZE _in_source)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${_path}" NORMALIZE _in_build)
    if(_path AND (_in_source OR _in_build OR _path MATCHES "^\\$<"))
      list(APPEND _definitions
        "${_name}=vyr::test::besideProgram(\"$<PATH:RELATIVE_PATH,${_path},$<TARGET_FILE_DIR:${target}>>\")")
    else()
      list(APPEND _definitions "${_name}=\"${_path}\"")
    endif()
  endforeach()
  target_compile_definitions(${target} PRIVATE ${_definitions})
  target_link_libraries(${target} PRIVATE vyr_test_paths)
endfunction()

# _vyr_test_batches(<program>)
# The unity build of a test program: its test files, VYR_TEST_UNITY_BATCH to
# a translation unit, each batch a file of the build folder that includes
# them by their paths in the source tree (found through the program's
# include folders). CMake's own unity files name them by absolute paths,
# which made every batch's hash differ from one clone to the next. Runs at
# the end of the program's folder, once every test file is listed and the
# ones to be left out (SKIP_UNITY_BUILD_INCLUSION) are marked.
function(_vyr_test_batches name)
  get_target_property(_sources ${name} SOURCES)
  set(_batched "")
  foreach(_source IN LISTS _sources)
    get_source_file_property(_skip ${_source} SKIP_UNITY_BUILD_INCLUSION)
    if(_source MATCHES "\\.cpp$" AND NOT _skip)
      list(APPEND _batched ${_source})
    endif()
  endforeach()
  set(_folder ${CMAKE_CURRENT_BINARY_DIR}/${name}-batches)
  list(LENGTH _batched _count)
  set(_batch 0)
  foreach(_first RANGE 0 ${_count} ${VYR_TEST_UNITY_BATCH})
    if(_first EQUAL _count)
      break()
    endif()
    list(SUBLIST _batched ${_first} ${VYR_TEST_UNITY_BATCH} _files)
    set(_includes "")
    foreach(_source IN LISTS _files)
      cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE _absolute)
      cmake_path(RELATIVE_PATH _absolute BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE _relative)
      string(APPEND _includes "#include \"${_relative}\"\n")
    endforeach()
    # Written only when the list changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${_folder}/batch_${_batch}.cpp CONTENT "${_includes}" @ONLY)
    set_source_files_properties(${_files} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${name} PRIVATE ${_folder}/batch_${_batch}.cpp)
    math(EXPR _batch "${_batch} + 1")
  endforeach()
  if(VYR_TEST_PCH)
    _vyr_test_over_pch(${name})
  endif()
endfunction()

# _vyr_test_over_pch(<program>)
# Each file the program compiles, but those that say SKIP_PRECOMPILE_HEADERS,
# compiles over the test programs' precompiled header (under clang).
function(_vyr_test_over_pch name)
  add_dependencies(${name} vyr_test_pch_made)
  get_target_property(_sources ${name} SOURCES)
  foreach(_source IN LISTS _sources)
    get_source_file_property(_header_only ${_source} HEADER_FILE_ONLY)
    get_source_file_property(_skip ${_source} SKIP_PRECOMPILE_HEADERS)
    if(_source MATCHES "\\.cpp$" AND NOT _header_only AND NOT _skip)
      set_property(SOURCE ${_source} APPEND PROPERTY OBJECT_DEPENDS ${VYR_TEST_PCH})
      set_property(SOURCE ${_source} APPEND PROPERTY COMPILE_OPTIONS -include-pch ${VYR_TEST_PCH})
    endif()
  endforeach()
endfunction()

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
# run in one process) so that CTest runs the suites in parallel. The program
# compiles as a unity build (a few test files per translation unit,
# _vyr_test_batches), so names local to a test file must not repeat in
# another file of the folder.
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
  if(NOT VYR_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM vyr_test_pch)
  endif()
  vyr_test_code_options(${name})
  target_link_libraries(${name} PRIVATE vyr_test_paths)
  # A deferred call's arguments are read when it runs: the name goes in now.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _vyr_test_batches [[${name}]])")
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
