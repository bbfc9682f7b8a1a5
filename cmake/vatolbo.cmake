# vatolbo_library(<folder> [DEPS <libs>...])
# One static library per source folder, named vatolbo_<folder>, built from
# every .cpp in the folder and its subfolders. Includes are rooted at the
# project root: #include "platform/bstr.h".
function(vatolbo_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(vatolbo_${folder} STATIC ${sources})
    set(scope PUBLIC)
  else()
    # A folder of headers only (interfaces and their member declarations).
    add_library(vatolbo_${folder} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(vatolbo_${folder} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(vatolbo_${folder} ${scope} ${ARG_DEPS} Threads::Threads)
endfunction()

# The time ctest gives a test, and a long one (rounds of forks, exits and
# cancellations). A test's watchdog (tests/support/test_watchdog.h) ends it
# a minute earlier, with the stacks of its threads.
set(VATOLBO_TEST_TIMEOUT 300)
set(VATOLBO_LONG_TEST_TIMEOUT 900)
# What listing a test program's cases may take, on a busy machine too.
set(VATOLBO_DISCOVERY_TIMEOUT 120)

# vatolbo_test_properties(<timeout>): the PROPERTIES arguments of
# gtest_discover_tests for a test of that timeout, in test_properties.
# (A second variable of ENVIRONMENT would need a ';', which those
# arguments split at.)
macro(vatolbo_test_properties timeout)
  set(test_properties TIMEOUT ${timeout}
      ENVIRONMENT "VATOLBO_BUILD_DIR=${PROJECT_BINARY_DIR}"
      ENVIRONMENT_MODIFICATION "VATOLBO_TEST_TIMEOUT=set:${timeout}")
endmacro()

# The main of every test program: gtest's, with each test's watchdog.
function(vatolbo_testmain)
  if(NOT TARGET vatolbo_testmain)
    add_library(vatolbo_testmain STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp
                ${PROJECT_SOURCE_DIR}/tests/support/test_watchdog.cpp)
    target_include_directories(vatolbo_testmain PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vatolbo_testmain PUBLIC vatolbo_process_tree GTest::gtest Threads::Threads)
  endif()
endfunction()

# vatolbo_tests(<label> [DEPS <libs>...] [TEST_FILTER <gtest filter>])
# One gtest executable per test folder, built from every .cpp in it; each
# test case becomes a ctest test carrying the folder's label. TEST_FILTER
# leaves out cases the folder discovers again with properties of their own.
function(vatolbo_tests label)
  cmake_parse_arguments(ARG "" "TEST_FILTER" "DEPS" ${ARGN})
  vatolbo_testmain()
  set(filter)
  if(ARG_TEST_FILTER)
    set(filter TEST_FILTER ${ARG_TEST_FILTER})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Files under no_compile/ are compiled by tests that expect them to fail.
  list(FILTER sources EXCLUDE REGEX "/no_compile/")
  set(target tests_${label})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock vatolbo_testmain)
  vatolbo_test_properties(${VATOLBO_TEST_TIMEOUT})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${VATOLBO_DISCOVERY_TIMEOUT}
    ${filter}
    PROPERTIES LABELS ${label} ${test_properties})
endfunction()

# vatolbo_long_tests(<label> <gtest filter> [PROCESSORS <n>])
# Discovers again the cases of the folder's test program that match the
# filter (its vatolbo_tests leaves them out) with the long timeout; those
# that keep several processors busy say how many, so that ctest runs
# fewer tests beside them.
function(vatolbo_long_tests label filter)
  cmake_parse_arguments(ARG "" "PROCESSORS" "" ${ARGN})
  vatolbo_test_properties(${VATOLBO_LONG_TEST_TIMEOUT})
  if(ARG_PROCESSORS)
    list(APPEND test_properties PROCESSORS ${ARG_PROCESSORS})
  endif()
  gtest_discover_tests(tests_${label}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${VATOLBO_DISCOVERY_TIMEOUT}
    TEST_FILTER ${filter}
    PROPERTIES LABELS ${label} ${test_properties})
endfunction()

# vatolbo_tsan_tests(<label> <gtest filter>)
# The folder's cases that match the filter again under their own names
# ("tsan." before them) with the label tsan, which `make tsan` runs under
# ThreadSanitizer.
function(vatolbo_tsan_tests label filter)
  vatolbo_test_properties(${VATOLBO_TEST_TIMEOUT})
  gtest_discover_tests(tests_${label}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${VATOLBO_DISCOVERY_TIMEOUT}
    TEST_FILTER ${filter}
    TEST_PREFIX "tsan."
    PROPERTIES LABELS tsan ${test_properties})
endfunction()

# vatolbo_no_compile_test(<label> <source> <case> <expected error>)
# A ctest case that compiles one case of a source that must not compile and
# passes when the compiler reports the expected error; case 0 must compile.
function(vatolbo_no_compile_test label source case expected)
  get_filename_component(name ${source} NAME_WE)
  set(command ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${PROJECT_SOURCE_DIR}
      -DBAD_ROW=${case} ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  add_test(NAME ${label}.no_compile.${name}.${case} COMMAND ${command})
  if(case EQUAL 0)
    set_tests_properties(${label}.no_compile.${name}.${case} PROPERTIES LABELS ${label})
  else()
    set_tests_properties(${label}.no_compile.${name}.${case} PROPERTIES LABELS ${label}
                         PASS_REGULAR_EXPRESSION "${expected}")
  endif()
endfunction()
