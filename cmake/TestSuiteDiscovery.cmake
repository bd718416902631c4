# Run by CTest before the tests, from the include file that vyr_add_suite_tests
# writes: lists the test program's cases and adds one CTest entry per test
# suite, which runs the suite's cases in one process. A process costs far
# more to start under the sanitizers than most cases take to run.
#
# Expects: VYR_PROGRAM, VYR_OUTPUT (the file of add_test calls written here),
# VYR_PREFIX (prepended to each entry's name), VYR_LABELS, VYR_ENVIRONMENT.

function(vyr_write_suite_tests)
  execute_process(COMMAND "${VYR_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the cases of ${VYR_PROGRAM} failed (${status}):\n${listing}${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end with a dot, before an
    # optional "# TypeParam = ..." remark; case lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_|/DISABLED_")
        continue()
      endif()
      # Skipped: GoogleTest passed none and skipped some, and no bracketed
      # line (a failure's) follows their list. Passing none alone is no
      # skip: a suite whose cases all fail passes none either.
      string(APPEND script
        "add_test([==[${VYR_PREFIX}${suite}]==] [==[${VYR_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${VYR_PREFIX}${suite}]==] PROPERTIES\n"
        "  ENVIRONMENT [==[${VYR_ENVIRONMENT}]==]\n"
        "  LABELS [==[${VYR_LABELS}]==]\n"
        "  SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests\\.[^[]*\\[  SKIPPED \\] [0-9]+ tests?, listed below:([^[]*\\[  SKIPPED \\][^[]*)+$]==])\n")
    endif()
  endforeach()
  file(WRITE "${VYR_OUTPUT}" "${script}")
endfunction()

vyr_write_suite_tests()
