# Run by CTest before the tests (from a test binary's include file, see zel_test()): lists the
# binary's test cases and writes the CTest entries of their groups to CTEST_FILE. A group is a
# test suite, or a part of ZEL_TEST_GROUP cases of a bigger suite, run as one process with a
# --gtest_filter that names its cases. One process per case would start the binary, load the
# program's library (its sanitizer data is hundreds of megabytes) and scan it for leaks at the
# exit once per case, which took more processor time than most of the cases themselves.
#
# Variables: TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_PREFIX, TEST_GROUP (cases per entry at
# most; 1 makes an entry of each case, named as the case), TEST_SINGLE (suites whose cases
# each get an entry of their own: cases that pass alone but not after another case of their
# suite in one process), TEST_TIMEOUT (seconds per case), CTEST_FILE.

function(zel_test_groups_write)
  execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                  TIMEOUT 120
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Listing the cases of ${TEST_EXECUTABLE} failed (${rc}):\n${listing}${errors}")
  endif()
  # The suites in the order listed, each with its cases.
  set(suites)
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "^DISABLED_")
        list(APPEND suites "${suite}")
        set(cases_${suite})
      endif()
    elseif(line MATCHES "^  ([^ ]+)( +#.*)?$" AND NOT suite STREQUAL "")
      set(case "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "^DISABLED_" AND NOT case MATCHES "^DISABLED_")
        list(APPEND cases_${suite} "${case}")
      endif()
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    list(LENGTH cases_${suite} count)
    if(count EQUAL 0)
      continue()
    endif()
    list(FIND TEST_SINGLE "${suite}" single)
    if(TEST_GROUP LESS_EQUAL 1 OR NOT single EQUAL -1)
      foreach(case IN LISTS cases_${suite})
        string(APPEND script
          "add_test([==[${TEST_PREFIX}${suite}.${case}]==] [==[${TEST_EXECUTABLE}]==] "
          "[==[--gtest_filter=${suite}.${case}]==])\n"
          "set_tests_properties([==[${TEST_PREFIX}${suite}.${case}]==] PROPERTIES "
          "WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] TIMEOUT ${TEST_TIMEOUT})\n")
      endforeach()
      continue()
    endif()
    set(part 0)
    set(index 0)
    set(filter "")
    set(in_part 0)
    foreach(case IN LISTS cases_${suite})
      if(filter STREQUAL "")
        set(filter "${suite}.${case}")
      else()
        string(APPEND filter ":${suite}.${case}")
      endif()
      math(EXPR in_part "${in_part} + 1")
      math(EXPR index "${index} + 1")
      if(in_part EQUAL TEST_GROUP OR index EQUAL count)
        if(count LESS_EQUAL TEST_GROUP)
          set(name "${TEST_PREFIX}${suite}")
          set(filter "${suite}.*")
        else()
          math(EXPR part "${part} + 1")
          set(name "${TEST_PREFIX}${suite}/${part}")
        endif()
        math(EXPR timeout "${TEST_TIMEOUT} * ${in_part}")
        string(APPEND script
          "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
          "set_tests_properties([==[${name}]==] PROPERTIES "
          "WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] TIMEOUT ${timeout})\n")
        set(filter "")
        set(in_part 0)
      endif()
    endforeach()
  endforeach()
  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()
