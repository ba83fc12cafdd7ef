# The browser build's dependencies: the compiled libraries come from build/web-deps (built by
# scripts/bootstrap web, found through pkg-config there, which the web preset points at), the
# header-only ones through the same prefix, which links to the machine's copies of their headers.
set(CARDDUEL_WEB_PREFIX ${PROJECT_SOURCE_DIR}/build/web-deps/prefix)
if(NOT EXISTS ${CARDDUEL_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "the browser build's libraries are missing under ${CARDDUEL_WEB_PREFIX}: run scripts/bootstrap web")
endif()
# pkg-config reports the prefix's own paths; emscripten's toolchain would re-root them in its sysroot.
set(CMAKE_FIND_ROOT_PATH ${CARDDUEL_WEB_PREFIX} ${CMAKE_FIND_ROOT_PATH})

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${CARDDUEL_WEB_PREFIX}/include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CARDDUEL_WEB_PREFIX}/include)
# fmt's compiled part is not built for the browser: its header-only form serves the same calls.
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${CARDDUEL_WEB_PREFIX}/include)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)

# Every type registers itself from a static initialiser, so whole libraries are linked, as on the
# desktop; CMake knows no whole-archive form for emscripten, whose linker takes the usual one.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()

# The game reports bad input through exceptions it catches (loaders, failed requests), so the
# browser build keeps C++ exceptions on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
