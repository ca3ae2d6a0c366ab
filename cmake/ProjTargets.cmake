# Helpers for the project's libraries and tests.
#
# proj_test(NAME SOURCES ... LIBS ...)
#   A portable GoogleTest suite: built in both trees. Natively each case is a
#   CTest test; in the Windows tree the whole executable is one test run under
#   Wine, which catches 32-bit differences.
#
# proj_win_test(NAME SOURCES ... LIBS ... [LOCK RESOURCE] [FIXTURE NAME] [SERIAL PATTERN])
#   A Windows-only suite: its cases are discovered under Wine when CTest runs.
#   The cases that match the GoogleTest filter PATTERN run while no other
#   test runs: they work the system's mouse and keyboard, which need their
#   window in front and the pointer where they put it. FIXTURE: a fixture
#   (one) that every case requires.
#
# A label list ("a;b") given to gtest_discover_tests' PROPERTIES is split and
# swallows the properties after it, so every suite carries one label only.

function(proj_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS wine)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS native)
  endif()
endfunction()

function(proj_win_test name)
  if(NOT WIN32)
    return()
  endif()
  # LOCK: a resource the tests share with other tests (the screen's mouse
  # pointer, say), so that ctest runs no two of them at once.
  cmake_parse_arguments(T "" "LOCK;SERIAL;FIXTURE" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(properties LABELS wine)
  if(T_LOCK)
    list(APPEND properties RESOURCE_LOCK ${T_LOCK})
  endif()
  if(T_FIXTURE)
    list(APPEND properties FIXTURES_REQUIRED ${T_FIXTURE})
  endif()
  if(T_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         TEST_FILTER "-${T_SERIAL}" PROPERTIES ${properties})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         TEST_FILTER "${T_SERIAL}" PROPERTIES ${properties} RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ${properties})
  endif()
endfunction()

# A DLL whose exports keep their plain names (no @N stdcall decoration).
function(proj_plain_dll name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_options(${name} PRIVATE -Wl,--kill-at)
endfunction()
