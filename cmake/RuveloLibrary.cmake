# ruvelo_library(<name> [FOLDERS dirs...] [DEPS libs...] [TEST_DEPS libs...] [FUZZ_DEPS libs...])
#
# One library per source folder: every *.cpp of the folder except the tests
# (*_test.cpp), fuzz targets (*_fuzz.cpp) and benchmarks (*_bench.cpp), and
# likewise of each subfolder named in FOLDERS, whose code is part of the
# same library. A folder's posix/ or windows/ subfolder, where it has one,
# is part of the library when building for that family of systems: the code
# that calls the system, or a library only that family has, and nothing
# else. The tests become one GoogleTest executable, <name>_test,
# registered with CTest. With RUVELO_FUZZ, each <stem>_fuzz.cpp becomes a libFuzzer
# executable <name>_<stem>_fuzz.
function(ruvelo_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS;TEST_DEPS;FUZZ_DEPS" ${ARGN})
  set(dirs "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(folder IN LISTS ARG_FOLDERS)
    list(APPEND dirs "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  endforeach()
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY "${dir}/${RUVELO_PLATFORM}")
      list(APPEND dirs "${dir}/${RUVELO_PLATFORM}")
    endif()
  endforeach()
  list(TRANSFORM dirs APPEND "/*.cpp" OUTPUT_VARIABLE patterns)
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "_(test|fuzz|bench)\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  if(RUVELO_TESTS)
    list(TRANSFORM dirs APPEND "/*_test.cpp" OUTPUT_VARIABLE test_patterns)
    file(GLOB tests CONFIGURE_DEPENDS ${test_patterns})
    ruvelo_drop_unbuildable_tests(tests)
    if(NOT RUVELO_HTTPLIB)
      list(REMOVE_ITEM ARG_TEST_DEPS PkgConfig::HTTPLIB)
    endif()
    # The libraries tests use to make their fixtures (certificates, archives)
    # have no MinGW build; the tests that need them are POSIX-only
    # (ruvelo_drop_unbuildable_tests).
    if(WIN32)
      list(REMOVE_ITEM ARG_TEST_DEPS OpenSSL::SSL OpenSSL::Crypto LibArchive::LibArchive)
    endif()
    if(tests)
      add_executable(${name}_test ${tests})
      target_link_libraries(${name}_test PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
      ruvelo_test_headers(${name}_test)
      gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
    endif()
  endif()

  if(RUVELO_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp")
    foreach(source IN LISTS fuzzers)
      get_filename_component(stem "${source}" NAME_WE)
      add_executable(${name}_${stem} "${source}")
      target_link_libraries(${name}_${stem} PRIVATE ${name} ${ARG_FUZZ_DEPS})
      target_link_options(${name}_${stem} PRIVATE -fsanitize=fuzzer)
    endforeach()
  endif()
endfunction()

# ruvelo_test_headers(<target>): the test framework's headers and the JSON
# library's, which nearly every test file includes and which take seconds
# to compile each time, compiled once for the target when files compile one
# by one. Worth it from a few files up; a target of fewer compiles them as
# it is. Batched (unity) builds read them once a batch already, and there
# the precompiled header would cost more than it saves.
function(ruvelo_test_headers target)
  get_target_property(sources ${target} SOURCES)
  list(LENGTH sources count)
  if(NOT CMAKE_UNITY_BUILD AND count GREATER_EQUAL 4)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>)
  endif()
endfunction()

# ruvelo_drop_unbuildable_tests(<list variable>): without cpp-httplib
# (RUVELO_HTTPLIB off), the test files that serve HTTP in-process, through
# the test servers that are built on it, are taken off the list; on Windows
# also those that make their fixtures with OpenSSL or libarchive, which have
# no MinGW build (test signing keys come from CNG there, testkeys.h).
function(ruvelo_drop_unbuildable_tests var)
  set(patterns "")
  if(NOT RUVELO_HTTPLIB)
    list(APPEND patterns "httplib\\.h" ".*(test_server|h2_test_server|testsite|fake_service_testing)\\.h")
  endif()
  if(WIN32)
    list(APPEND patterns "openssl/.*" "archive(_entry)?\\.h" ".*testarchive\\.h")
  endif()
  if(NOT patterns)
    return()
  endif()
  list(JOIN patterns "|" alternatives)
  set(kept "")
  foreach(file IN LISTS ${var})
    file(STRINGS "${file}" serving REGEX "#include [\"<](${alternatives})[\">]")
    if(NOT serving)
      list(APPEND kept "${file}")
    endif()
  endforeach()
  set(${var} "${kept}" PARENT_SCOPE)
endfunction()
