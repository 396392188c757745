# suite_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [PROGRAMS Prog1 Prog2])
# Builds a GoogleTest executable and registers each of its cases with CTest.
# PROGRAMS makes the listed executables available to end-to-end tests as
# the compile definitions PROG_<Name>="<path>" and adds a build dependency.
# Without GoogleTest the target is defined but not built nor registered.
function(suite_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROGRAMS" ${ARGN})
  if(NOT SUITE_WITH_TESTS)
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SOURCE_DIR="${PROJECT_SOURCE_DIR}" BINARY_DIR="${PROJECT_BINARY_DIR}")
  foreach(prog ${T_PROGRAMS})
    add_dependencies(${name} ${prog})
    target_compile_definitions(${name} PRIVATE PROG_${prog}="$<TARGET_FILE:${prog}>")
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endfunction()

# suite_benchmark(NAME SOURCES a.cpp LIBS lib1): a Google Benchmark program,
# built only when benchmarks are enabled; never registered as a test.
function(suite_benchmark name)
  if(NOT SUITE_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    SOURCE_DIR="${PROJECT_SOURCE_DIR}" BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# suite_fuzz(NAME SOURCES a.cpp LIBS lib1 [INSTRUMENT lib1 lib2]): a libFuzzer
# target, built only with -DSUITE_FUZZ=ON (clang); the INSTRUMENT libraries
# get the fuzzer's coverage instrumentation. Its seed corpus is replayed by
# the normal tests.
function(suite_fuzz name)
  if(NOT SUITE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;INSTRUMENT" ${ARGN})
  foreach(lib ${F_INSTRUMENT})
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()

# suite_test_support(TARGET): a library only the tests link (it needs
# GoogleTest); left out of the build when the tests are.
function(suite_test_support target)
  if(NOT SUITE_WITH_TESTS)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()
