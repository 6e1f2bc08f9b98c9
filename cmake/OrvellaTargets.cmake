include(GoogleTest)

# Adds every sub-folder of the current folder that has a CMakeLists.txt.
function(orvella_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(child ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# orvella_test(NAME SOURCES a.cpp b.cpp LIBS lib... [ENV VAR=value ...] [PREFIX text]
#              [SERIAL])
# PREFIX goes before each test's name, for programs built twice from one source.
# SERIAL keeps the program's tests from running at the same time as each other (they
# share the program's device root: its log file and registry), while other programs'
# tests still run beside them.
# One GoogleTest program. Each test program runs with its own device root inside the
# build tree so that no test writes into the developer's home folder. The device root is
# the one ENVIRONMENT entry: gtest_discover_tests keeps only the first entry of a list, so
# the rest of the test environment (silent audio sink, artifact folder, ENV extras) is set
# by the shared test main (tests/support/TestMain.cpp) from compile definitions.
function(orvella_test name)
  cmake_parse_arguments(T "SERIAL" "PREFIX" "SOURCES;LIBS;ENV" ${ARGN})
  set(_lock "")
  if(T_SERIAL)
    set(_lock RESOURCE_LOCK "device-root-${name}")
  endif()
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${name} PRIVATE orvella_options ${T_LIBS} GTest::gmock GTest::gtest)
  string(REPLACE ";" "|" _extra "${T_ENV}")
  target_compile_definitions(${name} PRIVATE
    ORVELLA_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output"
    ORVELLA_TEST_ENV="${_extra}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${T_PREFIX}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES
      ENVIRONMENT "ORVELLA_DEVICE_ROOT=${CMAKE_BINARY_DIR}/test-device-roots/${name}"
      TIMEOUT 120
      ${_lock})
endfunction()

# orvella_benchmark(NAME SOURCES ... LIBS ...)
function(orvella_benchmark name)
  if(NOT ORVELLA_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE orvella_options ${B_LIBS} benchmark::benchmark)
endfunction()

# orvella_fuzzer(NAME SOURCES ... LIBS ... [CORPUS dir])
# A libFuzzer target; built only with ORVELLA_FUZZ (clang). scripts/fuzz.sh runs each one
# for a short while over its seed corpus.
function(orvella_fuzzer name)
  if(NOT ORVELLA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE orvella_options ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/bin)
  set_property(GLOBAL APPEND PROPERTY ORVELLA_FUZZERS "${name}|${F_CORPUS}")
endfunction()
