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

# vatolbo_tests(<label> [DEPS <libs>...] [TEST_FILTER <gtest filter>])
# One gtest executable per test folder, built from every .cpp in it; each
# test case becomes a ctest test carrying the folder's label. TEST_FILTER
# leaves out cases the folder discovers again with properties of their own.
function(vatolbo_tests label)
  cmake_parse_arguments(ARG "" "TEST_FILTER" "DEPS" ${ARGN})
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
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    ${filter}
    PROPERTIES LABELS ${label}
    ENVIRONMENT "VATOLBO_BUILD_DIR=${PROJECT_BINARY_DIR}")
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
