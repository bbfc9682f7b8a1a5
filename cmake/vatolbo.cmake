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

# vatolbo_tests(<label> [DEPS <libs>...])
# One gtest executable per test folder, built from every .cpp in it; each
# test case becomes a ctest test carrying the folder's label.
function(vatolbo_tests label)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target tests_${label})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label}
    ENVIRONMENT "VATOLBO_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
