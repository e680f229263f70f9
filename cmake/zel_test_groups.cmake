# Run by CTest before the tests (from a test binary's include file, see zel_test()): lists the
# binary's test cases and writes the CTest entries of their groups to CTEST_FILE. A group is run
# as one process with a --gtest_filter that names its cases: suites next to each other in the
# listing whose cases add up to ZEL_TEST_GROUP at most (the entry is named by its suites joined
# with "+"), or a part of ZEL_TEST_GROUP cases of a bigger suite. One process per case would start the binary, load the
# program's library (its sanitizer data is hundreds of megabytes) and scan it for leaks at the
# exit once per case, which took more processor time than most of the cases themselves.
# A case named "...Killed..." or "...LossOfPower..." or of a suite named "...Killed..." or
# "...PowerLoss..." (a piece of work killed, or cut short by a loss of power, at each of its points
# in turn: tens of seconds each; or watched through the whole work for the loss it checks) is an
# entry of its own instead, with a cost that makes CTest start it among the
# first even without the times of an earlier run: so the processors share these long cases, and
# none of them is left to run alone at the end while the other processors idle.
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
  # Small suites gathered for one entry: their names, filters and number of cases, and the
  # killed cases of those suites, which have entries of their own (left out by the filter).
  set(pending_names "")
  set(pending_filter "")
  set(pending_killed "")
  set(pending 0)
  foreach(suite IN LISTS suites)
    list(FIND TEST_SINGLE "${suite}" single)
    set(killed "")
    if(TEST_GROUP GREATER 1 AND single EQUAL -1)
      set(kept "")
      foreach(case IN LISTS cases_${suite})
        if(case MATCHES "Killed|LossOfPower" OR suite MATCHES "Killed|PowerLoss")
          string(APPEND script
            "add_test([==[${TEST_PREFIX}${suite}.${case}]==] [==[${TEST_EXECUTABLE}]==] "
            "[==[--gtest_filter=${suite}.${case}]==])\n"
            "set_tests_properties([==[${TEST_PREFIX}${suite}.${case}]==] PROPERTIES "
            "WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] TIMEOUT ${TEST_TIMEOUT} COST 30)\n")
          string(JOIN ":" killed ${killed} "${suite}.${case}")
        else()
          list(APPEND kept "${case}")
        endif()
      endforeach()
      set(cases_${suite} ${kept})
    endif()
    list(LENGTH cases_${suite} count)
    if(count EQUAL 0)
      continue()
    endif()
    if(TEST_GROUP GREATER 1 AND single EQUAL -1 AND count LESS_EQUAL TEST_GROUP)
      math(EXPR together "${pending} + ${count}")
      if(together GREATER TEST_GROUP)
        zel_test_groups_flush()
      endif()
      if(pending EQUAL 0)
        set(pending_names "${suite}")
        set(pending_filter "${suite}.*")
      else()
        string(APPEND pending_names "+${suite}")
        string(APPEND pending_filter ":${suite}.*")
      endif()
      string(JOIN ":" pending_killed ${pending_killed} ${killed})
      math(EXPR pending "${pending} + ${count}")
      continue()
    endif()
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
        math(EXPR part "${part} + 1")
        zel_test_groups_add("${suite}/${part}" "${filter}" ${in_part})
        set(filter "")
        set(in_part 0)
      endif()
    endforeach()
  endforeach()
  if(pending GREATER 0)
    zel_test_groups_flush()
  endif()
  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()

# The entry of the small suites gathered so far (their killed cases left out), and a fresh start.
macro(zel_test_groups_flush)
  if(pending_killed STREQUAL "")
    zel_test_groups_add("${pending_names}" "${pending_filter}" ${pending})
  else()
    zel_test_groups_add("${pending_names}" "${pending_filter}-${pending_killed}" ${pending})
  endif()
  set(pending_names "")
  set(pending_filter "")
  set(pending_killed "")
  set(pending 0)
endmacro()

# The entry <prefix><name> running the cases the filter names (how many: cases), with its time
# limit; appended to the caller's script.
macro(zel_test_groups_add name filter cases)
  math(EXPR timeout "${TEST_TIMEOUT} * ${cases}")
  string(APPEND script
    "add_test([==[${TEST_PREFIX}${name}]==] [==[${TEST_EXECUTABLE}]==] "
    "[==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${TEST_PREFIX}${name}]==] PROPERTIES "
    "WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] TIMEOUT ${timeout})\n")
endmacro()
