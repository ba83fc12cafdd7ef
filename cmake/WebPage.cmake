# The browser build of the game program: cardduel.js and cardduel.wasm, the assets and the fonts
# packed beside them in cardduel.data (downloaded by the page with a progress bar), and the page
# itself from web/, copied next to them so build/web is the site to serve.
set(CARDDUEL_WEB_FONTS /usr/share/fonts/truetype/dejavu)
target_link_options(cardduel PRIVATE
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${CARDDUEL_WEB_FONTS}/DejaVuSans.ttf@${CARDDUEL_WEB_FONTS}/DejaVuSans.ttf"
  "SHELL:--preload-file ${CARDDUEL_WEB_FONTS}/DejaVuSans-Bold.ttf@${CARDDUEL_WEB_FONTS}/DejaVuSans-Bold.ttf"
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/cardduel-pre.js"
  -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0)
# The benchmarks' allocation counter stands in for malloc and operator new, so the page's frame
# record (?frametimes=1) has each frame's heap allocations: counting is an addition per allocation.
target_sources(cardduel PRIVATE ${PROJECT_SOURCE_DIR}/bench/support/allocation_counter.cpp)
target_include_directories(cardduel PRIVATE ${PROJECT_SOURCE_DIR}/bench)
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET cardduel APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/cardduel-pre.js ${web_assets})

# The page and its style beside them, made again when they or the code change.
file(GLOB web_styles CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*.css)
set(web_site_styles ${web_styles})
list(TRANSFORM web_site_styles REPLACE "^.*/" "${PROJECT_BINARY_DIR}/")
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/index.html ${web_site_styles}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_styles} ${PROJECT_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_SOURCE_DIR}/web/index.html -DCODE=${PROJECT_BINARY_DIR}/cardduel.wasm
          -DOUT=${PROJECT_BINARY_DIR}/index.html -P ${PROJECT_SOURCE_DIR}/cmake/WebIndex.cmake
  DEPENDS cardduel ${PROJECT_SOURCE_DIR}/web/index.html ${web_styles} ${PROJECT_SOURCE_DIR}/cmake/WebIndex.cmake
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${PROJECT_BINARY_DIR}/index.html ${web_site_styles})
