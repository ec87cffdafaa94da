# kototsuna_add_test(NAME SOURCES ... LIBRARIES ...)
#
# One GoogleTest executable registered as one CTest test. Every test runs on
# Qt's offscreen platform, so a window test never needs a display and nobody
# has to remember to set it.
function(kototsuna_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} kototsuna_test_support GTest::gtest)
  if(NOT "GTest::gtest_main" IN_LIST ARG_LIBRARIES AND NOT "kototsuna_qt_test_main" IN_LIST ARG_LIBRARIES)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 900)
endfunction()
