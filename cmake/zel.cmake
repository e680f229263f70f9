# Shared build settings and helpers for every area.

set(ZEL_SHARED_DIR "${CMAKE_SOURCE_DIR}/../shared" CACHE PATH "Folder with schemas and fixtures")

add_compile_options(-Wall -Wextra)
if(ZEL_WERROR)
  add_compile_options(-Werror)
endif()
if(ZEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# zel_library(<name> [DEPS lib...] [EXCLUDE file...])
# A static library of every .cpp below the calling folder but the excluded ones
# (programs' main files, given relative to the folder).
function(zel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs)
    # The archive is linked whole, so routines that register themselves by name (and are
    # reached only through the registry) are never dropped by the linker.
    add_library(${name}_a STATIC ${srcs})
    target_include_directories(${name}_a PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name}_a PUBLIC ${ARG_DEPS})
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_a>")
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

# zel_test(<name>)
# One GoogleTest binary of every .cpp in the calling folder; each test case is its own CTest
# entry, so cases run in parallel.
include(GoogleTest)
function(zel_test name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE zel_program GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(test_${name} PRIVATE
    ZEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZEL_SHARED_DIR="${ZEL_SHARED_DIR}"
    ZEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(test_${name}
    TEST_PREFIX "${name}."
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600)
endfunction()
