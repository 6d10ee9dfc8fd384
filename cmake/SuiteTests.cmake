# Run by CTest before the tests (through the test directory's TEST_INCLUDE_FILES): lists
# the suites of one GoogleTest program and registers one test per suite, named
# "<program>.<suite>", which runs that suite's tests in one process. The list is made again
# whenever the program is newer than it.
#
# Set by the including file: QV_SUITE_PROGRAM (path), QV_SUITE_NAME (the program's name),
# QV_SUITE_LIST (the file the registrations are cached in), QV_SUITE_WORKDIR,
# QV_SUITE_ENVIRONMENT (a list of NAME=value) and QV_SUITE_TIMEOUT (seconds).

if(NOT EXISTS "${QV_SUITE_PROGRAM}")
  add_test("${QV_SUITE_NAME}_NOT_BUILT" "${QV_SUITE_NAME}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${QV_SUITE_LIST}" OR "${QV_SUITE_PROGRAM}" IS_NEWER_THAN "${QV_SUITE_LIST}")
  execute_process(
    COMMAND "${QV_SUITE_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${QV_SUITE_WORKDIR}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE listed
    TIMEOUT 120)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${QV_SUITE_PROGRAM} --gtest_list_tests failed (${listed}):\n"
                        "${listing}${listing_errors}")
  endif()

  # A suite line starts in the first column and ends with "." (a typed or parameterised
  # suite's line carries a comment after it); the test lines below it are indented.
  set(registrations "")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      set(test "${QV_SUITE_NAME}.${suite}")
      string(APPEND registrations
             "add_test([==[${test}]==] [==[${QV_SUITE_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
             "set_tests_properties([==[${test}]==] PROPERTIES"
             " WORKING_DIRECTORY [==[${QV_SUITE_WORKDIR}]==]"
             " ENVIRONMENT [==[${QV_SUITE_ENVIRONMENT}]==]"
             " TIMEOUT ${QV_SUITE_TIMEOUT})\n")
    endif()
  endforeach()
  file(WRITE "${QV_SUITE_LIST}" "${registrations}")
endif()

include("${QV_SUITE_LIST}")
