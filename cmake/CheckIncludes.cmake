# The include check of one part of the code (see cmake/Targets.cmake): every "#include" of a header
# under src/ must name the part itself or one of the parts it depends on, directly or through
# another dependency. Run as
#   cmake -DPART=platform/trace -DMAP=<build>/cardduel_parts.cmake -DSOURCE_DIR=<source> -DSTAMP=<file> -P CheckIncludes.cmake
# It touches STAMP when every include is allowed and fails listing each one that is not.
cmake_minimum_required(VERSION 3.25)
include(${MAP})

# The parts PART may include: itself and everything it reaches through its dependencies.
set(allowed ${PART})
set(queue ${PART})
while(queue)
  list(POP_FRONT queue current)
  foreach(dependency ${CARDDUEL_DEPENDS_${current}})
    if(NOT dependency IN_LIST allowed)
      list(APPEND allowed ${dependency})
      list(APPEND queue ${dependency})
    endif()
  endforeach()
endwhile()

set(folder ${CARDDUEL_FOLDER_${PART}})
file(RELATIVE_PATH shown_folder ${SOURCE_DIR} ${folder})
if(PART MATCHES "^platform/(.+)$")
  set(hint "name the module in DEPENDS of cardduel_engine_module(${CMAKE_MATCH_1} ...) in ${shown_folder}/CMakeLists.txt")
else()
  set(hint "name it in cardduel_game_library(${PART} ...) in CMakeLists.txt (engine modules after ENGINE, game libraries after DEPENDS)")
endif()

file(GLOB_RECURSE files ${folder}/*.h ${folder}/*.hpp ${folder}/*.cpp)
list(SORT files)
set(problems)
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  foreach(line ${lines})
    if(NOT line MATCHES "include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    # Which part a header belongs to: platform/<module>/... or <game library>/...; anything else
    # (the standard library, third-party headers) is not ours to check.
    if(header MATCHES "^platform/([^/]+)/")
      set(owner platform/${CMAKE_MATCH_1})
    elseif(header MATCHES "^([^/]+)/" AND CMAKE_MATCH_1 IN_LIST CARDDUEL_PARTS)
      set(owner ${CMAKE_MATCH_1})
    else()
      continue()
    endif()
    if(owner IN_LIST allowed)
      continue()
    endif()
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    if(owner IN_LIST CARDDUEL_PARTS)
      list(APPEND problems "  ${shown} includes \"${header}\", but ${PART} does not depend on ${owner}")
    else()
      list(APPEND problems "  ${shown} includes \"${header}\", but there is no ${owner} to depend on")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" listed)
  message(FATAL_ERROR "${PART} includes headers of parts it does not depend on:\n${listed}\n"
                      "Either ${hint}, or drop the include.")
endif()
get_filename_component(stamp_folder ${STAMP} DIRECTORY)
file(MAKE_DIRECTORY ${stamp_folder})
file(TOUCH ${STAMP})
