# Tests of the windows build run under wine: CMake starts every cross-built test program (and
# gtest_discover_tests lists their cases at build time) through CMAKE_CROSSCOMPILING_EMULATOR,
# tools/wine-run.sh with the build tree's own wine prefix (set in cmake/mingw-w64-x86_64.cmake).
#
# A test that runs under wine requires the fixture `wine`: its setup makes the prefix and starts
# wine's server and services once, detached from CTest's pipes, and its cleanup stops them when
# the run ends. Add such a test with
#   formula_wine_test(NAME name COMMAND target [args...] [any other add_test option])
# or give an existing one the properties with formula_wine_test_properties(name...), or pass
# ${FORMULA_TEST_PROPERTIES} among gtest_discover_tests' PROPERTIES. Each also sets LC_ALL=C.UTF-8
# (wine takes the user locale from the environment at process start), unless the test sets its
# own ENVIRONMENT afterwards. On other builds these add plain tests and set nothing.

set(FORMULA_TEST_PROPERTIES "")
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(FORMULA_TEST_PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT LC_ALL=C.UTF-8)
  add_test(NAME wine.start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300 LABELS wine)
  add_test(NAME wine.stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60 LABELS wine)
endif()

function(formula_wine_test_properties)
  if(FORMULA_TEST_PROPERTIES)
    set_tests_properties(${ARGN} PROPERTIES ${FORMULA_TEST_PROPERTIES})
  endif()
endfunction()

function(formula_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "")
  add_test(NAME ${arg_NAME} ${arg_UNPARSED_ARGUMENTS})
  formula_wine_test_properties(${arg_NAME})
endfunction()
