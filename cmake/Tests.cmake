find_package(GTest REQUIRED)
include(GoogleTest)

# vyr_test_suite(<name> DEPS <targets>...)
# One test program per test folder, from the folder's .cpp files; every test case
# is its own CTest entry so that CTest runs them in parallel.
function(vyr_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  vyr_folder_sources(_sources)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=allocator_may_return_null=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
find_package(Threads REQUIRED)
