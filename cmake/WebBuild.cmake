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

# The content and the two fonts the menus use, packed for the preload file system.
# (SHELL: keeps CMake from folding the repeated option into one.)
set(VX_WEB_PACK
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${VX_WEB_FONTS}/DejaVuSans.ttf@/content/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${VX_WEB_FONTS}/DejaVuSans-Bold.ttf@/content/fonts/DejaVuSans-Bold.ttf")
target_link_options(vostrelanix PRIVATE ${VX_WEB_FLAGS}
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
  -lopenal -lidbfs.js ${VX_WEB_PACK})
file(GLOB_RECURSE VX_WEB_CONTENT CONFIGURE_DEPENDS content/*)
set_property(TARGET vostrelanix APPEND PROPERTY LINK_DEPENDS ${VX_WEB_CONTENT})

# The page beside the build.
foreach(page index.html page.js)
  add_custom_command(TARGET vostrelanix POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/web/${page}" "${VX_WEB_OUT}/${page}")
endforeach()
