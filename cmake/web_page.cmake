# The browser's game: the GL renderer of the window version (without SDL) with the browser's
# back ends, linked into fintide.js + fintide.wasm + fintide.data beside our own page in
# build-web/web/, the folder `fintide-server --web-port` serves.
fintide_sources(gl_sources platform/window)
list(FILTER gl_sources EXCLUDE REGEX "/(sdl_[a-z_]+|window_backend)\\.cpp$")
fintide_sources(web_sources platform/web)
add_library(fintide_web STATIC ${gl_sources} ${web_sources})
target_link_libraries(fintide_web PUBLIC fintide_platform)

set(FINTIDE_WEB_DIR ${CMAKE_BINARY_DIR}/web)
add_executable(fintide app/main_web.cpp)
target_link_libraries(fintide PRIVATE fintide_app fintide_web)
set_target_properties(fintide PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FINTIDE_WEB_DIR} SUFFIX ".js")

set(page ${CMAKE_SOURCE_DIR}/src/platform/web/page)
set(fonts /usr/share/fonts/truetype/dejavu)
target_link_options(fintide PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sEXPORTED_RUNTIME_METHODS=ccall
  -lopenal -lidbfs.js -lwebsocket.js
  "SHELL:--pre-js ${page}/pre.js"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
set_property(TARGET fintide APPEND PROPERTY LINK_DEPENDS ${page}/pre.js)
configure_file(${page}/index.html ${FINTIDE_WEB_DIR}/index.html COPYONLY)
# Served compressed where the browser accepts it (fintide-server sends FILE.gz beside FILE).
add_custom_command(TARGET fintide POST_BUILD
  COMMAND gzip -k -9 -f -n fintide.js fintide.wasm fintide.data index.html
  WORKING_DIRECTORY ${FINTIDE_WEB_DIR} VERBATIM)
