# One static library per source folder: every .cpp below the folder belongs to it (but those
# EXCLUDE matches), so adding a file never needs an edit here. The folder may include only its own
# headers and those of the libraries it links (DEPS, and theirs): the build checks it.
function(vidmo_library name dir)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  if(NOT sources MATCHES "\\.cpp")
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vidmo_check_includes(${name} ${dir})
endfunction()

# Every source root include path reaches the whole tree, so the folders' one-way graph
# (docs/ARCHITECTURE.md) is kept by a check: each library's '#include "folder/..."' lines must name
# its own folder or the folder of a library it links, directly or through its DEPS. A header of a
# folder that is no library's (tests/, tools/) is out of bounds too. The check runs before the
# library compiles, and again whenever one of its files changes. Tests, tools and benchmarks link
# what they like and include what they link, unchecked.
function(vidmo_check_includes name dir)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "/$" "" folder "${folder}")
  set_property(GLOBAL APPEND PROPERTY VIDMO_CHECKED_LIBRARIES ${name})
  set_property(TARGET ${name} PROPERTY VIDMO_FOLDER ${folder})
endfunction()

# The libraries a library may include from: itself and everything it links, transitively.
function(_vidmo_reachable_libraries name out)
  set(reached ${name})
  set(pending ${name})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link ${links})
      if(TARGET ${link} AND NOT link IN_LIST reached)
        list(APPEND reached ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# Runs once, when the whole tree is configured, so that every library's folder and links are known.
function(_vidmo_write_include_checks)
  get_property(libraries GLOBAL PROPERTY VIDMO_CHECKED_LIBRARIES)
  set(folders "")
  foreach(library ${libraries})
    get_target_property(folder ${library} VIDMO_FOLDER)
    list(APPEND folders ${folder})
  endforeach()
  foreach(library ${libraries})
    get_target_property(folder ${library} VIDMO_FOLDER)
    get_target_property(sources ${library} SOURCES)
    get_target_property(source_dir ${library} SOURCE_DIR)
    _vidmo_reachable_libraries(${library} reachable)
    set(allowed "")
    foreach(other ${reachable})
      if(other IN_LIST libraries)
        get_target_property(other_folder ${other} VIDMO_FOLDER)
        list(APPEND allowed ${other_folder})
      endif()
    endforeach()
    set(files "")
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      list(APPEND files ${source})
    endforeach()
    set(rules ${PROJECT_BINARY_DIR}/include_checks/${library}.cmake)
    set(stamp ${PROJECT_BINARY_DIR}/include_checks/${library}.stamp)
    file(CONFIGURE OUTPUT ${rules} CONTENT [[
set(library "@library@")
set(folder "@folder@")
set(files "@files@")
set(allowed "@allowed@")
set(folders "@folders@")
set(source_root "@PROJECT_SOURCE_DIR@")
]] @ONLY)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -P ${VIDMO_CHECK_INCLUDES_SCRIPT}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${files} ${rules} ${VIDMO_CHECK_INCLUDES_SCRIPT}
      COMMENT "Checking the includes of ${library} against its DEPS"
      VERBATIM)
    add_custom_target(${library}_includes DEPENDS ${stamp})
    add_dependencies(${library} ${library}_includes)
  endforeach()
endfunction()

set(VIDMO_CHECK_INCLUDES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _vidmo_write_include_checks)

# One GoogleTest executable per test folder, registered with CTest test by test.
# DISPLAY: the tests open windows on the X server. GL: they draw through OpenGL too (which needs
# the X server), labelled "gl" (the ASan lane runs those without the leak check).
function(vidmo_tests name dir)
  cmake_parse_arguments(ARG "DISPLAY;GL" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vidmo_test_support GTest::gtest GTest::gmock)
  if(ARG_GL)
    set(ARG_DISPLAY TRUE)
    list(APPEND ARG_LABELS gl)
  endif()
  # "fast": the offscreen tests of every program but the long and the real-device ones, which the
  # pre-commit hook runs (ctest -L fast).
  if(NOT ARG_DISPLAY AND NOT "soak" IN_LIST ARG_LABELS AND NOT "real_device" IN_LIST ARG_LABELS)
    list(APPEND ARG_LABELS fast)
  endif()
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
  # Windows of tests running side by side on one X screen would cover each other's pixels:
  # CTest runs the tests that hold this lock one at a time, so no test takes a lock of its own.
  if(ARG_DISPLAY)
    list(APPEND properties RESOURCE_LOCK x_screen)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS
    PROPERTIES ${properties})
  # The labels, a list, would lose their separators on the way through discovery: a script
  # CTest reads after the discovered tests gives them to every test of the list discovery made.
  if(ARG_LABELS)
    set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labels_script}
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
  endif()
endfunction()
