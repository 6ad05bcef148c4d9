# Fails when a file of one library includes a header of a folder the library does not link.
# Run by the build (cmake -DRULES=<library's rules> -P CheckIncludes.cmake); the rules name the
# library's files, its own folder, the folders it may include and every library's folder.
cmake_minimum_required(VERSION 3.25)
include(${RULES})

# The folder a header belongs to: the longest library folder its path starts with.
function(owning_folder header out)
  set(best "")
  foreach(candidate ${folders})
    string(LENGTH "${candidate}" length)
    string(LENGTH "${best}" best_length)
    if(length GREATER best_length)
      string(FIND "${header}" "${candidate}/" at)
      if(at EQUAL 0)
        set(best ${candidate})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The line number of the first line of a file that reads exactly `line`.
function(line_number file line out)
  file(READ ${file} content)
  string(FIND "${content}" "${line}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks count)
  math(EXPR number "${count} + 1")
  set(${out} ${number} PARENT_SCOPE)
endfunction()

set(faults "")
foreach(file ${files})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
    owning_folder("${header}" owner)
    if(owner)
      if(owner IN_LIST allowed)
        continue()
      endif()
      set(why "folder ${owner} is no DEPS of ${library}")
    else()
      # Headers beside the file, generated ones and system ones name no folder of the tree.
      string(REGEX MATCH "^[^/]+" top "${header}")
      if(NOT top OR NOT IS_DIRECTORY ${source_root}/${top} OR top STREQUAL header)
        continue()
      endif()
      set(why "${header} belongs to no library")
    endif()
    file(RELATIVE_PATH shown ${source_root} ${file})
    line_number(${file} "${line}" number)
    string(APPEND faults "${shown}:${number}: includes \"${header}\": ${why}\n")
  endforeach()
endforeach()

if(faults)
  list(JOIN allowed ", " reachable)
  message(FATAL_ERROR "${faults}${library} (${folder}) may include only from its own folder and its "
    "DEPS: ${reachable}. The folders depend one way (docs/ARCHITECTURE.md): link the library "
    "that holds the header, or move the code to where both can reach it.")
endif()
