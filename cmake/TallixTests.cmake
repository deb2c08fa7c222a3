# One test executable per test folder; every test runs with a fixed time zone
# and a throw-away home so nothing touches the real user's files.
set(TALLIX_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(TALLIX_TEST_ENV
  "TZ=Europe/Berlin"
  "HOME=${TALLIX_TEST_HOME}"
  "XDG_DATA_HOME=${TALLIX_TEST_HOME}/.local/share"
  "XDG_CONFIG_HOME=${TALLIX_TEST_HOME}/.config"
  "XDG_DOCUMENTS_DIR=${TALLIX_TEST_HOME}/Documents"
  "QT_QPA_PLATFORM=offscreen"
  "TALLIX_KDL_PATH=${CMAKE_BINARY_DIR}/bin/libkdw32.so"
  "TALLIX_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
  "TALLIX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# tallix_add_gtest(NAME folder LIBS ... [OWN_MAIN]): every .cpp in the folder is one executable;
# OWN_MAIN when one of them brings main() (for instance to create a QApplication).
function(tallix_add_gtest name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
  # gtest_discover_tests (CMake < 3.28) spreads a list-valued property over
  # several arguments, so the environment is set once the tests are known.
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
  file(CONFIGURE OUTPUT ${env_script} @ONLY CONTENT [==[
foreach(test IN LISTS @name@_TESTS)
  set_tests_properties("${test}" PROPERTIES ENVIRONMENT "@TALLIX_TEST_ENV@")
endforeach()
]==])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()
