# The browser build (WebAssembly through Emscripten): the same game and engine code, with the
# browser's services in place of the desktop's (src/platform/web, src/app/web). Configured by
# ./web.sh with emcmake; Bullet comes prebuilt from scripts/web/build-bullet.sh in the build folder.
#
# Two builds of the game, of which a player downloads one (web/page.js picks it by what the
# browser can run before it fetches anything of the game):
# - vostrelanix-simd.{js,wasm}: with WebAssembly SIMD (-msimd128), for the browsers that have it
#   (Chrome and Firefox from 2021, Safari from 16.4), Bullet and the engine's vector maths in SIMD;
# - vostrelanix.{js,wasm}: without, for the others that play WebGL 2 (Safari 15 to 16.3).
# Only the code where SIMD pays is compiled twice (VX_WEB_SIMD_SOURCES, and Bullet); the rest is
# compiled once and linked into both. The packed content, vostrelanix.data, is made once and
# serves both. Everything lands in VX_WEB_OUT, beside the page (web/index.html, web/page.js).

set(VX_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page and the build go")
set(VX_WEB_BULLET "${CMAKE_BINARY_DIR}/bullet/install" CACHE PATH "Bullet built for the browser")
set(VX_WEB_BULLET_SIMD "${CMAKE_BINARY_DIR}/bullet/install-simd" CACHE PATH "Bullet built for the browser with SIMD")
set(VX_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH "Where the DejaVu fonts are")

foreach(dir "${VX_WEB_BULLET}" "${VX_WEB_BULLET_SIMD}")
  if(NOT EXISTS "${dir}/lib/libBulletDynamics.a")
    message(FATAL_ERROR "Bullet for the browser is missing in ${dir}: run scripts/web/build-bullet.sh first (with simd for the SIMD build)")
  endif()
endforeach()

# Header-only libraries from the machine's packages, seen through a folder of their own: the
# machine's /usr/include also holds the C library's headers, which must not meet Emscripten's.
set(VX_WEB_HEADERS "${CMAKE_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${VX_WEB_HEADERS}")
foreach(dir glm nlohmann spdlog fmt CLI)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the header packages (scripts/install-deps.sh)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${VX_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()

file(GLOB_RECURSE VX_SOURCES CONFIGURE_DEPENDS src/*.cpp)
# The desktop's entry, window, SQLite store and libcurl client stay out; so do its video decoder
# and stream resolver, which have no place in a page.
list(FILTER VX_SOURCES EXCLUDE REGEX
  ".*/src/app/(main|GameMain|WindowRun)\\.cpp$|.*/src/platform/(SqliteKeyValueStore|CurlHttpClient|Ffmpeg[A-Za-z]*|YtDlp[A-Za-z]*|Xdg[A-Za-z]*|ChildProcess)\\.cpp$")

# The engine's per-frame vector maths (its core, physics, figures, animation and drawing) is
# where the compiler finds work for WebAssembly SIMD: compiled once for each build. The rest (the
# game's components, the course's pieces, the menus, services, sound effects and platform code,
# where the SIMD build holds next to no SIMD instructions: bench/README.md) is compiled once and
# serves both builds.
set(VX_WEB_SIMD_REGEX "/src/engine/([A-Za-z]+\\.cpp|(physics|figures|animation|render)/)"
  CACHE STRING "The sources compiled once for each build (the rest once for both)")
set(VX_WEB_SIMD_SOURCES ${VX_SOURCES})
list(FILTER VX_WEB_SIMD_SOURCES INCLUDE REGEX "${VX_WEB_SIMD_REGEX}")
set(VX_WEB_SHARED_SOURCES ${VX_SOURCES})
list(FILTER VX_WEB_SHARED_SOURCES EXCLUDE REGEX "${VX_WEB_SIMD_REGEX}")

set(VX_WEB_FLAGS -fexceptions -ffp-contract=off)
function(vx_web_objects name bullet)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PRIVATE src)
  target_include_directories(${name} SYSTEM PRIVATE "${CMAKE_SOURCE_DIR}/src/platform/web/compat" "${VX_WEB_HEADERS}"
    /usr/include/stb "${bullet}/include/bullet")
  target_compile_options(${name} PRIVATE ${VX_WEB_FLAGS} ${VX_WARNINGS})
  target_compile_definitions(${name} PRIVATE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
    VX_VERSION="${PROJECT_VERSION}" SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY VX_DEFAULT_CONTENT="/content")
endfunction()
set(VX_WEB_SHARED_OBJECTS)
if(VX_WEB_SHARED_SOURCES)
  vx_web_objects(vx_web_shared "${VX_WEB_BULLET}" ${VX_WEB_SHARED_SOURCES})
  set(VX_WEB_SHARED_OBJECTS $<TARGET_OBJECTS:vx_web_shared>)
endif()
vx_web_objects(vx_web_hot "${VX_WEB_BULLET}" ${VX_WEB_SIMD_SOURCES})
vx_web_objects(vx_web_hot_simd "${VX_WEB_BULLET_SIMD}" ${VX_WEB_SIMD_SOURCES})
target_compile_options(vx_web_hot_simd PRIVATE -msimd128)

# The two fonts the menus use, cut down to the characters the game shows (a thirtieth of their
# size: most of DejaVu is other scripts and hinting, which the game's rasteriser does not read).
set(VX_WEB_GLYPHS "U+0020-007E,U+00A0-00FF,U+0152-0153,U+1D40,U+2010-2027,U+2030-203A,U+20AC,U+2190-2193,U+2212,U+2264-2265,U+2713-2715")
set(VX_WEB_FONT_DIR "${CMAKE_BINARY_DIR}/web-fonts")
set(VX_WEB_FONT_FILES)
foreach(font DejaVuSans DejaVuSans-Bold)
  add_custom_command(OUTPUT "${VX_WEB_FONT_DIR}/${font}.ttf"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VX_WEB_FONT_DIR}"
    COMMAND /usr/bin/python3 -m fontTools.subset "${VX_WEB_FONTS}/${font}.ttf" "--unicodes=${VX_WEB_GLYPHS}"
            --no-hinting --drop-tables+=FFTM "--output-file=${VX_WEB_FONT_DIR}/${font}.ttf"
    DEPENDS "${VX_WEB_FONTS}/${font}.ttf" VERBATIM)
  list(APPEND VX_WEB_FONT_FILES "${VX_WEB_FONT_DIR}/${font}.ttf")
endforeach()
add_custom_target(vx_web_fonts DEPENDS ${VX_WEB_FONT_FILES})

# The settings the page packs: a release build is not a development build (no debug texts).
set(VX_WEB_DEVELOPMENT_BUILD OFF CACHE BOOL "Pack the settings of a development build")
file(READ "${CMAKE_SOURCE_DIR}/content/config/app.json" VX_WEB_SETTINGS)
if(VX_WEB_DEVELOPMENT_BUILD)
  string(JSON VX_WEB_SETTINGS SET "${VX_WEB_SETTINGS}" development_build true)
else()
  string(JSON VX_WEB_SETTINGS SET "${VX_WEB_SETTINGS}" development_build false)
endif()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/web-config/app.json" CONTENT "${VX_WEB_SETTINGS}\n" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/config/app.json")

