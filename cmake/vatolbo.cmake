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

# The main of every test program: gtest's, with each test's watchdog.
function(vatolbo_testmain)
  if(NOT TARGET vatolbo_testmain)
    add_library(vatolbo_testmain STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp
                ${PROJECT_SOURCE_DIR}/tests/support/test_watchdog.cpp)
    target_include_directories(vatolbo_testmain PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vatolbo_testmain PUBLIC vatolbo_process_tree GTest::gtest Threads::Threads)
  endif()
endfunction()

# vatolbo_discover(<label> <timeout> <gtest filter> [PREFIX <prefix>]
#                  [LABEL <ctest label>] [PROCESSORS <n>])
# Makes the cases of tests_<label> that match the filter ctest tests
# (labelled <label> unless LABEL says otherwise), each
# given <timeout> and told it (VATOLBO_TEST_TIMEOUT) for its watchdog. (A
# second variable of ENVIRONMENT would need a ';', which these arguments
# split at.)
function(vatolbo_discover label timeout filter)
  cmake_parse_arguments(ARG "" "PREFIX;LABEL;PROCESSORS" "" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${label})
  endif()
  set(properties LABELS ${ARG_LABEL} TIMEOUT ${timeout}
      ENVIRONMENT "VATOLBO_BUILD_DIR=${PROJECT_BINARY_DIR}"
      ENVIRONMENT_MODIFICATION "VATOLBO_TEST_TIMEOUT=set:${timeout}")
  if(ARG_PROCESSORS)
    list(APPEND properties PROCESSORS ${ARG_PROCESSORS})
  endif()
  set(prefix)
  if(ARG_PREFIX)
    set(prefix TEST_PREFIX ${ARG_PREFIX})
  endif()
  gtest_discover_tests(tests_${label}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${VATOLBO_DISCOVERY_TIMEOUT}
    TEST_FILTER ${filter}
    ${prefix}
    PROPERTIES ${properties})
endfunction()

# vatolbo_tests(<label> [DEPS <libs>...] [LONG <gtest filter>[@<n>]...])
# One gtest executable per test folder, built from every .cpp in it; each
# test case becomes a ctest test carrying the folder's label. The cases
# that LONG names get the long timeout; "@<n>" after one says it keeps n
# processors busy, so that ctest runs fewer tests beside it.
function(vatolbo_tests label)
  cmake_parse_arguments(ARG "" "" "DEPS;LONG" ${ARGN})
  vatolbo_testmain()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Files under no_compile/ are compiled by tests that expect them to fail.
  list(FILTER sources EXCLUDE REGEX "/no_compile/")
  set(target tests_${label})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock vatolbo_testmain)
  set(long_filters)
  foreach(long IN LISTS ARG_LONG)
    string(REGEX MATCH "^([^@]+)(@([0-9]+))?$" matched "${long}")
    list(APPEND long_filters ${CMAKE_MATCH_1})
    set(processors)
    if(CMAKE_MATCH_3)
      set(processors PROCESSORS ${CMAKE_MATCH_3})
    endif()
    vatolbo_discover(${label} ${VATOLBO_LONG_TEST_TIMEOUT} ${CMAKE_MATCH_1} ${processors})
  endforeach()
  list(JOIN long_filters ":" left_out)
  vatolbo_discover(${label} ${VATOLBO_TEST_TIMEOUT} "*-${left_out}")  # "*-": every case
endfunction()

# vatolbo_tsan_tests(<label> <gtest filter>)
# The folder's cases that match the filter again under their own names
# ("tsan." before them) with the label tsan, which `make tsan` runs under
# ThreadSanitizer.
function(vatolbo_tsan_tests label filter)
  vatolbo_discover(${label} ${VATOLBO_TEST_TIMEOUT} ${filter} PREFIX "tsan." LABEL tsan)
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
