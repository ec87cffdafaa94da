# kototsuna_add_test(NAME SOURCES ... LIBRARIES ...)
#
# One GoogleTest executable, registered as one CTest test per test case
# (NAME.Suite.Case), so that a failure names its case. Every test runs on
# Qt's offscreen platform, so a window test never needs a display and nobody
# has to remember to set it.
include(GoogleTest)

# Listing the cases runs the executable once after it is linked; a
# sanitized one on a loaded machine may take far longer than CMake's
# default five seconds to start.
if(KOTOTSUNA_SANITIZE)
  set(KOTOTSUNA_TEST_DISCOVERY_TIMEOUT 300)
else()
  set(KOTOTSUNA_TEST_DISCOVERY_TIMEOUT 60)
endif()

function(kototsuna_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} kototsuna_test_support GTest::gtest)
  if(NOT "GTest::gtest_main" IN_LIST ARG_LIBRARIES AND NOT "kototsuna_qt_test_main" IN_LIST ARG_LIBRARIES)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # The custom names of parameterized cases are kept as GoogleTest gives
  # them; the printed parameter would make them long and unstable.
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    NO_PRETTY_TYPES
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT ${KOTOTSUNA_TEST_DISCOVERY_TIMEOUT}
    TEST_LIST ${name}_CASES)
  # The properties are set once the cases are known: given to
  # gtest_discover_tests, the environment's list would be split at its
  # semicolon on the way.
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties_file}"
    "if(${name}_CASES)\n"
    "  set_tests_properties(\${${name}_CASES} PROPERTIES\n"
    "    ENVIRONMENT \"QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8\"\n"
    "    TIMEOUT 900)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