# The content, packed once for both builds: the file packager's loader goes into each build's
# script (as the linker's own --preload-file would put it there), and the page hands it the data.
set(VX_WEB_DATA_JS "${CMAKE_BINARY_DIR}/vostrelanix-data.js")
file(GLOB_RECURSE VX_WEB_CONTENT CONFIGURE_DEPENDS content/*)
add_custom_command(OUTPUT "${VX_WEB_OUT}/vostrelanix.data" "${VX_WEB_DATA_JS}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VX_WEB_OUT}"
  COMMAND "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager" "${VX_WEB_OUT}/vostrelanix.data"
          --from-emcc --export-name=Module --no-node
          --preload "${CMAKE_SOURCE_DIR}/content@/content" "${CMAKE_BINARY_DIR}/web-config/app.json@/content/config/app.json"
          "${VX_WEB_FONT_DIR}/DejaVuSans.ttf@/content/fonts/DejaVuSans.ttf"
          "${VX_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@/content/fonts/DejaVuSans-Bold.ttf"
          --exclude "${CMAKE_SOURCE_DIR}/content/config/app.json"
          "--js-output=${VX_WEB_DATA_JS}"
  DEPENDS ${VX_WEB_CONTENT} ${VX_WEB_FONT_FILES} "${CMAKE_BINARY_DIR}/web-config/app.json" VERBATIM)
add_custom_target(vx_web_data DEPENDS "${VX_WEB_OUT}/vostrelanix.data" "${VX_WEB_DATA_JS}")

# Builds for a browser's profiler: the wasm keeps its functions' names.
option(VX_WEB_PROFILING "Keep function names in the wasm (--profiling-funcs)" OFF)
foreach(build vostrelanix vostrelanix-simd)
  if(build STREQUAL "vostrelanix")
    set(hot vx_web_hot)
    set(bullet "${VX_WEB_BULLET}")
  else()
    set(hot vx_web_hot_simd)
    set(bullet "${VX_WEB_BULLET_SIMD}")
  endif()
  add_executable(${build} ${VX_WEB_SHARED_OBJECTS} $<TARGET_OBJECTS:${hot}>)
  set_target_properties(${build} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${VX_WEB_OUT}")
  target_link_libraries(${build} PRIVATE
    "${bullet}/lib/libBulletDynamics.a" "${bullet}/lib/libBulletCollision.a" "${bullet}/lib/libLinearMath.a")
  if(VX_WEB_PROFILING)
    target_link_options(${build} PRIVATE --profiling-funcs)
  endif()
  target_link_options(${build} PRIVATE ${VX_WEB_FLAGS}
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
    -lopenal -lidbfs.js "SHELL:--pre-js ${VX_WEB_DATA_JS}")
  set_property(TARGET ${build} APPEND PROPERTY LINK_DEPENDS "${VX_WEB_DATA_JS}")
  add_dependencies(${build} vx_web_data)
endforeach()

# The page beside the build, its icons, manifest and service worker, the build's version and
# sizes written into the page, and precompressed copies (gzip, brotli) of every file.
file(GLOB VX_WEB_PAGE CONFIGURE_DEPENDS web/* web/icons/*)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/web-pack.stamp"
  COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/tools/web-pack.py" "${CMAKE_SOURCE_DIR}/web" "${VX_WEB_OUT}"
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/web-pack.stamp"
  DEPENDS vostrelanix vostrelanix-simd vx_web_data "${VX_WEB_OUT}/vostrelanix.data" ${VX_WEB_PAGE} "${CMAKE_SOURCE_DIR}/tools/web-pack.py" VERBATIM)
add_custom_target(vx_web_page ALL DEPENDS "${CMAKE_BINARY_DIR}/web-pack.stamp")
