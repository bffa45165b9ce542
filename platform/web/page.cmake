# The web page's build: snake3.js with its .wasm and .data, and the page's own files beside them (included by CMakeLists.txt for the web).
set(SNAKE3_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf CACHE FILEPATH
    "The game's font, put in the page's data file (Debian package fonts-dejavu-extra)")
if(NOT EXISTS ${SNAKE3_WEB_FONT})
  message(FATAL_ERROR "${SNAKE3_WEB_FONT} is missing (Debian package fonts-dejavu-extra)")
endif()

# Its own entry point, which tells the page when the game ends.
set_property(TARGET snake3 PROPERTY SOURCES ${CMAKE_SOURCE_DIR}/platform/web/main.cpp)

# The folder that holds the page and nothing else, ready to copy to a host.
set(SNAKE3_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the web page's files go")
# SDL2_ttf's FreeType, linked statically: pkg-config names it only among
# the static flags.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(snake3 PRIVATE PkgConfig::FREETYPE)

set_target_properties(snake3 PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${SNAKE3_WEB_PAGE_DIR})
# The game's nested screen loops stay as they are: ASYNCIFY lets their
# sleep give the browser its turn (platform/web/system.cpp). The data
# lands where the POSIX file calls look for an installed game's data.
target_link_options(snake3 PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sSTRICT_JS
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/platform/web/page/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/RESOURCES/DATA@/usr/share/snake3/RESOURCES/DATA"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/RESOURCES/SOUNDS@/usr/share/snake3/RESOURCES/SOUNDS"
  "SHELL:--preload-file ${SNAKE3_WEB_FONT}@/usr/share/snake3/DejaVuSansCondensed-Bold.ttf")
# The catalogues and the fonts of Chinese, Japanese and Korean (po/catalogues.cmake).
foreach(language IN LISTS SNAKE3_LANGUAGES)
  target_link_options(snake3 PRIVATE "SHELL:--preload-file ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/snake3.mo@/usr/share/snake3/locale/${language}/LC_MESSAGES/snake3.mo")
endforeach()
foreach(font IN LISTS SNAKE3_FONT_SUBSETS)
  get_filename_component(name ${font} NAME)
  target_link_options(snake3 PRIVATE "SHELL:--preload-file ${font}@/usr/share/snake3/${name}")
endforeach()
add_dependencies(snake3 catalogues)
set_property(TARGET snake3 APPEND PROPERTY LINK_DEPENDS ${SNAKE3_CATALOGUES} ${SNAKE3_FONT_SUBSETS})
set_property(TARGET snake3 APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page/pre.js)
file(GLOB SNAKE3_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/RESOURCES/*/*)
set_property(TARGET snake3 APPEND PROPERTY LINK_DEPENDS ${SNAKE3_DATA_FILES} ${SNAKE3_WEB_FONT})

# The page around the game.
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/platform/web/page/index.html ${CMAKE_SOURCE_DIR}/platform/web/page/shell.js
          ${SNAKE3_WEB_PAGE_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page/index.html ${CMAKE_SOURCE_DIR}/platform/web/page/shell.js
  VERBATIM)
