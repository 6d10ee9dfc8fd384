# One static library per subsystem folder, built from every .cpp in the folder; its
# tests are every .cpp in <folder>/tests, built into one GoogleTest program.

# qv_library(<name> [DEPS <targets...>])
function(qv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY QV_NON_UI_LIBRARIES ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# qv_ui_library(<name> [DEPS <targets...>]): the Qt part of a folder, from <folder>/ui.
function(qv_ui_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# qv_tests(<name> [QT] [DIR <dir>] [DEPS <targets...>]): <name> built from <dir>/*.cpp
# (tests/ by default), each of its suites registered with CTest as "<name>.<suite>" (one
# process per suite: the suites are independent, and a process per test costs more time
# than the tests of a window). QT runs them on the offscreen platform.
function(qv_tests name)
  cmake_parse_arguments(ARG "QT" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR tests)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(ARG_QT)
    # One QApplication on the offscreen platform for the whole program.
    list(APPEND sources ${PROJECT_SOURCE_DIR}/platform/ui/tests/qt_app_environment.cpp)
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qv_test_paths GTest::gtest GTest::gmock
                        GTest::gtest_main)
  # The code under test is optimised as shipped; the tests themselves mostly parse
  # headers and call it, and compile a quarter faster at -O1, and another fifth faster
  # with line tables only (a failing test's backtrace keeps its files and lines).
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${name} PRIVATE -O1 -g1)
  endif()
  set(env "")
  if(ARG_QT)
    set(env "QT_QPA_PLATFORM=offscreen")
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  qv_register_suites(${name} "${env}" 900)
endfunction()

# Registers the suites of the test program <name> when CTest starts (see SuiteTests.cmake).
function(qv_register_suites name environment timeout)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(QV_SUITE_PROGRAM [==[$<TARGET_FILE:${name}>]==])
set(QV_SUITE_NAME [==[${name}]==])
set(QV_SUITE_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(QV_SUITE_WORKDIR [==[${CMAKE_BINARY_DIR}]==])
set(QV_SUITE_ENVIRONMENT [==[${environment}]==])
set(QV_SUITE_TIMEOUT ${timeout})
include([==[${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# Runs the test program <target> as the CTest test <name> under a virtual X server of its
# own (scripts/with-virtual-display.sh) with Mesa's software renderer, for the tests that
# need OpenGL; they skip where no context can be made.
function(qv_virtual_display_test target name)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-virtual-display.sh $<TARGET_FILE:${target}>
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set(environment "QT_QPA_PLATFORM=xcb;LIBGL_ALWAYS_SOFTWARE=1")
  if(QUARVELIN_SANITIZE)
    # The X keyboard library's strndup of a length-bounded key name trips the strict
    # string checks of the sanitizer run in that library; the other checks stay on.
    list(APPEND environment "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()
