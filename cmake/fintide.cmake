# fintide_sources(VAR DIR...): every .cpp under the given source folders.
function(fintide_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  if(NOT files)
    # A library whose folders are still empty stays a valid target.
    set(files ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# fintide_add_test(NAME FOLDERS FOLDER... LIBS LIB...): one test program test_NAME of every
# .cpp in the folders tests/FOLDER (not their subfolders), each test case registered with CTest
# under a timeout. A suite named *Integration (real processes, sockets or wall-clock time) gets
# the label "integration", every other test "unit": `ctest -L unit` is the quick run. Integration
# tests wait on real time, so ctest -j starts them before the units (COST) to overlap the waits.
function(fintide_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;LIBS")
  set(files)
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  if(NOT files)
    return()
  endif()
  add_executable(test_${name} ${files})
  target_link_libraries(test_${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # GoogleTest's parameterized-test macros name a lambda parameter like their own.
  target_compile_options(test_${name} PRIVATE -Wno-shadow)
  gtest_discover_tests(test_${name} TEST_FILTER "-*Integration.*" TEST_LIST test_${name}_unit
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS unit
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  gtest_discover_tests(test_${name} TEST_FILTER "*Integration.*"
                       TEST_LIST test_${name}_integration DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 LABELS integration COST 5
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# fintide_add_bench(NAME SOURCE LIBS...): a benchmark program, or with FINTIDE_BENCH=OFF its
# source compiled at -O0 without debug information, linked into nothing.
function(fintide_add_bench name source)
  if(FINTIDE_BENCH)
    add_executable(${name} ${source})
  else()
    add_library(${name} OBJECT ${source})
    target_compile_options(${name} PRIVATE -O0 -g0)
  endif()
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()
