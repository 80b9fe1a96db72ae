# The browser build (WebAssembly through Emscripten): the same game and engine code, with the
# browser's services in place of the desktop's (src/platform/web, src/app/web). Configured by
# ./web.sh with emcmake; Bullet comes prebuilt from scripts/web/build-bullet.sh in the build folder.
#
# Output: vostrelanix.js, vostrelanix.wasm and vostrelanix.data (the packed content) in
# VX_WEB_OUT, beside the page (web/index.html, web/page.js).

set(VX_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page and the build go")
set(VX_WEB_BULLET "${CMAKE_BINARY_DIR}/bullet/install" CACHE PATH "Bullet built for the browser")
set(VX_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH "Where the DejaVu fonts are")

if(NOT EXISTS "${VX_WEB_BULLET}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "Bullet for the browser is missing in ${VX_WEB_BULLET}: run scripts/web/build-bullet.sh first")
endif()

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

set(VX_WEB_FLAGS -fexceptions -ffp-contract=off)
add_executable(vostrelanix ${VX_SOURCES})
set_target_properties(vostrelanix PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${VX_WEB_OUT}")
target_include_directories(vostrelanix PRIVATE src)
target_include_directories(vostrelanix SYSTEM PRIVATE "${CMAKE_SOURCE_DIR}/src/platform/web/compat" "${VX_WEB_HEADERS}" /usr/include/stb
  "${VX_WEB_BULLET}/include/bullet")
target_compile_options(vostrelanix PRIVATE ${VX_WEB_FLAGS} ${VX_WARNINGS})
target_compile_definitions(vostrelanix PRIVATE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
  VX_VERSION="${PROJECT_VERSION}" SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY VX_DEFAULT_CONTENT="/content")
target_link_libraries(vostrelanix PRIVATE
  "${VX_WEB_BULLET}/lib/libBulletDynamics.a" "${VX_WEB_BULLET}/lib/libBulletCollision.a"
  "${VX_WEB_BULLET}/lib/libLinearMath.a")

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

# The content, the settings and the fonts, packed for the preload file system.
# (SHELL: keeps CMake from folding the repeated option into one.)
set(VX_WEB_PACK
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/content/config/app.json"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/web-config/app.json@/content/config/app.json"
  "SHELL:--preload-file ${VX_WEB_FONT_DIR}/DejaVuSans.ttf@/content/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${VX_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@/content/fonts/DejaVuSans-Bold.ttf")
# A build for a browser's profiler: the wasm keeps its functions' names.
option(VX_WEB_PROFILING "Keep function names in the wasm (--profiling-funcs)" OFF)
if(VX_WEB_PROFILING)
  target_link_options(vostrelanix PRIVATE --profiling-funcs)
endif()
target_link_options(vostrelanix PRIVATE ${VX_WEB_FLAGS}
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
  -lopenal -lidbfs.js ${VX_WEB_PACK})
file(GLOB_RECURSE VX_WEB_CONTENT CONFIGURE_DEPENDS content/*)
set_property(TARGET vostrelanix APPEND PROPERTY LINK_DEPENDS ${VX_WEB_CONTENT} ${VX_WEB_FONT_FILES}
  "${CMAKE_BINARY_DIR}/web-config/app.json")
add_dependencies(vostrelanix vx_web_fonts)

# The page beside the build, its icons, manifest and service worker, the build's version and
# sizes written into the page, and precompressed copies (gzip, brotli) of every file.
file(GLOB VX_WEB_PAGE CONFIGURE_DEPENDS web/* web/icons/*)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/web-pack.stamp"
  COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/tools/web-pack.py" "${CMAKE_SOURCE_DIR}/web" "${VX_WEB_OUT}"
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/web-pack.stamp"
  DEPENDS vostrelanix ${VX_WEB_PAGE} "${CMAKE_SOURCE_DIR}/tools/web-pack.py" VERBATIM)
add_custom_target(vx_web_page ALL DEPENDS "${CMAKE_BINARY_DIR}/web-pack.stamp")
