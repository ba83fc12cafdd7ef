# Warnings for our own targets only; third-party headers come in as system includes.
# -Wnull-dereference is left out: with g++ at -O3 it flags checked pointer returns as possible
# null dereferences, so it would break release builds on correct code.
function(cardduel_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 warns of overlapping copies inside std::string on correct code at -O2 and above.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(CARDDUEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Types register themselves from static initialisers that nothing else refers to, so programs link
# each of our libraries whole. Programs and other libraries link <name>_linked instead of <name>.
function(cardduel_linked_library name)
  add_library(${name}_linked INTERFACE)
  target_link_libraries(${name}_linked INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
endfunction()

# Include boundaries. Every folder of ours is a "part" named by its include prefix: the engine
# module src/platform/rx is "platform/rx", the game library src/session is "session". Each part
# records the parts it depends on, and building its target first runs cmake/CheckIncludes.cmake over
# the folder's sources: an #include of another part's header that is not among its dependencies
# (direct or through another dependency) fails the build, naming the file, the include and the
# dependency to add. All code sees src/ as its include root, so the compiler accepts any such
# include, and the link catches it only if the header's code lives in the other library's .cpp
# files. The check runs again only when a file of the folder or a dependency list changes.
set(CARDDUEL_PART_MAP ${PROJECT_BINARY_DIR}/cardduel_parts.cmake)

function(_cardduel_record_part part folder)
  set_property(GLOBAL APPEND PROPERTY CARDDUEL_PARTS ${part})
  set_property(GLOBAL PROPERTY CARDDUEL_PART_DEPENDS_${part} ${ARGN})
  set_property(GLOBAL PROPERTY CARDDUEL_PART_FOLDER_${part} ${folder})
endfunction()

# Adds the include check of <part> (sources under <folder>) to <target>. It is a target of its own
# that <target> depends on, rather than a source of <target>, so that it does not wait for the
# libraries <target> links and holds back no compile for longer than the check itself takes.
function(cardduel_check_includes target part folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.hpp ${folder}/*.cpp)
  string(REPLACE "/" "_" stamp_name ${part})
  set(stamp ${PROJECT_BINARY_DIR}/include_checks/${stamp_name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DPART=${part} -DMAP=${CARDDUEL_PART_MAP} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${files} ${CARDDUEL_PART_MAP} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking the includes of ${part}"
    VERBATIM)
  add_custom_target(${target}_include_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_include_check)
endfunction()

# Runs once the whole tree is configured: every dependency named must be a part that exists, no
# part may depend on itself through others, and the map of parts and their dependencies is written
# for the include checks (only when it changes, so the checks do not all run after every configure).
function(_cardduel_write_part_map)
  get_property(parts GLOBAL PROPERTY CARDDUEL_PARTS)
  set(content "# Written by cmake/Targets.cmake: each part of the code and the parts it depends on.\n")
  string(APPEND content "set(CARDDUEL_PARTS \"${parts}\")\n")
  foreach(part ${parts})
    get_property(dependencies GLOBAL PROPERTY CARDDUEL_PART_DEPENDS_${part})
    get_property(folder GLOBAL PROPERTY CARDDUEL_PART_FOLDER_${part})
    foreach(dependency ${dependencies})
      if(NOT dependency IN_LIST parts)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${folder})
        message(FATAL_ERROR "${part} (in ${shown}) depends on ${dependency}, which is not an engine module or a game library")
      endif()
    endforeach()
    # A cycle would let each side include the other, so the layers would mean nothing.
    set(reached ${dependencies})
    set(queue ${dependencies})
    while(queue)
      list(POP_FRONT queue current)
      if(current STREQUAL part)
        message(FATAL_ERROR "${part} depends on itself through ${dependencies}: remove one dependency of the cycle")
      endif()
      get_property(next GLOBAL PROPERTY CARDDUEL_PART_DEPENDS_${current})
      foreach(dependency ${next})
        if(NOT dependency IN_LIST reached)
          list(APPEND reached ${dependency})
          list(APPEND queue ${dependency})
        endif()
      endforeach()
    endwhile()
    string(APPEND content "set(\"CARDDUEL_DEPENDS_${part}\" \"${dependencies}\")\n")
    string(APPEND content "set(\"CARDDUEL_FOLDER_${part}\" [==[${folder}]==])\n")
  endforeach()
  set(previous "")
  if(EXISTS ${CARDDUEL_PART_MAP})
    file(READ ${CARDDUEL_PART_MAP} previous)
  endif()
  if(NOT previous STREQUAL content)
    file(WRITE ${CARDDUEL_PART_MAP} "${content}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _cardduel_write_part_map)

# An engine module: every .cpp under src/platform/<name>, as the static library platform_<name>,
# linked whole through platform_<name>_linked. Call it from the module's own CMakeLists.txt:
#
#   pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
#   cardduel_engine_module(physics DEPENDS core assets PRIVATE_LIBS PkgConfig::BULLET)
#
# DEPENDS names other engine modules (their headers become usable and they are linked whole).
# PUBLIC_LIBS are third-party targets whose headers our headers include; PRIVATE_LIBS the ones only
# the module's .cpp files include. A library that only this module uses is best looked up in its
# own CMakeLists.txt, as above. src/platform/CMakeLists.txt adds every folder that has a
# CMakeLists.txt and tests/ makes tests/platform/<name>/ the program platform_<name>_tests, so
# nothing else needs editing; programs that use the whole engine link platform_linked.
function(cardduel_engine_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PUBLIC_LIBS;PRIVATE_LIBS;NATIVE_ONLY" ${ARGN})
  set(folder ${PROJECT_SOURCE_DIR}/src/platform/${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  # browser_*.cpp files are built for the browser only; NATIVE_ONLY names the files they replace.
  if(EMSCRIPTEN)
    list(TRANSFORM ARG_NATIVE_ONLY PREPEND ${folder}/)
    list(REMOVE_ITEM sources ${ARG_NATIVE_ONLY})
  else()
    list(FILTER sources EXCLUDE REGEX "/browser_[^/]*\\.cpp$")
  endif()
  if(NOT sources)
    message(FATAL_ERROR "engine module ${name}: no .cpp files under ${folder}")
  endif()
  set(target platform_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(parts)
  set(dependencies)
  foreach(dependency ${ARG_DEPENDS})
    list(APPEND parts platform/${dependency})
    list(APPEND dependencies platform_${dependency}_linked)
  endforeach()
  target_link_libraries(${target} PUBLIC ${dependencies} ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  cardduel_warnings(${target})
  cardduel_linked_library(${target})
  _cardduel_record_part(platform/${name} ${folder} ${parts})
  cardduel_check_includes(${target} platform/${name} ${folder})
  set_property(GLOBAL APPEND PROPERTY CARDDUEL_ENGINE_MODULES ${name})
endfunction()

# A game library: every .cpp under src/<name>. It is skipped while the folder has no sources, and
# game libraries in DEPENDS that do not exist yet are skipped too, so several libraries can grow
# side by side. ENGINE names the engine modules it uses (core, assets, rx ...); LIBS third-party
# targets its .cpp files use. Programs link every game library through the CARDDUEL_GAME_LIBRARIES
# global property.
function(cardduel_game_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;ENGINE;LIBS" ${ARGN})
  set(folder ${PROJECT_SOURCE_DIR}/src/${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(parts)
  set(dependencies)
  foreach(module ${ARG_ENGINE})
    list(APPEND parts platform/${module})
    list(APPEND dependencies platform_${module}_linked)
  endforeach()
  foreach(dependency ${ARG_DEPENDS})
    if(TARGET ${dependency}_linked)
      list(APPEND parts ${dependency})
      list(APPEND dependencies ${dependency}_linked)
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${dependencies} PRIVATE ${ARG_LIBS})
  cardduel_warnings(${name})
  cardduel_linked_library(${name})
  _cardduel_record_part(${name} ${folder} ${parts})
  cardduel_check_includes(${name} ${name} ${folder})
  set_property(GLOBAL APPEND PROPERTY CARDDUEL_GAME_LIBRARIES ${name})
endfunction()
