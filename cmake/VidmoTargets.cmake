# One static library per source folder: every .cpp below the folder belongs to it,
# so adding a file never needs an edit here.
function(vidmo_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  add_library(${name} STATIC ${sources})
  if(NOT sources MATCHES "\\.cpp")
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One GoogleTest executable per test folder, registered with CTest test by test.
function(vidmo_tests name dir)
  cmake_parse_arguments(ARG "DISPLAY" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vidmo_test_support GTest::gtest GTest::gmock)
  # Tests that look at pixels need a real X server (run under Xvfb); the rest use offscreen.
  # They take turns on the screen (RESOURCE_LOCK below).
  if(ARG_DISPLAY)
    set(platform xcb)
  else()
    set(platform offscreen)
  endif()
  # One variable only: a list would lose its separators on the way through test discovery.
  # The source and build folders come from the test main (tests/support).
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=${platform}")
  set(labels ${ARG_LABELS})
  if(ARG_DISPLAY)
    # Windows of tests running side by side on one X screen would cover each other's pixels.
    list(APPEND properties RESOURCE_LOCK x_screen)
    # On a real X server a test may draw through OpenGL, which loads the GL driver.
    list(APPEND labels gl)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  # The labels are set once the tests are known, by a script CTest reads after the discovered
  # list (PROPERTIES would run a list of labels together), so a folder may have several.
  if(labels)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${script}"
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()
