# Warnings for our own targets only; third-party headers come in as system includes.
# -Wnull-dereference is left out: with g++ at -O3 it flags checked pointer returns as possible
# null dereferences, so it would break release builds on correct code.
function(cardduel_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wimplicit-fallthrough -Wno-restrict)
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

# A game library: every .cpp under src/<name>. It is skipped while the folder has no sources, and
# dependencies that do not exist yet are skipped too, so several libraries can grow side by side.
# Programs link every game library through the CARDDUEL_GAME_LIBRARIES global property.
function(cardduel_game_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(dependencies platform_linked)
  foreach(dependency ${ARG_DEPENDS})
    if(TARGET ${dependency}_linked)
      list(APPEND dependencies ${dependency}_linked)
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${dependencies})
  cardduel_warnings(${name})
  cardduel_linked_library(${name})
  set_property(GLOBAL APPEND PROPERTY CARDDUEL_GAME_LIBRARIES ${name})
endfunction()
