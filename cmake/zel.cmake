# Shared build settings and helpers for every area.

set(ZEL_SHARED_DIR "${CMAKE_SOURCE_DIR}/../shared" CACHE PATH "Folder with schemas and fixtures")

add_compile_options(-Wall -Wextra)
if(ZEL_WERROR)
  add_compile_options(-Werror)
endif()
# GCC 12 warns, in an optimised build, of overlapping or overflowing copies inside the standard
# library's own string joins (" " + text): GCC bug 105329 (-Wrestrict, and -Wstringop-overflow
# and -Warray-bounds, "pointer overflow between offset ... and size [-..., -1]" in
# char_traits' memcpy, on the same inlined copies). It also warns of a read past a string's
# 16-byte local buffer when a string longer than that buffer is moved (into a vector, a pair, by
# an assignment): "reading 41 bytes from a region of size 16 [-Wstringop-overread]", the move
# constructor's copy of the local buffer taken on the path where the text lives on the heap
# (GCC's -Wstringop-overread false positives, meta-bug 97048). The code is right; the four
# warnings are off for that compiler only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict -Wno-stringop-overflow -Wno-array-bounds -Wno-stringop-overread)
endif()
if(ZEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The undefined-behaviour checks as trap instructions (clang): each check is made as before and
# stops the process at the first fault, with AddressSanitizer's report of an illegal instruction
# (handle_sigill=1 in ASAN_OPTIONS) naming the function, file and line of each frame, instead of
# the runtime's message naming the kind of fault. The dynamic type check (vptr), which has no
# trap form, keeps the runtime. Without a handler and a description per check, the program's
# library has half the data to relocate at each process start (16 instead of 37 MB, 0.95
# instead of 2.2 million relocations: a test binary starts in 62 ms instead of 86) and the
# instrumented code is smaller: a third of the test binaries' cases took 7 % less processor
# time, the program's libraries 4 % less to compile. OFF (the default) keeps the runtime's
# messages: a fault a trap reported is read again in words with -DZEL_UBSAN_TRAP=OFF.
option(ZEL_UBSAN_TRAP "Undefined-behaviour checks as trap instructions (clang, with ZEL_SANITIZE)" OFF)
if(ZEL_SANITIZE AND ZEL_UBSAN_TRAP)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEL_UBSAN_TRAP is for clang builds")
  endif()
  add_compile_options(-fsanitize-trap=undefined -fno-sanitize-trap=vptr)
endif()

# The linker: lld when it is installed (scripts/setup.sh installs it). It links the program's
# shared library and the binaries with the sanitizers in less than half the processor time of
# the default linker; -DZEL_LLD=OFF keeps the default one.
option(ZEL_LLD "Link with lld when it is installed" ON)
if(ZEL_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ZEL_HAVE_LLD)
  if(ZEL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Unity build: a library's or a test binary's sources are compiled in batches, each batch one
# translation unit that includes its sources in turn, so the standard and platform headers are
# read, and the inline code they hold compiled, once per batch instead of once per source (most
# of a source's compile time otherwise).
# Within a batch the sources share one scope. scripts/unity_groups.py reads the names each
# source keeps to itself (anonymous namespaces, static functions and variables, enumerators,
# macros, aliases) and never puts two sources in one batch when one defines a name the other
# defines or calls; test sources share a batch only with the same using-directives. Sources
# including curses are compiled alone (its short global names, `refresh()` among them, would
# meet ours). So sources may keep using short local names. The batches are made again whenever
# CMake runs (a new source makes it run). A clash the scanner misses fails the build with a
# "redefinition" or "ambiguous" error whose notes name both sources: re-run CMake if a source
# just gained the name, else list the source after ALONE in its zel_library() or zel_test()
# call. A source that compiled only thanks to an include of a source before it in its batch
# fails, once the batches change, with an undeclared name: the missing include mends it.
# -DZEL_UNITY=OFF compiles every source on its own.
option(ZEL_UNITY "Compile the sources of each library and test binary in batches" ON)
set(ZEL_UNITY_BATCH 16 CACHE STRING "Sources per translation unit of the unity build")
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# zel_unity(<target> [SAME_DIRECTIVES] [ALONE file...]): the target's .cpp sources in unity
# batches, but the ALONE ones (absolute paths) compiled on their own. With SAME_DIRECTIVES
# only sources with the same using-directives share a batch (tests: the helper namespaces
# they bring in name their helpers alike).
function(zel_unity target)
  cmake_parse_arguments(ARG "SAME_DIRECTIVES" "" "ALONE" ${ARGN})
  if(NOT ZEL_UNITY)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(ARG_ALONE)
    list(REMOVE_ITEM srcs ${ARG_ALONE})
  endif()
  if(NOT srcs)
    return()
  endif()
  set(same 0)
  if(ARG_SAME_DIRECTIVES)
    set(same 1)
  endif()
  # The batches of every target are found by one run of the scanner at the end of the
  # configure (zel_unity_run): a run per target paid the interpreter's start each time.
  string(JOIN "\t" job ${target} ${same} ${CMAKE_CURRENT_BINARY_DIR}/${target}.unity.json
         ${ZEL_UNITY_BATCH} "${srcs}")
  set_property(GLOBAL APPEND_STRING PROPERTY ZEL_UNITY_JOBS "${job}\n")
  get_property(deferred GLOBAL PROPERTY ZEL_UNITY_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY ZEL_UNITY_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zel_unity_run)
  endif()
  # Sources without a group are compiled on their own.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# zel_unity_test_linkage(<target>): a test whose fixture class lies in an anonymous namespace
# while its TEST_F stands outside it is a class with linkage derived from one without. Compiled
# on its own, GCC says nothing of it (the types of the file it compiles cannot be defined twice);
# included into a unit with other sources it warns (-Wsubobject-linkage), as it would of such a
# type in a header. A source of a batch is included once, as a file compiled alone is: the
# warning is off for the sources a unit includes, for that compiler only, so such tests share a
# batch like any other.
function(zel_unity_test_linkage target)
  if(ZEL_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD_CODE_BEFORE_INCLUDE
        "#pragma GCC diagnostic push\n#pragma GCC diagnostic ignored \"-Wsubobject-linkage\""
      UNITY_BUILD_CODE_AFTER_INCLUDE "#pragma GCC diagnostic pop")
  endif()
endfunction()

# Runs the scanner once for the targets zel_unity() noted and puts each source in its batch.
function(zel_unity_run)
  get_property(jobs GLOBAL PROPERTY ZEL_UNITY_JOBS)
  set(jobs_file ${CMAKE_BINARY_DIR}/zel_unity_jobs.txt)
  file(WRITE ${jobs_file} "${jobs}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/unity_groups.py --jobs ${jobs_file}
    OUTPUT_VARIABLE lines RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "scripts/unity_groups.py failed for the targets of ${jobs_file}")
  endif()
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(line ${lines})
    string(REGEX MATCH "^([^ ]+) ([^ ]+) (.*)$" _ "${line}")
    if(CMAKE_MATCH_2 STREQUAL "alone")
      continue()
    endif()
    set_property(SOURCE ${CMAKE_MATCH_3} TARGET_DIRECTORY ${CMAKE_MATCH_1}
                 PROPERTY UNITY_GROUP "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")
  endforeach()
endfunction()

option(ZEL_PCH "Precompile the headers most units include, for the libraries and the test binaries" ON)

# Precompiled headers of the program's libraries: the platform's headers nearly every source
# includes and the standard headers they include. The header parse and, with ZEL_PCH_CODEGEN, the
# code of the inline functions and templates the headers hold (the value's variant above all) are
# done once per build tree instead of once per unit: that code goes into one object, and the
# units only call it. The libraries below the console take the value and string headers; the
# console and those above it (compiled with the console library's feature definitions), and the
# tests, the platform's most included headers as well. Each header is built by the first library
# of its kind and reused by the others; -Winvalid-pch (an error with ZEL_WERROR) reports a
# library whose options differ. A header in a precompiled header is read as a system header, so
# its own warnings would go unseen: zel_pch_headers compiles each of the platform's headers
# listed here on its own, with every warning. A source still includes what it uses;
# -DZEL_PCH=OFF builds without them.
set(ZEL_PCH_PLATFORM_HEADERS_low platform/core/value.h platform/core/strings.h)
set(ZEL_PCH_PLATFORM_HEADERS_term ${ZEL_PCH_PLATFORM_HEADERS_low}
    platform/core/memvar.h platform/core/numfmt.h platform/core/dates.h platform/text/polish.h
    platform/db/table.h platform/db/fields.h platform/db/workarea.h platform/db/cdx_routines.h
    platform/db/toolkit.h platform/expr/registry.h platform/term/console.h platform/term/keys.h
    platform/toolkit/messages.h platform/toolkit/windows.h platform/suite/current.h)
# Only standard headers those and the platform's most used headers include anyway: one more
# header in every unit could let a call find an overload of it (<filesystem> brings std::quoted).
set(zel_pch_std_headers
    <compare> <cstdint> <functional> <memory> <optional> <span> <stdexcept> <string>
    <string_view> <variant> <vector>)
foreach(kind low term)
  set(ZEL_LIBRARY_PCH_HEADERS_${kind} ${zel_pch_std_headers})
  foreach(h ${ZEL_PCH_PLATFORM_HEADERS_${kind}})
    list(APPEND ZEL_LIBRARY_PCH_HEADERS_${kind} <${h}>)
  endforeach()
endforeach()
# zel_header_checks(<out-var> <folder> <header>...): for each header a source in <folder> of the
# build tree that includes only it; <out-var> is set to the sources.
function(zel_header_checks out folder)
  set(checks)
  foreach(h ${ARGN})
    string(MAKE_C_IDENTIFIER "${h}" id)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${folder}/${id}.cpp CONTENT "#include \"${h}\"\n")
    list(APPEND checks ${CMAKE_BINARY_DIR}/${folder}/${id}.cpp)
  endforeach()
  set(${out} ${checks} PARENT_SCOPE)
endfunction()
if(ZEL_PCH)
  # Each platform header of the precompiled headers compiled on its own, outside them.
  zel_header_checks(zel_pch_checks zel_pch_headers ${ZEL_PCH_PLATFORM_HEADERS_term})
  add_library(zel_pch_headers OBJECT ${zel_pch_checks})
  target_include_directories(zel_pch_headers PRIVATE ${CMAKE_SOURCE_DIR})
endif()
# The inline code of the precompiled headers compiled once (clang's -fpch-codegen). Only in
# unoptimised builds: an optimised unit would no longer see those bodies to inline them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(zel_pch_codegen_default ON)
else()
  set(zel_pch_codegen_default OFF)
endif()
option(ZEL_PCH_CODEGEN "Compile the inline code of the precompiled headers once (clang, Debug)"
       ${zel_pch_codegen_default})
if(ZEL_PCH AND ZEL_PCH_CODEGEN)
  list(APPEND CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH -fpch-codegen -fpch-debuginfo)
  # The template instances that most library units made and compiled for themselves (the
  # value's copies and lists, the texts' members and lists: in 60 to 130 of some 150 units each)
  # are made in the headers too (cmake/library_pch_instances.h), so compiled once with their
  # inline code; a unit calls them. Without that code compiled once the header would only add
  # their instantiation to every unit. Compiled on its own too, for its warnings.
  foreach(kind low term)
    list(APPEND ZEL_LIBRARY_PCH_HEADERS_${kind} <cmake/library_pch_instances.h>)
  endforeach()
  zel_header_checks(zel_pch_instance_checks zel_pch_headers cmake/library_pch_instances.h)
  target_sources(zel_pch_headers PRIVATE ${zel_pch_instance_checks})
endif()
# The optimisation of that inline code's object (-O1, say): the units call it, so in an
# unoptimised build it is where most of the processor time goes (the strings' and the value's
# members). The test run (test.sh) sets it; empty: compiled as the units are.
set(ZEL_PCH_CODE_OPT "" CACHE STRING "Optimisation flags of the precompiled headers' inline code")
# Libraries (by their zel_library() name) compiled with -O1 in an unoptimised build, without the
# precompiled header (an optimised unit cannot take a header precompiled unoptimised). The test
# run (test.sh) names the platform's lowest layers, which every test runs through.
set(ZEL_OPTIMIZED_LIBRARIES "" CACHE STRING "Libraries compiled with -O1 in an unoptimised build")

# zel_pch_object(<target> <position-independence flag> <out-var>): the archive of the inline code
# of <target>'s precompiled header (built with ZEL_PCH_CODEGEN), compiled from the header itself
# with the options the target's units are compiled with; <out-var> is set to what links it whole,
# empty without it.
function(zel_pch_object target pic out)
  set(${out} "" PARENT_SCOPE)
  if(NOT ZEL_PCH OR NOT ZEL_PCH_CODEGEN)
    return()
  endif()
  get_target_property(dir ${target} BINARY_DIR)
  set(pch ${dir}/CMakeFiles/${target}.dir/cmake_pch.hxx.pch)
  set(obj ${dir}/CMakeFiles/${target}.dir/cmake_pch_code.o)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_CXX_COMPILER} ${flags} "$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>"
            ${pic} -std=c++${CMAKE_CXX_STANDARD} ${ZEL_PCH_CODE_OPT} -c ${pch} -o ${obj}
    DEPENDS ${pch}
    COMMAND_EXPAND_LISTS VERBATIM
    COMMENT "Compiling the inline code of the precompiled header of ${target}")
  set_source_files_properties(${obj} PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
  # An archive of its own: as a source of <target> itself the object would wait for the header,
  # which waits for the target's sources.
  add_library(${target}_pch_code STATIC ${obj})
  set_target_properties(${target}_pch_code PROPERTIES LINKER_LANGUAGE CXX)
  set_property(GLOBAL PROPERTY ZEL_PCH_OBJECT_${target} ${obj})
  set(${out} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_pch_code>" PARENT_SCOPE)
endfunction()

# zel_library_pch(<name> <deps...>): <name>_a compiles with the precompiled header of its kind.
function(zel_library_pch name)
  if(NOT ZEL_PCH)
    return()
  endif()
  # The console library's feature definitions reach every library that uses it.
  set(kind low)
  if(name STREQUAL "platform_term")
    set(kind term)
  endif()
  foreach(dep ${ARGN})
    get_property(dep_kind GLOBAL PROPERTY ZEL_PCH_KIND_${dep})
    if(dep_kind STREQUAL "term")
      set(kind term)
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ZEL_PCH_KIND_${name} ${kind})
  # Sources including curses compile without it: its short global names (`refresh()`, `scroll()`)
  # would silently become the console's of the header, declared before curses in that namespace.
  get_target_property(srcs ${name}_a SOURCES)
  foreach(src ${srcs})
    if(src MATCHES "\\.cpp$")
      file(READ ${src} head LIMIT 8192)
      if(head MATCHES "#[ \t]*include[ \t]*[<\"](n?curses[a-z]*|ncursesw?/[a-z]+|term)\\.h[>\"]")
        set_source_files_properties(${src} TARGET_DIRECTORY ${name}_a PROPERTIES
                                    SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
  if(name IN_LIST ZEL_OPTIMIZED_LIBRARIES AND NOT CMAKE_BUILD_TYPE MATCHES "Rel")
    return()
  endif()
  get_property(owner GLOBAL PROPERTY ZEL_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${name}_a REUSE_FROM ${owner})
    return()
  endif()
  target_precompile_headers(${name}_a PRIVATE ${ZEL_LIBRARY_PCH_HEADERS_${kind}})
  set_property(GLOBAL PROPERTY ZEL_PCH_OWNER_${kind} ${name}_a)
  # The header's inline code goes into the archive of the library that builds it, which every
  # library reusing the header links (and every binary with them, the program's library or not).
  zel_pch_object(${name}_a -fPIC code)
  set_property(GLOBAL PROPERTY ZEL_PCH_CODE_${kind} "${code}")
endfunction()

# zel_reuse_library_pch(<target>): a library outside zel_library() that links the program's
# library (so the console's definitions and the header's inline code) compiles with the header
# of the console and the libraries above it.
function(zel_reuse_library_pch target)
  get_property(owner GLOBAL PROPERTY ZEL_PCH_OWNER_term)
  if(ZEL_PCH AND owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# zel_library(<name> [DEPS lib...] [EXCLUDE file...] [ALONE file...])
# A static library of every .cpp below the calling folder but the excluded ones
# (programs' main files, given relative to the folder). ALONE files (relative to the folder)
# are compiled on their own instead of in a unity batch.
function(zel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;ALONE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  set(alone)
  foreach(x ${ARG_ALONE})
    list(APPEND alone ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs)
    # The archive is linked whole, so routines that register themselves by name (and are
    # reached only through the registry) are never dropped by the linker.
    add_library(${name}_a STATIC ${srcs})
    zel_unity(${name}_a ALONE ${alone})
    if(name IN_LIST ZEL_OPTIMIZED_LIBRARIES AND NOT CMAKE_BUILD_TYPE MATCHES "Rel")
      target_compile_options(${name}_a PRIVATE -O1)
    endif()
    target_include_directories(${name}_a PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name}_a PUBLIC ${ARG_DEPS})
    zel_library_pch(${name} ${ARG_DEPS})
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_a>")
    # The inline code of the library's precompiled header.
    get_property(kind GLOBAL PROPERTY ZEL_PCH_KIND_${name})
    get_property(code GLOBAL PROPERTY ZEL_PCH_CODE_${kind})
    if(code)
      target_link_libraries(${name} INTERFACE "${code}")
    endif()
    set_property(GLOBAL APPEND PROPERTY ZEL_LIBRARIES ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zel_program_libraries()
# The one aggregate of every library of the program (platform layers and areas). The program,
# every test binary and every benchmark link exactly this, so a test never runs a routine that
# the program lacks. Called once, after every library folder has been added.
# With ZEL_SHARED (the default) the aggregate is one shared library: each binary then holds only
# its own objects, where a static link would copy the whole program (hundreds of megabytes with
# the sanitizers and debug information) into each of them.
function(zel_program_libraries)
  get_property(libs GLOBAL PROPERTY ZEL_LIBRARIES)
  if(NOT ZEL_SHARED)
    add_library(zel_program INTERFACE)
    target_link_libraries(zel_program INTERFACE ${libs})
    return()
  endif()
  # The outside libraries the layers use stay visible to the binaries (a test may call them).
  set(outside)
  foreach(lib ${libs})
    if(NOT TARGET ${lib}_a)
      continue()
    endif()
    get_target_property(deps ${lib}_a INTERFACE_LINK_LIBRARIES)
    if(NOT deps)
      continue()
    endif()
    foreach(dep ${deps})
      if(NOT dep IN_LIST libs)
        list(APPEND outside ${dep})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES outside)
  # Written only when its text changes, so that a configure with nothing changed relinks nothing.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zel_program.cpp
       CONTENT "// The program's libraries, linked whole.\n")
  add_library(zel_program SHARED ${CMAKE_BINARY_DIR}/zel_program.cpp)
  target_link_libraries(zel_program PRIVATE ${libs} PUBLIC ${outside})
  target_include_directories(zel_program PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# Precompiled header of the test binaries: GoogleTest, the standard headers the tests use most
# and the platform's value and string headers, parsed once per build tree instead of once per
# unit, their inline code compiled once with ZEL_PCH_CODEGEN (the object linked into every test
# binary). Every test binary compiles with the same options, so all of them reuse the one header
# built by zel_test_pch; -Winvalid-pch (an error with ZEL_WERROR) reports a test whose options
# differ. A source still includes what it uses, and -DZEL_PCH=OFF builds without it.
# The tests' own helpers that most units include (through their fixtures) are in it too, with the
# platform headers they bring: their inline code (the data folders' templates, the temporary
# folders) was compiled again in each of some 140 units. So are the table checks, the kill and
# power-loss loops and the ledger reader (inline routines of up to 67 KB of code each, compiled
# in 12 to 49 units each) and the stock engine's header, which half the units include: with them
# the test units took about a sixth less processor time (the header's own code 10 s more). Each
# of those helpers is compiled on its own as well, outside the header, so that its warnings are
# seen (ZEL_TEST_PCH_CHECKED). A helper whose headers declare a name that tests define for
# themselves stays out: the process place's brings the namespace platform::fs, and a test with
# `using namespace platform;` and its own `namespace fs = std::filesystem;` would then read `fs`
# as ambiguous.
set(ZEL_TEST_PCH_CHECKED tests/support/temp_dir.h tests/support/data_folder.h
    tests/support/config_folder.h tests/support/table_checks.h tests/support/kill_loop.h
    tests/support/power_loss.h)
set(ZEL_TEST_PCH_HEADERS
    <gtest/gtest.h> <algorithm> <chrono> <cstdio> <cstdlib> <filesystem> <fstream> <functional>
    <map> <memory> <optional> <set> <sstream> <string> <string_view> <vector>)
# With the header's inline code compiled once, the template instances that nearly every test
# unit made and compiled for itself (the value's copies and lists, GoogleTest's printers and
# comparisons of the built-in types: in 80 to 135 of some 170 units each) are made in the header
# too (cmake/test_pch_instances.h), so compiled once; a unit calls them. Without it (GCC, an
# optimised build) the header would only add their instantiation to every unit.
if(ZEL_PCH AND ZEL_PCH_CODEGEN)
  list(APPEND ZEL_TEST_PCH_CHECKED cmake/test_pch_instances.h)
endif()
foreach(h ${ZEL_PCH_PLATFORM_HEADERS_term} ${ZEL_TEST_PCH_CHECKED} platform/suite/vat_rates.h
        platform/suite/schema.h stock/stock.h)
  list(APPEND ZEL_TEST_PCH_HEADERS <${h}>)
endforeach()

# Options added to the test binaries' own compile (after the build type's): the test run
# (test.sh) compiles them without debug information.
set(ZEL_TEST_COMPILE_OPTIONS "" CACHE STRING "Options added to the test binaries' compile")
# Options added to the benchmarks' own compile: the test run, which builds them only to see
# that they still build and runs none of them, compiles their own code without debug
# information or the sanitizers' instrumentation (their cases are those of the libraries the
# benchmarks link, instrumented as before, when one is run from the test run's folder).
set(ZEL_BENCH_COMPILE_OPTIONS "" CACHE STRING "Options added to the benchmarks' own compile")

# The test binaries' compile options, set alike on every test binary and on zel_test_pch.
function(zel_test_options target)
  if(NOT TARGET zel_test_main)
    # Every test binary's main: the tests run under a Polish station's locale (tests/test_main.cpp).
    add_library(zel_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
    target_link_libraries(zel_test_main PUBLIC GTest::gtest zel_program)
  endif()
  target_link_libraries(${target} PRIVATE zel_program GTest::gtest zel_test_main Threads::Threads)
  if(ZEL_TEST_COMPILE_OPTIONS)
    target_compile_options(${target} PRIVATE ${ZEL_TEST_COMPILE_OPTIONS})
  endif()
  target_compile_definitions(${target} PRIVATE
    ZEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZEL_SHARED_DIR="${ZEL_SHARED_DIR}"
    ZEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT ZEL_PCH)
    return()
  endif()
  if(NOT TARGET zel_test_pch)
    # An empty test binary that only builds the header; it is never run.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zel_test_pch.cpp
         CONTENT "// Builds the precompiled header of the test binaries.\n")
    # Each test helper of the header compiled on its own, without the header, with every warning.
    zel_header_checks(checks zel_test_pch_headers ${ZEL_TEST_PCH_CHECKED})
    set_source_files_properties(${checks} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    add_executable(zel_test_pch ${CMAKE_BINARY_DIR}/zel_test_pch.cpp ${checks})
    zel_test_options(zel_test_pch)
    target_precompile_headers(zel_test_pch PRIVATE ${ZEL_TEST_PCH_HEADERS})
    zel_pch_object(zel_test_pch -fPIE code)
    set_property(GLOBAL PROPERTY ZEL_TEST_PCH_CODE "${code}")
  endif()
  # With ZEL_PCH_CODEGEN each test binary links the inline code of the header. That code holds
  # every inline function of GoogleTest's and the standard headers, some of which call what the
  # installed libraries lack (GoogleTest's char8_t printers): the binary keeps only the code it
  # reaches (--gc-sections), so only a call that a test makes must be found, as without it.
  # The object is linked as a file, which only the link waits for: linked as its archive's
  # target, every unit of every test binary waited for its compile (some 10 to 20 s, the units
  # needing only the header).
  get_property(code GLOBAL PROPERTY ZEL_TEST_PCH_CODE)
  get_target_property(type ${target} TYPE)
  if(code AND NOT type STREQUAL "STATIC_LIBRARY")
    get_property(obj GLOBAL PROPERTY ZEL_PCH_OBJECT_zel_test_pch)
    target_link_libraries(${target} PRIVATE ${obj})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${obj})
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
  endif()
  if(NOT target STREQUAL "zel_test_pch")
    target_precompile_headers(${target} REUSE_FROM zel_test_pch)
  endif()
endfunction()

# Test cases per CTest entry: each entry runs, in one process, suites next to each other whose
# cases add up to ZEL_TEST_GROUP at most, or ZEL_TEST_GROUP cases of a bigger suite
# (cmake/zel_test_groups.cmake says why); 1 gives each case its own entry. At 48 instead of 16
# the binaries start 344 times instead of 649 and their cases took 638 s of processor time
# instead of 692 on two processors; the kill and power-loss sweeps, which hold the processors
# longest, keep their entries of their own, so the groups still fill in beside them.
set(ZEL_TEST_GROUP 48 CACHE STRING "Test cases run by one CTest entry at most")
set(ZEL_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/zel_test_groups.cmake)

# The members of the test fixtures that many test binaries include (the classes' inline code
# was compiled again in every unit including their header, a tenth of the test objects' code):
# each defined in a source beside its header, compiled once into one archive that every test
# binary links, of which a binary takes only the objects it calls. zel_test() leaves them out of
# the sources of the folder they stand in. Templates stay in the headers.
set(ZEL_TEST_SUPPORT_SOURCES tests/stock/stock_fixture.cpp tests/stock/stock_engine_fixture.cpp
    tests/sales/driver/driver_fixture.cpp tests/warehouse/save/save_fixture.cpp)

# zel_test(<name> [ALONE file...] [SINGLE suite...])
# One GoogleTest binary of every .cpp in the calling folder. Its cases are listed when CTest
# starts (after the binary changed) and become CTest entries named <name>.<suite> (small suites
# run together: <name>.<suite>+<suite>...; a suite of more than ZEL_TEST_GROUP cases:
# <name>.<suite>/1, /2...), so the entries run in parallel; the
# cases of a SINGLE suite are entries of their own, <name>.<suite>.<case>, each its own process
# (a case that leans on a fresh process). ALONE files (relative to the folder) are compiled on
# their own instead of in a unity batch.
function(zel_test name)
  cmake_parse_arguments(ARG "" "" "ALONE;SINGLE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(support)
  foreach(s ${ZEL_TEST_SUPPORT_SOURCES})
    list(APPEND support ${CMAKE_SOURCE_DIR}/${s})
  endforeach()
  if(support)
    list(REMOVE_ITEM srcs ${support})
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  set(alone)
  foreach(x ${ARG_ALONE})
    list(APPEND alone ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  zel_unity(test_${name} SAME_DIRECTIVES ALONE ${alone})
  zel_unity_test_linkage(test_${name})
  zel_test_options(test_${name})
  if(support)
    if(NOT TARGET zel_test_support)
      add_library(zel_test_support STATIC ${support})
      # Compiled as the test binaries' units are (position-independent code for an executable
      # when they are): the tests' precompiled header is taken only with the options it was
      # built with.
      if(CMAKE_POSITION_INDEPENDENT_CODE)
        set_target_properties(zel_test_support PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(zel_test_support PRIVATE -fPIE)
      endif()
      zel_test_options(zel_test_support)
    endif()
    target_link_libraries(test_${name} PRIVATE zel_test_support)
  endif()
  # As gtest_discover_tests(... DISCOVERY_MODE PRE_TEST) does, with groups of cases.
  set(base "${CMAKE_CURRENT_BINARY_DIR}/test_${name}")
  set(exe "$<TARGET_FILE:test_${name}>")
  string(CONCAT content
    "if(EXISTS \"${exe}\")\n"
    "  if(NOT EXISTS \"${base}_groups.cmake\" OR\n"
    "     NOT \"${base}_groups.cmake\" IS_NEWER_THAN \"${exe}\" OR\n"
    "     NOT \"${base}_groups.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT \"${base}_groups.cmake\" IS_NEWER_THAN \"${ZEL_TEST_GROUPS_SCRIPT}\")\n"
    "    include(\"${ZEL_TEST_GROUPS_SCRIPT}\")\n"
    "    set(TEST_EXECUTABLE [==[${exe}]==])\n"
    "    set(TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "    set(TEST_PREFIX [==[${name}.]==])\n"
    "    set(TEST_GROUP ${ZEL_TEST_GROUP})\n"
    "    set(TEST_SINGLE [==[${ARG_SINGLE}]==])\n"
    "    set(TEST_TIMEOUT 600)\n"
    "    set(CTEST_FILE [==[${base}_groups.cmake]==])\n"
    "    zel_test_groups_write()\n"
    "  endif()\n"
    "  include(\"${base}_groups.cmake\")\n"
    "else()\n"
    "  add_test(test_${name}_NOT_BUILT test_${name}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
