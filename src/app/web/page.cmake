# The page of the browser game: play/index.html with its script, its WebAssembly and its packaged
# files (the generated pictures and sounds, DejaVu Sans), ready for `durak-server --web-root`.
set(DURAK_WEB_ASSETS "${PROJECT_SOURCE_DIR}/build/release/assets" CACHE PATH
    "The generated assets of a desktop build (the durak_assets and durak_sounds targets)")
set(DURAK_WEB_SOUNDS "${PROJECT_SOURCE_DIR}/build/web/sounds" CACHE PATH
    "The game's sounds at half the sample rate (durak-sounds --half-rate)")
set(DURAK_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are (fonts-dejavu-core)")
foreach(generated "${DURAK_WEB_ASSETS}" "${DURAK_WEB_SOUNDS}")
  if(NOT EXISTS "${generated}/manifest.txt")
    message(FATAL_ERROR "No generated files in ${generated}: scripts/build-web makes them")
  endif()
endforeach()

set(fonts_dir "${CMAKE_CURRENT_BINARY_DIR}/web_fonts")
file(MAKE_DIRECTORY "${fonts_dir}")
file(COPY "${DURAK_WEB_FONTS}/DejaVuSans.ttf" "${DURAK_WEB_FONTS}/DejaVuSans-Bold.ttf"
     DESTINATION "${fonts_dir}")

# The page's own files, and the scripts that the browser's platform layers link in
# (platform/web/CMakeLists.txt).
set(page_files
  "${CMAKE_CURRENT_LIST_DIR}/shell.html"
  "${CMAKE_CURRENT_LIST_DIR}/deployment.js"
  "${PROJECT_SOURCE_DIR}/src/platform/web/browser_storage.js"
  "${PROJECT_SOURCE_DIR}/src/platform/web/page_audio.js")
set_target_properties(durak PROPERTIES
  OUTPUT_NAME index
  SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/play"
  LINK_DEPENDS "${page_files}")
target_link_options(durak PRIVATE
  "--shell-file=${CMAKE_CURRENT_LIST_DIR}/shell.html"
  "--pre-js=${CMAKE_CURRENT_LIST_DIR}/deployment.js"
  "--preload-file=${DURAK_WEB_ASSETS}@/assets"
  # The asset tool's overview picture is for people, not for the game; the sounds come at half
  # the rate, which keeps the download small.
  "--exclude-file=*contact_sheet.png"
  "--exclude-file=${DURAK_WEB_ASSETS}/sounds*"
  "--preload-file=${DURAK_WEB_SOUNDS}@/assets/sounds"
  "--preload-file=${fonts_dir}@/fonts"
  -sALLOW_MEMORY_GROWTH=1
  -sMINIFY_HTML=0
  -sENVIRONMENT=web
  # SDL2's audio calls these helpers of emscripten's own SDL port (a file, as their names begin
  # with a dollar sign, which the shell would take).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/sdl_audio_helpers.json")

# Compressed copies beside the files, which the server sends to browsers that take gzip.
find_program(DURAK_GZIP gzip REQUIRED)
add_custom_command(TARGET durak POST_BUILD
  COMMAND ${DURAK_GZIP} -9 -k -f index.html index.js index.wasm index.data
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/play"
  VERBATIM)
