# Runs the build's include check on a small tree of fixture headers: what a library may include
# passes; a folder it does not link, a tree folder that is no library, and a child library its
# parent folder does not link each stop it, naming the file and line.
# cmake -DCHECK=<CheckIncludes.cmake> -DTREE=<fixture tree> -DWORK=<scratch folder> -P IncludeCheckTest.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")
# Children before their parent, so that only the longest match finds a child header's library.
set(libraries_folders "media/com;media/devices;media;lower;upper")

# check(<case> <library folder> "<allowed folders>" "<files>" <expected: PASS or a regex of the fault>)
function(check name folder allowed files expected)
  set(paths "")
  foreach(file ${files})
    list(APPEND paths ${TREE}/${file})
  endforeach()
  set(rules ${WORK}/${name}.cmake)
  file(WRITE ${rules} "set(library \"lib_${name}\")\nset(folder \"${folder}\")\nset(files \"${paths}\")\n"
    "set(allowed \"${allowed}\")\nset(folders \"${libraries_folders}\")\nset(source_root \"${TREE}\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # The message wraps its lines; compare it as one line.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(expected STREQUAL "PASS")
    if(NOT result EQUAL 0)
      string(APPEND failures "${name}: expected to pass, failed with: ${output}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "${name}: expected to fail with '${expected}', passed\n")
  elseif(NOT output MATCHES "${expected}")
    string(APPEND failures "${name}: expected '${expected}' in: ${output}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

check(own_and_linked lower "lower;media/com" "lower/Good.h;lower/Own.h" PASS)
check(up_edge lower "lower;media/com" "lower/Good.h;lower/Bad.h"
  "lower/Bad.h:3: includes \"upper/Top.h\": folder upper is no DEPS of lib_up_edge")
check(no_library lower "lower;media/com" "lower/Loose.h"
  "lower/Loose.h:2: includes \"loose/Helper.h\": loose/Helper.h belongs to no library")
# A folder's own path is a prefix of its child libraries' paths: the child's header is still the child's.
check(child_not_linked media "media;media/com" "media/Registry.h"
  "media/Registry.h:3: includes \"media/devices/Device.h\": folder media/devices is no DEPS")
check(child_linked media "media;media/com;media/devices" "media/Registry.h" PASS)
# The message lists every folder the library may include.
check(lists_allowed lower "lower;media/com" "lower/Bad.h" "may include only from its own folder and its DEPS: lower, media/com")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
